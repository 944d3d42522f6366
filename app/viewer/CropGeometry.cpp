/*
 * Computes on plain values and keeps no state. A handle's place on each axis, 0, 0.5 or 1, gives
 * both its position on the box and the edge it drags, with 0.5 leaving that axis alone. Resizing
 * handles the two axes separately first; for a corner with a ratio it then derives the height from
 * the width, and falls back to deriving the width from the height when the picture's edge leaves
 * too little room.
 */
#include "app/viewer/CropGeometry.h"

#include <algorithm>

#include <QSizeF>

namespace CropGeometry {

bool isCorner(Handle handle) {
    return handle == Handle::topLeft || handle == Handle::topRight || handle == Handle::bottomRight ||
           handle == Handle::bottomLeft;
}

double dx(Handle handle) {
    switch (handle) {
        case Handle::topLeft:
        case Handle::bottomLeft:
        case Handle::left:
            return 0;
        case Handle::top:
        case Handle::bottom:
            return 0.5;
        case Handle::topRight:
        case Handle::right:
        case Handle::bottomRight:
            return 1;
    }
    return 0.5;
}

double dy(Handle handle) {
    switch (handle) {
        case Handle::topLeft:
        case Handle::top:
        case Handle::topRight:
            return 0;
        case Handle::left:
        case Handle::right:
            return 0.5;
        case Handle::bottomLeft:
        case Handle::bottom:
        case Handle::bottomRight:
            return 1;
    }
    return 0.5;
}

QSizeF markSize(Handle handle) {
    if (isCorner(handle))
        return {14, 14};
    // A handle halfway across is on the top or bottom edge, so its mark lies flat; the side
    // handles get an upright one.
    return dx(handle) == 0.5 ? QSizeF(26, 6) : QSizeF(6, 26);
}

std::vector<Handle> handles(bool fixedRatio) {
    if (fixedRatio)
        return {Handle::topLeft, Handle::topRight, Handle::bottomRight, Handle::bottomLeft};
    return {Handle::topLeft, Handle::top,        Handle::topRight,   Handle::right,
            Handle::bottomRight, Handle::bottom, Handle::bottomLeft, Handle::left};
}

CorvelCore::CropRect moved(const CorvelCore::CropRect& start, QPointF delta) {
    const float sx = start.x1 - start.x0;
    const float sy = start.y1 - start.y0;
    float ox = start.x0 + static_cast<float>(delta.x());
    float oy = start.y0 + static_cast<float>(delta.y());
    if (ox <= 0)
        ox = 0;
    if (oy <= 0)
        oy = 0;
    // Limiting the origin rather than the far edge keeps the size: a box from 0.2 to 0.6 moved by
    // 0.7 would start at 0.9, is held at 0.6 and ends at 1.
    ox = std::min(ox, 1 - sx);
    oy = std::min(oy, 1 - sy);
    return {ox, oy, ox + sx, oy + sy};
}

namespace {

// One axis: the low edge for a handle at 0, the high edge at 1.
void resizeAxis(float& low, float& high, double place, float delta) {
    if (place == 0) {
        const float moved = low + delta;
        // The opposite edge sets the limit: with edges 0.2 and 0.6, a delta of 0.5 asks for 0.7
        // but stops at 0.55.
        low = std::min(high - minimumSide, moved <= 0 ? 0.0f : moved);
    } else if (place == 1) {
        high = std::max(low + minimumSide, std::min(1.0f, high + delta));
    }
}

}  // namespace

CorvelCore::CropRect resized(const CorvelCore::CropRect& start, Handle handle, QPointF delta,
                             std::optional<double> ratio, double imageAspect) {
    float x0 = start.x0, y0 = start.y0, x1 = start.x1, y1 = start.y1;
    resizeAxis(x0, x1, dx(handle), static_cast<float>(delta.x()));
    resizeAxis(y0, y1, dy(handle), static_cast<float>(delta.y()));
    if (ratio && isCorner(handle)) {
        // The sides are fractions of different lengths, hence the image aspect: a width of 0.6 on
        // a 1.5 picture with ratio 1 needs a height of 0.9.
        const auto h = static_cast<float>(static_cast<double>(x1 - x0) * imageAspect / *ratio);
        if (dy(handle) == 0)
            y0 = std::max(0.0f, y1 - h);
        else
            y1 = std::min(1.0f, y0 + h);
        // True when the picture's edge cut the height short; the small tolerance absorbs
        // single-precision rounding. If only 0.6 of that 0.9 fits, the width shrinks to 0.4,
        // moving the dragged side and not the opposite one.
        if (h - 0.0001f > y1 - y0) {
            const auto w = static_cast<float>(*ratio * static_cast<double>(y1 - y0) / imageAspect);
            if (dx(handle) == 0)
                x0 = x1 - w;
            else
                x1 = x0 + w;
        }
    }
    return {x0, y0, x1, y1};
}

}  // namespace CropGeometry
