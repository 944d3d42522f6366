/*
 * Paints the fitted picture in the store's view mode and hosts the crop and dust overlays above
 * it. Store signals either replace a cached screen image, repaint, or run `followModes`, which
 * creates and removes the overlays. `fittedRect` is the shared geometry: painting, hover, the
 * split handle and overlay placement all derive from it, and it depends on the after image and the
 * widget's size. Mouse input moves the split line, sets the eyedropper's cursor or asks for a
 * zoom; the store holds the resulting state.
 */
#include "app/viewer/PictureView.h"

#include <cmath>
#include <optional>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/viewer/CropOverlay.h"
#include "app/viewer/DustOverlay.h"
#include "app/viewer/LivePreference.h"
#include "app/viewer/ViewerFit.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

const QString splitHelp =
    u"Drag to compare: Before (the scan as it is, with no heals) on the left, After on the right. Drag to either "
    u"edge to see all of one."_s;

}  // namespace

PictureView::PictureView(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"picture"_s);
    // Without tracking, moves arrive only while a button is down and hovering would go unnoticed.
    setMouseTracking(true);
    // Each image is converted for the screen once, when it changes: a new
    // after image while dragging a slider leaves the before image alone.
    connect(&store_, &RollStore::afterChanged, this, [this] { takeImage(after_, store_.after()); });
    connect(&store_, &RollStore::beforeChanged, this, [this] { takeImage(before_, store_.before()); });
    connect(&store_, &RollStore::dustViewChanged, this, [this] { takeImage(dust_, store_.dustView()); });
    for (auto changed : {&RollStore::viewModeChanged, &RollStore::splitChanged, &RollStore::dustModeChanged,
                         &RollStore::dustVisualizeChanged, &RollStore::zoomAnchorChanged})
        connect(&store_, changed, this, qOverload<>(&QWidget::update));
    connect(&store_, &RollStore::cropModeChanged, this, &PictureView::followModes);
    connect(&store_, &RollStore::dustModeChanged, this, &PictureView::followModes);
    connect(&LivePreference::shared(), &LivePreference::changed, this, [this](const QString& key) {
        if (key == u"cropGrid"_s && cropOverlay_)
            cropOverlay_->setShowGrid(LivePreference::read(key, true));
    });
    // The signals cover later changes only, so the images the store already has are taken here,
    // before the overlays are placed by them.
    after_ = DisplayImage::forView(store_.after());
    before_ = DisplayImage::forView(store_.before());
    dust_ = DisplayImage::forView(store_.dustView());
    placeOverlay();
    followModes();
}

// Overlays are placed again because a new after image can have another shape and so move the
// fitted rectangle.
void PictureView::takeImage(QImage& shown, const QImage& image) {
    shown = DisplayImage::forView(image);
    placeOverlay();
    update();
}

// Brings the overlays in line with the modes. Each branch compares the mode with the overlay that
// exists, so repeated calls create nothing twice. Crop mode wins: with both modes on, only the
// crop overlay stays.
void PictureView::followModes() {
    if (store_.cropMode() && !cropOverlay_) {
        cropOverlay_ = new CropOverlay(store_, this);
        cropOverlay_->setShowGrid(LivePreference::read(u"cropGrid"_s, true));
        placeOverlay();
        cropOverlay_->show();
    } else if (!store_.cropMode() && cropOverlay_) {
        cropOverlay_->hide();
        // The deferred deletion keeps the object valid until control returns to the event loop, so
        // a mode change raised from within its own handler can still unwind. Clearing the member
        // at once lets the next crop mode create a new one.
        cropOverlay_->deleteLater();
        cropOverlay_ = nullptr;
    }
    const bool dust = store_.dustMode() && !store_.cropMode();
    if (dust && !dustOverlay_) {
        dustOverlay_ = new DustOverlay(store_, nullptr, this);
        placeOverlay();
        dustOverlay_->show();
    } else if (!dust && dustOverlay_) {
        // Its keys and cursor go with it at once.
        delete dustOverlay_;
        dustOverlay_ = nullptr;
    }
    update();
}

