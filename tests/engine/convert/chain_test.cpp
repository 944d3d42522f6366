/*
 * Checks that converting a picture in one go gives exactly the values of a plain chain that runs
 * each step on its own image. Synthetic negatives go through `converted` on one side and
 * `step_by_step` on the other, both with the analysis from `chain_analysis`, and `expect_same`
 * compares every sample without tolerance. Turns and mirrors are checked on a tiny numbered
 * picture whose samples show where each pixel came from. The remaining tests cover the film
 * matrix, half-size copies, pictures too large for memory and pictures without pixels.
 */
#include "engine/convert/chain.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/adjust/adjust_op.hpp"
#include "engine/convert/pixel_op.hpp"
#include "engine/dust/heal.hpp"
#include "engine/effects/effects_op.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/geometry/warp.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/looks/builtin.hpp"
#include "engine/looks/look_op.hpp"
#include "engine/sharpen/sharpen_op.hpp"

namespace cv = corvel_engine::convert;
namespace st = corvel_engine::settings;
namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
using corvel_engine::Mat3f;
using corvel_engine::Point;
using corvel_engine::Rgb;

namespace {

// Each row adds up to 1, so a grey stays grey up to rounding, while the off-diagonal terms change
// coloured pixels. That makes it visible whether the matrix was applied.
constexpr Mat3f camera{{{0.9f, 0.2f, -0.1f}, {0.05f, 1.1f, -0.15f}, {0.0f, -0.2f, 1.2f}}};

// A fixed integer hash in place of a random generator, so every run builds the same picture. The
// top 24 bits are divided by 2^24, which a float holds exactly, so results lie in [0, 1) and never
// reach 1.
float hash01(std::uint32_t i) {
    i = (i ^ 61u) ^ (i >> 16);
    i *= 9u;
    i ^= i >> 4;
    i *= 0x27d4eb2du;
    i ^= i >> 15;
    return static_cast<float>(i >> 8) / 16777216.0f;
}

// A colour negative: an orange base darkened by a smooth scene and texture,
// with a camera matrix and a flat field attached.
img::Image negative(std::uint32_t w, std::uint32_t h) {
    img::Image im(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t i = y * w + x;
            // Stays between 0.3 and 0.9, since the ramp adds less than 0.5 and the texture less
            // than 0.1. Red therefore runs from about 0.22 to 0.47, and no channel reaches zero.
            // Blue gets a second hash with a shifted index, so its texture differs from that of
            // red and green.
            const float scene = 0.3f + 0.5f * static_cast<float>(x + y) / static_cast<float>(w + h) +
                                0.1f * hash01(i);
            float* p = im.data.data() + std::size_t{i} * 3;
            p[0] = 0.6f * (1.0f - 0.7f * scene);
            p[1] = 0.3f * (1.0f - 0.8f * scene);
            p[2] = 0.15f * (1.0f - 0.85f * scene * hash01(i + 7u));
        }
    im.matrix = camera;
    // Held by a shared pointer, so tests can tell by comparing pointers whether a result still
    // carries the same flat field.
    im.flat_field = std::make_shared<const corvel_engine::flat_field::FlatField>(
        corvel_engine::flat_field::FlatField{{1.0f, 1.0f, 1.0f}, 1, 1, 1, 1});
    return im;
}

// The base equals the unexposed colour that `negative` starts from. The black to white ranges
// differ per channel (1.15, 1.05 and 0.95), so mixing up two channels would change the result.
// Both sides of a comparison must use this same analysis.
an::Analysis chain_analysis() {
    an::Analysis a;
    a.base = {0.6f, 0.3f, 0.15f};
    a.black = {0.05f, 0.05f, 0.05f};
    a.white = {1.2f, 1.1f, 1.0f};
    return a;
}

// Uses EXPECT because the ASSERT macros only work in functions that return void. After a failure
// it hands back an empty image, so a comparison against a real picture then fails on its size
// instead of reading a missing value.
img::Image converted(const img::Image& image, const st::ConversionSettings& s, float scale) {
    auto out = cv::convert_at(image, s, chain_analysis(), scale);
    EXPECT_TRUE(out.has_value()) << (out ? "" : out.error().message);
    return out ? std::move(*out) : img::Image{};
}

// Equality is exact on purpose: a tolerance would hide a step done in another order. The sizes are
// checked first so that the loop can't read past the shorter buffer. Matrix and flat field are not
// compared, so tests that care about them check them separately.
void expect_same(const img::Image& a, const img::Image& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.data.size(), b.data.size());
    for (std::size_t i = 0; i < a.data.size(); ++i) ASSERT_EQ(a.data[i], b.data[i]) << "sample " << i;
}

