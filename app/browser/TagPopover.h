// The small tag editor under the grid header's Tags button. It works on the
// photos organising acts on (the store's project targets): their tags as
// chips with the number of photos carrying each (when not all of them do)
// and a remove button, a field for a comma-separated list of new tags, and
// up to ten of the catalogue's tags as one-click suggestions, the most used
// first. Every change goes through the store, which writes the catalogue
// and reloads the tag lists; the popover redraws from them.
//
// A picked suggestion is added as the one name it is, even when a renamed
// tag's name holds a comma; only typed text is split at commas.
#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QString>
#include <utility>
#include <vector>

#include "client/records/Catalog.h"

class Frame;
class QLabel;
class QLineEdit;
class QWidget;
class RollStore;

class TagPopover final : public QFrame {
    Q_OBJECT

  public:
    struct CurrentTag {
        QString tag;
        int count = 0;
        friend bool operator==(const CurrentTag&, const CurrentTag&) = default;
    };

    // Shown as a popup: hiding it (a click elsewhere, Escape) closes it.
    explicit TagPopover(RollStore& store, QWidget* parent = nullptr);
    ~TagPopover() override;

    // Every distinct tag of the targets with the number carrying it, by tag
    // in a case-insensitive, locale-aware order.
    static std::vector<CurrentTag> currentTags(const std::vector<QStringList>& targetTags);
    // The piece of the typed list being typed: the last non-empty piece
    // between commas, spaces and tabs trimmed.
    static QString fragment(QStringView text);
    // At most ten catalogue tags: matching the fragment (all when it is
    // empty), not already on every target, most used first; equal counts
    // keep the catalogue's order by name.
    static std::vector<CorvelCore::TagCount> suggestions(const std::vector<CorvelCore::TagCount>& counts,
                                                        const std::vector<CurrentTag>& current, int targets,
                                                        const QString& fragment);
    // "Tags for this photo", "Tags for <n> photos".
    static QString title(int targets);

    // Reads the targets and tags again.
    void refresh();

    QLineEdit* field() const { return field_; }
    QLabel* titleLabel() const { return title_; }
    // The header over the suggestions ("Most used", "Matching"); hidden
    // without suggestions.
    QLabel* suggestionsHeader() const { return suggestionsHeader_; }
    // The chips as shown, and the suggestions as shown.
    const std::vector<CurrentTag>& shownTags() const { return shownTags_; }
    const std::vector<CorvelCore::TagCount>& shownSuggestions() const { return shownSuggestions_; }
    QWidget* chips() const { return chips_; }
    QWidget* suggestionChips() const { return suggestionChips_; }

    // The actions, as the chips and the field run them.
    void add();
    void remove(const QString& tag);
    void pick(const QString& name);

  signals:
    // The popover was hidden: closed by a click elsewhere, Escape, or its
    // presenter.
    void closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void rebuildChips(int targets);
    void rebuildSuggestions();
    void followTargets();

    RollStore& store_;
    QLabel* title_ = nullptr;
    QWidget* chips_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* suggestionsHeader_ = nullptr;
    QWidget* suggestionChips_ = nullptr;
    std::vector<CurrentTag> shownTags_;
    std::vector<CorvelCore::TagCount> shownSuggestions_;
    int targets_ = 0;
    std::vector<QMetaObject::Connection> frameConnections_;
};
