/*
 * Shows the store's tag counts as a row of chips and keeps them in step: a change in the counts or
 * in the section's open state rebuilds the row, while a change of the tag filter only retints the
 * chips already there. A click goes out through the callback given at construction and sets no
 * tint itself; the tint is read from the store's filter. The two switches, all tags and managing,
 * are flags whose setters return early on an unchanged value, and the manager's closing relies on
 * this because it calls back into its own setter.
 */
#include "app/sidebar/TagsSection.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/sidebar/SidebarSection.h"
#include "app/sidebar/TagManager.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int chipPixels = 11;
constexpr int padX = 7;
constexpr int padY = 3;

QString countText(const CorvelCore::TagCount& tag) {
    return QString::number(tag.count);
}

}  // namespace

// ---- Chip ------------------------------------------------------------------

TagsSection::Chip::Chip(const CorvelCore::TagCount& tag, QWidget* parent) : QAbstractButton(parent), tag_(tag) {
    setObjectName(u"tagChip"_s);
    // sizeHint() measures this whole string, while paintEvent() draws the name and the count as
    // two pieces, so the single space between them has to stay the same in both places.
    setText(QString::fromStdString(tag.name) + u' ' + countText(tag));
    setFont(Theme::font(chipPixels));
    setToolTip(chipHelp(tag));
    setAccessibleName(text());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

void TagsSection::Chip::setChosen(bool chosen) {
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    update();
}

QSize TagsSection::Chip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * padX, metrics.height() + 2 * padY};
}

void TagsSection::Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::raised();
    if (chosen_) {
        fill = Theme::accent();
        fill.setAlphaF(0.3f);
    }
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, fill);
    p.setFont(font());
    const QFontMetrics metrics(font());
    // The trailing space is measured with the name, so the count starts exactly where it stands in
    // text() and the two pieces fill the width sizeHint() asked for.
    const QString name = QString::fromStdString(tag_.name) + u' ';
    const QRect area = rect().adjusted(padX, padY, -padX, -padY);
    p.setPen(Theme::text());
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setPen(Theme::secondary());
    p.drawText(area.adjusted(metrics.horizontalAdvance(name), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               countText(tag_));
}

// ---- Section ---------------------------------------------------------------

TagsSection::TagsSection(RollStore& store, SidebarSection& section, std::function<void(const QString&)> onTag)
    : QWidget(section.body()), store_(store), section_(section), onTag_(std::move(onTag)) {
    setObjectName(u"tagsSection"_s);
    auto* flow = new FlowLayout(5, this);
    flow->setContentsMargins(12, 0, 12, 12);

    manage_ = new IconButton(u"ellipsis.circle"_s, u"Rename, merge or delete tags"_s, false, u"Manage tags"_s, &section);
    manage_->setObjectName(u"manageTags"_s);
    connect(manage_, &QAbstractButton::clicked, this, [this] { setManagingTags(true); });
    section.addAccessory(manage_);

    more_ = new QToolButton(&section);
    more_->setObjectName(u"allTags"_s);
    more_->setAutoRaise(true);
    more_->setFont(Theme::font(11));
    QPalette accent = more_->palette();
    accent.setColor(QPalette::ButtonText, Theme::accent());
    accent.setColor(QPalette::WindowText, Theme::accent());
    more_->setPalette(accent);
    connect(more_, &QToolButton::clicked, this, [this] { setAllTags(!allTags_); });
    section.addAccessory(more_);

    section.bodyLayout()->addWidget(this);
    connect(&store_, &RollStore::tagCountsChanged, this, &TagsSection::refresh);
    connect(&store_, &RollStore::tagFilterChanged, this, &TagsSection::highlight);
    // Opening and closing matter here because the "All"/"Fewer" switch sits in the header, outside
    // the body, and refresh() decides whether it shows.
    connect(&section, &SidebarSection::openChanged, this, &TagsSection::refresh);
    refresh();
}

std::vector<CorvelCore::TagCount> TagsSection::byCount(const std::vector<CorvelCore::TagCount>& tags) {
    std::vector<CorvelCore::TagCount> sorted = tags;
    // Being stable, the sort keeps ties in the store's order: counts 3, 5, 3 become 5, 3, 3 with
    // the first 3 still ahead of the second.
    std::ranges::stable_sort(sorted, std::ranges::greater{}, &CorvelCore::TagCount::count);
    return sorted;
}

