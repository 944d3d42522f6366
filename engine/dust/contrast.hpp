// Local contrast and the measurements that tell dust from picture.
//
// Detection does not look at brightness directly but at local contrast: how
// much darker (positive) or brighter (negative) each pixel is than the mean
// of the box around it, in natural logs of the linear values, so a speck
// that dims its pixels by a given factor has the same contrast on dense and
// on thin film. Every threshold rests on a robust noise level of that image.
// Around a candidate patch four measurements decide whether it looks like
// dust: how much each channel drops, how busy its surroundings are, how
// sharp its rim is, and (in speck detection) its shape.
//
// All functions here are pure and run on the calling thread. Pixel (x, y)
// has index y * width + x; the log image holds three values per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::dust {

struct DustParams;

// ln(max(v, 0.00001)) of a linear channel value: the floor keeps black and
// negative values finite.
float log_value(float v);

struct ContrastImages {
    std::vector<float> contrast;  // one value per pixel, positive where darker than the box
    std::vector<float> log;       // three logs per pixel: red, green, blue
};

// The contrast and log images of `image` for a box of half-width `radius`
// (side 2 radius + 1), clipped at the border, never padded. The box means
// come from a double-precision integral image built in one fixed order, so
// the result is the same on every run. An image whose samples do not match
// its size gives empty images.
ContrastImages local_contrast(const image::Image& image, std::size_t radius);

// What a search keeps of its working image: the reduced image itself is
// dropped once its contrast and logs are made.
struct SearchContext {
    std::vector<float> contrast;
    std::vector<float> log;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t contrast_radius = 0;
    std::uint32_t work_size = 0;

    // Reduces `image` to a long edge of at most `work_size` and measures it;
    // nothing when the reduced image is narrower or lower than 32 pixels.
    static std::optional<SearchContext> make(const DustParams& params, const image::Image& image);
};

// A rectangle of whole pixels; x1 and y1 are just past the last column and row.
struct PixelRect {
    std::size_t x0 = 0;
    std::size_t y0 = 0;
    std::size_t x1 = 0;
    std::size_t y1 = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The noise level of the contrast over `rect`: the lower quartile (by
// `noise_quantile`) of the medians of |contrast| in whole blocks of side
// `noise_block`, sampled at every second row and column, scaled from a
// median absolute deviation to a standard deviation and floored at
// `noise_floor`; `noise_fallback` when no whole block fits.
float noise(const DustParams& params, std::span<const float> contrast, std::size_t width, PixelRect rect);

// How much darker (sign +1) or brighter (sign -1) a speck is than its
// surroundings in each channel: the mean log on a ring of 16 points at
// r + ring_gap around (cx, cy) less the mean log over the speck's `count`
// pixels, times `sign`.
std::array<float, 3> channel_drops(std::span<const std::size_t> pixels, std::span<const float> log, std::size_t width,
                                   float cx, float cy, float r, float ring_gap, std::size_t count, float sign);

struct Busyness {
    float value = 0.0f;       // mean absolute deviation of the rings' contrast, as a deviation
    std::size_t samples = 0;  // ring points inside the image
};

// How textured the surroundings are: the contrast's spread about each ring's
// mean on four rings at r + `busy_rings`.
Busyness busyness(std::span<const float> contrast, std::size_t width, std::size_t height, const DustParams& params,
                  float cx, float cy, float r);

struct EdgeWidth {
    bool sharp = false;  // a rise from centre to surroundings, with both crossings found
    float width = 0.0f;  // pixels from the 20 % to the 80 % point of the rise
};

// The width of a speck's rim along its radial profile of mean logs, sampled
// every half pixel out to r + reach.
EdgeWidth edge_width(std::span<const float> log, std::size_t width, std::size_t height, float cx, float cy, float r,
                     float reach);

}  // namespace corvel_engine::dust
