// The conversion chain on the CPU: a decoded scan to the finished picture.
//
// Every CPU conversion — previews without the GPU, dust views, spot
// close-ups, automatic-tone trial renders and exports — is `prepare`, then
// `convert_at` (an export: `convert`). The chain, in this order:
//
//   1. the lens step for the scan's size;
//   2. dust healing and lens vignetting, on a copy, only when asked for;
//   3. the warp (straightening, lens distortion and fringes), when asked for;
//   4. the crop: the rectangle `geometry::effective_crop` gives, else all;
//   5. one pass per pixel: inversion and print (`PixelOp`), the Look, the
//      user's adjustments — each pixel through all of them in turn;
//   6. sharpening;
//   7. orientation (quarter turns clockwise, then the mirrors);
//   8. the finishing vignette and grain, on the upright picture.
//
// `scale` is the width of the image converted over the width of the full
// scan (1 for a full-size conversion); only sharpening and grain, which are
// measured in pixels of the full scan, depend on it. Everything else is in
// fractions of the image or per pixel, so a reduced copy converts to a
// reduced version of the same picture.
//
// Memory: the input is read where it lies. No copy is made for healing,
// vignetting or warping unless the settings ask for them. The crop is read
// straight out of the input into the one working image on which the
// remaining steps run in place; when healing or the warp already made an
// image of the chain's own, that image is converted where it lies and cut
// down in place (it then keeps its larger allocation). Vignetting without
// healing or warp is folded into the per-pixel pass, and so is a turn when
// nothing needs the unturned picture in between (no sharpening); half turns
// and mirrors are made in place. The results are those of the plain
// step-by-step order, bit for bit.
//
// Failure: the steps themselves cannot fail, but a full-size image may not
// fit in memory; the chain then returns an error value and never throws.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "engine/analysis/analysis.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/scan.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::convert {

// Why a picture could not be converted; `message` is the sentence.
struct ConvertError {
    std::string message;
};

// The image made ready for analysis and conversion with these settings. Its
// camera matrix is applied to every pixel and removed for slides and
// positives, and for any film at process version 1 or below when the matrix
// came from the file's own colour profile; otherwise (negatives) the image
// is returned as it is, matrix and all, and is inverted from the scan's own
// channel values. Callers prepare before `analysis::analyze` and before
// `convert_at`, with the same settings.
image::Image prepare(image::Image image, const settings::ConversionSettings& settings);

// The finished picture of a prepared image: the size of the crop, turned by
// the orientation. The input is never changed. The result carries the
// input's matrix, flat field and flag unless a turn or mirror made it anew.
// An image without pixels is returned as it is.
std::expected<image::Image, ConvertError> convert_at(const image::Image& image,
                                                     const settings::ConversionSettings& settings,
                                                     const analysis::Analysis& analysis, float scale);

// Reads the pixels of a box of the image being converted, `prepare`d for
// the settings: an image of the box's size carrying the image's matrix,
// flat field and flag.
using PartReader = std::function<image::Image(const image::PixelBox& box)>;

// The pixels `part` of convert_at's picture of a prepared width x height
// image (`part` lies inside output_size(width, height)), converted alone:
// only the pixels the part depends on are read and converted, with the
// margins the spatial steps need (the warp's source area, sharpening's
// kernel); vignetting, grain and the finishing vignette are placed in the
// whole picture. The values are those of the same pixels of convert_at's
// picture. Spots are healed on the whole image, which is then read whole.
std::expected<image::Image, ConvertError> convert_part_at(const PartReader& read, std::uint32_t width,
                                                          std::uint32_t height,
                                                          const settings::ConversionSettings& settings,
                                                          const analysis::Analysis& analysis, float scale,
                                                          const image::PixelBox& part);

// The size convert_at gives a prepared image of width x height: its
// effective crop, turned by the orientation. Nothing is rendered.
std::pair<std::uint32_t, std::uint32_t> output_size(std::uint32_t width, std::uint32_t height,
                                                    const settings::ConversionSettings& settings,
                                                    const analysis::Analysis& analysis);

// convert_at at full size (scale 1), for export.
std::expected<image::Image, ConvertError> convert(const image::Image& image,
                                                  const settings::ConversionSettings& settings,
                                                  const analysis::Analysis& analysis);

// Whether an orientation leaves the picture as it is.
bool is_identity(const settings::Orientation& orientation);

// The image turned clockwise by `quarter_turns` modulo 4 quarter turns, then
// mirrored left-right (`flip_horizontal`) and top-bottom (`flip_vertical`)
// in its own axes; an odd number of turns swaps width and height. Without a
// turn or mirror the result is a plain copy; otherwise a new image without
// matrix, flat field or flag.
std::expected<image::Image, ConvertError> orient(const image::Image& image,
                                                 const settings::Orientation& orientation);

// orient for an image given by value: without a turn or mirror the image
// itself comes back, not copied.
std::expected<image::Image, ConvertError> orient_owned(image::Image image,
                                                       const settings::Orientation& orientation);

}  // namespace corvel_engine::convert
