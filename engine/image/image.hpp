// The engine's working image: a scan decoded into linear floating-point RGB.
//
// One raster type serves the decoded scan, every intermediate and result of
// the conversion, and the reduced copies (proxies) that analysis, previews,
// clipping probes and dust search work on. Pixels are interleaved R, G, B
// 32-bit floats, rows from the top, pixels from the left; values are linear
// light and not clamped (below 0 and above 1 occur).
//
// The pixels are in the working space (linear Rec. 2020) unless `matrix` is
// set: then they are still in the scan's own RGB (a camera's, or the
// primaries of the file's matrix colour profile when `profile_matrix` is set)
// and `matrix` takes them to the working space. Whether the matrix is applied
// at once or kept depends on the film and the rendering model, so the image
// carries it until the conversion decides.
//
// An image owns its pixels; copying it copies them. The flat-field
// calibration it was corrected with is shared: copies share it.
//
// The size-changing operations below leave their input alone and return a new
// image that carries `matrix`, `flat_field` and `profile_matrix` over; none
// gives a width or height of 0 from a non-empty image. The box reduction
// spreads its rows over the pool (a full-size scan's proxy is made from
// hundreds of megabytes); its result does not depend on the split. The others
// run on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/samples.hpp"
#include "engine/core/types.hpp"
#include "engine/settings/scan.hpp"

namespace corvel_engine::flat_field {
struct FlatField;
}

namespace corvel_engine::image {

// Why decoder output could not become an image; `message` is the sentence.
struct ImageError {
    std::string message;
};

// 3 * width * height in 64-bit arithmetic; nothing when it does not fit a
// std::size_t.
std::optional<std::size_t> sample_count(std::uint32_t width, std::uint32_t height);

// A rectangle of whole pixels: columns x0..x1 and rows y0..y1, the second
// of each pair exclusive.
struct PixelBox {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t width() const { return x1 - x0; }
    std::uint32_t height() const { return y1 - y0; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The size `Image::downscale_to(edge)` gives a width x height image.
std::pair<std::uint32_t, std::uint32_t> downscaled_size(std::uint32_t width, std::uint32_t height,
                                                        std::uint32_t edge);

// The pixels `Image::crop_box` keeps of a width x height image.
PixelBox crop_box(std::uint32_t width, std::uint32_t height, const settings::CropRect& rect);

struct Image {
    core::Samples data;           // 3 * width * height samples
    std::optional<Mat3f> matrix;  // scan RGB -> working RGB, while not yet applied
    std::shared_ptr<const flat_field::FlatField> flat_field;  // the correction these pixels carry
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool profile_matrix = false;  // `matrix` comes from the file's own colour profile

    // An empty 0 x 0 image.
    Image() = default;
    // A width x height image of zeros, without matrix or flat field.
    Image(std::uint32_t width, std::uint32_t height);

    // As `Image(width, height)`, but the samples are left unset: for passes
    // that write every sample themselves (on the pool, which also spreads
    // the first touch of the memory over the workers).
    static Image for_overwrite(std::uint32_t width, std::uint32_t height);

    // An image over decoder output, taking the samples over without copying.
    // Refuses a width or height of 0, a size whose sample count does not fit
    // in memory arithmetic, and a sample list that is not exactly
    // 3 * width * height long.
    static std::expected<Image, ImageError> from_data(std::uint32_t width, std::uint32_t height,
                                                      core::Samples samples);

    std::size_t pixel_count() const { return std::size_t{width} * height; }

    // A zero image of the new size that carries this image's matrix, flat
    // field and flag (for operations that make a new raster from this one).
    Image derived(std::uint32_t new_width, std::uint32_t new_height) const;
    // As `derived`, with the samples left unset (see `for_overwrite`).
    Image derived_for_overwrite(std::uint32_t new_width, std::uint32_t new_height) const;

    // A copy whose longer side is at most max(edge, 1): a box reduction by the
    // smallest integer factor that gets there, or a plain copy.
    Image downscale_to(std::uint32_t edge) const;

    // The pixels of `box` of `downscale_to(edge)`'s result, made alone with
    // the same arithmetic (so the same values); `box` lies inside that
    // result. Carries the matrix, flat field and flag.
    Image downscaled_part(std::uint32_t edge, const PixelBox& box) const;

    // Reduction by an integer factor (at least 1) with a box filter: each
    // output pixel is the mean of a factor x factor block (cut to the image);
    // the remainder columns and rows beyond the last whole block are dropped.
    Image box_downscale(std::uint32_t factor) const;

    // A copy of exactly width x height (each at least 1, neither larger than
    // this image's): each output pixel the mean of the source area it
    // covers, source pixels cut by its edges counting by the part inside.
    // The same size gives a plain copy.
    Image area_resized(std::uint32_t width, std::uint32_t height) const;

    // The pixels of `box` of `area_resized(width, height)`'s result, made
    // alone with the same arithmetic (so the same values); `box` lies inside
    // that result. Carries the matrix, flat field and flag.
    Image area_resized_part(std::uint32_t width, std::uint32_t height, const PixelBox& box) const;

    // A copy whose longer side is exactly `edge`: box reduction by the floor
    // of the ratio, then bilinear resampling for the remaining step of less
    // than 2. An edge of 0 or at least the long side gives a plain copy.
    Image resize_long_edge(std::uint32_t edge) const;

    // The part inside `rect` (fractions, clamped to 0..1 and rounded to whole
    // pixels); the whole image when that part is narrower or lower than 2
    // pixels or inverted.
    Image crop(const settings::CropRect& rect) const;

    // The pixels `crop` keeps for `rect`: the whole image in the cases where
    // it keeps the whole image. For passes that read the cropped part in
    // place instead of copying it first.
    PixelBox crop_box(const settings::CropRect& rect) const;
};

}  // namespace corvel_engine::image
