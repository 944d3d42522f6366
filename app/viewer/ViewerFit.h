// The arithmetic of the fitted viewer: how large the picture is drawn in its
// area, where the split between before and after lies, and the long edge
// the store renders previews at.
#pragma once

#include <cstdint>
#include <optional>

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ViewerFit {

// The margin kept free around the fitted picture on every side.
inline constexpr double margin = 18;
// A drag of the split line starts after this many pixels.
inline constexpr double splitDragStart = 10;
// The preview edge is capped at this with a GPU and without one.
inline constexpr std::uint32_t edgeCapGpu = 5120;
inline constexpr std::uint32_t edgeCapCpu = 2400;
// A new preview edge is written only when it moves by more than this.
inline constexpr std::uint32_t edgeDeadBand = 64;

struct Fit {
    double scale = 0;
    QSizeF size;
};

// A picture of `image` pixels fitted into `area`: the smaller of the two
// ratios (the width's on a tie), small pictures scaled up too. An empty
// image or area fits at scale 0.
Fit fit(QSizeF image, QSizeF area);

// The split fraction for a pointer at `x` over a fitted picture `width`
// wide: x ÷ width kept within 0 to 1; 0.5 when the width is not positive.
double splitAt(double x, double width);

// The picture fitted into an `area` and centred in it; of no size when
// nothing fits.
QRectF fittedRect(QSizeF image, QSizeF area);

// Where the split line stands over the fitted `picture` for a split
// fraction: the before image shows left of it.
double splitLineX(double split, const QRectF& picture);

// Whether the engine's GPU renders previews: a software rasteriser
// (llvmpipe, lavapipe, softpipe, SwiftShader, "software") counts as none.
bool hardwareGpu(const std::optional<QString>& adapter);

// The preview edge for a picture area at a backing scale: the longer side
// times the scale, capped, truncated.
std::uint32_t previewEdge(QSizeF area, double scale, bool gpu);

// Whether `wanted` is to replace `current`: they differ by more than the
// dead band.
bool edgeMoved(std::uint32_t current, std::uint32_t wanted);

}  // namespace ViewerFit
