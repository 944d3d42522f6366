/*
 * Hosts a scroll view and carries the requests handed to apply() over to it, while changes made
 * inside the scroll view travel back out through callbacks. Both directions meet in applied_,
 * which holds the last magnification requested or reported, so a report that comes back as a
 * request is recognised and dropped. A first layout with an anchor goes through applyAnchor(),
 * other magnifications through a deferred applyMagnification(). Both end in visibleChanged(),
 * which brings the overlay up to date before it reports the visible area. Callbacks may destroy
 * the view, so the closures check a guarded pointer before touching it again.
 */
#include "app/viewer/ZoomableImageView.h"

#include <algorithm>
#include <cmath>

#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "app/viewer/OverlayPointerView.h"
#include "app/viewer/ZoomScrollView.h"

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zoomable"));
    scroll_ = new ZoomScrollView(this);
    scroll_->setGeometry(rect());
    QPointer<ZoomableImageView> self(this);
    scroll_->onMagnify = [self](double magnification) {
        if (!self)
            return;
        // Recorded before the callback runs, so a host that calls apply() from inside it already
        // finds the two values equal. The callback may also delete the view, which is why self is
        // tested again below.
        self->applied_ = std::optional<double>(magnification);
        if (self->onMagnificationChange)
            self->onMagnificationChange(magnification);
        if (self)
            self->visibleChanged();
    };
    scroll_->onFit = [self] {
        if (!self)
            return;
        // The typed empty optional fills the outer optional with an empty inner one, meaning the
        // fit is applied. Assigning std::nullopt would instead mean that nothing has been applied
        // yet.
        self->applied_ = std::optional<double>();
        if (self->onMagnificationChange)
            self->onMagnificationChange(std::nullopt);
    };
    connect(scroll_, &ZoomScrollView::boundsChanged, this, &ZoomableImageView::visibleChanged);
}

ZoomableImageView::~ZoomableImageView() { *alive_ = false; }

double ZoomableImageView::backingScale() const {
    const QWidget* top = window();
    if (top && top->isVisible() && top->windowHandle())
        return top->windowHandle()->devicePixelRatio();
    return 2;
}

void ZoomableImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the scroll view, so it has to be resized by hand.
    scroll_->setGeometry(rect());
}

void ZoomableImageView::apply(Request request) {
    parent_ = std::move(request);
    const double scale = backingScale();
    // From pixels to points: a picture 6000 pixels wide at scale 2 makes a document 3000 points
    // wide.
    const QSizeF documentSize = parent_.size / scale;
    // Must be read before setDocumentSize() below, since an empty document is what marks the first
    // layout.
    const bool first = scroll_->documentSize().isEmpty();
    // The first layout reports once the magnification is applied.
    scroll_->setPostsBoundsChanges(!first);
    scroll_->setDocumentSize(documentSize);
    scroll_->setPostsBoundsChanges(true);
    scroll_->showImages(parent_.base, parent_.tile);
    scroll_->setDragPans(!parent_.overlay);

    if (parent_.overlay) {
        const double magnification = scroll_->magnification();
        // The factory runs once per overlay. While an overlay exists, later requests rebuild it
        // through build(), even if they carry another factory.
        if (!overlay_) {
            overlay_ = parent_.overlay(feed_, scroll_->documentLayer());
            pointer_ = new OverlayPointerView(feed_, scroll_->documentLayer());
            overlay_->show();
            pointer_->show();
            pointer_->raise();
        }
        overlay_->build(scroll_->documentBounds().size(), magnification);
        // Remembered here so that refreshOverlay() doesn't build again for the same magnification.
        overlayMagnification_ = magnification;
        scroll_->overlayMagnification = magnification;
        placeOverlay();
    } else if (overlay_) {
        delete pointer_;
        delete overlay_;
        pointer_ = nullptr;
        overlay_ = nullptr;
    }

    // An anchor counts on the first layout alone and then takes the place of the magnification,
    // which is merely noted as applied.
    if (first && parent_.anchor) {
        applied_ = parent_.magnification;
        // The first layout always applies its magnification. Later ones do so when it differs from
        // applied_, where an empty request equals an applied fit.
        applyAnchor(*parent_.anchor);
    } else if (!(!first && applied_ && *applied_ == parent_.magnification)) {
        applied_ = parent_.magnification;
        std::weak_ptr<bool> alive = alive_;
        const std::optional<double> magnification = parent_.magnification;
        // Runs from the event loop, after apply() has returned. The magnification is captured by
        // value because another apply() may have replaced parent_ by then.
        QTimer::singleShot(0, this, [this, alive, magnification, first] {
            if (!alive.expired() && *alive.lock())
                applyMagnification(magnification, first);
        });
    }

    if (parent_.pan && (!panApplied_ || *panApplied_ != parent_.pan->id)) {
        // Noted before the move, so repeating the same request doesn't pull the view back after
        // the user has scrolled on.
        panApplied_ = parent_.pan->id;
        const QSizeF bounds = scroll_->documentBounds().size();
        QPointer<ZoomableImageView> self(this);
        // The pan centre is in unit coordinates: (0.25, 0.5) on a 3000 by 2000 document becomes
        // the point (750, 1000).
        scroll_->centerWhenLaidOut(
            QPointF(bounds.width() * parent_.pan->center.x(), bounds.height() * parent_.pan->center.y()), [self] {
                if (self)
                    self->visibleChanged();
            });
    }
}

