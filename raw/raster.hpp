// TIFF, PNG and JPEG scans into the engine's working image.
//
// The format is recognised from the content. The samples come out in linear
// light, and the colour handling decides in which primaries:
//  - a file with a usable RGB profile is converted into the linear working
//    space (Rec. 2020 primaries), except that a plain matrix/tone-curve
//    profile with other primaries is only linearised, keeping its own
//    primaries, and its matrix to the working space rides on the image the
//    way a camera matrix does, so that the conversion applies it where it
//    applies a camera's;
//  - a gray image is linearised through its gray profile;
//  - an untagged 16-bit scan whose brightest part carries the orange mask of
//    a colour negative is taken as linear scanner output and left as it is;
//  - every other untagged file, and every file whose profile is unreadable
//    or not RGB, is read as sRGB (with a note saying so when a profile was
//    there).
// 8-bit and 16-bit RGB TIFFs are read strip by strip (or tile by tile)
// straight into the floats, without a full-size integer copy.
//
// Sizes are checked against limits that follow the machine's memory before
// anything is decoded: an image whose float result could not be held is
// refused from its header, and a TIFF whose stored data cannot hold the
// pixels it declares is refused from its chunk offsets and byte counts.
#pragma once

#include "engine/core/samples.hpp"
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color/color.hpp"
#include "engine/core/types.hpp"
#include "engine/image/image.hpp"
#include "raw/cms.hpp"
#include "raw/decode_budget.hpp"
#include "raw/error.hpp"

namespace corvel_engine::raster {

// The most a raster decode may allocate, in bytes, and the largest decoded
// size, on a machine with memory to spare: on a smaller one both follow its
// physical memory (`limits_for`).
inline constexpr std::uint64_t memory_ceiling = 12'000'000'000;
inline constexpr std::uint64_t decoded_bytes_ceiling = 6'000'000'000;
// Largest image, in pixels.
inline constexpr std::uint64_t max_pixels = 1'000'000'000;

struct Limits {
    std::uint64_t memory = memory_ceiling;             // what the decoders may allocate
    std::uint64_t decoded_bytes = decoded_bytes_ceiling;  // the file's samples, as the decoder reports them
};

// The limits on a machine with `physical_bytes` of memory: three quarters of
// it for the decode, half of that for the file's own samples, never above
// the ceilings; the ceilings when the size is unknown (0).
Limits limits_for(std::uint64_t physical_bytes);
// The limits on this machine.
Limits machine_limits();
// This machine's physical memory in bytes; 0 when it can't be read.
std::uint64_t physical_memory();
// Above this many pixels `half_size` halves the image.
inline constexpr std::uint64_t half_size_above = 40'000'000;

inline constexpr std::string_view note_linear_raw =
    "No color profile: read as linear, as scanner raw output (VueScan, Epson) is.";
inline constexpr std::string_view note_unreadable_profile =
    "The file's color profile couldn't be read, so sRGB was assumed.";
inline constexpr std::string_view note_not_rgb_profile =
    "The file's color profile isn't an RGB one, so sRGB was assumed.";

struct Raster {
    image::Image image;
    std::optional<std::string> note;
    std::uint8_t orientation = 1;  // the EXIF orientation value the file declares
    // The decode's share of the process's budget, cut down to what `image`
    // takes; given back when dropped.
    std::optional<raw::DecodeBudget::Share> memory;
};

std::expected<Raster, raw::Error> decode(std::string_view path, bool half_size);

// The size of a halved side: half, rounded down, but never below one pixel.
std::uint32_t half_side(std::uint32_t side);

// A w x h image of `channels` floats per pixel halved on both sides: each
// pixel the mean of the 2 x 2 block it covers (of the block's pixels that
// exist, for a side of one pixel).
core::Samples halve(std::span<const float> samples, std::uint32_t w, std::uint32_t h, std::size_t channels);

// Converts float samples from `source`'s encoding to `destination`'s, in
// place, in parallel chunks; `layout` is RGB or gray on both sides.
std::expected<core::Samples, raw::Error> transform_layout(core::Samples samples, const cms::Profile& source,
                                                               const cms::Profile& destination, cms::Layout layout);

// Linearises RGB samples by `source`'s red, green and blue tone curves (a
// matrix/tone-curve profile), then applies `matrix` (linear source RGB ->
// linear destination RGB) when given: what a float transform to a matrix
// profile with identity curves computes. Samples that are whole levels of
// `levels` steps (255 for 8-bit files, 65535 for 16-bit ones, 0 for none)
// take their curve values from a table made once per level, each exactly
// the curve's value there; other samples evaluate the curve themselves.
std::expected<core::Samples, raw::Error> linearise(core::Samples samples, const cms::Profile& source,
                                                   const std::optional<color::Mat3>& matrix, std::uint32_t levels);

// The matrix from `source`'s linear RGB to `destination`'s (both RGB
// profiles with colorants), in double precision; none when either lacks
// colorants or the result is not finite.
std::optional<color::Mat3> shaper_matrix(const cms::Profile& source, const cms::Profile& destination);

// The working space as a profile: BT.2020 primaries, identity curves.
cms::Profile linear_working_profile();

// Replaces the profile's red, green and blue tone curves by the identity
// and removes its CICP tag (which would otherwise override the curves).
void linear(cms::Profile& profile);

// An RGB matrix/tone-curve profile: RGB data, three non-zero colorants,
// three tone curves, and no A2B0, A2B1 or A2B2 table.
bool matrix_shaper(const cms::Profile& profile);

// True when the profile's primaries are already the working space's
// (its matrix to the working space is the identity within 0.0001).
bool already_working(const cms::Profile& profile);

// The matrix from `source`'s linear RGB to `destination`'s (both RGB
// matrix profiles): dest = M x source. Nothing when either lacks colorants.
std::optional<Mat3f> profile_matrix(const cms::Profile& source, const cms::Profile& destination);

// Does the brightest part of the scan's film carry the orange mask of a
// colour negative (red above blue by more than a factor of about 1.78)?
// `samples` holds rows of `width` pixels. Grey bare light in the scan's
// outer band (a light table, the strip's edge, sprocket holes) is not film
// and is left out, and so is its rim, where it blurs into the film.
bool looks_like_color_negative(std::span<const float> samples, std::uint32_t width);

// The direct reading of an 8-bit or 16-bit interleaved RGB TIFF of
// `width` x `height` pixels into RGB floats; nothing when anything about the
// file does not fit this path (the general path then reads it).
std::optional<core::Samples> tiff_rgb_floats(std::string_view path, std::uint32_t width, std::uint32_t height,
                                             std::uint64_t memory_limit = memory_ceiling);

// The PNG pre-pass: true when the file is a PNG whose first cICP chunk
// (before the image data) is not one the colour handling can trust.
bool png_needs_cicp_repair(std::string_view path);

// A PNG's bytes without any cICP chunk (each other chunk copied whole).
std::vector<std::uint8_t> png_without_cicp(std::span<const std::uint8_t> png);

}  // namespace corvel_engine::raster