// The chain taken one plain step at a time, each step making its own image.
img::Image step_by_step(const img::Image& input, const st::ConversionSettings& s, float scale) {
    // Built from the size of the whole input, before any crop, so the lens correction refers to
    // the full frame.
    const auto lens = corvel_engine::lens::LensOp::make(s.lens, input.width, input.height);
    img::Image current = input;
    // Healing comes first and works in place on the copy, then vignetting, and only then the warp
    // that moves pixels. Swapping these would blend samples that have not been corrected yet.
    corvel_engine::dust::heal(current, s.spots);
    corvel_engine::lens::apply_vignetting(current, lens);
    if (s.straighten != 0.0f || lens.has_geometry())
        current = corvel_engine::geometry::warp(current, lens, s.straighten);
    // The crop is worked out from the size after the warp, and without a crop the whole picture
    // goes on.
    const auto rect = corvel_engine::geometry::effective_crop(s, chain_analysis(), current.width, current.height);
    img::Image work = rect ? current.crop(*rect) : current;
    const auto pixel = cv::PixelOp::make(s, chain_analysis());
    std::optional<corvel_engine::looks::LookOp> look;
    // The setting is a percentage and the look takes a fraction: an amount of 70 becomes 0.7.
    if (s.look) look = corvel_engine::looks::LookOp::make(*s.look, s.look_amount / 100.0f);
    const auto adjust = corvel_engine::adjust::AdjustOp::make(s.adjustments);
    // The order within a pixel matters: conversion first, then the look, then the adjustments,
    // each working on the output of the one before.
    for (std::size_t i = 0; i < work.pixel_count(); ++i) {
        Rgb p{work.data[3 * i], work.data[3 * i + 1], work.data[3 * i + 2]};
        pixel.apply(p);
        if (look) look->apply(p);
        if (adjust) adjust->apply(p);
        work.data[3 * i] = p.r;
        work.data[3 * i + 1] = p.g;
        work.data[3 * i + 2] = p.b;
    }
    // Sharpening reads neighbouring pixels, so it needs the finished pixel pass, and it runs
    // before the turn.
    if (const auto op = corvel_engine::sharpen::SharpenOp::make(s.sharpening, scale)) {
        EXPECT_TRUE(corvel_engine::sharpen::sharpen(work, *op).has_value());
    }
    work = *cv::orient(work, s.orientation);
    // Effects come last, on the turned picture, so vignette and grain belong to the frame as it is
    // finally seen.
    if (const auto fx = corvel_engine::effects::EffectsOp::make(s.vignette, s.grain))
        corvel_engine::effects::apply(work, *fx, scale);
    return work;
}

TEST(Convert, DefaultSettingsOnlyInvertAndKeepTheSize) {
    const img::Image input = negative(24, 16);
    const img::Image before = input;
    const st::ConversionSettings s;
    const img::Image out = converted(input, s, 1.0f);

    ASSERT_EQ(out.width, 24u);
    ASSERT_EQ(out.height, 16u);
    // With default settings the matrix is carried along and not applied; the pixel check below
    // would fail if it had been mixed into the colours.
    EXPECT_EQ(out.matrix, input.matrix);
    EXPECT_EQ(out.flat_field, input.flat_field);
    const auto op = cv::PixelOp::make(s, chain_analysis());
    for (std::size_t i = 0; i < input.pixel_count(); ++i) {
        Rgb p{input.data[3 * i], input.data[3 * i + 1], input.data[3 * i + 2]};
        op.apply(p);
        ASSERT_EQ((Rgb{out.data[3 * i], out.data[3 * i + 1], out.data[3 * i + 2]}), p) << "pixel " << i;
    }
    expect_same(input, before);
}

