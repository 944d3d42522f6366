// The document model's side of zooming: the zoom factor from the fitted
// view, and whether a view the viewer reports needs a new sharp tile. The
// change rules of `zoom` itself live with the store's fields.
#include <algorithm>

#include "app/document/RollStore.h"

void RollStore::zoomFromFit(const ZoomAnchor& anchor, const QRectF& visible, double fittedEdge) {
    setZoomAnchor(anchor);
    if (!visible.isEmpty())
        setZoomVisible(visible);
    if (zoom_)
        return;
    const double longEdge = info_ ? static_cast<double>(std::max(info_->width, info_->height)) : fittedEdge;
    setZoom(fittedEdge / std::max(1.0, longEdge) * anchor.factor);
}

void RollStore::zoomViewChanged(const QRectF& visible, double magnification) {
    setZoomVisible(visible);
    setZoomMagnification(magnification);
    if (!zoom_)
        return;
    // A render under way brings a tile of the area it started with, which
    // replaces the one shown; the view it ends with is checked again then.
    if (!renderTask_ && zoomTile_ && zoomTile_->rect.adjusted(-0.001, -0.001, 0.001, 0.001).contains(visible) &&
        zoomTile_->maxEdge == tileEdge())
        return;
    render();
}
