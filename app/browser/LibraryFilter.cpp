/*
 * Shows the store's rating and label filter and passes the user's choices back to it. Clicks and
 * menu choices only write to the store; its change signals then run refresh(), which redraws the
 * icon, the rating box and the dots from the store's values. The controls therefore also follow
 * changes made elsewhere. In compact mode the rating box has a fixed width taken from its current
 * text, so it is measured again whenever that text may have changed.
 */
#include "app/browser/LibraryFilter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "app/document/RollStore.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The order here is the order of the dots on screen. Their slots in dots_ go by enum value
// instead, and refresh() dereferences every slot, so each of the five must be filled from this
// list.
constexpr std::array allLabels{ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue,
                               ColorLabel::purple};

}  // namespace

LabelDot::LabelDot(ColorLabel label, QWidget* parent) : QAbstractButton(parent), label_(label) {
    setObjectName(u"labelDot."_s + colorLabelName(label));
    setFixedSize(12, 12);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(u"Show only "_s + colorLabelName(label) + u" labels"_s);
}

// Leaving early spares a repaint for the dots that a filter change doesn't touch. The checked
// state goes along with the ring.
void LabelDot::setLook(bool ringed, double opacity) {
    if (ringed == ringed_ && opacity == opacity_) return;
    ringed_ = ringed;
    opacity_ = opacity;
    setCheckable(true);
    setChecked(ringed);
    update();
}

void LabelDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    // The half pixel on each side keeps the smoothed edge inside the widget: 12 px wide, it holds
    // a circle of 11 px.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorLabelColor(label_));
    painter.drawEllipse(circle);
    if (ringed_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2));
        // A pen is centred on its path, so with 2 px of width and 1 px of inset the ring's outer
        // edge meets the circle's edge.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

// 3 gives "★★★ & up"; 0 and below mean no limit.
QString LibraryFilter::ratingText(int stars) {
    if (stars <= 0) return u"All ratings"_s;
    return QString(stars, QChar(0x2605)) + u" & up"_s;
}

QString LibraryFilter::dotHelp(ColorLabel label, bool active) {
    const QString name = colorLabelName(label);
    return active ? u"Showing only photos labeled "_s + name + u". Click again to show all."_s
                  : u"Show only photos labeled "_s + name +
                        u". This is a filter: to label a photo, right-click it or press 6\u20139."_s;
}

LibraryFilter::LibraryFilter(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"libraryFilter"_s);
    auto* row = new QHBoxLayout(this);
    row_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    icon_ = new QLabel(this);
    icon_->setObjectName(u"filterIcon"_s);
    icon_->setToolTip(u"Show only some photos. To rate or label photos: right-click them, or keys 0\u20135 and "
                      u"6\u20139."_s);
    row->addWidget(icon_);

    rating_ = new QComboBox(this);
    rating_->setObjectName(u"filterRating"_s);
    rating_->setAccessibleName(u"Rating"_s);
    rating_->setToolTip(u"Show only photos with at least this many stars."_s);
    rating_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rating_->setFont(Theme::font(11));
    // The star count travels as item data, so reading and finding a choice doesn't depend on the
    // item's position.
    for (int stars = 0; stars <= 5; ++stars) rating_->addItem(ratingText(stars), stars);
    // activated comes only from the user's choice, so setCurrentIndex() in refresh() doesn't write
    // back to the store.
    connect(rating_, &QComboBox::activated, this,
            [this](int index) { store_.setMinRating(rating_->itemData(index).toInt()); });
    row->addWidget(rating_);

    auto* dots = new QHBoxLayout;
    dotRow_ = dots;
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(6);
    for (ColorLabel label : allLabels) {
        auto* dot = new LabelDot(label, this);
        dots_[static_cast<std::size_t>(label)] = dot;
        connect(dot, &QAbstractButton::clicked, this, [this, label] {
            // Clicking the dot of the current filter clears it; any other dot replaces the filter.
            // The dot's look changes only when the store reports back.
            store_.setLabelFilter(store_.labelFilter() == label ? std::nullopt : std::optional(label));
        });
        dots->addWidget(dot);
    }
    row->addLayout(dots);

    connect(&store_, &RollStore::minRatingChanged, this, &LibraryFilter::refresh);
    connect(&store_, &RollStore::labelFilterChanged, this, &LibraryFilter::refresh);
    // The signals tell of later changes only, so the first look has to be fetched here.
    refresh();
}

void LibraryFilter::refresh() {
    const std::optional<ColorLabel> chosen = store_.labelFilter();
    const bool active = store_.minRating() >= 1 || chosen.has_value();
    iconColour_ = active ? Theme::accent() : Theme::secondary();
    icon_->setPixmap(Symbols::pixmap(u"line.3.horizontal.decrease", 13, iconColour_, devicePixelRatioF()));
    // The clamp makes sure an item is found: a minimum of 7 would show as five stars, and -1 as
    // "All ratings".
    const int index = rating_->findData(std::clamp(store_.minRating(), 0, 5));
    if (index != rating_->currentIndex()) rating_->setCurrentIndex(index);
    fitRating();
    for (LabelDot* dot : dots_) {
        const bool mine = chosen == dot->label();
        // Without a filter all dots are at full strength; with one, only its own dot is.
        dot->setLook(mine, !chosen || mine ? 1.0 : 0.35);
        dot->setToolTip(dotHelp(dot->label(), mine));
    }
}

void LibraryFilter::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    row_->setSpacing(compact ? 6 : 10);
    dotRow_->setSpacing(compact ? 4 : 6);
    fitRating();
}

// Must run after each change of the shown choice or of compact_, since the fixed width fits just
// one text.
void LibraryFilter::fitRating() {
    if (!compact_) {
        // setFixedWidth() sets both the minimum and the maximum, so both have to be released for
        // the layout to size the box again.
        rating_->setMinimumWidth(0);
        rating_->setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    // The width the box would have with the shown choice as its only one.
    QStyleOptionComboBox option;
    option.initFrom(rating_);
    option.editable = false;
    option.currentText = rating_->currentText();
    const QFontMetrics metrics = rating_->fontMetrics();
    const QSize text(metrics.horizontalAdvance(rating_->currentText()), metrics.height());
    // The style adds its frame and arrow to the bare text size.
    const int wide = rating_->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, rating_).width();
    // The box is never made wider than its usual hint, whatever the style answers.
    rating_->setFixedWidth(std::min(wide, rating_->sizeHint().width()));
}