// A circle healed from `source`.
corvel_engine::dust::Spot spot(float x, float y, float radius, Point source) {
    corvel_engine::dust::Spot s;
    s.x = x;
    s.y = y;
    s.radius = radius;
    s.source = source;
    return s;
}

// Settings that switch on every step of the chain.
st::ConversionSettings everything() {
    st::ConversionSettings s;
    s.crop = st::CropRect{0.1f, 0.05f, 0.85f, 0.9f};
    s.straighten = 2.5f;
    s.lens.vignetting = 40.0f;
    s.lens.distortion = 20.0f;
    s.spots.push_back(spot(0.5f, 0.5f, 0.06f, {0.25f, 0.3f}));
    s.look = corvel_engine::looks::builtin_looks().at(1);
    s.look_amount = 70.0f;
    s.adjustments.levels.rgb.gamma = 1.2f;
    s.adjustments.hsl.saturation[0] = 30.0f;
    s.sharpening.amount = 80.0f;
    s.sharpening.radius = 1.5f;
    // One clockwise quarter turn, then a left-right mirror. Width and height swap, so steps after
    // the turn see a different shape from those before it.
    s.orientation = {1, true, false};
    s.vignette.amount = -30.0f;
    s.grain.amount = 40.0f;
    return s;
}

// Pins `convert` to `convert_at` with a scale of 1, with every step switched on so that a
// difference in any of them shows.
TEST(Convert, ConvertIsConvertAtFullScale) {
    const img::Image input = negative(40, 30);
    const st::ConversionSettings s = everything();
    const auto full = cv::convert(input, s, chain_analysis());
    ASSERT_TRUE(full.has_value());
    expect_same(*full, converted(input, s, 1.0f));
}

// The chain folds vignetting, the crop and turns into its per-pixel pass and
// reuses images it owns; none of that may change a single value.
TEST(Convert, MatchesTheStepByStepChain) {
    // The edits are lambdas without captures, which convert to plain function pointers. Each one
    // is applied to fresh default settings, so no case inherits anything from the one before.
    struct Case {
        const char* name;
        void (*edit)(st::ConversionSettings&);
        float scale;
    };
    // The cases pair up steps that can share a pass. Without sharpening a turn can be folded into
    // the per-pixel pass; with sharpening it has to wait until the sharpened picture exists, so
    // turns and mirrors appear in both forms.
    const Case cases[] = {
        {"vignetting alone", [](st::ConversionSettings& s) { s.lens.vignetting = -60.0f; }, 1.0f},
        {"vignetting and crop",
         [](st::ConversionSettings& s) {
             s.lens.vignetting = 50.0f;
             s.crop = st::CropRect{0.2f, 0.1f, 0.7f, 0.8f};
         },
         1.0f},
        {"vignetting and straighten",
         [](st::ConversionSettings& s) {
             s.lens.vignetting = 50.0f;
             s.straighten = -3.0f;
         },
         1.0f},
        {"spot alone",
         [](st::ConversionSettings& s) {
             s.spots.push_back(spot(0.4f, 0.5f, 0.08f, {0.7f, 0.3f}));
         },
         1.0f},
        {"fringes, turn folded into the pass",
         [](st::ConversionSettings& s) {
             s.lens.red_cyan = 40.0f;
             s.orientation = {3, false, true};
         },
         1.0f},
        {"crop and turn with mirrors",
         [](st::ConversionSettings& s) {
             s.crop = st::CropRect{0.15f, 0.2f, 0.95f, 0.75f};
             s.orientation = {5, true, true};
         },
         1.0f},
        {"turn after sharpening",
         [](st::ConversionSettings& s) {
             s.orientation = {2, false, true};
             s.sharpening.amount = 100.0f;
         },
         0.5f},
        {"odd crop mirrored after sharpening",
         [](st::ConversionSettings& s) {
             s.crop = st::CropRect{0.1f, 0.1f, 0.9f, 0.82f};
             s.orientation = {4, true, false};
             s.sharpening.amount = 100.0f;
         },
         1.0f},
        {"straightened, mirrored top-bottom after sharpening",
         [](st::ConversionSettings& s) {
             s.straighten = 4.0f;
             s.orientation = {0, false, true};
             s.sharpening.amount = 50.0f;
         },
         1.0f},
        {"everything", [](st::ConversionSettings& s) { s = everything(); }, 1.0f},
        {"everything at a third", [](st::ConversionSettings& s) { s = everything(); }, 0.33f},
    };
    // The sides differ, so a mix-up of width and height shows, and 37 is odd, so a left-right
    // mirror has a middle column that stays in place.
    const img::Image input = negative(37, 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st::ConversionSettings s;
        c.edit(s);
        // The scale does not resize anything here: both sides get the same 37 x 26 input. In the
        // plain chain it reaches only sharpening and the effects.
        expect_same(converted(input, s, c.scale), step_by_step(input, s, c.scale));
    }
}