void PictureView::placeOverlay() {
    if (dustOverlay_) {
        // Rounded once, so the overlay's geometry and the size it builds its scene for are the
        // same whole numbers.
        const QRect fitted = fittedRect().toRect();
        dustOverlay_->setGeometry(fitted);
        dustOverlay_->build(QSizeF(fitted.size()), 1);
    }
    if (!cropOverlay_)
        return;
    const QRectF fitted = fittedRect();
    cropOverlay_->setGeometry(fitted.toRect());
    // The null check also keeps the height of a missing image out of the division.
    if (!after_.isNull())
        cropOverlay_->setImageAspect(double(after_.width()) / double(after_.height()));
}

QRectF PictureView::fittedRect() const {
    // An empty rectangle contains no point, so without an after image nothing is painted and
    // hovering and double clicks do nothing.
    if (after_.isNull())
        return {};
    return ViewerFit::fittedRect(after_.size(), size());
}

// Painting and hit testing both ask this, so the handle can be grabbed only when it is drawn. It
// needs both images, as there is nothing to compare with just one.
bool PictureView::showsSplitHandle() const {
    return !store_.cropMode() && !store_.dustMode() && store_.viewMode() == ViewMode::split && !before_.isNull() &&
           !after_.isNull();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlay();
    emit areaChanged(size());
}

void PictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Announced on showing too, since a widget shown again at its old size gets no resize event.
    emit areaChanged(size());
}

void PictureView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Reset so that the next move over the picture counts as a change and looks at the eyedropper
    // again.
    hovering_ = false;
    setCrosshair(false);
}

void PictureView::setCrosshair(bool on) {
    if (on == crosshair_)
        return;
    crosshair_ = on;
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void PictureView::hoverAt(const QPointF& point, bool inside) {
    // Only the picture counts, not the empty margins around it.
    const bool over = inside && fittedRect().contains(point);
    if (over == hovering_)
        return;
    hovering_ = over;
    // Only a hover change looks at the eyedropper.
    setCrosshair(over && store_.eyedropper());
}

void PictureView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hoverAt({}, false);
}

// Hits the round knob at the middle of the line, or the line itself within one point on each side:
// for a line at x = 400, from 399 to 401, between the picture's top and bottom.
bool PictureView::onSplitHandle(const QPointF& point) const {
    if (!showsSplitHandle())
        return false;
    const QRectF fitted = fittedRect();
    const double x = ViewerFit::splitLineX(store_.split(), fitted);
    const QPointF knob(x, fitted.center().y());
    if (std::hypot(point.x() - knob.x(), point.y() - knob.y()) <= knobSide / 2)
        return true;
    return std::abs(point.x() - x) <= 1 && point.y() >= fitted.top() && point.y() <= fitted.bottom();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    // A new press starts clean, whichever button it is. A press off the handle is ignored, so Qt
    // offers it to the parent widget.
    splitPress_.reset();
    splitDragging_ = false;
    if (event->button() == Qt::LeftButton && onSplitHandle(event->position()))
        splitPress_ = event->position();
    else
        event->ignore();
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held, moves keep arriving from outside the widget, hence the test against
    // its own rectangle.
    hoverAt(event->position(), rect().contains(event->position().toPoint()));
    if (!splitPress_)
        return;
    const QPointF moved = event->position() - *splitPress_;
    // The threshold keeps a plain click on the handle from moving the split. Once dragging has
    // begun, even the smallest move counts.
    if (!splitDragging_ && std::hypot(moved.x(), moved.y()) < ViewerFit::splitDragStart)
        return;
    splitDragging_ = true;
    const QRectF fitted = fittedRect();
    // The split follows the pointer's place across the picture, not the distance moved. With the
    // picture's left edge at 100 and the pointer at 300, `splitAt` gets 200 and the picture's
    // width.
    store_.setSplit(ViewerFit::splitAt(event->position().x() - fitted.left(), fitted.width()));
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        splitPress_.reset();
        splitDragging_ = false;
    }
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !fittedRect().contains(event->position()))
        return;
    // In the crop, dust and eyedropper modes a double click leaves the zoom alone.
    if (!store_.cropMode() && !store_.dustMode() && !store_.eyedropper())
        store_.setZoom(1.0);
}

