/*
 * Turns the engine's C++ constants into GLSL source text. `make_prelude` feeds each value to a
 * `Prelude`, whose methods format it as a literal and append one declaration line to a growing
 * string. `constants` keeps the finished text and hands out copies, and `make_passes` in
 * gpu/gpu.cpp uses it for the source of every pass. The order of the calls is the order of the
 * declarations, which matters where one constant is defined by another's name.
 */
#include "gpu/constants.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/adjust/adjust_op.hpp"
#include "engine/adjust/tables.hpp"
#include "engine/color/color.hpp"
#include "engine/convert/pixel_op.hpp"
#include "engine/effects/effects_op.hpp"
#include "engine/output/encode.hpp"
#include "engine/sharpen/sharpen_op.hpp"

namespace corvel_engine::gpu {

namespace {

// A float literal of GLSL: the shortest round-trip form, with a decimal
// point when that form has neither point nor exponent.
std::string literal(float v) {
    // A bare "2" is an int literal in GLSL, so 2.0f, which fmt prints as "2", gets ".0" and
    // becomes "2.0". "0.5" and "1e-05" already read as floats and stay as they are.
    std::string s = fmt::format("{}", v);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

class Prelude {
  public:
    void scalar(std::string_view name, float v) { line("float", name, literal(v)); }
    void unsigned_int(std::string_view name, std::uint32_t v, std::string_view comment = {}) {
        line("uint", name, fmt::format("{}u", v), comment);
    }
    void vec3(std::string_view name, float x, float y, float z) {
        line("vec3", name, fmt::format("vec3({}, {}, {})", literal(x), literal(y), literal(z)));
    }
    // The value is written as a bare name, so that constant must already have been declared: GLSL
    // resolves names from top to bottom.
    void vec3_name(std::string_view name, std::string_view other) { line("vec3", name, std::string(other)); }
    // A 3 x 3 matrix as three row vectors NAME_0, NAME_1, NAME_2: the shaders
    // multiply row by row in the CPU's order of operations.
    void rows(std::string_view name, const Mat3f& m) {
        // OKLAB_M1 thus yields OKLAB_M1_0, OKLAB_M1_1 and OKLAB_M1_2, with m[i][j] as component j
        // of vector i.
        for (std::size_t i = 0; i < 3; ++i) vec3(fmt::format("{}_{}", name, i), m[i][0], m[i][1], m[i][2]);
    }
    // Callable only on an rvalue, because it moves the string out and leaves the Prelude spent;
    // `make_prelude` therefore ends with std::move(p).text().
    std::string text() && { return std::move(text_); }

  private:
    // For example, ("uint", "N", "5u") gives "const uint N = 5u;". The optional comment runs to
    // the end of the GLSL line, so it must not hold a line break.
    void line(std::string_view type, std::string_view name, const std::string& value, std::string_view comment = {}) {
        text_ += fmt::format("const {} {} = {};", type, name, value);
        if (!comment.empty()) text_ += fmt::format(" // {}", comment);
        text_ += '\n';
    }
    std::string text_;
};

std::string make_prelude() {
    constexpr auto table_size = static_cast<std::uint32_t>(adjust::tone_table_size);
    Prelude p;
    // The constants every pass shares with the CPU chain.
    p.vec3("LUMA", color::luma_r, color::luma_g, color::luma_b);
    p.scalar("PAPER_MID", convert::PAPER_MID);
    p.unsigned_int("LUT_SIZE", table_size);
    p.scalar("GAMMA", adjust::linear_exponent);
    p.scalar("ADJ_GAMMA", adjust::linear_exponent);
    p.unsigned_int("ADJ_LUT_SIZE", table_size);
    // An offset into `lut`: with tables of n entries, the Look's three fill indices 0 to 3n - 1
    // and the adjustment tables begin at 3n.
    p.unsigned_int("ADJ_LUT", 3 * table_size, "levels/curves tables follow the Look's in `lut`");
    p.vec3_name("SHARP_LUMA", "LUMA");
    p.scalar("SHARP_GAMMA", sharpen::SHARP_GAMMA);
    p.scalar("FX_GAMMA", effects::FX_GAMMA);
    p.scalar("GRAIN_FINE", effects::GRAIN_FINE);
    p.scalar("SHOULDER", convert::SHOULDER);
    p.scalar("TOE", convert::TOE);
    p.scalar("GAMUT_THRESHOLD", output::gamut_threshold);
    p.scalar("GAMUT_LIMIT", output::gamut_limit);
    p.scalar("GAMUT_POWER", output::gamut_power);
    p.unsigned_int("HASH_X", effects::HASH_X);
    p.unsigned_int("HASH_Y", effects::HASH_Y);
    p.unsigned_int("HASH_SEED", effects::HASH_SEED);
    p.unsigned_int("HASH_MIX1", effects::HASH_MIX1);
    p.unsigned_int("HASH_MIX2", effects::HASH_MIX2);

    // Further constants of the same operations, in the order of the pieces
    // that use them: conversion, Look and adjustments, output, effects,
    // sharpening.
    p.scalar("MIN_SIGNAL", convert::MIN_SIGNAL);
    p.scalar("LOG10_2", convert::LOG10_2);
    p.scalar("MID_GAMMA", convert::MID_GAMMA);
    p.scalar("PRINT_GAMMA", convert::PRINT_GAMMA);
    p.scalar("PRINT_INV_GAMMA", convert::PRINT_INV_GAMMA);
    p.rows("OKLAB_M1", color::oklab_m1);
    p.rows("OKLAB_M1_INV", color::oklab_m1_inv);
    p.rows("OKLAB_M2", color::oklab_m2);
    p.rows("OKLAB_M2_INV", color::oklab_m2_inv);
    p.scalar("INV_GAMMA", adjust::display_exponent);
    p.scalar("TWO_PI", adjust::two_pi);
    p.scalar("GREY_CHROMA", adjust::grey_chroma);
    p.scalar("FULL_CHROMA", adjust::full_chroma);
    p.scalar("GAMUT_SCALE", output::gamut_scale);
    p.scalar("GAMUT_INV_POWER", output::gamut_inv_power);
    p.scalar("SRGB_TOE_END", color::srgb_toe_end);
    p.scalar("SRGB_TOE_SLOPE", color::srgb_toe_slope);
    p.scalar("SRGB_SCALE", color::srgb_scale);
    p.scalar("SRGB_EXPONENT", color::srgb_exponent);
    p.scalar("SRGB_OFFSET", color::srgb_offset);
    p.scalar("ADOBE_RGB_EXPONENT", color::adobe_rgb_exponent);
    p.scalar("PROPHOTO_EXPONENT", color::prophoto_exponent);
    p.scalar("FX_INV_GAMMA", effects::FX_INV_GAMMA);
    p.scalar("LATTICE_UNIT", effects::LATTICE_UNIT);
    p.scalar("SHARP_INV_GAMMA", sharpen::SHARP_INV_GAMMA);
    p.scalar("SHARP_BLACK", sharpen::black_level);
    return std::move(p).text();
}

}  // namespace

std::string constants() {
    // Built on the first call; C++ lets one thread run the initialiser of a local static while any
    // others wait for it.
    static const std::string text = make_prelude();
    return text;
}

}  // namespace corvel_engine::gpu
