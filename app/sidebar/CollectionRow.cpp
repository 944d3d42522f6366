/*
 * Shows a collection's symbol, title and count, and marks the row while the store's current
 * collection has the row's id. Two store signals, for the collection and for the counts, lead to
 * refresh, which reads everything again; paintEvent then relies on the selected_ flag that refresh
 * left.
 */
#include "app/sidebar/CollectionRow.h"
#include "app/sidebar/RowHighlight.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/document/RollStore.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TailLabel.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int collectionSymbolPixels = 12;

}  // namespace

CollectionRow::CollectionRow(RollStore& store, QString id, const QString& title, const QString& symbol,
                             QWidget* parent)
    : QAbstractButton(parent), store_(store), id_(std::move(id)), symbol_(symbol) {
    // The parameter id has been moved from by now, so the member is read instead.
    setObjectName(id_);
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setFixedWidth(16);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_);
    title_ = tailLabel(title, 12, Theme::text(), this, QFont::Medium);
    title_->setObjectName(u"title"_s);
    // With an ignored width the title takes what space is left and a long one can't widen the row.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    row->addSpacing(4);
    count_ = textLabel({}, 11, Theme::text(), this);
    count_->setObjectName(u"count"_s);
    row->addWidget(count_);
    connect(&store_, &RollStore::collectionChanged, this, &CollectionRow::refresh);
    connect(&store_, &RollStore::collectionCountsChanged, this, &CollectionRow::refresh);
    refresh();
}

QString CollectionRow::countText() const {
    return count_->text();
}

void CollectionRow::refresh() {
    // No collection may be current, so the pointer is tested before its id.
    selected_ = store_.collection() && store_.collection()->id == id_;
    const QColor ink = selected_ ? Theme::accentText() : Theme::text();
    icon_->setPixmap(Symbols::pixmap(symbol_, collectionSymbolPixels, ink, devicePixelRatioF()));
    setTextColour(title_, ink);
    setTextColour(count_, ink);
    const CountMap& counts = store_.collectionCounts();
    const auto found = counts.constFind(id_);
    // A missing entry means not counted and hides the label, while a counted zero shows "0".
    count_->setText(found == counts.cend() ? QString() : QString::number(*found));
    count_->setVisible(found != counts.cend());
    update();
}

void CollectionRow::paintEvent(QPaintEvent*) {
    if (selected_)
        RowHighlight::paint(*this, RowHighlight::cornerRadius);
}
