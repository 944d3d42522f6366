// Brightness sharpening of a converted picture.
//
// An unsharp mask on one brightness channel in display gamma (linear luma
// raised to 1/2.2): the brightness is blurred with a separable Gaussian, the
// difference between a pixel and its blur is the detail, and the detail is
// added back, scaled by the amount and by a soft edge mask that keeps it to
// edges (the gradient of the blur against a knee) so that flat areas and
// grain are spared. The new brightness is put back by scaling all three
// channels alike, so hue and saturation stay.
//
// The radius is in pixels of the full scan; `SharpenOp::make` scales it to
// the resolution being rendered so a preview and an export sharpen the same
// part of the picture. The GPU path runs the same steps from the same record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sharpen/sharpening.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::sharpen {

// Display gamma of the brightness channel; its inverse as a single-precision value.
inline constexpr float SHARP_GAMMA = 2.2f;
inline constexpr float SHARP_INV_GAMMA = 0.45454544f;

// Below this brightness a pixel is black and is left alone.
inline constexpr float black_level = 0.0001f;

// Largest kernel half width: the centre tap and 15 on each side.
inline constexpr std::size_t max_half_width = 15;

struct SharpenOp {
    // Normalised Gaussian half kernel from the centre out: weights[0] is the
    // centre tap, weights[k] the tap k pixels away on either side; the full
    // kernel sums to 1. Between 2 and 16 entries.
    std::vector<float> weights;
    float detail = 0.0f;  // detail factor, min(amount, 150) / 100
    float knee = 0.0f;    // edge-mask knee, 0..0.06; 0 = no masking

    // The operation for `scale` rendered pixels per full-scan pixel; nothing
    // when the amount is 0 or less or the scaled radius is below 0.1 pixel.
    // The sliders are clamped here: radius 0.3..5, amount at most 150,
    // masking 0..100.
    static std::optional<SharpenOp> make(const Sharpening& sharpening, float scale);

    std::size_t half_width() const { return weights.size() - 1; }
};

// Brightness of a linear working-space pixel in display gamma: the Rec. 2020
// luma (at least 0) raised to 1/2.2; values above 1 are not limited.
float brightness(float r, float g, float b);

// Why the picture could not be sharpened; `message` is the sentence.
struct SharpenError {
    std::string message;
};

// Sharpens `image` in place. Works on three temporary planes of one float
// per pixel; when they cannot be allocated the image is left unchanged and
// the error says so. An image of zero width or height is left alone.
std::expected<void, SharpenError> sharpen(image::Image& image, const SharpenOp& op);

namespace detail {
// Makes one plane of `count` floats (the passes write every value before
// reading it), or throws std::bad_alloc.
using PlaneAllocator = std::unique_ptr<float[]> (*)(std::size_t count);
// sharpen with its planes made by `allocate`, so tests can make it fail.
std::expected<void, SharpenError> sharpen_with(image::Image& image, const SharpenOp& op, PlaneAllocator allocate);
}  // namespace detail

}  // namespace corvel_engine::sharpen
