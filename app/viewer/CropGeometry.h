// The crop box's arithmetic: the eight handles, moving the box and resizing
// it by a handle, in fractions of the displayed picture (single precision,
// as the box is stored).
#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "client/records/Settings.h"

namespace CropGeometry {

// The handles in the order they are laid out and drawn; a later one lies
// on top where hit squares overlap.
enum class Handle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// The smallest side a resize leaves: 5 % of the picture's width or height.
inline constexpr float minimumSide = 0.05f;

bool isCorner(Handle handle);
// Where the handle sits on the box as a fraction of its width and height
// (0, 0.5 or 1); the same says which edge it moves.
double dx(Handle handle);
double dy(Handle handle);
// The size of a handle's visible mark, in pixels.
QSizeF markSize(Handle handle);

// All eight without a ratio, only the four corners with one.
std::vector<Handle> handles(bool fixedRatio);

// The box moved by `delta`, keeping its size, stopped flush at the
// picture's edges.
CorvelCore::CropRect moved(const CorvelCore::CropRect& start, QPointF delta);

// The box resized by dragging `handle` by `delta`: edges stop at the
// picture and never come closer than `minimumSide`; a corner of a box with
// a `ratio` (width ÷ height in pixels) keeps it, the opposite corner fixed.
CorvelCore::CropRect resized(const CorvelCore::CropRect& start, Handle handle, QPointF delta,
                             std::optional<double> ratio, double imageAspect);

}  // namespace CropGeometry
