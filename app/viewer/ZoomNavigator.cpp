/*
 * Paints a thumbnail of the store's rendered picture and turns presses on it into pan requests. A
 * new picture goes through refresh(), which derives the thumbnail size and from it the widget's
 * fixed size. A change of the visible part or the magnification only repaints, because paintEvent
 * reads both from the store. Presses and drags end in panTo, which sends the store a point in
 * fractions of the thumbnail.
 */
#include "app/viewer/ZoomNavigator.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsDropShadowEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

const QString thumbnailHelp = u"The whole frame; the box is the part on screen. Click or drag to move around."_s;
const QString closeHelp = u"Hide the navigator. View › Show Navigator When Zoomed brings it back."_s;

}  // namespace

ZoomNavigator::ZoomNavigator(RollStore& store, std::function<void()> close, double edge, QWidget* parent)
    : QWidget(parent), store_(store), edge_(edge) {
    setObjectName(u"navigator"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.35 * 255)));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);

    close_ = new QToolButton(this);
    close_->setObjectName(u"navigatorClose"_s);
    close_->setAutoRaise(true);
    close_->setIcon(Symbols::icon(u"xmark", Theme::secondary()));
    close_->setIconSize(QSize(9, 9));
    close_->setFixedSize(captionHeight, captionHeight);
    close_->setToolTip(closeHelp);
    close_->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 0; }"_s);
    // An empty callback is allowed; the button then does nothing.
    connect(close_, &QToolButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });

    connect(&store_, &RollStore::afterChanged, this, &ZoomNavigator::refresh);
    // QWidget::update is overloaded, so the form without arguments has to be picked by name.
    for (auto changed : {&RollStore::zoomVisibleChanged, &RollStore::zoomMagnificationChanged})
        connect(&store_, changed, this, qOverload<>(&QWidget::update));
    // Must follow the creation of close_, which refresh() moves.
    refresh();
}

QSize ZoomNavigator::thumbnailSize(QSize image, double edge) {
    // The inner max keeps a 0 × 0 image from dividing by zero. With edge 190, 6000 × 4000 gives
    // 190 × 127.
    const double s = edge / std::max(1, std::max(image.width(), image.height()));
    return {int(std::lround(image.width() * s)), int(std::lround(image.height() * s))};
}

QString ZoomNavigator::percentText(double magnification) {
    return QString::number(std::lround(magnification * 100)) + u'%';
}

QRectF ZoomNavigator::visibleBox(QRectF visible, QSize thumbnail) {
    // A visible part of (0.25, 0.5, 0.5, 0.25) over 190 × 127 gives the box (47.5, 63.5, 95,
    // 31.75).
    const double tw = thumbnail.width();
    const double th = thumbnail.height();
    return {visible.x() * tw, visible.y() * th, visible.width() * tw, visible.height() * th};
}

QRectF ZoomNavigator::outlineBox(QRectF visible, QSize thumbnail) {
    const QRectF box = visibleBox(visible, thumbnail);
    // Only the size grows, right and down from the same corner, so a deep zoom still leaves a
    // mark: 0.01 of 190 is 1.9, drawn as 3.
    return {box.topLeft(), QSizeF(std::max(3.0, box.width()), std::max(3.0, box.height()))};
}

void ZoomNavigator::refresh() {
    image_ = DisplayImage::forView(store_.after());
    if (image_.isNull()) {
        // The empty size also makes panTo return early.
        thumbnail_ = QSize();
        hide();
        return;
    }
    thumbnail_ = thumbnailSize(image_.size(), edge_);
    // A 190 × 127 thumbnail gives a widget of 206 × 163: padding on all sides, and the caption row
    // below the picture.
    setFixedSize(thumbnail_.width() + 2 * padding, padding + thumbnail_.height() + spacing + captionHeight + padding);
    close_->move(width() - padding - close_->width(), padding + thumbnail_.height() + spacing);
    show();
    update();
}

void ZoomNavigator::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1-pixel border falls on whole pixels and is not cut off at the widget's
    // edge.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ground = Theme::panel();
    ground.setAlphaF(0.94f);
    painter.setPen(QPen(Theme::stroke(), 1));
    painter.setBrush(ground);
    painter.drawRoundedRect(panel, 8, 8);

    const QRectF thumb(thumbnailRect());
    // The clip and the translation below hold for the thumbnail only; restore() drops them before
    // the caption is drawn in widget coordinates.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(thumb, 3, 3);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(thumb, image_);
    painter.translate(thumb.topLeft());
    const QRectF box = visibleBox(store_.zoomVisible(), thumbnail_);
    QPainterPath shade;
    // With odd-even filling the box inside the full rectangle becomes a hole, so only the part off
    // screen is darkened.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(QPointF(), QSizeF(thumbnail_)));
    shade.addRect(box);
    painter.fillPath(shade, QColor(0, 0, 0, int(0.45 * 255)));
    painter.setPen(QPen(Theme::accent(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outlineBox(store_.zoomVisible(), thumbnail_));
    painter.restore();

    const QRectF caption(padding, thumb.bottom() + spacing, thumb.width(), captionHeight);
    painter.setPen(Theme::secondary());
    painter.setFont(Theme::font(10, QFont::Medium));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, u"Navigator"_s);
    QFont digits = Theme::font(10);
    digits.setStyleHint(QFont::Monospace);
    painter.setFont(digits);
    // Ends the number 4 pixels before the close button, which shares this row.
    painter.drawText(caption.adjusted(0, 0, -(close_->width() + 4), 0), Qt::AlignRight | Qt::AlignVCenter,
                     percentText(store_.zoomMagnification()));
}

void ZoomNavigator::panTo(QPointF point) {
    const QRectF thumb(thumbnailRect());
    if (thumb.isEmpty())
        return;
    // With a 190 × 127 thumbnail at (8, 8), the point (103, 71.5) becomes (0.5, 0.5). A drag past
    // the edge sends values below 0 or above 1 unchanged.
    store_.pan(QPointF((point.x() - thumb.x()) / thumb.width(), (point.y() - thumb.y()) / thumb.height()));
}

void ZoomNavigator::mousePressEvent(QMouseEvent* event) {
    // Remembers that the press began on the thumbnail: such a drag goes on panning outside it,
    // while one begun on the caption never pans.
    pressed_ = event->button() == Qt::LeftButton && thumbnailRect().contains(event->position().toPoint());
    if (pressed_)
        panTo(event->position());
}

void ZoomNavigator::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && event->buttons().testFlag(Qt::LeftButton))
        panTo(event->position());
}

bool ZoomNavigator::event(QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        pressed_ = false;
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (thumbnailRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), thumbnailHelp, this);
        else
            QToolTip::hideText();
        // Handled here in both cases, so the default tooltip handling does not run.
        return true;
    }
    return QWidget::event(event);
}
