/*
 * Turns mouse drags into crop boxes and paints the result. A press notes what was hit, the first
 * move beyond the threshold notes the box the drag starts from, and each move computes a live box
 * from that start and the total travel, so rounding doesn't add up. Painting prefers the live box
 * to the store's, and the release clears the drag's state and commits the box once. Changes in the
 * store reach the overlay by signal and lead to a repaint, or to the level layer being made or
 * removed.
 */
#include "app/viewer/CropOverlay.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/document/RollStore.h"
#include "app/viewer/LevelLine.h"

using CorvelCore::CropRect;
using CropGeometry::Handle;

CropOverlay::CropOverlay(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("cropOverlay"));
    connect(&store_, &RollStore::cropBoxChanged, this, qOverload<>(&QWidget::update));
    connect(&store_, &RollStore::cropAspectChanged, this, qOverload<>(&QWidget::update));
    connect(&store_, &RollStore::cropPortraitChanged, this, qOverload<>(&QWidget::update));
    connect(&store_, &RollStore::levelToolChanged, this, &CropOverlay::followLevelTool);
    // The signal reports changes only, so a tool that is already armed has to be picked up here.
    followLevelTool();
}

void CropOverlay::setImageAspect(double aspect) {
    imageAspect_ = aspect;
    update();
}

void CropOverlay::setShowGrid(bool show) {
    if (show == showGrid_)
        return;
    showGrid_ = show;
    update();
}

std::optional<double> CropOverlay::ratio() const {
    return RollStore::aspectRatio(store_.cropAspect(), store_.cropPortrait(), imageAspect_);
}

std::vector<Handle> CropOverlay::shownHandles() const {
    return CropGeometry::handles(ratio().has_value());
}

CropRect CropOverlay::shownBox() const {
    return live_ ? *live_ : store_.cropBox();
}

QRectF CropOverlay::boxRect() const {
    const CropRect box = shownBox();
    const double w = width(), h = height();
    // Scales fractions to widget pixels: an x0 of 0.25 on a widget 800 wide gives 200.
    return {box.x0 * w, box.y0 * h, (box.x1 - box.x0) * w, (box.y1 - box.y0) * h};
}

void CropOverlay::followLevelTool() {
    if (store_.levelTool()) {
        if (!levelLine_) {
            levelLine_ = new LevelLine(store_, this);
            // No layout manages this child, so it is sized here once and then again in
            // resizeEvent().
            levelLine_->setGeometry(rect());
            levelLine_->show();
            levelLine_->raise();
        }
    } else if (levelLine_) {
        levelLine_->hide();  // gives back the crosshair
        // The object lives on until the event loop runs, so the pointer is cleared at once; arming
        // the tool again before then makes a new layer.
        levelLine_->deleteLater();
        levelLine_ = nullptr;
    }
}

void CropOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (levelLine_)
        levelLine_->setGeometry(rect());
}

std::optional<CropOverlay::Grab> CropOverlay::grabAt(QPointF point) const {
    const QRectF box = boxRect();
    const std::vector<Handle> handles = shownHandles();
    // The later handle lies on top.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        const QPointF centre(box.x() + box.width() * CropGeometry::dx(*it),
                             box.y() + box.height() * CropGeometry::dy(*it));
        // The square is centred on the handle and so reaches 15 pixels beyond the box's edge.
        // Handles are tested before the box, otherwise their inner halves would start a move.
        const QRectF square(centre.x() - hitSide / 2, centre.y() - hitSide / 2, hitSide, hitSide);
        if (square.contains(point))
            return Grab{*it, point};
    }
    if (box.contains(point))
        return Grab{std::nullopt, point};
    return std::nullopt;
}

void CropOverlay::mousePressEvent(QMouseEvent* event) {
    grab_.reset();
    if (event->button() == Qt::LeftButton)
        grab_ = grabAt(event->position());
    if (!grab_) {
        event->ignore();  // for the views beneath
        return;
    }
    // With live_ empty until a real drag begins, a plain click commits nothing on release.
    start_.reset();
    live_.reset();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!grab_)
        return;
    const QPointF translation = event->position() - grab_->pressedAt;
    // The threshold counts only until the drag has begun; after that, coming back to the pressed
    // point must still update the box. A move of (0.6, 0.6) is about 0.85 pixels long and is
    // ignored.
    if (!live_ && std::hypot(translation.x(), translation.y()) < dragStart)
        return;
    // Read once per drag, because the translation is measured from the press and must be applied
    // to the box as it was then.
    if (!start_)
        start_ = store_.cropBox();
    // Pixels become fractions of the widget, so 80 pixels on a width of 800 is 0.1; a side of zero
    // length gives no movement instead of a division by zero.
    const QPointF delta(width() > 0 ? translation.x() / width() : 0, height() > 0 ? translation.y() / height() : 0);
    live_ = grab_->handle ? CropGeometry::resized(*start_, *grab_->handle, delta, ratio(), imageAspect_)
                          : CropGeometry::moved(*start_, delta);
    update();
}

void CropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (!grab_ || event->button() != Qt::LeftButton)
        return;
    grab_.reset();
    // Copied out before the reset. The drag's state is cleared ahead of the commit, so anything
    // that asks for shownBox() during it gets the store's box.
    const std::optional<CropRect> finished = live_;
    start_.reset();
    live_.reset();
    if (finished)
        store_.commitCropBox(*finished);
    update();
}

void CropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();

    QPainterPath shade;
    // With this rule the area inside both rectangles counts twice and stays unfilled, which leaves
    // the crop box clear.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(rect()));
    shade.addRect(box);
    painter.fillPath(shade, QColor(0, 0, 0, int(std::lround(0.55 * 255))));

    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);

    if (showGrid_) {
        painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(0.45 * 255))), 0.8));
        for (double third : {1.0 / 3, 2.0 / 3}) {
            const double x = box.x() + box.width() * third;
            const double y = box.y() + box.height() * third;
            painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
            painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
    }

    // Drawn in list order, while grabAt() searches the same list backwards, so the mark on top is
    // the one that takes the press.
    for (Handle handle : shownHandles()) {
        const QSizeF mark = CropGeometry::markSize(handle);
        const QPointF centre(box.x() + box.width() * CropGeometry::dx(handle),
                             box.y() + box.height() * CropGeometry::dy(handle));
        const QRectF shape(centre.x() - mark.width() / 2, centre.y() - mark.height() / 2, mark.width(),
                           mark.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(std::lround(0.33 * 255 * 0.5))));
        // One pixel larger on each side, this leaves a dark rim around the white mark drawn over
        // it.
        painter.drawRoundedRect(shape.adjusted(-1, -1, 1, 1), 3, 3);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(shape, 2, 2);
    }
}