void ZoomableImageView::applyAnchor(const ZoomAnchor& given) {
    QPointer<ZoomableImageView> self(this);
    scroll_->setPending([self, given] {
        if (!self)
            return;
        ZoomScrollView& scroll = *self->scroll_;
        // The step may run later than the call, so the anchor of the latest request wins and the
        // given one is the fallback.
        const ZoomAnchor anchor = self->parent_.anchor.value_or(given);
        const double fit = scroll.fitMagnification();
        // The factor is relative to the fit: with a fit of 0.2, factor 3 gives 0.6 and factor 0.5
        // is raised to 0.2. The upper limit is applied last, so it wins over the fit.
        const double magnification = std::min(std::max(fit, anchor.factor * fit), scroll.maxZoom());
        // One report, after the whole step.
        scroll.setPostsBoundsChanges(false);
        scroll.setMagnification(magnification);
        const QSizeF bounds = scroll.documentBounds().size();
        const QSizeF clip = scroll.clipSize();
        // Pairs a point of the document with a point of the viewport, both scaled up from unit
        // coordinates. The bounds and clip size are read after the magnification is set, because
        // they may depend on it.
        scroll.place(QPointF(bounds.width() * anchor.image.x(), bounds.height() * anchor.image.y()),
                     QPointF(clip.width() * anchor.view.x(), clip.height() * anchor.view.y()));
        scroll.setPostsBoundsChanges(true);
        if (self->onAnchorApplied)
            self->onAnchorApplied();
        if (!self)
            return;
        // Takes the magnification the scroll view ended up with, the same value that is reported
        // next, so its return as a request compares equal.
        self->applied_ = std::optional<double>(scroll.magnification());
        if (self->onMagnificationChange)
            self->onMagnificationChange(scroll.magnification());
        if (self)
            self->visibleChanged();
    });
    // Runs at once when the viewport already has a size.
    scroll_->runPending();
}

void ZoomableImageView::applyMagnification(std::optional<double> magnification, bool first) {
    if (!magnification) {
        scroll_->magnifyToFit();
    } else {
        // The first time the middle of the picture is used, later the middle of what is on view,
        // so that zooming keeps the user's place.
        const QPointF centre =
            first ? scroll_->documentBounds().center() : scroll_->clipBounds().center();
        scroll_->setMagnification(*magnification, centre);
        QPointer<ZoomableImageView> self(this);
        scroll_->centerWhenLaidOut(centre, [self] {
            if (self)
                self->visibleChanged();
        });
    }
    visibleChanged();
}

void ZoomableImageView::visibleChanged() {
    // The overlay is updated ahead of the size checks, so it follows even when there is nothing to
    // report.
    refreshOverlay();
    placeOverlay();
    const QSizeF size = scroll_->documentSize();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF v = scroll_->documentVisibleRect();
    // A visible rectangle at (750, 500) of 1500 by 1000 in a 3000 by 2000 document is reported as
    // (0.25, 0.25) with size 0.5 by 0.5. The empty document was ruled out above, so nothing is
    // divided by zero.
    const QRectF unit(v.x() / size.width(), v.y() / size.height(), v.width() / size.width(),
                      v.height() / size.height());
    if (unit.width() > 0 && unit.height() > 0 && onVisibleChange)
        onVisibleChange(unit, scroll_->magnification());
}

void ZoomableImageView::refreshOverlay() {
    if (!parent_.overlay || !overlay_)
        return;
    const double magnification = scroll_->magnification();
    // Plain scrolling leaves the magnification as it was and ends here, which spares a rebuild at
    // each step. The tolerance absorbs rounding.
    if (overlayMagnification_ && std::abs(*overlayMagnification_ - magnification) <= 1e-6)
        return;
    overlayMagnification_ = magnification;
    scroll_->overlayMagnification = magnification;
    overlay_->build(scroll_->documentBounds().size(), magnification);
}

void ZoomableImageView::placeOverlay() {
    if (!overlay_)
        return;
    const QRect layer = scroll_->documentLayer()->rect();
    // pointer_ needs no test of its own, since apply() creates and deletes it together with
    // overlay_.
    overlay_->setGeometry(layer);
    pointer_->setGeometry(layer);
    pointer_->setMagnification(scroll_->magnification());
}