// Healing and vignetting write in place, so with every step on, any work done on the caller's
// buffer instead of a copy would show up here.
TEST(Convert, InputIsNeverChanged) {
    const img::Image input = negative(30, 20);
    const img::Image before = input;
    converted(input, everything(), 1.0f);
    expect_same(input, before);
    EXPECT_EQ(input.matrix, before.matrix);
}

// A 4 x 2 picture whose pixel k holds (k, 10 k, 100 k).
img::Image numbered() {
    img::Image im(4, 2);
    // Small whole numbers are exact in a float, so `shown` can turn them back into pixel numbers
    // without rounding trouble.
    for (std::size_t k = 0; k < 8; ++k) {
        const auto v = static_cast<float>(k);
        im.data[3 * k] = v;
        im.data[3 * k + 1] = 10.0f * v;
        im.data[3 * k + 2] = 100.0f * v;
    }
    im.matrix = camera;
    return im;
}

// The height isn't stored, because with eight pixels it follows as 8 / width.
struct OrientCase {
    st::Orientation orientation;
    std::uint32_t width;
    std::vector<int> pixels;  // the input pixel shown at each output position, row by row
};

// The input rows are 0 1 2 3 and 4 5 6 7. A clockwise turn reads the left column from the bottom
// up, so the first output row is 4 0. Turns count modulo 4: 4 acts like 0 and 5 like 1. In the
// last case 6 turns are a half turn, which the two mirrors undo, so the picture comes out
// unchanged.
const OrientCase orient_cases[] = {
    {{0, false, false}, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
    {{1, false, false}, 2, {4, 0, 5, 1, 6, 2, 7, 3}},  // clockwise
    {{2, false, false}, 4, {7, 6, 5, 4, 3, 2, 1, 0}},
    {{3, false, false}, 2, {3, 7, 2, 6, 1, 5, 0, 4}},  // counter-clockwise
    {{0, true, false}, 4, {3, 2, 1, 0, 7, 6, 5, 4}},
    {{0, false, true}, 4, {4, 5, 6, 7, 0, 1, 2, 3}},
    {{1, true, false}, 2, {0, 4, 1, 5, 2, 6, 3, 7}},  // clockwise, then left-right
    {{1, false, true}, 2, {7, 3, 6, 2, 5, 1, 4, 0}},  // clockwise, then top-bottom
    {{4, false, false}, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
    {{5, false, false}, 2, {4, 0, 5, 1, 6, 2, 7, 3}},
    {{6, true, true}, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
};

std::vector<int> shown(const img::Image& im) {
    std::vector<int> k;
    for (std::size_t i = 0; i < im.pixel_count(); ++i) k.push_back(static_cast<int>(im.data[3 * i]));
    return k;
}

TEST(Orient, TurnsClockwiseThenMirrors) {
    const img::Image input = numbered();
    for (const OrientCase& c : orient_cases) {
        const auto& o = c.orientation;
        SCOPED_TRACE(testing::Message() << int{o.quarter_turns} << o.flip_horizontal << o.flip_vertical);
        const auto out = cv::orient(input, o);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->width, c.width);
        EXPECT_EQ(out->height, 8 / c.width);
        EXPECT_EQ(shown(*out), c.pixels);
        // Blue must still be 100 times red, which proves that the three samples of a pixel moved
        // together.
        for (std::size_t i = 0; i < out->pixel_count(); ++i) {
            EXPECT_EQ(out->data[3 * i + 2], 100.0f * out->data[3 * i]);
        }
        // A real turn or mirror makes a new image without the scan's extras.
        EXPECT_EQ(out->matrix.has_value(), cv::is_identity(o));
    }
}

TEST(Orient, TheChainTurnsItsResultTheSameWay) {
    // A positive whose pixels convert to themselves keeps the numbering visible.
    st::ConversionSettings s;
    s.film_type = st::FilmType::Positive;
    an::Analysis a;
    a.black = {0.0f, 0.0f, 0.0f};
    a.white = {1000.0f, 1000.0f, 1000.0f};
    img::Image input = numbered();
    // A positive has its matrix applied during preparation, which would mix the channels and spoil
    // the numbering.
    input.matrix.reset();
    const auto plain = cv::convert_at(input, s, a, 1.0f);
    ASSERT_TRUE(plain.has_value());
    // The picture is converted once without a turn and then turned by `orient`. Comparing with
    // that means the test needs no expected values of its own, whatever the conversion does to the
    // samples.
    for (const OrientCase& c : orient_cases) {
        s.orientation = c.orientation;
        const auto out = cv::convert_at(input, s, a, 1.0f);
        ASSERT_TRUE(out.has_value());
        expect_same(*out, *cv::orient(*plain, c.orientation));
    }
}

TEST(Orient, OwnedIdentityHandsTheImageBack) {
    img::Image input = numbered();
    input.flat_field = negative(2, 2).flat_field;
    // Taken before the move. Finding the same address afterwards proves that the buffer was handed
    // over and not copied.
    const float* pixels = input.data.data();
    const auto same = cv::orient_owned(std::move(input), {4, false, false});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->data.data(), pixels);
    EXPECT_EQ(same->matrix, camera);
    EXPECT_NE(same->flat_field, nullptr);

    // `same` is const, so this passes a copy. A real turn builds a new picture, which must drop
    // the matrix, its profile flag and the flat field that the identity case kept.
    const auto turned = cv::orient_owned(*same, {1, false, false});
    ASSERT_TRUE(turned.has_value());
    EXPECT_FALSE(turned->matrix.has_value());
    EXPECT_EQ(turned->flat_field, nullptr);
    EXPECT_FALSE(turned->profile_matrix);
    EXPECT_EQ(shown(*turned), (std::vector<int>{4, 0, 5, 1, 6, 2, 7, 3}));
}

TEST(Convert, HalfSizeCopyGivesTheSamePictureOnTheSmallerGrid) {
    // Each 2 x 2 block of the full scan is one colour, so the half-size copy
    // holds exactly the same colours; the crop falls on block edges.
    const img::Image half = negative(16, 12);
    img::Image full = half.derived(32, 24);
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 32; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                full.data[(y * 32u + x) * 3 + c] = half.data[((y / 2) * 16u + x / 2) * 3 + c];
    // The rest of the test relies on this: if averaging a block changed its colour, the two
    // conversions would start from different pictures.
    ASSERT_EQ(full.box_downscale(2).data, half.data);

    st::ConversionSettings s;
    // On the full scan this is columns 8 to 24 and rows 6 to 24, so 16 x 18, and 18 x 16 after the
    // quarter turn. The half-size copy gives exactly half of that, 9 x 8.
    s.crop = st::CropRect{0.25f, 0.25f, 0.75f, 1.0f};
    s.orientation = {1, false, true};
    s.look = corvel_engine::looks::builtin_looks().at(0);
    s.adjustments.levels.rgb.in_white = 0.9f;
    const img::Image big = converted(full, s, 1.0f);
    const img::Image small = converted(half, s, 0.5f);
    ASSERT_EQ(big.width, 18u);
    ASSERT_EQ(big.height, 16u);
    ASSERT_EQ(small.width, 9u);
    ASSERT_EQ(small.height, 8u);
    // Compares each small pixel with the top-left pixel of its block: small (3, 2) with big (6,
    // 4). This can be exact because only the crop, the turn and per-pixel steps are on; a step
    // that reads neighbours would see different ones on each grid.
    for (std::uint32_t y = 0; y < small.height; ++y)
        for (std::uint32_t x = 0; x < small.width; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_EQ(small.data[(y * small.width + x) * 3 + c], big.data[(2 * y * big.width + 2 * x) * 3 + c]);

    // Grain follows the full-scan grid, so it differs, but both sizes convert.
    s.grain.amount = 50.0f;
    EXPECT_EQ(converted(half, s, 0.5f).width, 9u);
}

TEST(Prepare, AppliesTheMatrixOnlyWhereTheFilmAsksForIt) {
    struct Case {
        st::FilmType film;
        std::uint32_t process_version;
        bool profile_matrix;
        bool applied;
    };
    // Slides and positives take the matrix even without the profile flag. A colour negative takes
    // it only with the flag set and a process version below 2, so versions 1 and 2 with the flag
    // mark the boundary.
    const Case cases[] = {
        {st::FilmType::Slide, 3, false, true},
        {st::FilmType::Positive, 3, false, true},
        {st::FilmType::ColorNegative, 3, false, false},
        {st::FilmType::BlackAndWhite, 3, true, false},
        {st::FilmType::ColorNegative, 1, true, true},
        {st::FilmType::ColorNegative, 0, true, true},
        {st::FilmType::ColorNegative, 2, true, false},
        {st::FilmType::ColorNegative, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.film) << " v" << c.process_version << " profile "
                                        << c.profile_matrix);
        img::Image input = negative(5, 3);
        input.profile_matrix = c.profile_matrix;
        st::ConversionSettings s;
        s.film_type = c.film;
        s.process_version = c.process_version;
        const img::Image out = cv::prepare(input, s);
        // Once applied, the matrix must be gone from the result, or a later step could apply it a
        // second time.
        EXPECT_EQ(out.matrix.has_value(), !c.applied);
        EXPECT_EQ(out.flat_field, input.flat_field);
        for (std::size_t i = 0; i < input.pixel_count(); ++i) {
            const Rgb p{input.data[3 * i], input.data[3 * i + 1], input.data[3 * i + 2]};
            const Rgb want = c.applied ? cv::mat_vec(camera, p) : p;
            ASSERT_EQ((Rgb{out.data[3 * i], out.data[3 * i + 1], out.data[3 * i + 2]}), want);
        }
    }
    // A slide without a matrix is left as it is.
    img::Image plain = negative(3, 2);
    plain.matrix.reset();
    st::ConversionSettings slide;
    slide.film_type = st::FilmType::Slide;
    EXPECT_EQ(cv::prepare(plain, slide).data, plain.data);
}

TEST(Convert, APictureTooLargeForMemoryGivesAnErrorValue) {
    // The size alone is enough: the chain fails making its first full-size
    // image, before it reads a pixel.
    img::Image huge;
    // 2^31 x 2^31 is 2^62 pixels, far beyond 32 bits. At 12 bytes per pixel the byte count is 3 x
    // 2^64, which wraps to 0 in 64 bits, so a plain product would look like a tiny request. The
    // buffer stays empty, so there is no pixel to read.
    huge.width = 1u << 31;
    huge.height = 1u << 31;
    st::ConversionSettings straightened;
    straightened.straighten = 1.0f;
    st::ConversionSettings turned;
    turned.orientation.quarter_turns = 1;
    // The three settings make different steps the first to need a new image: the plain pass, the
    // warp and the turned pass. Each must report the failure as a value, with the same message.
    for (const auto& s : {st::ConversionSettings{}, straightened, turned}) {
        const auto out = cv::convert_at(huge, s, chain_analysis(), 1.0f);
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().message, "There is not enough memory to convert this picture.");
    }
    EXPECT_FALSE(cv::orient(huge, {1, false, false}).has_value());
}

// Every step is switched on, yet zero size must count as success and not as an error, without a
// crop or warp of nothing.
TEST(Convert, AnImageWithoutPixelsComesBackAsItIs) {
    const auto out = cv::convert_at(img::Image{}, everything(), chain_analysis(), 1.0f);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->width, 0u);
    EXPECT_TRUE(out->data.empty());
}

}  // namespace
