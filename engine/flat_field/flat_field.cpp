#include "engine/flat_field/flat_field.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "engine/core/numeric.hpp"
#include "engine/flat_field/lookup.hpp"

namespace corvel_engine::flat_field {

namespace {

// The stored form: a 24-byte header of six little-endian u32 values (magic,
// version, source width and height, grid width and height), then every gain
// as a little-endian IEEE single, 12 bytes per cell.
constexpr std::uint8_t magic[4] = {'C', 'V', 'F', 'F'};
constexpr std::uint32_t format_version = 1;
constexpr std::size_t header_size = 24;
constexpr std::size_t cell_size = 12;

void put_u32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The u32 at `offset`; the caller has checked that four bytes are there.
std::uint32_t get_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{bytes[offset + i]} << (8 * i);
    return v;
}

}  // namespace

std::string_view text(FlatFieldError error) {
    switch (error) {
        case FlatFieldError::TooDark:
            return "the blank shot is too dark; expose the light source brighter";
        case FlatFieldError::Overexposed:
            return "the blank shot is overexposed; expose the light source about a stop lower";
        case FlatFieldError::NotBlank:
            break;
    }
    return "this doesn't look like a blank shot of the light source (no film, nothing in front of the light)";
}

Rgb FlatField::gain(float x, float y) const {
    // A grid that does not match its gains (never made by measurement or
    // reading) corrects nothing rather than reading outside the gains.
    if (!lookup::well_formed(*this)) return {1.0f, 1.0f, 1.0f};
    return lookup::interpolate(*this, lookup::axis(grid_width, x), lookup::axis(grid_height, y));
}

bool FlatField::fits(std::uint32_t width, std::uint32_t height) const {
    // Compare shapes, not sizes: a calibration from a half-size decode of the
    // blank shot serves full-size scans, a landscape one no portrait scan.
    const float a = static_cast<float>(source_width) / static_cast<float>(std::max(source_height, 1u));
    const float b = static_cast<float>(width) / static_cast<float>(std::max(height, 1u));
    return std::fabs(a / b - 1.0f) < 0.01f;  // a width of 0 gives infinity: no fit
}

float FlatField::max_correction_stops() const {
    float largest = 1.0f;
    for (const float g : gains) largest = num::fmax(largest, g);  // NaN is skipped
    return std::log2(largest);
}

std::vector<std::uint8_t> FlatField::to_bytes() const {
    std::vector<std::uint8_t> out(header_size + 4 * gains.size());
    std::copy(std::begin(magic), std::end(magic), out.begin());
    put_u32(out, 4, format_version);
    put_u32(out, 8, source_width);
    put_u32(out, 12, source_height);
    put_u32(out, 16, grid_width);
    put_u32(out, 20, grid_height);
    for (std::size_t i = 0; i < gains.size(); ++i) {
        put_u32(out, header_size + 4 * i, std::bit_cast<std::uint32_t>(gains[i]));
    }
    return out;
}

std::optional<FlatField> FlatField::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < header_size) return std::nullopt;
    if (!std::equal(std::begin(magic), std::end(magic), bytes.begin())) return std::nullopt;
    if (get_u32(bytes, 4) != format_version) return std::nullopt;

    FlatField f;
    f.source_width = get_u32(bytes, 8);
    f.source_height = get_u32(bytes, 12);
    f.grid_width = get_u32(bytes, 16);
    f.grid_height = get_u32(bytes, 20);
    if (f.grid_width == 0 || f.grid_height == 0 || f.source_width == 0 || f.source_height == 0) {
        return std::nullopt;
    }

    // The header's grid decides how many bytes must follow. Two u32 factors
    // fit a u64 product, but twelve times that may not: every step is checked
    // so that a forged header can neither wrap around to a small size nor make
    // us allocate more than the input holds.
    const std::uint64_t cells = std::uint64_t{f.grid_width} * f.grid_height;
    std::uint64_t gain_bytes = 0;
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(cells, std::uint64_t{cell_size}, &gain_bytes) ||
        __builtin_add_overflow(gain_bytes, std::uint64_t{header_size}, &total) || bytes.size() < total) {
        return std::nullopt;
    }

    const std::size_t count = static_cast<std::size_t>(cells) * 3;
    f.gains.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float g = std::bit_cast<float>(get_u32(bytes, header_size + 4 * i));
        // Written so that NaN fails too.
        if (!(std::isfinite(g) && g >= 1.0f && g <= 4.0f)) return std::nullopt;
        f.gains[i] = g;
    }
    return f;
}

}  // namespace corvel_engine::flat_field
