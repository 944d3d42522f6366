// The strip of the open roll's frames under the viewer, with its tools bar.
//
// The strip shows any item model with the filmstrip's roles (FilmstripRoles)
// through `FilmstripDelegate`; it keeps no selection of its own. A click on a
// cell is handed on with the event's modifier keys, and keys pressed while
// the strip has the focus are handed on too; what they do is decided by
// whoever assembled the view (the document store in the window). The cell
// whose `Current` role is true is kept in view: when it changes, and when the
// model is reset or filled (another roll).
//
// The tools bar exists while a cell is current. Its comparison buttons read
// and choose the viewer's mode through the same actions; its turn, mirror,
// rating and label controls act on the current frame, and the stars and
// labels show the current frame's marks.
#pragma once

#include <functional>
#include <optional>

#include <QListView>
#include <QWidget>

#include "app/document/ColorLabel.h"
#include "app/document/Progress.h"
#include "app/document/StoreTypes.h"

class QAbstractItemModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVariantAnimation;
class FilmstripDelegate;
class IconButton;
class LabelButton;
class RatingBar;

class FilmstripView : public QWidget {
    Q_OBJECT

public:
    // What the strip's clicks, keys and buttons do; an empty action does
    // nothing (an empty `shownMode` reads as after, `locked` as false,
    // `zoomed` as false, `rating` as 0, `label` as none).
    struct Actions {
        std::function<void(int index, Qt::KeyboardModifiers modifiers)> click;
        std::function<void(int key, Qt::KeyboardModifiers modifiers)> key;
        std::function<ViewMode()> shownMode;
        std::function<bool()> locked;
        std::function<bool()> zoomed;
        std::function<void(ViewMode mode)> chooseViewMode;
        // The current frame: a quarter turn (−1 left, +1 right), a mirroring
        // left to right, a new rating (0 clears), a label given or taken.
        std::function<void(int quarterTurns)> rotate;
        std::function<void()> flipHorizontal;
        std::function<void(int rating)> setRating;
        std::function<void(ColorLabel label)> toggleLabel;
        // The current frame's rating and label.
        std::function<int()> rating;
        std::function<std::optional<ColorLabel>()> label;
        // A running export's progress; nothing while none runs.
        std::function<std::optional<Progress>()> exporting;
        // Stop beside the export's progress.
        std::function<void()> cancelExport;
    };

    static constexpr int stripHeight = 150;
    static constexpr int toolsHeight = 38;

    FilmstripView(QAbstractItemModel* model, Actions actions, QWidget* parent = nullptr);

    QListView* strip() const;
    QWidget* toolsBar() const { return tools_; }
    // The strip's glide to a newly current frame of the same roll; other
    // scrolls (another roll) are immediate.
    QVariantAnimation* scrollAnimation() const { return scrollAnimation_; }
    static constexpr int scrollMilliseconds = 200;
    FilmstripDelegate* delegate() const { return delegate_; }

    // The row whose `Current` role is true; -1 when none is.
    int currentRow() const;
    // Reads the comparison buttons' state again (the viewer's mode, the crop
    // and heal tools, the zoom changed).
    void refreshTools();
    // Reads the export's progress again.
    void refreshExport();
    // Reads the current frame's rating and label again.
    void refreshMarks();

    // The tooltip of a label's button.
    static QString labelHelp(ColorLabel label);

    // The comparison buttons: split, after, before.
    QToolButton* splitButton() const { return split_; }
    QToolButton* afterButton() const { return after_; }
    QToolButton* beforeButton() const { return before_; }
    // The orientation buttons: turn left, turn right, mirror.
    IconButton* turnLeftButton() const { return turnLeft_; }
    IconButton* turnRightButton() const { return turnRight_; }
    IconButton* mirrorButton() const { return mirror_; }
    RatingBar* ratingBar() const { return rating_; }
    // The label buttons, red, yellow, green, blue, purple.
    LabelButton* labelButton(ColorLabel label) const { return labels_.at(static_cast<qsizetype>(label)); }
    // The export's bar, its "Exporting done/total" text (followed by
    // " — waiting for memory" while its scans wait) and its Stop.
    QProgressBar* exportBar() const { return exportBar_; }
    QLabel* exportText() const { return exportText_; }
    QPushButton* exportStop() const { return exportStop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Strip;
    void currentMayHaveMoved();
    // The tools bar keeps 28 between its items while they fit, and closes
    // the gaps (to no less than 8) on a narrow bar, so the export's progress
    // stays in view.
    void fitToolsSpacing();
    void scrollToCurrent();

    QAbstractItemModel* model_;
    Actions actions_;
    Strip* strip_ = nullptr;
    FilmstripDelegate* delegate_ = nullptr;
    QWidget* tools_ = nullptr;
    QToolButton* split_ = nullptr;
    QToolButton* after_ = nullptr;
    QToolButton* before_ = nullptr;
    IconButton* turnLeft_ = nullptr;
    IconButton* turnRight_ = nullptr;
    IconButton* mirror_ = nullptr;
    RatingBar* rating_ = nullptr;
    QList<LabelButton*> labels_;
    QProgressBar* exportBar_ = nullptr;
    QLabel* exportText_ = nullptr;
    QPushButton* exportStop_ = nullptr;
    int shownCurrent_ = -1;
    // The scroll to another frame of the roll; none without a model.
    QVariantAnimation* scrollAnimation_ = nullptr;
    bool glide_ = false;
};
