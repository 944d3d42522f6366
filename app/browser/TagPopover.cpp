/*
 * Shows the tags of the store's project targets as chips, with a text field and suggestion buttons
 * below, and turns clicks and Return into store calls. Control runs in a circle: the actions leave
 * the tag chips alone, and signals from the store or a target frame bring on a refresh that counts
 * the tags again and redraws what differs. Typing takes a shorter path that redoes only the
 * suggestions, from the tag counts and target number the last refresh stored. The static helpers
 * do the counting, filtering and wording without touching a widget.
 */
#include "app/browser/TagPopover.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/document/RollStore.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int popoverWidth = 320;
constexpr int popoverPadding = 16;
constexpr int popoverBorder = 1;
constexpr std::size_t mostSuggestions = 10;

QString trimmedBlanks(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from).toString();
}

QString rgba(const QColor& colour, double alpha) {
    return u"rgba(%1,%2,%3,%4)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

// Empties a layout but leaves the layout itself in place for refilling. Widgets are hidden at
// once, because deleteLater keeps them alive until the event loop runs again. The delay matters:
// picking a suggestion can rebuild the row while the clicked button is still inside its own
// signal. The layout item is not a child of the widget and is deleted separately.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace

std::vector<TagPopover::CurrentTag> TagPopover::currentTags(const std::vector<QStringList>& targetTags) {
    std::vector<CurrentTag> tags;
    for (const QStringList& one : targetTags)
        for (const QString& tag : one) {
            // Tags are matched exactly here, so "Sea" and "sea" become two entries. The count goes
            // up per occurrence and equals the number of photos only while a photo's list holds
            // each tag once. The lists {sea, Alps} and {sea} give sea 2 and Alps 1, sorted below
            // to Alps, sea.
            const auto known = std::ranges::find(tags, tag, &CurrentTag::tag);
            if (known != tags.end())
                ++known->count;
            else
                tags.push_back({tag, 1});
        }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so tags the collator holds equal stay in the order they were first met.
    std::ranges::stable_sort(tags, [&](const CurrentTag& a, const CurrentTag& b) {
        return collator.compare(a.tag, b.tag) < 0;
    });
    return tags;
}

QString TagPopover::fragment(QStringView text) {
    // Only pieces with no characters are skipped; a piece of blanks counts. "sea, ko" gives "ko"
    // and "sea," gives "sea", but "sea, " gives an empty string, which brings the unfiltered
    // suggestions back for the next tag.
    const QList<QStringView> pieces = text.split(u',', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : trimmedBlanks(pieces.last());
}

std::vector<CorvelCore::TagCount> TagPopover::suggestions(const std::vector<CorvelCore::TagCount>& counts,
                                                         const std::vector<CurrentTag>& current, int targets,
                                                         const QString& fragment) {
    std::vector<CorvelCore::TagCount> kept;
    for (const CorvelCore::TagCount& record : counts) {
        const QString name = QString::fromStdString(record.name);
        if (!fragment.isEmpty() && !name.contains(fragment, Qt::CaseInsensitive)) continue;
        const auto on = std::ranges::find_if(current, [&](const CurrentTag& tag) {
            return tag.tag.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A tag is left out only when every target has it. With 3 targets, one carried by 2 is
        // still offered, so that a click can complete it.
        if (on != current.end() && on->count == targets) continue;
        kept.push_back(record);
    }
    // Sorting has to come before the cut, or the ten kept would be the first ten in catalogue
    // order. The stable sort preserves the incoming order among equal counts.
    std::ranges::stable_sort(kept, std::ranges::greater{}, &CorvelCore::TagCount::count);
    if (kept.size() > mostSuggestions) kept.resize(mostSuggestions);
    return kept;
}

QString TagPopover::title(int targets) {
    return targets == 1 ? u"Tags for this photo"_s : u"Tags for %1 photos"_s.arg(targets);
}

// Without a window frame: it goes exactly where its presenter puts it.
TagPopover::TagPopover(RollStore& store, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), store_(store) {
    setObjectName(u"tagPopover"_s);
    setAttribute(Qt::WA_StyledBackground);
    // The rule names the object because QLabel is a QFrame too: a bare QFrame selector would draw
    // the border and background around every label inside.
    setStyleSheet(u"QFrame#tagPopover { background: %1; border: %2px solid %3; border-radius: 8px; }"_s
                      .arg(Theme::panel().name())
                      .arg(popoverBorder)
                      .arg(rgba(Theme::stroke(), Theme::stroke().alphaF())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    column->setSpacing(10);
    // The height follows the content; the width stays the popover's own
    // (the layout would otherwise shrink it to its widest line).
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);

    title_ = textLabel(QString(), 13, Theme::text(), this, QFont::DemiBold);
    title_->setObjectName(u"tagTitle"_s);
    column->addWidget(title_);

    chips_ = new QWidget(this);
    chips_->setObjectName(u"tagChips"_s);
    new FlowLayout(5, chips_);
    column->addWidget(chips_);

    field_ = new QLineEdit(this);
    field_->setObjectName(u"tagField"_s);
    field_->setPlaceholderText(u"Add tags, separated by commas"_s);
    field_->setClearButtonEnabled(false);
    // 320 less a border of 1 and padding of 16 on both sides leaves 286, so this fixed field is
    // what holds the popover at its width.
    field_->setFixedWidth(popoverWidth - 2 * (popoverBorder + popoverPadding));
    connect(field_, &QLineEdit::returnPressed, this, &TagPopover::add);
    connect(field_, &QLineEdit::textChanged, this, &TagPopover::rebuildSuggestions);
    column->addWidget(field_);

    suggestionsHeader_ = textLabel(QString(), 10, Theme::secondary(), this);
    suggestionsHeader_->setObjectName(u"tagSuggestionsHeader"_s);
    column->addWidget(suggestionsHeader_);
    suggestionChips_ = new QWidget(this);
    suggestionChips_->setObjectName(u"tagSuggestions"_s);
    new FlowLayout(5, suggestionChips_);
    column->addWidget(suggestionChips_);

    // One loop can connect these signals because their member pointers share a type, which the
    // braced list requires. A signal of another signature needs its own connect.
    for (auto changed : {&RollStore::selectionChanged, &RollStore::selectedChanged, &RollStore::rollChanged,
                         &RollStore::tagCountsChanged})
        connect(&store_, changed, this, &TagPopover::refresh);
    // Comes last because it writes to the title, both chip rows and the header, which must all
    // exist by now.
    refresh();
}

TagPopover::~TagPopover() {
    // Qt would drop these connections in the QObject destructor too, but that runs after this
    // class's members are gone. Cutting them here keeps a frame's signal from reaching refresh in
    // between.
    for (const QMetaObject::Connection& connection : frameConnections_) disconnect(connection);
}

void TagPopover::followTargets() {
    // The old connections go first; otherwise each refresh would add another, and one tag change
    // would run refresh several times. A handle whose frame no longer exists does no harm here.
    // This may run inside a frame's own tagsChanged, as Qt allows disconnecting during an
    // emission.
    for (const QMetaObject::Connection& connection : frameConnections_) disconnect(connection);
    frameConnections_.clear();
    for (const std::shared_ptr<Frame>& frame : store_.projectTargets())
        frameConnections_.push_back(connect(frame.get(), &Frame::tagsChanged, this, &TagPopover::refresh));
}

void TagPopover::refresh() {
    followTargets();
    const FrameList targets = store_.projectTargets();
    // Stored before the suggestions are rebuilt, since they compare each tag's count with this
    // number.
    targets_ = static_cast<int>(targets.size());
    std::vector<QStringList> tags;
    tags.reserve(targets.size());
    for (const std::shared_ptr<Frame>& frame : targets) tags.push_back(frame->tags());
    title_->setText(title(targets_));
    const std::vector<CurrentTag> current = currentTags(tags);
    if (current != shownTags_ || chips_->layout()->count() == 0) {
        shownTags_ = current;
        rebuildChips(targets_);
    }
    rebuildSuggestions();
}

void TagPopover::rebuildChips(int targets) {
    clear(chips_->layout());
    const QString chipStyle =
        u"QFrame#tagChip { background: %1; border-radius: 9px; }"_s.arg(rgba(Theme::accent(), 0.22));
    for (const CurrentTag& current : shownTags_) {
        auto* chip = new QFrame(chips_);
        chip->setObjectName(u"tagChip"_s);
        chip->setProperty("tag", current.tag);
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(chipStyle);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(7, 3, 7, 3);
        row->setSpacing(4);
        row->addWidget(textLabel(current.tag, 11, Theme::text(), chip));
        // The number appears only for a partly shared tag: with 3 photos, a tag on 2 shows "2",
        // while one on all 3 shows none.
        if (targets >= 2 && current.count < targets) {
            QLabel* count = textLabel(QString::number(current.count), 9, Theme::secondary(), chip);
            count->setObjectName(u"tagCount"_s);
            count->setToolTip(u"On %1 of the %2 photos"_s.arg(current.count).arg(targets));
            row->addWidget(count);
        }
        auto* removeButton = new QToolButton(chip);
        removeButton->setObjectName(u"tagRemove"_s);
        removeButton->setAutoRaise(true);
        removeButton->setIcon(Symbols::icon(u"xmark", Theme::secondary()));
        removeButton->setIconSize(QSize(8, 8));
        removeButton->setStyleSheet(u"QToolButton { border: none; padding: 0; }"_s);
        removeButton->setToolTip(u"Remove %1 from %2"_s.arg(current.tag, targets == 1 ? u"this photo"_s
                                                                                 : u"all of them"_s));
        removeButton->setAccessibleName(u"Remove %1"_s.arg(current.tag));
        // The lambda owns a copy, because the loop's reference points into shownTags_, which a
        // later refresh replaces.
        const QString tag = current.tag;
        connect(removeButton, &QToolButton::clicked, this, [this, tag] { remove(tag); });
        row->addWidget(removeButton);
        chips_->layout()->addWidget(chip);
    }
    // An empty row is hidden so that the column gives it neither height nor spacing.
    chips_->setVisible(!shownTags_.empty());
}

void TagPopover::rebuildSuggestions() {
    const QString typed = fragment(field_->text());
    const std::vector<CorvelCore::TagCount> found =
        suggestions(store_.tagCounts(), shownTags_, targets_, typed);
    suggestionsHeader_->setText(typed.isEmpty() ? u"Most used"_s : u"Matching"_s);
    // Runs on each change of the text, so the buttons are kept when names, counts and order are
    // all unchanged. The header text is set either way, as "Most used" can turn into "Matching"
    // over the same list.
    const bool same = std::ranges::equal(found, shownSuggestions_, [](const auto& a, const auto& b) {
        return a.name == b.name && a.count == b.count;
    });
    if (!same || suggestionChips_->layout()->count() != static_cast<int>(found.size())) {
        shownSuggestions_ = found;
        clear(suggestionChips_->layout());
        const QString style =
            u"QPushButton { color: %1; border: 1px solid %2; border-radius: 9px; padding: 3px 7px; background: "
            u"transparent; }"_s.arg(rgba(Theme::text(), Theme::text().alphaF()),
                                     rgba(Theme::stroke(), Theme::stroke().alphaF()));
        for (const CorvelCore::TagCount& suggestion : shownSuggestions_) {
            const QString name = QString::fromStdString(suggestion.name);
            auto* chip = new QPushButton(u"+ "_s + name, suggestionChips_);
            chip->setObjectName(u"tagSuggestion"_s);
            // The bare name is kept as a property because the button's text starts with "+ ".
            chip->setProperty("tag", name);
            chip->setFlat(true);
            chip->setFont(Theme::font(11));
            chip->setStyleSheet(style);
            // Keeps the keyboard in the text field when a suggestion is clicked, so typing can go
            // on.
            chip->setFocusPolicy(Qt::NoFocus);
            connect(chip, &QPushButton::clicked, this, [this, name] { pick(name); });
            suggestionChips_->layout()->addWidget(chip);
        }
    }
    suggestionsHeader_->setVisible(!shownSuggestions_.empty());
    suggestionChips_->setVisible(!shownSuggestions_.empty());
}

// The text is copied before the field is cleared. Clearing emits textChanged, so the suggestions
// are already rebuilt for an empty field when the store gets the tags.
void TagPopover::add() {
    const QString text = field_->text();
    field_->clear();
    store_.addTags(text);
}

void TagPopover::remove(const QString& tag) {
    store_.removeTag(tag);
}

void TagPopover::pick(const QString& name) {
    // Clearing can replace shownSuggestions_ and schedule the clicked button for deletion. The
    // name stays valid because it refers to the lambda's copy, which lives until the button is
    // really deleted.
    field_->clear();
    store_.addTag(name);
}

void TagPopover::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Drops text left from the last showing; if there was some, textChanged also brings back the
    // unfiltered suggestions.
    field_->clear();
    field_->setFocus(Qt::PopupFocusReason);
}

void TagPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}
