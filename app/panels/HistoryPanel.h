// The History tab: the frame's saved versions, newest first, then
// "Original", the automatic conversion it started from. Clicking a row opens
// a small preview under it; from there, or from the row's menu, a version is
// restored, named, renamed or unnamed.
//
// The list is read from the store 0.7 s after the last change of the frame's
// file, settings, rating or label (the store saves 0.4 s after an edit), and
// at once after naming. Until then the rows are those read before: when they
// were read for another frame they are shown disabled and cannot be
// selected, named or restored, so one frame's version never lands on
// another. Restore needs the frame's scan open and is disabled otherwise.
//
// Previews come from the store's renders of 560 pixels; each request carries
// a generation and its result is dropped unless it is the latest request and
// its row is still the selected one.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/Revision.h"

class Delay;
class Frame;
class QMenu;
class QVBoxLayout;
class RollStore;

class HistoryPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::uint32_t previewEdge = 560;
    static constexpr int reloadMilliseconds = 700;
    // The row id of "Original".
    static QString originalID() { return QStringLiteral("original"); }

    HistoryPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);
    ~HistoryPanel() override;

    // Shows another frame: the selection and the preview go at once; the
    // rows stay (disabled) until the reload 0.7 s later.
    void setFrame(std::shared_ptr<Frame> frame);
    const std::shared_ptr<Frame>& frame() const { return frame_; }

    // "{file}|{settings JSON}|{rating}|{label name or empty}".
    QString reloadKey() const;
    const std::vector<Revision>& revisions() const { return revisions_; }
    // The rows were read for the frame shown.
    bool rowsCurrent() const;
    // Restore can act: the rows are current, and the frame is the store's
    // current frame with its scan open.
    bool canRestore() const;

    const std::optional<QString>& selected() const { return selected_; }
    const std::optional<QString>& previewFor() const { return previewFor_; }
    const std::optional<QImage>& preview() const { return preview_; }

    // A click on a row: selects it (and renders its preview) unless it is
    // the selected one, which closes. Nothing for stale rows.
    void clickRow(const QString& id);
    // Selects the row and asks for its preview (none: "Original").
    void select(const QString& id, const std::optional<std::string>& json);
    // Makes the version's settings current; `closing` (the button under the
    // preview) also closes the preview.
    void restore(const std::optional<std::string>& json, bool closing);
    // The naming dialog for a version; Save names it (a blank name unnames)
    // and reads the list again at once.
    void startNaming(const Revision& revision);
    void removeName(const Revision& revision);
    // The row's context menu, owned by `parent`.
    QMenu* menuFor(const Revision& revision, bool current, QWidget* parent);

    // The time of a row: the time alone today, "Yesterday " and the time,
    // else the date and the time.
    static QString timeText(const QDateTime& at, const QDateTime& now);
    // The change lines shown: all when expanded or two or fewer, else the
    // first two and "+ {n − 2} more".
    struct Lines {
        QStringList shown;
        std::optional<QString> more;
    };
    static Lines lines(const QStringList& all, bool expanded);

  signals:
    // A render's image became the preview of that row.
    void previewShown(const QString& id);
    // The list was read again.
    void reloaded();

  private:
    void follow();
    void keyMaybeChanged();
    void reload();
    void readNow();
    void rebuild();
    QWidget* header();
    QWidget* versionRow(const Revision& revision, bool current);
    QWidget* originalRow();
    QWidget* previewBox(const QString& id);
    QWidget* restoreButton(const std::optional<std::string>& json);
    QWidget* linesBlock(const QStringList& all, bool expanded);

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    std::vector<Revision> revisions_;
    // The file the rows were read for.
    std::optional<QString> rowsFor_;
    std::optional<QString> selected_;
    std::optional<QImage> preview_;
    std::optional<QString> previewFor_;
    std::uint64_t generation_ = 0;
    QString key_;
    std::unique_ptr<Delay> reload_;
    QVBoxLayout* list_ = nullptr;
    QWidget* content_ = nullptr;
    QList<QMetaObject::Connection> frameLinks_;
};