bool PictureView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip belongs to the handle alone; elsewhere a tip still open is hidden. Returning
        // true ends the event here, so the default tooltip handling doesn't run.
        if (onSplitHandle(help->pos()))
            QToolTip::showText(help->globalPos(), splitHelp, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void PictureView::paintBadge(QPainter& painter, const QString& text, const QRectF& frame, bool leading) const {
    const QFont font = Theme::font(12, QFont::Medium);
    const QFontMetricsF metrics(font);
    // The text gets 10 points of room at the sides and 5 above and below: a text 40 wide and 15
    // high gives a 60 × 25 badge. The trailing badge subtracts its own width so that it ends 12
    // points inside the right edge.
    const QSizeF size(metrics.horizontalAdvance(text) + 20, metrics.height() + 10);
    const double x = leading ? frame.left() + 12 : frame.right() - 12 - size.width();
    const QRectF badge(x, frame.top() + 12, size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(std::lround(0.55 * 255))));
    painter.drawRoundedRect(badge, 6, 6);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

void PictureView::paintEvent(QPaintEvent*) {
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // A zoom step waiting for the zoomed view grows the picture about the
    // anchored point meanwhile.
    if (const std::optional<ZoomAnchor> anchor = store_.zoomAnchor()) {
        // The anchor is a fraction of the picture: 0.25 on a picture 800 wide that starts at 100
        // puts the pivot at x = 300. Moving the pivot to the origin, scaling and moving back
        // leaves that point where it was.
        const QPointF pivot(fitted.left() + fitted.width() * anchor->image.x(),
                            fitted.top() + fitted.height() * anchor->image.y());
        painter.translate(pivot);
        painter.scale(anchor->factor, anchor->factor);
        painter.translate(-pivot);
    }

    // Saved after the zoom transform, so the later restore drops the clip but keeps the scaling
    // for the split handle.
    painter.save();
    QPainterPath clip;
    if (store_.cropMode())
        clip.addRect(fitted);
    else
        clip.addRoundedRect(fitted, cornerRadius, cornerRadius);
    painter.setClipPath(clip);

    // Until a dust view exists, the after image stands in for it.
    const bool dustMap = store_.dustMode() && store_.dustVisualize() && !dust_.isNull();
    // This layer is drawn in every mode; the before image, if shown, is painted over all or the
    // left part of it.
    painter.drawImage(fitted, dustMap ? dust_ : after_);

    if (!store_.cropMode() && !store_.dustMode()) {
        const ViewMode mode = store_.viewMode();
        if (mode == ViewMode::before && !before_.isNull()) {
            painter.drawImage(fitted, before_);
        } else if (mode == ViewMode::split && !before_.isNull()) {
            painter.save();
            // Intersecting keeps the rounded corners of the outer clip; replacing the clip would
            // paint the before image's left corners square.
            painter.setClipRect(QRectF(fitted.left(), fitted.top(),
                                       ViewerFit::splitLineX(store_.split(), fitted) - fitted.left(), fitted.height()),
                                Qt::IntersectClip);
            painter.drawImage(fitted, before_);
            painter.restore();
        }
        // Split mode passes both tests and gets both badges; the other two modes get one.
        if (mode != ViewMode::after)
            paintBadge(painter, u"Before"_s, fitted, true);
        if (mode != ViewMode::before)
            paintBadge(painter, u"After"_s, fitted, false);
    }
    painter.restore();

    // Drawn outside the picture's clip, so the knob stays whole when the line is at an edge.
    if (showsSplitHandle()) {
        const double x = ViewerFit::splitLineX(store_.split(), fitted);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, int(std::lround(0.9 * 255))));
        painter.drawRect(QRectF(x - 1, fitted.top(), 2, fitted.height()));
        const QRectF knob(x - knobSide / 2, fitted.center().y() - knobSide / 2, knobSide, knobSide);
        // The alpha comes to 42 of 255; the ellipse is 2 points larger than the knob on each side,
        // so it shows as a soft rim around it.
        painter.setBrush(QColor(0, 0, 0, int(std::lround(0.33 * 255 * 0.5))));
        painter.drawEllipse(knob.adjusted(-2, -2, 2, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(knob);
        const QPixmap chevrons =
            Symbols::pixmap(u"chevron.left.chevron.right", 12, Qt::black, devicePixelRatioF());
        // The pixmap is made for the screen's pixel ratio, so centring needs its size in points:
        // 24 pixels on a 2× screen count as 12.
        const QSizeF chevronSize = chevrons.deviceIndependentSize();
        painter.drawPixmap(QPointF(knob.center().x() - chevronSize.width() / 2,
                                   knob.center().y() - chevronSize.height() / 2),
                           chevrons);
    }
}
