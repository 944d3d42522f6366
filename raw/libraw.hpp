// Camera RAW files through LibRaw's C interface.
//
// `decode` develops a RAW file into a linear image in the camera's own RGB,
// without white balance, tone curve or brightening (LibRaw's AHD
// demosaicing, 16-bit output), and attaches the matrix that takes camera RGB
// to the linear working space: the camera's colour matrix to sRGB, balanced
// by the camera's normalised pre-multipliers, then sRGB to working. The
// conversion decides when to apply it.
//
// `read_header` reads only what the file's header says (camera, lens, date,
// exposure); the photo-metadata reader uses it for files without EXIF it can
// read.
//
// Each call owns its LibRaw handle, so calls may run on several threads at
// once. LibRaw reports a stripped or truncated file as a success surprisingly
// often (it develops the missing data as black or noise); `decode` refuses a
// development that carries no image, as if LibRaw had said so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/types.hpp"
#include "engine/image/image.hpp"
#include "raw/decode_budget.hpp"
#include "raw/error.hpp"

namespace corvel_engine::libraw {

// What a RAW file's header says about the photograph.
struct RawHeader {
    std::string make;
    std::string model;
    std::string lens;
    std::optional<std::string> date;  // local time, "YYYY-MM-DD HH:MM:SS"
    float iso = 0.0f;
    float shutter = 0.0f;       // seconds
    float aperture = 0.0f;      // f-number
    float focal_length = 0.0f;  // millimetres
};

// A developed RAW file: linear camera RGB with its camera matrix set, and
// the camera as LibRaw names it (trimmed).
struct Developed {
    image::Image image;
    std::string make;
    std::string model;
    // The decode's share of the process's budget, cut down to what `image`
    // takes; given back when dropped.
    std::optional<raw::DecodeBudget::Share> memory;
};

std::expected<Developed, raw::Error> decode(std::string_view path, bool half_size);

std::expected<RawHeader, raw::Error> read_header(std::string_view path);

// The text of one of LibRaw's fixed-size character fields: the bytes up to
// the first zero (or all `size`), invalid UTF-8 replaced, white space trimmed.
std::string c_str(const char* bytes, std::size_t size);

// LibRaw's return code 0 is success; any other becomes Error::LibRaw with
// LibRaw's text for it.
std::expected<void, raw::Error> check(int code);

// Largest image the reader lets LibRaw unpack, in pixels.
inline constexpr double max_pixels = 600'000'000.0;

// True when the header's sizes are beyond the guard: raw width x height, or
// the visible width x height counted `pixel_aspect` (or its reciprocal,
// whichever is larger) times; an aspect that is not a positive finite
// number counts once.
bool exceeds_size_guard(std::uint32_t raw_width, std::uint32_t raw_height, std::uint32_t width, std::uint32_t height,
                        double pixel_aspect);

// LibRaw's camera-to-sRGB matrix (three rows of four; the first three columns
// used) and the camera's pre-multipliers -> camera RGB to working RGB.
// The multipliers are normalised so that the smallest is 1; when any of them
// is zero, negative or not finite they say nothing usable about the camera's
// balance, and no balance is applied.
Mat3f camera_matrix(const std::array<std::array<float, 4>, 3>& rgb_cam, const std::array<float, 3>& pre_mul);

// A capture time (seconds since 1970) as local "YYYY-MM-DD HH:MM:SS";
// nothing for 0 or less, or when the local time cannot be found.
std::optional<std::string> local_date(std::time_t timestamp);

// True when a file of `file_size` bytes cannot hold raw data of
// raw_width x raw_height pixels: even the most compressible real raw data
// needs more than a bit for every sixteen pixels. Stripped samples whose
// header still describes a full sensor fail this.
bool too_small_for_raw_data(std::uint64_t file_size, std::uint32_t raw_width, std::uint32_t raw_height);

}  // namespace corvel_engine::libraw