std::vector<CorvelCore::TagCount> TagsSection::shownOf(const std::vector<CorvelCore::TagCount>& sorted, bool all) {
    // Exactly 12 tags come back whole; with 13 the last one is dropped. The check also keeps the
    // iterator below from running past the end of a shorter list.
    if (all || sorted.size() <= cut)
        return sorted;
    return {sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(cut)};
}

QString TagsSection::chipHelp(const CorvelCore::TagCount& tag) {
    return u"Find the %1 %2 tagged \u201C%3\u201D in your library"_s.arg(countText(tag),
                                                                      tag.count == 1 ? u"photo"_s : u"photos"_s,
                                                                      QString::fromStdString(tag.name));
}

void TagsSection::setAllTags(bool all) {
    if (allTags_ == all)
        return;
    // Set before refresh(), which reads the flag for both the button's text and the number of
    // chips.
    allTags_ = all;
    refresh();
    emit allTagsChanged();
}

void TagsSection::setManagingTags(bool managing) {
    if (managingTags_ == managing)
        return;
    // Set before the dialog is touched: rejecting it below emits finished, which calls this method
    // again with false, and that inner call must hit the early return above.
    managingTags_ = managing;
    if (managing && !manager_) {
        // A new manager each time: no filter or question of an earlier one.
        auto* manager = new TagManager(store_, store_.services().dialogs, window());
        // The dialog deletes itself once closed; manager_ is a QPointer and so turns null instead
        // of dangling.
        manager->setAttribute(Qt::WA_DeleteOnClose);
        manager->setWindowModality(Qt::WindowModal);
        connect(manager, &QDialog::finished, this, [this] { setManagingTags(false); });
        manager_ = manager;
        manager->open();
    } else if (!managing && manager_) {
        // There are two ways in here. If the caller switched managing off, the dialog is still
        // visible and gets rejected. If the user closed it, QDialog has already hidden it before
        // emitting finished, so it is not rejected a second time.
        TagManager* open = manager_;
        manager_ = nullptr;
        if (open->isVisible())
            open->reject();
    }
    emit managingTagsChanged();
}

TagManager* TagsSection::tagManager() const {
    return manager_.data();
}

QStringList TagsSection::chipNames() const {
    QStringList names;
    for (const Chip* one : chips_)
        names.append(QString::fromStdString(one->tag().name));
    return names;
}

// Searches only the chips on show, so a tag beyond the cut gives null until all tags are asked
// for.
TagsSection::Chip* TagsSection::chip(const QString& name) const {
    for (Chip* one : chips_)
        if (QString::fromStdString(one->tag().name) == name)
            return one;
    return nullptr;
}

void TagsSection::refresh() {
    const std::vector<CorvelCore::TagCount> sorted = byCount(store_.tagCounts());
    // The same limit as in shownOf(): with 12 tags or fewer both states would show the same chips,
    // so no switch is offered.
    const bool offered = section_.isOpen() && sorted.size() > cut;
    more_->setText(allTags_ ? u"Fewer"_s : u"All %1"_s.arg(sorted.size()));
    more_->setVisible(offered);

    // The chip that was clicked may be what changed the tags.
    for (Chip* old : chips_) {
        // This can run inside the click handler of one of these chips, so deletion waits for the
        // event loop. Until then the old chip is taken out of the layout and hidden, or it would
        // show beside its replacement.
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    chips_.clear();
    for (const CorvelCore::TagCount& tag : shownOf(sorted, allTags_)) {
        auto* one = new Chip(tag, this);
        // The handler captures its own copy of the name, so it doesn't depend on the chip or on
        // the sorted list, which is gone when this method returns.
        const QString name = QString::fromStdString(tag.name);
        connect(one, &QAbstractButton::clicked, this, [this, name] {
            if (onTag_)
                onTag_(name);
        });
        layout()->addWidget(one);
        chips_.push_back(one);
    }
    // New chips start untinted, so the current filter has to be applied again after each rebuild.
    highlight();
    updateGeometry();
}

void TagsSection::highlight() {
    // With no filter set, each chip is switched back to its plain look.
    const std::optional<QString>& shown = store_.tagFilter();
    for (Chip* one : chips_)
        one->setChosen(shown && *shown == QString::fromStdString(one->tag().name));
}
