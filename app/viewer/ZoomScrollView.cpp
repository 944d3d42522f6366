/*
 * Scrolls and zooms a picture by changing an origin and a magnification and deriving all geometry
 * from them. Each change passes the origin through constrain() and ends in changed(), which places
 * the overlay layer, mirrors the scroll bars, repaints and announces the new bounds unless that is
 * switched off. Work that needs a viewport size waits in pending_ until the view is laid out or
 * the document size changes. Painting only reads this state, plus the images handed to showImages.
 */
#include "app/viewer/ZoomScrollView.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/viewer/WheelDelta.h"

namespace {

// The view that was shown last; the Part's one class-wide reference.
QPointer<ZoomScrollView>& liveView() {
    // A QPointer turns null by itself when its view is destroyed, so live() never returns a
    // dangling pointer.
    static QPointer<ZoomScrollView> view;
    return view;
}

// Pixels a line of a mouse wheel scrolls.
constexpr double lineStep = 20;
// The floating scroll bars' thickness.
constexpr int barThickness = 10;

}  // namespace

ZoomScrollView::ZoomScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The inherited bars stay off; the two created below are plain children that mirrorScrollBars
    // drives.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    document_ = new QWidget(viewport());
    document_->setObjectName(QStringLiteral("zoomDocument"));
    document_->setGeometry(0, 0, 0, 0);
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, &ZoomScrollView::scrollBarMoved);
    }
}

ZoomScrollView::~ZoomScrollView() {
    // Cleared before the base destructors run, so live() cannot return a half-destroyed view. A
    // view shown later keeps its place.
    if (liveView() == this)
        liveView().clear();
}

ZoomScrollView* ZoomScrollView::live() { return liveView().data(); }

void ZoomScrollView::setDocumentSize(QSizeF size) {
    if (size == documentSize_)
        return;
    documentSize_ = size;
    // A smaller document may leave the old origin outside it, so the origin is settled before
    // listeners and waiting work see the new size.
    origin_ = constrain(clipBounds()).topLeft();
    changed();
    runPending();
}

void ZoomScrollView::setMagnification(double magnification) {
    magnification_ = std::clamp(magnification, minMagnification, maxMagnification);
    origin_ = constrain(clipBounds()).topLeft();
    changed();
}

void ZoomScrollView::setMagnification(double magnification, QPointF centre) {
    // The point's place in viewport pixels, taken before the magnification changes. With origin
    // 100, centre 200 and magnification 2 it is 200; at 4 the origin becomes 200 − 200 / 4 = 150,
    // which shows the point at 200 again. Near an edge constrain() wins and the point shifts.
    const QPointF shownAt = (centre - origin_) * magnification_;
    magnification_ = std::clamp(magnification, minMagnification, maxMagnification);
    origin_ = constrain(QRectF(centre - shownAt / magnification_, clipBounds().size())).topLeft();
    changed();
}

QSizeF ZoomScrollView::clipSize() const {
    // A widget has a nominal size before it is first laid out; reporting none keeps waiting work
    // from running against it.
    if (!isVisible())
        return {};
    return QSizeF(viewport()->size());
}

QRectF ZoomScrollView::clipBounds() const { return {origin_, clipSize() / magnification_}; }

QRectF ZoomScrollView::documentVisibleRect() const { return clipBounds().intersected(documentBounds()); }

void ZoomScrollView::scrollTo(QPointF origin) {
    const QPointF constrained = constrain(QRectF(origin, clipBounds().size())).topLeft();
    // A scroll against the edge ends here, without a repaint or an announcement.
    if (constrained == origin_)
        return;
    origin_ = constrained;
    changed();
}

QRectF ZoomScrollView::constrain(QRectF bounds) const {
    const auto axis = [](double start, double span, double document) {
        // A span of 1200 over a document of 1000 starts at −100, which leaves equal margins. This
        // branch also keeps the clamp's upper limit from going below 0. With a span of 400, a
        // start of 800 becomes 600.
        if (span > document)
            return document / 2 - span / 2;
        return std::clamp(start, 0.0, document - span);
    };
    bounds.moveTopLeft(QPointF(axis(bounds.x(), bounds.width(), documentSize_.width()),
                               axis(bounds.y(), bounds.height(), documentSize_.height())));
    return bounds;
}

QPointF ZoomScrollView::documentPoint(QPointF windowPoint) const {
    const QPointF inViewport = viewport()->mapFrom(window(), windowPoint);
    return origin_ + inViewport / magnification_;
}

