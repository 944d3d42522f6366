// What the GPU path works out on the CPU, checked without a GPU: half
// floats, the shader prelude, the geometry and taps of a render, and the
// uniform records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/adjust/adjust_op.hpp"
#include "engine/convert/pixel_op.hpp"
#include "engine/effects/effects_op.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/looks/builtin.hpp"
#include "engine/looks/look_op.hpp"
#include "engine/sharpen/sharpen_op.hpp"
#include "gpu/constants.hpp"
#include "gpu/geometry.hpp"
#include "gpu/half.hpp"
#include "gpu/records.hpp"
#include "gpu/render.hpp"
#include "gpu_support.hpp"

namespace {

using namespace gpu_test;
using corvel_engine::Mat3f;

TEST(GpuHalf, RoundsToNearestEvenAndOverflowsToInfinity) {
    struct Case {
        float in;
        std::uint16_t out;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {0.1f, 0x2E66},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},  // below the halfway point to 65536
        {65520.0f, 0x7C00},  // halfway: ties to even, the even neighbour is infinity
        {70000.0f, 0x7C00},
        {-70000.0f, 0xFC00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {1.0f + 0x1p-11f, 0x3C00},         // tie: stays on the even mantissa
        {1.0f + 3.0f * 0x1p-11f, 0x3C02},  // tie: goes up to the even mantissa
        {0x1p-24f, 0x0001},                // smallest subnormal
        {0x1p-25f, 0x0000},                // tie between 0 and the smallest subnormal
        {0x1.8p-25f, 0x0001},
        {0x1p-14f, 0x0400},  // smallest normal
    };
    for (const Case& c : cases) EXPECT_EQ(cg::to_half(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(cg::from_half(cg::to_half(std::numeric_limits<float>::quiet_NaN()))));
    EXPECT_EQ(cg::half_one, 0x3C00);
}

TEST(GpuHalf, EveryHalfRoundTrips) {
    for (std::uint32_t bits = 0; bits < 0x10000; ++bits) {
        const auto h = static_cast<std::uint16_t>(bits);
        const float f = cg::from_half(h);
        if (std::isnan(f)) continue;
        ASSERT_EQ(cg::to_half(f), h) << bits;
    }
}

TEST(GpuPrelude, DeclaresTheSharedConstantsFirstInOrder) {
    const std::string text = cg::constants();
    EXPECT_EQ(text.rfind("const vec3 LUMA = vec3(0.2627, 0.678, 0.0593);\n", 0), 0u);
    const char* const order[] = {
        "LUMA",        "PAPER_MID",   "LUT_SIZE", "GAMMA",      "ADJ_GAMMA", "ADJ_LUT_SIZE", "ADJ_LUT",
        "SHARP_LUMA",  "SHARP_GAMMA", "FX_GAMMA", "GRAIN_FINE", "SHOULDER",  "TOE",          "GAMUT_THRESHOLD",
        "GAMUT_LIMIT", "GAMUT_POWER", "HASH_X",   "HASH_Y",     "HASH_SEED", "HASH_MIX1",    "HASH_MIX2"};
    std::size_t at = 0;
    for (const char* name : order) {
        const std::size_t found = text.find(std::string(" ") + name + " = ", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    EXPECT_NE(text.find("const uint HASH_X = 2376512323u;\n"), std::string::npos);
    EXPECT_NE(text.find("const uint ADJ_LUT = 3072u; // levels/curves tables follow the Look's in `lut`\n"),
              std::string::npos);
    EXPECT_NE(text.find("const vec3 SHARP_LUMA = LUMA;\n"), std::string::npos);
    EXPECT_NE(text.find("const float GRAIN_FINE = 2.3;\n"), std::string::npos);
    EXPECT_NE(text.find("const uint LUT_SIZE = 1024u;\n"), std::string::npos);
    EXPECT_EQ(text, cg::constants());
}

// A settings record with the geometry of a case.
st::ConversionSettings plain() {
    st::ConversionSettings s;
    s.auto_crop = false;
    return s;
}

TEST(GpuGeometry, TapsFollowTheStep) {
    struct Case {
        float step;
        std::uint32_t taps;
    };
    const Case cases[] = {{1.0f, 1}, {0.5f, 1}, {2.0f, 2}, {2.0000002f, 2}, {2.5f, 3}, {20.0f, 8}, {8.0f, 8}};
    for (const Case& c : cases) EXPECT_EQ(cg::taps_for(c.step, c.step), c.taps) << c.step;
    EXPECT_EQ(cg::taps_for(3.0f, std::numeric_limits<float>::quiet_NaN()), 3u);
    EXPECT_EQ(cg::taps_for(1.0f, 3.0f), 3u);
}

TEST(GpuGeometry, SizesCropsAndRegions) {
    const an::Analysis a;
    struct Case {
        const char* name;
        std::optional<st::CropRect> crop;
        std::uint8_t turns;
        std::uint32_t max_edge;
        std::optional<st::CropRect> region;
        float crop_x0, crop_x1, out_w, out_h, oriented_w, region_x, region_w, region_h, step, taps;
    };
    const Case cases[] = {
        {"full resolution", {}, 0, cg::full_resolution, {}, 0, 200, 200, 100, 200, 0, 200, 100, 1, 1},
        {"halved", {}, 0, 100, {}, 0, 200, 100, 50, 100, 0, 100, 50, 2, 2},
        {"a fifth", {}, 0, 40, {}, 0, 200, 40, 20, 40, 0, 40, 20, 5, 5},
        {"never enlarged", {}, 0, 5000, {}, 0, 200, 200, 100, 200, 0, 200, 100, 1, 1},
        {"max edge 0", {}, 0, 0, {}, 0, 200, 1, 1, 1, 0, 1, 1, 200, 8},
        {"crop",
         st::CropRect{0.25f, 0.1f, 0.75f, 0.9f},
         0,
         cg::full_resolution,
         {},
         50,
         150,
         100,
         80,
         100,
         0,
         100,
         80,
         1,
         1},
        {"crop of one pixel renders all",
         st::CropRect{0.5f, 0.0f, 0.504f, 1.0f},
         0,
         cg::full_resolution,
         {},
         0,
         200,
         200,
         100,
         200,
         0,
         200,
         100,
         1,
         1},
        {"quarter turn swaps", {}, 1, cg::full_resolution, {}, 0, 200, 200, 100, 100, 0, 100, 200, 1, 1},
        {"half turn does not", {}, 2, cg::full_resolution, {}, 0, 200, 200, 100, 200, 0, 200, 100, 1, 1},
        {"three turns swap", {}, 3, cg::full_resolution, {}, 0, 200, 200, 100, 100, 0, 100, 200, 1, 1},
        {"region",
         {},
         0,
         cg::full_resolution,
         st::CropRect{0.125f, 0.25f, 0.375f, 0.5f},
         0,
         200,
         200,
         100,
         200,
         25,
         50,
         25,
         1,
         1},
        {"region at the right edge",
         {},
         0,
         cg::full_resolution,
         st::CropRect{1.0f, 1.0f, 1.0f, 1.0f},
         0,
         200,
         200,
         100,
         200,
         199,
         1,
         1,
         1,
         1},
        {"inverted region",
         {},
         0,
         cg::full_resolution,
         st::CropRect{0.5f, 0.5f, 0.2f, 0.2f},
         0,
         200,
         200,
         100,
         200,
         100,
         1,
         1,
         1,
         1},
    };
    for (const Case& c : cases) {
        st::ConversionSettings s = plain();
        s.crop = c.crop;
        s.orientation.quarter_turns = c.turns;
        const cg::ViewRequest request{c.region, c.max_edge, st::OutputSpace::Srgb};
        const cg::Geometry g = cg::geometry(200, 100, std::nullopt, s, a, request);
        EXPECT_EQ(g.crop_x0, c.crop_x0) << c.name;
        EXPECT_EQ(g.crop_x1, c.crop_x1) << c.name;
        EXPECT_EQ(g.out_width, c.out_w) << c.name;
        EXPECT_EQ(g.out_height, c.out_h) << c.name;
        EXPECT_EQ(g.oriented_width, c.oriented_w) << c.name;
        EXPECT_EQ(g.region_x, c.region_x) << c.name;
        EXPECT_EQ(g.region_width, c.region_w) << c.name;
        EXPECT_EQ(g.region_height, c.region_h) << c.name;
        EXPECT_EQ(g.step_x, c.step) << c.name;
        EXPECT_EQ(g.taps, c.taps) << c.name;
        const auto [w, h] = cg::output_size(200, 100, s, a, c.max_edge);
        EXPECT_EQ(static_cast<float>(w), g.oriented_width) << c.name;
        EXPECT_EQ(static_cast<float>(h), g.oriented_height) << c.name;
    }
}

// A shape asked for the crop is cut where the conversion's own crop puts
// it: the largest square in the turned picture, square on the GPU too.
TEST(GpuGeometry, AnAskedShapeIsCutWhereTheConversionCutsIt) {
    an::Analysis a;
    a.picture = st::CropRect{0.1f, 0.08f, 0.92f, 0.9f};
    st::ConversionSettings s;
    s.crop_ratio = 1.0f;
    s.straighten = 8.0f;
    const std::uint32_t w = 600, h = 400;
    const auto rect = corvel_engine::geometry::effective_crop(s, a, w, h);
    ASSERT_TRUE(rect);
    const cg::ViewRequest whole{std::nullopt, cg::full_resolution, st::OutputSpace::Srgb};
    const cg::Geometry g = cg::geometry(w, h, std::nullopt, s, a, whole);
    EXPECT_EQ(g.crop_x0, std::round(rect->x0 * w));
    EXPECT_EQ(g.crop_y0, std::round(rect->y0 * h));
    EXPECT_EQ(g.crop_x1, std::round(rect->x1 * w));
    EXPECT_EQ(g.crop_y1, std::round(rect->y1 * h));
    EXPECT_NEAR(g.out_width, g.out_height, 1.0f);
    EXPECT_LT(g.out_height, 0.82f * h);
}

TEST(GpuGeometry, PackedRecordHoldsRotationMatrixAndLens) {
    st::ConversionSettings s = plain();
    const an::Analysis a;
    cg::Geometry g = cg::geometry(40, 30, std::nullopt, s, a, {});
    auto p = g.pack();
    ASSERT_EQ(p.size(), 4 * cg::geometry_vectors);
    EXPECT_EQ(p[16], 1.0f);  // cos of no straightening
    EXPECT_EQ(p[17], 0.0f);
    EXPECT_EQ(p[18], 20.0f);  // centre
    EXPECT_EQ(p[19], 15.0f);
    const float identity_m0[] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[28 + i], identity_m0[i]);
    EXPECT_EQ(p[47], 0.0f);  // no lens resampling

    const Mat3f m{{{0.9f, 0.2f, -0.1f}, {0.05f, 1.1f, -0.15f}, {0.0f, -0.2f, 1.2f}}};
    s.straighten = 5.0f;
    s.lens.distortion = 40.0f;
    s.lens.vignetting = -30.0f;
    g = cg::geometry(40, 30, m, s, a, {});
    p = g.pack();
    EXPECT_EQ(p[28], 0.9f);
    EXPECT_EQ(p[31], 1.0f);  // the matrix is on
    EXPECT_EQ(p[35], 0.0f);
    EXPECT_EQ(p[16], std::cos(5.0f * 0.017453292f));
    EXPECT_EQ(p[40], g.lens.k);
    EXPECT_EQ(p[41], -0.3f);
    EXPECT_EQ(p[47], 1.0f);
    // Straightening and lens geometry always shrink the crop inside the scan.
    EXPECT_GT(g.crop_x0, 0.0f);
    EXPECT_LT(g.crop_x1, 40.0f);
}

TEST(GpuRecords, SizesAndNeutralContents) {
    EXPECT_EQ(sizeof(cg::ColorRecord), 336u);
    EXPECT_EQ(sizeof(cg::AdjustRecord), 224u);
    EXPECT_EQ(sizeof(cg::EffectsRecord), 80u);
    EXPECT_EQ(sizeof(cg::SharpRecord), 112u);
    EXPECT_EQ(sizeof(std::array<float, 48>), 192u);

    const st::ConversionSettings s;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const auto pixel = corvel_engine::convert::PixelOp::make(s, a);
    const cg::ColorRecord c = cg::color_record(pixel, nullptr, s, st::OutputSpace::AdobeRgb);
    EXPECT_EQ(c[1], 1.0f);  // Adobe RGB transfer curve
    EXPECT_EQ(c[2], 1.0f);  // tone values all 0
    EXPECT_EQ(c[3], 0.0f);  // no Look
    const float no_look[] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[52 + i], no_look[i]);
    EXPECT_EQ(c[56], 1.0f);  // identity Look rows
    EXPECT_EQ(c[61], 1.0f);

    st::ConversionSettings toned = s;
    toned.shadows = 20.0f;
    const auto toned_op = corvel_engine::convert::PixelOp::make(toned, a);
    EXPECT_EQ(cg::color_record(toned_op, nullptr, toned, st::OutputSpace::Srgb)[2], 0.0f);

    const cg::AdjustRecord neutral = cg::adjust_record(nullptr);
    for (const float v : neutral) EXPECT_EQ(v, 0.0f);
    const std::vector<float> tables = cg::lut_tables(nullptr, nullptr);
    ASSERT_EQ(tables.size(), 6144u);
    for (const float v : tables) EXPECT_EQ(v, 0.0f);

    const auto look = corvel_engine::looks::LookOp::make(corvel_engine::looks::builtin_looks()[0], 0.8f);
    corvel_engine::adjust::Adjustments adj;
    adj.curves.rgb = {{0.25f, 0.2f}, {0.75f, 0.8f}};
    adj.hsl.saturation[3] = 40.0f;
    const auto op = corvel_engine::adjust::AdjustOp::make(adj);
    ASSERT_TRUE(op);
    const cg::AdjustRecord r = cg::adjust_record(&*op);
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_EQ(r[1], 1.0f);
    EXPECT_EQ(r[2], 0.0f);
    EXPECT_EQ(r[4], op->hsl->angles[0]);
    EXPECT_EQ(r[4 + 16 + 3], 0.4f);  // band 3's saturation change
    const std::vector<float> both = cg::lut_tables(&look, &*op);
    EXPECT_EQ(both[1023], look.tables[0][1023]);
    EXPECT_EQ(both[3072 + 512], (*op->tables)[0][512]);
    EXPECT_EQ(both[5 * 1024 + 7], (*op->tables)[2][7]);
}

TEST(GpuRecords, EffectsAndSharpeningAreas) {
    st::ConversionSettings s = plain();
    const an::Analysis a;
    const cg::Geometry g =
        cg::geometry(200, 100, std::nullopt, s, a, {st::CropRect{0.0f, 0.0f, 0.1f, 0.1f}, 100, st::OutputSpace::Srgb});
    EXPECT_EQ(cg::effects_record(nullptr, g), cg::EffectsRecord{});
    corvel_engine::effects::Grain grain;
    grain.amount = 50.0f;
    const auto fx = corvel_engine::effects::EffectsOp::make({}, grain);
    ASSERT_TRUE(fx);
    const cg::EffectsRecord e = cg::effects_record(&*fx, g);
    EXPECT_EQ(e[12], 100.0f);  // picture size
    EXPECT_EQ(e[13], 50.0f);
    EXPECT_EQ(e[14], 2.0f);  // full-resolution pixels per picture pixel
    EXPECT_EQ(e[15], std::fmin(std::fmax(1.0f / fx->cells, 1.0f) / 2.0f, 1.0f));

    corvel_engine::sharpen::Sharpening sharpening;
    sharpening.amount = 80.0f;
    sharpening.radius = 1.0f;
    const auto sharp = corvel_engine::sharpen::SharpenOp::make(sharpening, 0.5f);
    ASSERT_TRUE(sharp);
    const auto n = static_cast<std::uint32_t>(sharp->weights.size());
    // A region at the picture's corner has its area cut at the corner.
    const cg::SharpenArea corner = cg::sharpen_area(g, *sharp);
    EXPECT_EQ(corner, (cg::SharpenArea{0, 0, 10 + n, 5 + n}));
    const cg::SharpRecord r = cg::sharp_record(*sharp, g, corner);
    EXPECT_EQ(r[2], 0.0f);
    EXPECT_EQ(r[6], static_cast<float>(n - 1));
    EXPECT_EQ(r[12], sharp->weights[0]);
    EXPECT_EQ(r[12 + n], 0.0f);  // padded with zeros
}

TEST(GpuReadback, RowsArePaddedTo256Bytes) {
    EXPECT_EQ(cg::padded_row_bytes(1), 256u);
    EXPECT_EQ(cg::padded_row_bytes(64), 256u);
    EXPECT_EQ(cg::padded_row_bytes(65), 512u);
    EXPECT_EQ(cg::padded_row_bytes(17), 256u);
}

}  // namespace