void ZoomScrollView::setDragPans(bool on) {
    if (on == dragPans_)
        return;
    dragPans_ = on;
    if (on)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

double ZoomScrollView::fitMagnification() const {
    if (documentSize_.width() <= 0 || documentSize_.height() <= 0)
        return 1;
    const QSizeF clip = clipSize();
    // A clip of 836 × 636 and a document of 1600 × 900 give min(0.5, 0.667) = 0.5. A hidden view,
    // or one smaller than its margins, gives a negative value, which the last line raises to the
    // minimum.
    const double fit = std::min((clip.width() - 2 * fitMargin) / documentSize_.width(),
                                (clip.height() - 2 * fitMargin) / documentSize_.height());
    return fit <= minMagnification ? minMagnification : fit;
}

// Never below the fit, so the two limits zoom() applies stay in order even for a tiny picture.
double ZoomScrollView::maxZoom() const { return std::max(4.0, fitMagnification()); }

void ZoomScrollView::place(QPointF document, QPointF clipPoint) {
    scrollTo(document - clipPoint / magnification_);
}

void ZoomScrollView::centerWhenLaidOut(QPointF document, std::function<void()> then) {
    QPointer<ZoomScrollView> self(this);
    setPending([self, document, then = std::move(then)] {
        if (!self)
            return;
        // Measured when the work runs, not when it is queued, since the viewport may have had no
        // size then.
        const QSizeF half = self->clipBounds().size() / 2;
        self->scrollTo(document - QPointF(half.width(), half.height()));
        if (then)
            then();
    });
    runPending();
}

void ZoomScrollView::setPending(std::function<void()> work) { pending_ = std::move(work); }

bool ZoomScrollView::runPending() {
    const QSizeF clip = clipSize();
    if (!pending_ || clip.width() <= 0 || clip.height() <= 0)
        return false;
    // Taken out before it runs, so the work can queue new work without losing it, and a nested
    // call does not run the same work twice. A moved-from function is not certain to be empty,
    // hence the explicit null.
    std::function<void()> work = std::move(pending_);
    pending_ = nullptr;
    work();
    return true;
}

void ZoomScrollView::laidOut() {
    origin_ = constrain(clipBounds()).topLeft();
    // Work waiting for the first layout reports for itself.
    const bool posts = postsBoundsChanges_;
    const QSizeF clip = clipSize();
    // The same test as in runPending, so the announcement is held back only when the work really
    // runs below.
    if (pending_ && clip.width() > 0 && clip.height() > 0)
        postsBoundsChanges_ = false;
    changed();
    // Restored before the work runs, so that its own scroll is announced, and to the earlier
    // value, since a caller may have switched announcements off.
    postsBoundsChanges_ = posts;
    runPending();
}

void ZoomScrollView::zoom(double factor, QPointF windowPoint) {
    const QSizeF clip = clipSize();
    if (clip.width() <= 0 || clip.height() <= 0)
        return;
    const double fit = fitMagnification();
    const double target = magnification_ * factor;
    // At a fit of 0.5, going from 0.52 by a factor of 0.9 gives 0.468, so the fitted viewer is
    // asked for and the magnification stays. The 0.1 % margin absorbs rounding. A step inwards
    // from below the fit lands at least on the fit.
    if (factor < 1 && target <= 1.001 * fit) {
        if (onFit)
            onFit();
        return;
    }
    set(std::min(std::max(target, fit), maxZoom()), windowPoint);
}

void ZoomScrollView::set(double magnification, QPointF windowPoint) {
    const QPointF document = documentPoint(windowPoint);
    const QPointF shownAt = (document - origin_) * magnification_;
    // Listeners hear of this change through onMagnify alone, not through boundsChanged as well.
    // Announcements are on afterwards, whatever they were before.
    setPostsBoundsChanges(false);
    magnification_ = std::clamp(magnification, minMagnification, maxMagnification);
    origin_ = constrain(QRectF(document - shownAt / magnification_, clipBounds().size())).topLeft();
    changed();
    setPostsBoundsChanges(true);
    // Passes the clamped value, which may differ from the one requested.
    if (onMagnify)
        onMagnify(magnification_);
}

void ZoomScrollView::pan(QPointF origin, QSizeF travel) {
    // Counts from the start of the drag rather than the last move, so a pointer that overshoots
    // the edge and returns meets the same picture point again. Travel of 50 at magnification 2
    // moves an origin of 100 to 75.
    scrollTo(QPointF(origin.x() - travel.width() / magnification_, origin.y() - travel.height() / magnification_));
}

void ZoomScrollView::magnifyToFit() {
    const QSizeF clip = clipSize();
    if (documentSize_.isEmpty() || clip.isEmpty())
        return;
    // Unlike fitMagnification this keeps no margin: one axis fills the viewport and constrain()
    // centres the other.
    magnification_ = std::clamp(std::min(clip.width() / documentSize_.width(), clip.height() / documentSize_.height()),
                                 minMagnification, maxMagnification);
    origin_ = constrain(clipBounds()).topLeft();
    changed();
}

void ZoomScrollView::showImages(const QImage& base, const std::optional<ZoomTile>& tile) {
    // cacheKey identifies an image without comparing pixels, so repeated calls with the same base
    // cost little.
    if (base.cacheKey() != chain_.image().cacheKey() || base.isNull() != chain_.image().isNull()) {
        chain_.setImage(base);
        viewport()->update();
    }
    if (tile) {
        const double w = documentSize_.width();
        const double h = documentSize_.height();
        // The tile's rectangle comes in fractions of the document and is scaled by the size at
        // this call, so set the document size first. In a document 1600 wide, x = 0.25 becomes
        // 400.
        tileRect_ = QRectF(tile->rect.x() * w, tile->rect.y() * h, tile->rect.width() * w, tile->rect.height() * h);
        if (tile->image.cacheKey() != tile_.cacheKey()) {
            tile_ = tile->image;
            viewport()->update();
        }
    } else if (!tile_.isNull()) {
        tile_ = QImage();
        tileRect_ = QRectF();
        viewport()->update();
    }
}

void ZoomScrollView::changed() {
    const QPointF corner = -origin_ * magnification_;
    const QSizeF size = documentSize_ * magnification_;
    // Rounded outwards to whole pixels, so the layer never falls short of the document.
    document_->setGeometry(QRectF(corner, size).toAlignedRect());
    mirrorScrollBars();
    viewport()->update();
    if (postsBoundsChanges_)
        emit boundsChanged();
}

void ZoomScrollView::mirrorScrollBars() {
    // Setting a range or value emits valueChanged; without this flag scrollBarMoved would write
    // the rounded values back into the exact origin.
    mirroring_ = true;
    const QSizeF clip = clipSize();
    const auto mirror = [&](QScrollBar* bar, double document, double span, double at) {
        // The pixels that do not fit: 1000 points at magnification 2 in a span of 600 leave 1400.
        // Below one pixel the bar is hidden.
        const double range = document * magnification_ - span;
        bar->setVisible(range >= 1 && span > 0);
        bar->setRange(0, std::max(0, int(std::lround(range))));
        bar->setPageStep(std::max(1, int(std::lround(span))));
        bar->setValue(int(std::lround(at * magnification_)));
    };
    mirror(horizontal_, documentSize_.width(), clip.width(), origin_.x());
    mirror(vertical_, documentSize_.height(), clip.height(), origin_.y());
    mirroring_ = false;
    placeScrollBars();
}

void ZoomScrollView::placeScrollBars() {
    const QRect area = viewport()->geometry();
    // Each bar stops one thickness short, leaving the shared corner free. QRect's bottom() and
    // right() name the last pixel inside, hence the + 1.
    horizontal_->setGeometry(area.left(), area.bottom() + 1 - barThickness, area.width() - barThickness,
                             barThickness);
    vertical_->setGeometry(area.right() + 1 - barThickness, area.top(), barThickness, area.height() - barThickness);
    horizontal_->raise();
    vertical_->raise();
}

void ZoomScrollView::scrollBarMoved() {
    if (mirroring_)
        return;
    // A hidden bar cannot hold the negative origin of a centred axis, so that axis keeps its own.
    scrollTo(QPointF(horizontal_->isVisible() ? horizontal_->value() / magnification_ : origin_.x(),
                     vertical_->isVisible() ? vertical_->value() / magnification_ : origin_.y()));
}

void ZoomScrollView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const double dpr = viewport()->devicePixelRatioF();
    const QRectF target(-origin_ * magnification_, documentSize_ * magnification_);
    const QRectF shown = target.intersected(QRectF(event->rect()));
    if (!chain_.image().isNull() && !shown.isEmpty()) {
        // Only the exposed part of the picture is drawn, from the copy just
        // larger than the picture is shown.
        const QImage& level = chain_.levelFor(target.size() * dpr);
        // Copy pixels per viewport unit: a copy 800 wide shown 400 wide gives 2, so an exposed
        // part starting 100 in reads from 200.
        const double sx = level.width() / target.width();
        const double sy = level.height() / target.height();
        const QRectF source((shown.x() - target.x()) * sx, (shown.y() - target.y()) * sy, shown.width() * sx,
                            shown.height() * sy);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(shown, level, source);
    }
    // Painted after the base so that it covers it. The empty check also keeps the divisions below
    // from a zero size.
    if (!tile_.isNull() && !tileRect_.isEmpty()) {
        const QRectF tile((tileRect_.topLeft() - origin_) * magnification_, tileRect_.size() * magnification_);
        const QRectF part = tile.intersected(QRectF(event->rect()));
        if (!part.isEmpty()) {
            const double sx = tile_.width() / tile.width();
            const double sy = tile_.height() / tile.height();
            const QRectF source((part.x() - tile.x()) * sx, (part.y() - tile.y()) * sy, part.width() * sx,
                                part.height() * sy);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(part, tile_, source);
        }
    }
}

void ZoomScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    laidOut();
}

void ZoomScrollView::wheelEvent(QWheelEvent* event) {
    // A wheel the gestures left alone scrolls the picture.
    const QPointF delta = WheelDelta::of(*event).delta;
    const double step = WheelDelta::of(*event).precise ? 1.0 : lineStep;
    // Up is positive and lowers the origin: one notch at magnification 2 moves it by 20 / 2 = 10
    // points, the same distance on screen at any magnification.
    scrollTo(origin_ - delta * step / magnification_);
    event->accept();
}

void ZoomScrollView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Set before laidOut(), so that waiting work and listeners already find this view through
    // live(). An earlier resize, while hidden, saw an empty clip, so the layout runs again here.
    liveView() = this;
    laidOut();
}

void ZoomScrollView::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    if (liveView() == this)
        liveView().clear();
}
