#include "engine/analysis/picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image.hpp"

namespace an = corvel_engine::analysis;
namespace img = corvel_engine::image;
namespace pic = corvel_engine::picture;
using corvel_engine::Rgb;
using corvel_engine::settings::CropRect;
using pic::Side;

namespace {

constexpr std::uint32_t width = 600;
constexpr std::uint32_t height = 400;
constexpr Rgb base{0.8f, 0.5f, 0.3f};
constexpr an::FrameRect film{40, 30, 560, 370};  // 520 x 340 cells at this size
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Density above the film base at a pixel of the film.
using Density = std::function<float(std::uint32_t x, std::uint32_t y)>;

// A picture with some texture, thinnest (about 0.4) in the middle and
// denser (about 0.6) towards its edges, so that its thinnest parts are not
// where its edges and corners are looked for.
float texture(std::uint32_t x, std::uint32_t y) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float u = (fx - 300.0f) / 240.0f;
    const float v = (fy - 200.0f) / 160.0f;
    return 0.45f + 0.15f * (u * u + v * v) + 0.05f * std::sin(0.3f * fx) * std::sin(0.3f * fy);
}

// Fog in a rebate: blotches from 0.12 to 0.28 above the base along it.
float fog(std::uint32_t t) { return 0.2f + 0.08f * std::sin(0.04f * static_cast<float>(t)); }

bool inside(const an::FrameRect& r, std::uint32_t x, std::uint32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// A scanned negative: dark holder around the clear film `film`, whose
// densities `density` gives.
img::Image negative(const Density& density, const an::FrameRect& strip = film) {
    img::Image im(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
            const float k = inside(strip, x, y) ? std::pow(10.0f, -density(x, y)) : 0.005f;
            p[0] = base.r * k;
            p[1] = base.g * k;
            p[2] = base.b * k;
        }
    }
    return im;
}

// A textured picture in `area`, clear film (the rebate) around it.
Density picture_in(an::FrameRect area) {
    return [area](std::uint32_t x, std::uint32_t y) { return inside(area, x, y) ? texture(x, y) : 0.0f; };
}

CropRect in_pixels(CropRect r) { return {r.x0 * width, r.y0 * height, r.x1 * width, r.y1 * height}; }

std::string show(const CropRect& r) {
    std::ostringstream os;
    os << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
    return os.str();
}

// --- Whole scans --------------------------------------------------------------

struct ScanCase {
    const char* name;
    an::FrameRect frame;      // passed to the detection
    an::FrameRect strip;      // where the film is in the scan
    Density density;
    std::optional<CropRect> expected;  // in pixels
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class DetectPicture : public testing::TestWithParam<ScanCase> {};

TEST_P(DetectPicture, FindsThePictureInsideTheRebate) {
    const ScanCase& c = GetParam();
    const std::optional<CropRect> found = pic::detect_picture(negative(c.density, c.strip), c.frame, base);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) return;
    const CropRect got = in_pixels(*found);
    EXPECT_NEAR(got.x0, c.expected->x0, 2e-3f) << show(got);
    EXPECT_NEAR(got.y0, c.expected->y0, 2e-3f) << show(got);
    EXPECT_NEAR(got.x1, c.expected->x1, 2e-3f) << show(got);
    EXPECT_NEAR(got.y1, c.expected->y1, 2e-3f) << show(got);
}

// Each found edge sits 3 cells (max(0.002 P, 3)) inside the first picture
// cell; a side without an edge loses 0.5 % of its cells.
INSTANTIATE_TEST_SUITE_P(
    Scans, DetectPicture,
    testing::Values(
        ScanCase{"rebate on all four sides", film, film, picture_in({60, 42, 540, 358}), CropRect{63, 45, 537, 355}},
        ScanCase{"holder columns left in the frame",
                 {37, 30, 560, 370}, film, picture_in({60, 42, 540, 358}), CropRect{63, 45, 537, 355}},
        ScanCase{"film running off both sides of the scan",
                 {0, 30, 600, 370}, {0, 30, 600, 370}, picture_in({20, 42, 580, 358}), CropRect{23, 45, 577, 355}},
        ScanCase{"only the left side has a rebate", film, film,
                 [](std::uint32_t x, std::uint32_t) { return x >= 60 ? 0.6f : 0.0f; },
                 CropRect{63, 30 + 1.7f, 560 - 2.6f, 370 - 1.7f}},
        ScanCase{"a cut corner pushes both of its sides in", film, film,
                 [](std::uint32_t x, std::uint32_t y) {
                     const bool cut = x >= 60 && y >= 42 && (x - 60) + (y - 42) < 10;
                     return cut ? 0.0f : picture_in({60, 42, 540, 358})(x, y);
                 },
                 // From the corner point (63, 45) the diagonal reaches
                 // picture two steps in: 2 + 1 cells more on the left and top.
                 CropRect{66, 48, 537, 355}},
        ScanCase{"a picture thinner along its top than in its middle", film, film,
                 [](std::uint32_t x, std::uint32_t y) {
                     // A dark sky along the top, thinner than any of the
                     // picture's middle but clearly denser than the rebate.
                     const bool sky = x >= 60 && x < 540 && y >= 42 && y < 62;
                     return sky ? 0.15f : picture_in({60, 42, 540, 358})(x, y);
                 },
                 CropRect{63, 45, 537, 355}},
        ScanCase{"a thin part of the picture at a corner is picture", film, film,
                 [](std::uint32_t x, std::uint32_t y) {
                     // A shadow in the corner, shaped as the cut corner
                     // above, thinner than any of the picture's middle but
                     // clearly denser than the rebate.
                     const bool shadow = x >= 60 && y >= 42 && (x - 60) + (y - 42) < 10;
                     return shadow ? 0.15f : picture_in({60, 42, 540, 358})(x, y);
                 },
                 CropRect{63, 45, 537, 355}},
        // A lamp falling off toward the bottom-right corner dims the film
        // base there by a fifth of a decade (a third of its light read as
        // sRGB): the rebate along the scan's edges is film base all the same,
        // and the picture inside it is found. A rebate as dense along the
        // whole side stays too thick to be base (see the trust cases).
        ScanCase{"a lamp falling off across film on the scan's edges",
                 {40, 0, width, height}, {40, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     const float fall = 0.1f * (static_cast<float>(x) / 599.0f + static_cast<float>(y) / 399.0f);
                     return picture_in({60, 12, 580, 388})(x, y) + fall;
                 },
                 CropRect{63, 15, 577, 385}},
        // 24 of the 340 rows (7 %) are rebate at the top and at the bottom:
        // deeper than the twentieth of the side searched past the rebate's
        // start, within the 8 % the search reaches.
        ScanCase{"a rebate of 7 % at top and bottom", film, film, picture_in({60, 54, 540, 346}),
                 CropRect{63, 57, 537, 343}},
        ScanCase{"picture reaching the frame everywhere", film, film,
                 [](std::uint32_t, std::uint32_t) { return 0.6f; }, std::nullopt},
        // Film cut to its strip, or a tight scan: the rebate reaches the
        // scan's edges and is cut all the same when it is narrow (7 % and 8 %
        // of the sides here). A wider clear band along an edge of a scan
        // that is all film is picture, such as a black backdrop, and so are
        // wide clear bands on all four sides: nothing but their width says
        // rebate, with no narrow rebate of the same film base elsewhere.
        ScanCase{"a frame that fills the scan", {0, 0, width, height}, {0, 0, width, height},
                 picture_in({42, 32, 558, 368}), CropRect{45, 35, 555, 365}},
        ScanCase{"a frame that fills the scan, clear 10 % in", {0, 0, width, height}, {0, 0, width, height},
                 picture_in({60, 42, 540, 358}), std::nullopt},
        // A strip cut at the film's edges: wide rebates along it (12 %), and
        // narrow ones of the same film base at the frame's ends (4 %).
        ScanCase{"a strip cut at the film's edges", {0, 0, width, height}, {0, 0, width, height},
                 picture_in({24, 48, 576, 352}), CropRect{27, 51, 573, 349}},
        // Its rebate along the bottom fogged under the picture, the top's
        // reads film base.
        ScanCase{"a strip cut at the film's edges, fogged along the bottom", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     const bool fogged = y >= 352 && x >= 24 && x < 576;
                     return fogged ? fog(x) : picture_in({24, 48, 576, 352})(x, y);
                 },
                 CropRect{27, 51, 573, 349}},
        // A strip whose picture runs off both ends, its rebate along the
        // bottom fogged in blotches between which it reads film base, the
        // top's film base: the fogged rebate runs straight along the whole
        // side, as wide as the top's, and is cut as it is.
        ScanCase{"a strip running off both ends, fogged along the bottom", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     const float blotches = 0.15f * (0.55f + 0.45f * std::sin(0.05f * static_cast<float>(x)));
                     return y < 48 ? 0.0f : y >= 352 ? blotches : texture(x, y);
                 },
                 CropRect{3, 51, 597, 349}},
        // The same, its fogged rebate's edge shown along part of the side:
        // where it is fogged thicker toward the picture the lines rise
        // nowhere, and where it shows, its edge lies straight at the top
        // rebate's width and its gaps between blotches read film base.
        ScanCase{"a strip running off both ends, its fogged rebate's edge shown along part of it",
                 {0, 0, width, height}, {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     if (y < 48) return 0.0f;
                     if (y < 352) return texture(x, y);
                     if (x < 330) return 0.2f + 0.2f * static_cast<float>(y - 352) / 48.0f;
                     return 0.15f * (0.55f + 0.45f * std::sin(0.05f * static_cast<float>(x)));
                 },
                 CropRect{3, 51, 597, 349}},
        // The same, fogged thicker: even between its blotches the fog reads
        // 0.06 above the base (as a scan read through a steeper tone curve
        // leaves a thin fog), more than two rebates of one base differ by,
        // but well under half of what the band reads on most of its lines.
        ScanCase{"a strip running off both ends, fogged thick between its blotches too", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     if (y < 48) return 0.0f;
                     if (y < 352) return texture(x, y);
                     if (x < 330) return 0.2f + 0.2f * static_cast<float>(y - 352) / 48.0f;
                     return 0.06f + 0.1f * (1.0f + std::sin(0.05f * static_cast<float>(x)));
                 },
                 CropRect{3, 51, 597, 349}},
        // A strip cut at the film's edges, its rebate along the bottom
        // fogged thinly in blotches (0.01 to 0.08 above the base, 0.045 on
        // most of its lines, less than two rebates of one base differ by),
        // the top's film base without grain: the bottom is denser all the
        // same, and the pair is the film's rebates.
        ScanCase{"a strip cut at the film's edges, fogged thinly along the bottom", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     const float blotches = 0.045f * (1.0f + 0.8f * std::sin(0.05f * static_cast<float>(x)));
                     return y < 48 ? 0.0f : y >= 352 ? blotches : texture(x, y);
                 },
                 CropRect{3, 51, 597, 349}},
        // The same clear bands of a letterbox or a stage, the picture
        // reaching the scan's other two edges: two dark edges of a picture.
        ScanCase{"clear bands along the top and the bottom of a picture", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) { return y < 48 || y >= 352 ? 0.0f : texture(x, y); },
                 std::nullopt},
        ScanCase{"a clear band along the top and a dark one along the bottom of a picture", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) { return y < 48 ? 0.0f : y >= 352 ? fog(x) : texture(x, y); },
                 std::nullopt},
        ScanCase{"a frame that fills the scan, clear 10 % in at the top", {0, 0, width, height},
                 {0, 0, width, height}, picture_in({0, 42, 600, 400}), std::nullopt},
        // A rebate is film base along the whole side: a clear band along 60 %
        // of the top of a scan that is all film is picture.
        ScanCase{"a frame that fills the scan, clear along part of a side", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) { return x < 360 && y < 25 ? 0.0f : texture(x, y); },
                 std::nullopt},
        ScanCase{"a picture that fills the scan", {0, 0, width, height}, {0, 0, width, height}, texture,
                 std::nullopt},
        // A clear band of the picture's own at the film base's level along
        // one side (a shore under a bright sky, its bottom 25 rows) reads as
        // a wider rebate there than along the opposite side: the picture
        // there starts where it does on the opposite side, 12 + 3 rows in.
        ScanCase{"a clear band along the bottom of a picture in a holder", film, film,
                 [](std::uint32_t x, std::uint32_t y) {
                     return y >= 333 ? 0.0f : picture_in({60, 42, 540, 358})(x, y);
                 },
                 CropRect{63, 45, 537, 355}},
        // Past a neighbouring frame's picture (its trees and sky along the
        // side) the clear film may be a gap of any width: the frame's right
        // side is cut where the picture starts, 60 + 3 columns in.
        ScanCase{"a gap before a neighbouring picture", film, {40, 30, width, 370},
                 [](std::uint32_t x, std::uint32_t y) {
                     const float neighbour = 0.6f + 0.3f * std::sin(0.07f * static_cast<float>(y));
                     return x >= 560 ? neighbour : picture_in({60, 42, 500, 358})(x, y);
                 },
                 CropRect{63, 45, 497, 355}},
        // A frame cut at the film's rebates along the left and the right,
        // film base past both: the walls of a dark room along those sides,
        // 72 columns of flat film clearly denser than the base, are the
        // picture's, and the sides lose their 0.5 % (2.4 columns).
        ScanCase{"dark walls inside a frame cut at its rebates", {60, 30, 540, 370}, film,
                 [](std::uint32_t x, std::uint32_t y) {
                     const bool picture = x >= 60 && x < 540 && y >= 42 && y < 358;
                     const bool wall = x < 132 || x >= 468;
                     return !picture ? 0.0f : (wall ? 0.3f : texture(x, y));
                 },
                 CropRect{62.4f, 45, 537.6f, 355}},
        // Light piping in from the film's edge fogs a rebate in blotches,
        // here 0.12 to 0.28 above the base along the left, thicker than any
        // rebate read as film base on the scan's edge. Its inner edge runs
        // straight along the whole side, as wide in as the right one, and the
        // other rebates read film base: it is cut as they are.
        ScanCase{"a fogged rebate along the left of film cut at its edges", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     return x < 42 ? fog(y) : picture_in({42, 32, 558, 368})(x, y);
                 },
                 CropRect{45, 35, 555, 365}},
        // The other rebates read a little thicker than film base (0.08, as
        // a scan read dim leaves them), still film base on the scan's edge.
        ScanCase{"a fogged rebate along the left, the others read thick", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     return x < 42 ? fog(y) : x >= 558 || y < 32 || y >= 368 ? 0.08f : texture(x, y) + 0.08f;
                 },
                 CropRect{45, 35, 555, 365}},
        // Along most of the left the picture next to the fog is as thin as
        // the fog (a dark foreground), and its lines rise nowhere near the
        // rebate: where the edge shows, it is straight and lies at the right
        // rebate's width, and the left is cut there all the same.
        ScanCase{"a fogged rebate along the left whose edge shows along part of it", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     if (x < 42 || (x < 100 && y >= 32 && y < 250)) return fog(y);
                     return picture_in({42, 32, 558, 368})(x, y);
                 },
                 CropRect{45, 35, 555, 365}},
        // Fogged along both sides, base at the top and the bottom.
        ScanCase{"fogged rebates along both sides of film cut at its edges", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     return x < 42 || x >= 558 ? fog(y + x) : picture_in({42, 32, 558, 368})(x, y);
                 },
                 CropRect{45, 35, 555, 365}},
        // The same, fogged beside the picture only, under a lamp falling off
        // toward the bottom-right corner (by 0.24 across the scan): the
        // fogged rebates lie off the lamp's plane, denser, while the top and
        // the bottom, along both ends of the frame, hold it and show its fall
        // along them alike; taken out, they read film base, and all four
        // sides are cut as before.
        ScanCase{"fogged rebates along both sides under a lamp falling off", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     const float fall = 0.12f * (static_cast<float>(x) / 599.0f + static_cast<float>(y) / 399.0f);
                     const bool fogged = (x < 42 || x >= 558) && y >= 32 && y < 368;
                     return (fogged ? fog(y + x) : picture_in({42, 32, 558, 368})(x, y)) + fall;
                 },
                 CropRect{45, 35, 555, 365}},
        // The same band of the picture's own (a dark wall along its left)
        // where no other side shows film base, or where it is not as wide as
        // the rebate across from it (7 % against 3 %), is picture: the left
        // loses its 0.5 % (3 columns).
        ScanCase{"a dark band along the left of a picture cut to itself", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) { return x < 42 ? fog(y) : texture(x, y); }, std::nullopt},
        ScanCase{"a dark band along the left, wider than the right rebate", {0, 0, width, height},
                 {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     return x < 44 ? fog(y) : picture_in({0, 32, 580, 368})(x, y);
                 },
                 CropRect{3, 35, 577, 365}},
        // Nor are a dark room's walls, flat along both sides and wider than
        // the 8 % a rebate read thicker than film base is looked for in (60
        // columns, 10 %), with film base at the top and the bottom of a strip
        // whose frame ends off the scan's bottom edge.
        ScanCase{"dark walls along both sides of a strip", {0, 0, width, 380}, {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     if (y < 32 || y >= 348) return 0.0f;
                     return x < 60 || x >= 540 ? fog(y) : texture(x, y);
                 },
                 CropRect{3, 35, 597, 345}},
        // The same walls only a little denser than film base (0.1, under
        // what a rebate on the scan's edge may read): the top and the
        // bottom read the base itself, and a rebate of that base reads it
        // somewhere along the side, however thick the rest of it reads.
        ScanCase{"thin dark walls along both sides of a strip", {0, 0, width, 380}, {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     if (y < 32 || y >= 348) return 0.0f;
                     return x < 60 || x >= 540 ? 0.1f : texture(x, y);
                 },
                 CropRect{3, 35, 597, 345}},
        // A rebate on the scan's edge as wide as those walls, dimmed by a
        // lamp falling off toward it (by 0.1 across the scan; sprocket holes
        // in the middle of the top and the bottom rebates, bare light, keep
        // the fall from being read as a plane and taken out), reads as dense
        // as they do, and so do the ends of the rebates across it: it is the
        // film's.
        ScanCase{"a lamp falling off toward a rebate on the scan's edge", {0, 30, width, 370}, {0, 30, width, 370},
                 [](std::uint32_t x, std::uint32_t y) {
                     const float fall = 0.1f * (1.0f - static_cast<float>(x) / 599.0f);
                     const bool row = (y >= 33 && y < 39) || (y >= 361 && y < 367);
                     const bool hole = row && x >= 200 && x < 400 && x % 30 < 15;
                     return (hole ? -0.3f : picture_in({60, 42, 540, 358})(x, y)) + fall;
                 },
                 CropRect{63, 45, 537, 355}},
        // A frame cut at the picture's left, right and bottom, film base
        // past them, the holder past its top: a dark wall along the bottom,
        // 30 rows of flat film clearly denser than the base past it, is the
        // picture's, as the rebate along the top reads that base. The
        // bottom loses its 0.5 % (1.64 rows), as the left and right do
        // (2.4 columns).
        ScanCase{"a dark wall along the bottom of a frame cut at the picture", {60, 30, 540, 358}, film,
                 [](std::uint32_t x, std::uint32_t y) {
                     const bool picture = x >= 60 && x < 540 && y >= 42 && y < 358;
                     return !picture ? 0.0f : (y >= 328 ? 0.3f : texture(x, y));
                 },
                 CropRect{62.4f, 45, 537.6f, 356.36f}},
        // A frame in a holder whose rebate along the bottom is fogged, the
        // holder's bar past it (thinner toward the left, as past a turned
        // film's edge), then the next frame's clear rebate and its picture:
        // the bar lies right past the edge. Along the left two thirds of
        // the bottom the picture is as thin as the fog and its lines rise
        // nowhere; along the next 30 columns it starts thinner still and
        // rises 8 rows further in. Where the edge shows it lies at the top
        // rebate's width, and nothing rises outside it: the bottom is cut
        // there, 12 + 3 rows in, as the top is.
        ScanCase{"a fogged rebate along the bottom shown past the picture's thin part only",
                 {40, 30, 560, 350}, {40, 30, 560, height},
                 [](std::uint32_t x, std::uint32_t y) {
                     const std::uint32_t bar_end = 352 + x / 40;
                     if (y >= 375) return texture(x, y);
                     if (y >= bar_end) return 0.0f;
                     if (y >= 350) return 2.3f;  // the bar, as dark as the holder
                     if (y >= 338 || (x < 400 && y >= 250 && x >= 60 && x < 540)) return fog(x);
                     if (x >= 400 && x < 430 && y >= 330) return 0.12f;
                     return picture_in({60, 42, 540, 338})(x, y);
                 },
                 CropRect{63, 45, 537, 335}},
        // A picture cut to itself shows no rebate along its other sides:
        // its clear bottom 8 % is the picture's.
        ScanCase{"a picture cut to itself, clear along its bottom", {0, 0, width, height}, {0, 0, width, height},
                 [](std::uint32_t x, std::uint32_t y) { return y >= 368 ? 0.0f : texture(x, y); }, std::nullopt}));

// A frame turned against the holder's edge: past its top the holder lies
// along the left third, and the film's rebate comes into the light read past
// the rest, up to 9 of the 10 rows past the frame, so that the light there
// reads the holder and the film together. The film ends there all the same,
// as past the bottom: a clear band along the bottom of the picture (25 rows
// of the picture's own at the film base's level) wider than the top's
// rebate is the picture's, and the picture starts there where it does at
// the top, 12 + 3 rows in.
TEST(DetectPicture, AHolderPastPartOfASideEndsTheFilmThere) {
    img::Image im = negative([](std::uint32_t x, std::uint32_t y) {
        return y >= 333 ? 0.0f : picture_in({60, 42, 540, 358})(x, y);
    });
    for (std::uint32_t x = film.x0; x < film.x1; ++x) {
        const std::uint32_t rows = x < 210 ? 0 : std::min<std::uint32_t>(9, (x - 210) / 20);
        for (std::uint32_t y = film.y0 - rows; y < film.y0; ++y) {
            float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
            p[0] = base.r;
            p[1] = base.g;
            p[2] = base.b;
        }
    }
    const std::optional<CropRect> found = pic::detect_picture(im, film, base);
    ASSERT_TRUE(found);
    const CropRect got = in_pixels(*found);
    EXPECT_NEAR(got.x0, 63.0f, 2e-3f) << show(got);
    EXPECT_NEAR(got.y0, 45.0f, 2e-3f) << show(got);
    EXPECT_NEAR(got.x1, 537.0f, 2e-3f) << show(got);
    EXPECT_NEAR(got.y1, 355.0f, 2e-3f) << show(got);
}

TEST(DetectPicture, SidesReportHowTheEdgeWasFound) {
    const std::array<pic::EdgeSearch, 4> sides =
        pic::search(negative(picture_in({60, 42, 540, 358})), film, base);
    // Lines from 2 % to 98 % of the side.
    const std::size_t lines[] = {327, 327, 499, 499};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const pic::EdgeSearch& s = sides[i];
        ASSERT_TRUE(s.inset);
        EXPECT_EQ(s.lines, lines[i]);
        EXPECT_FALSE(s.from_rebate);
        EXPECT_FALSE(s.at_image_edge);
        EXPECT_EQ(s.slope, 0.0f);
        EXPECT_EQ(s.rebate_level, 0.0f);
        EXPECT_EQ(s.outer_excess, 0.0f);
        // Every line across the picture rises, and they all agree.
        EXPECT_GE(s.support, s.rise_points * 9 / 10);
        EXPECT_GE(s.rise_points, lines[i] * 8 / 10);
    }
}

TEST(DetectPicture, ATiltedPictureIsCroppedInsideItsEdges) {
    // The picture turned by 1 degree about the scan's centre; a pixel is
    // picture when its centre lies inside the turned rectangle.
    const float turn = 1.0f * 3.14159265f / 180.0f;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const float half_w = 240.0f;
    const float half_h = 160.0f;
    const img::Image im = negative([&](std::uint32_t x, std::uint32_t y) {
        const float dx = static_cast<float>(x) + 0.5f - 300.0f;
        const float dy = static_cast<float>(y) + 0.5f - 200.0f;
        const float u = dx * c + dy * s;
        const float v = -dx * s + dy * c;
        return std::fabs(u) <= half_w && std::fabs(v) <= half_h ? texture(x, y) : 0.0f;
    });
    const std::optional<CropRect> found = pic::detect_picture(im, film, base);
    ASSERT_TRUE(found);
    const CropRect got = in_pixels(*found);
    // The largest upright rectangle inside the turned picture.
    const CropRect upright{300 - half_w * c + half_h * s, 200 - half_h * c + half_w * s,
                           300 + half_w * c - half_h * s, 200 + half_h * c - half_w * s};
    EXPECT_GE(got.x0, upright.x0 - 0.5f);
    EXPECT_LE(got.x0, upright.x0 + 6.0f);
    EXPECT_GE(got.y0, upright.y0 - 0.5f);
    EXPECT_LE(got.y0, upright.y0 + 6.0f);
    EXPECT_LE(got.x1, upright.x1 + 0.5f);
    EXPECT_GE(got.x1, upright.x1 - 6.0f);
    EXPECT_LE(got.y1, upright.y1 + 0.5f);
    EXPECT_GE(got.y1, upright.y1 - 6.0f);

    // Seen from each side, the edge runs inward (positive) or outward along it.
    const std::array<pic::EdgeSearch, 4> sides = pic::search(im, film, base);
    EXPECT_LT(sides[0].slope, 0.0f);
    EXPECT_GT(sides[1].slope, 0.0f);
    EXPECT_GT(sides[2].slope, 0.0f);
    EXPECT_LT(sides[3].slope, 0.0f);
    for (const pic::EdgeSearch& e : sides) EXPECT_LE(std::fabs(e.slope), 0.019f);
}

// Scenes that fill the frame (no rebate anywhere) with a strong horizontal
// edge 20 to 27 rows (6 % to 8 % of the side) below the frame's top.
struct SceneEdgeCase {
    const char* name;
    Density density;
};

void PrintTo(const SceneEdgeCase& c, std::ostream* os) { *os << c.name; }

class SceneEdges : public testing::TestWithParam<SceneEdgeCase> {};

TEST_P(SceneEdges, AreNotTakenForThePicturesEdge) {
    const std::optional<CropRect> found = pic::detect_picture(negative(GetParam().density), film, base);
    if (!found) return;
    // Whatever else is found, the top is not cut at the scene's edge.
    EXPECT_LT(in_pixels(*found).y0, 30.0f + 8.0f) << show(in_pixels(*found));
}

// A small pseudo-random depth per column, 8 .. 26 rows.
std::uint32_t ragged(std::uint32_t x) { return 8u + (x * 2654435761u >> 16) % 19u; }

INSTANTIATE_TEST_SUITE_P(
    Scans, SceneEdges,
    testing::Values(
        // A bright sky (dense on the negative) over darker land.
        SceneEdgeCase{"a horizon 6 % down",
                      [](std::uint32_t x, std::uint32_t y) { return y < 30 + 20 ? 1.2f : texture(x, y); }},
        SceneEdgeCase{"a horizon 8 % down",
                      [](std::uint32_t x, std::uint32_t y) { return y < 30 + 27 ? 1.2f : texture(x, y); }},
        // Dark trees (thin on the negative) over a bright field, their
        // lower edge ragged.
        SceneEdgeCase{"a tree line",
                      [](std::uint32_t x, std::uint32_t y) {
                          return y < 30 + ragged(x) ? 0.05f : texture(x, y) + 0.3f;
                      }}));

TEST(DetectPicture, ScatteredNanPixelsLeaveThePictureWhereItIs) {
    img::Image im = negative(picture_in({60, 42, 540, 358}));
    for (std::size_t i = 0; i < im.data.size(); i += 3 * 101) im.data[i] = nan;
    const std::optional<CropRect> found = pic::detect_picture(im, film, base);
    ASSERT_TRUE(found);
    const CropRect got = in_pixels(*found);
    EXPECT_NEAR(got.x0, 63.0f, 2e-3f);
    EXPECT_NEAR(got.y0, 45.0f, 2e-3f);
    EXPECT_NEAR(got.x1, 537.0f, 2e-3f);
    EXPECT_NEAR(got.y1, 355.0f, 2e-3f);
}

TEST(DetectPicture, FramesOnTheImageEdgeAreMarked) {
    const img::Image im = negative(picture_in({20, 42, 580, 358}), {0, 30, width, 370});
    // m = max(1, 600 / 200) = 3 pixels.
    const std::array<pic::EdgeSearch, 4> sides = pic::search(im, {3, 30, 597, 370}, base);
    EXPECT_TRUE(sides[0].at_image_edge);
    EXPECT_TRUE(sides[1].at_image_edge);
    EXPECT_FALSE(sides[2].at_image_edge);
    EXPECT_FALSE(sides[3].at_image_edge);
    // All four on the edge: each is searched as a side on the edge.
    const std::optional<pic::SearchResult> filled = pic::searched(im, {3, 3, 597, 397}, base);
    ASSERT_TRUE(filled);
    for (const pic::EdgeSearch& s : filled->sides) EXPECT_TRUE(s.at_image_edge);
    EXPECT_FALSE(pic::searched(im, {4, 3, 597, 397}, base)->side(Side::Left).at_image_edge);
}

TEST(DetectPicture, AFrameThatFillsTheScanNeedsHalfASideToAgree) {
    // Thin film along the whole left side, the picture starting 20 cells in
    // on a band of rows and at other depths on the rest: a rebate when the
    // band is 60 % of the side, a pattern of the picture when it is 40 %.
    // A frame off one of the image's edges takes either. The right side
    // shows its rebate too (a picture cut to itself shows none).
    const auto scan = [](std::uint32_t rows) {
        return negative(
            [rows](std::uint32_t x, std::uint32_t y) {
                constexpr std::uint32_t others[] = {6, 10, 14, 26, 30};
                const bool band = y >= 200 - rows / 2 && y < 200 + rows / 2;
                return x < (band ? 20u : others[y % 5]) || x >= width - 20 ? 0.0f : 0.6f;
            },
            {0, 0, width, height});
    };
    const an::FrameRect whole{0, 0, width, height};
    const auto left = [&](std::uint32_t rows, const an::FrameRect& frame) {
        return pic::searched(scan(rows), frame, base)->side(Side::Left);
    };
    const pic::EdgeSearch agreed = left(240, whole);
    ASSERT_TRUE(agreed.inset);
    EXPECT_FLOAT_EQ(*agreed.inset * width, 23.0f);
    const pic::EdgeSearch scattered = left(160, whole);
    EXPECT_GE(scattered.rise_points, 350u);
    EXPECT_FALSE(scattered.inset);
    EXPECT_EQ(scattered.support, 0u);
    const pic::EdgeSearch held = left(160, {0, 0, width, 380});
    ASSERT_TRUE(held.inset);
    EXPECT_FLOAT_EQ(*held.inset * width, 23.0f);
}

TEST(Searched, NeedsFortyCellsEachWay) {
    const img::Image im = negative(picture_in({60, 42, 540, 358}));
    EXPECT_FALSE(pic::searched(im, {100, 100, 139, 200}, base));
    EXPECT_FALSE(pic::searched(im, {100, 100, 200, 139}, base));
    const std::optional<pic::SearchResult> found = pic::searched(im, {100, 100, 140, 140}, base);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->grid.width, 40u);
    EXPECT_EQ(found->grid.height, 40u);
    // Not searched: every side record says nothing was found.
    for (const pic::EdgeSearch& s : pic::search(im, {100, 100, 139, 200}, base)) EXPECT_EQ(s, pic::EdgeSearch{});
}

TEST(Searched, TinyImagesAndFramesPastTheImageAreSafe) {
    EXPECT_FALSE(pic::detect_picture(img::Image{}, {0, 0, 10, 10}, base));
    EXPECT_FALSE(pic::detect_picture(img::Image(1, 1), {0, 0, 1, 1}, base));
    EXPECT_FALSE(pic::detect_picture(img::Image(100, 100), {60, 60, 50, 50}, base));
    // A frame reaching past the scan is cut to it.
    const img::Image im = negative(picture_in({60, 42, 540, 358}));
    const std::optional<pic::SearchResult> found = pic::searched(im, {40, 30, 5000, 5000}, base);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->grid.width, 560u);
    EXPECT_EQ(found->grid.height, 370u);
}

TEST(Searched, CellsAverageSquaresOfPixelsOnLargeScans) {
    // Long edge 4100: cells of 3 x 3 pixels. Pixels at half the base's
    // brightness read log10(2); so does a cell whose whole light is in one
    // of its nine pixels at 4.5 times the base.
    const Rgb grey{0.4f, 0.4f, 0.4f};
    img::Image im(4100, 300);
    for (std::size_t i = 0; i < im.data.size(); ++i) im.data[i] = 0.2f;
    const an::FrameRect frame{100, 20, 100 + 3 * 50 + 2, 20 + 3 * 45 + 1};
    float* first = im.data.data() + (std::size_t{20} * 4100 + 100) * 3;
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            float* p = first + (std::size_t{y} * 4100 + x) * 3;
            const float v = x == 1 && y == 2 ? 0.2f * 9.0f : 0.0f;
            p[0] = p[1] = p[2] = v;
        }
    }
    // The two columns and the row past the last whole cells are not read.
    for (std::uint32_t y = frame.y0; y < frame.y1; ++y) {
        for (std::uint32_t x = frame.x0; x < frame.x1; ++x) {
            if (x >= frame.x1 - 2 || y == frame.y1 - 1) im.data[(std::size_t{y} * 4100 + x) * 3] = nan;
        }
    }
    const std::optional<pic::SearchResult> found = pic::searched(im, frame, grey);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->grid.width, 50u);
    ASSERT_EQ(found->grid.height, 45u);
    for (const float d : found->grid.cells) ASSERT_NEAR(d, std::log10(2.0f), 1e-6f);
}

TEST(Searched, CellsFilledAsReadAreThoseOfTheWholeScan) {
    // The search fills its grid's cells as it reads them; the grid it gives
    // back holds each as the scan reads it: log10 of the base's light over
    // the cell's, less the lamp's fall where one is taken out, a plane across
    // cells read before the fall was taken and after. The middle's thinnest
    // density reads as the grid's.
    struct Case {
        const char* name;
        an::FrameRect strip;
        Density density;
        bool lamp;
    };
    const std::vector<Case> cases = {
        {"a picture with grain", film,
         [](std::uint32_t x, std::uint32_t y) {
             const float grain = 0.02f * std::sin(1.7f * static_cast<float>(x * 31 + y * 17));
             return picture_in({60, 42, 540, 358})(x, y) + grain;
         },
         false},
        {"a lamp falling off across film on the scan's edges",
         {40, 0, width, height},
         [](std::uint32_t x, std::uint32_t y) {
             const float fall = 0.1f * (static_cast<float>(x) / 599.0f + static_cast<float>(y) / 399.0f);
             return picture_in({60, 12, 580, 388})(x, y) + fall;
         },
         true},
    };
    const float base_sum = (base.r + base.g) + base.b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const img::Image im = negative(c.density, c.strip);
        const std::optional<pic::SearchResult> found = pic::searched(im, c.strip, base);
        ASSERT_TRUE(found);
        const pic::DensityGrid& g = found->grid;
        ASSERT_EQ(g.cells.size(), std::size_t{g.width} * g.height);
        // The density taken out at each cell.
        const auto taken = [&](std::uint32_t r, std::uint32_t k) {
            const float* p = im.data.data() + ((std::size_t{c.strip.y0} + r) * width + c.strip.x0 + k) * 3;
            const float sum = 0.0f + ((p[0] + p[1]) + p[2]);
            return std::log10(base_sum / std::fmax(sum, 1e-6f)) - g.at(r, k);
        };
        const float at0 = taken(0, 0);
        const float per_k = (taken(0, g.width - 1) - at0) / static_cast<float>(g.width - 1);
        const float per_r = (taken(g.height - 1, 0) - at0) / static_cast<float>(g.height - 1);
        if (c.lamp) {
            EXPECT_GT(std::fabs(per_k) * static_cast<float>(g.width), 0.05f);
        } else {
            EXPECT_EQ(per_k, 0.0f);
            EXPECT_EQ(per_r, 0.0f);
        }
        for (std::uint32_t r = 0; r < g.height; ++r) {
            for (std::uint32_t k = 0; k < g.width; ++k) {
                const float plane = at0 + per_k * static_cast<float>(k) + per_r * static_cast<float>(r);
                if (c.lamp) {
                    ASSERT_NEAR(taken(r, k), plane, 1e-5f) << r << ", " << k;
                } else {
                    ASSERT_EQ(taken(r, k), 0.0f) << r << ", " << k;
                }
            }
        }
        EXPECT_EQ(pic::centre_floor(g), found->centre_floor);
    }
}

TEST(Searched, DensitiesNeverFallAsTheLightGrows) {
    // The middle's densities are ranked by the cells' light against the
    // base's before any log is taken: log10 must never fall as its argument
    // grows. Every float from 1/4 to 4, where the reading of a scan lies,
    // and every 997th from 0 to infinity, each power of two's neighbours
    // besides.
    const auto key = [](float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        return (bits >> 31) != 0 ? ~bits : bits | 0x80000000u;
    };
    std::uint64_t falls = 0;
    const auto walk = [&](std::uint32_t first, std::uint32_t last, std::uint32_t step) {
        std::uint32_t before = key(std::log10(std::bit_cast<float>(first)));
        for (std::uint64_t b = std::uint64_t{first} + step; b <= last; b += step) {
            const std::uint32_t now = key(std::log10(std::bit_cast<float>(static_cast<std::uint32_t>(b))));
            falls += now < before ? 1 : 0;
            before = now;
        }
    };
    walk(std::bit_cast<std::uint32_t>(0.25f), std::bit_cast<std::uint32_t>(4.0f), 1);
    walk(0, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()), 997);
    for (std::uint32_t e = 1; e < 255; ++e) walk((e << 23) - 64, (e << 23) + 64, 1);
    EXPECT_EQ(falls, 0u);
}

// --- One side of a density grid ------------------------------------------------

// A grid seen from its left side: `across` cells per line, `along` lines;
// line t reads density(t, d) at d cells inward.
pic::DensityGrid left_side(std::uint32_t across, std::uint32_t along,
                           const std::function<float(std::uint32_t, std::uint32_t)>& density) {
    pic::DensityGrid g;
    g.width = across;
    g.height = along;
    for (std::uint32_t t = 0; t < along; ++t) {
        for (std::uint32_t d = 0; d < across; ++d) g.cells.push_back(density(t, d));
    }
    return g;
}

TEST(SearchSide, LinesWithoutARebateStartAreLeftOut) {
    // 100 across: the rebate level is looked for in the first 8 cells and
    // must start within the first 3. Two lines in three begin with 3 dense
    // cells (a holder edge wider than the start window); the third has a
    // clean rebate of 3 cells.
    const pic::DensityGrid g = left_side(100, 60, [](std::uint32_t t, std::uint32_t d) {
        if (t % 3 != 0) return d < 3 ? 1.0f : (d < 8 ? 0.0f : 1.0f);
        return d < 3 ? 0.0f : 1.0f;
    });
    const pic::EdgeSearch s = pic::search_side(g, Side::Left, false, 0.5f);
    EXPECT_EQ(s.lines, 57u);       // lines 1 .. 57
    EXPECT_EQ(s.rise_points, 19u);  // the clean lines among them
    // Only the clean lines' outer cells count: had the others been recorded,
    // the median excess would be 1.
    EXPECT_EQ(s.outer_excess, 0.0f);
    EXPECT_EQ(s.rebate_level, 0.0f);
    ASSERT_TRUE(s.inset);
    EXPECT_EQ(s.support, 19u);
    EXPECT_FLOAT_EQ(*s.inset, (3.0f + 3.0f) / 100.0f);
}

TEST(SearchSide, ARiseWithoutAStepEndsTheLine) {
    // 200 across (rise search up to 10 cells in). Density climbs 0.035 ->
    // 0.05 -> 0.3: the first place dense enough (d = 6) follows too small a
    // step (0.05 - 0.035), and the later, clear step at d = 8 is not tried.
    const auto line = [](float at6) {
        return [at6](std::uint32_t, std::uint32_t d) {
            if (d < 4) return 0.0f;
            if (d < 6) return 0.035f;
            if (d < 8) return at6;
            return 0.3f;
        };
    };
    const pic::EdgeSearch soft = pic::search_side(left_side(200, 60, line(0.05f)), Side::Left, false, nan);
    EXPECT_EQ(soft.rise_points, 0u);
    EXPECT_FALSE(soft.inset);
    const pic::EdgeSearch sharp = pic::search_side(left_side(200, 60, line(0.3f)), Side::Left, false, nan);
    EXPECT_EQ(sharp.rise_points, 57u);
    ASSERT_TRUE(sharp.inset);
    EXPECT_FLOAT_EQ(*sharp.inset, (6.0f + 3.0f) / 200.0f);
}

struct TrustCase {
    const char* name;
    bool at_image_edge;
    float rebate;       // density of the rebate (cells 1 .. 6)
    float outer;        // density of the outermost cell above the rebate
    bool rises;         // the picture (from cell 7) is dense enough to rise
    std::optional<float> inset;  // in cells
    bool from_rebate;
};

void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.name; }

class SearchSideTrust : public testing::TestWithParam<TrustCase> {};

TEST_P(SearchSideTrust, ThickRebatesAreNotTrusted) {
    const TrustCase& c = GetParam();
    const pic::DensityGrid g = left_side(200, 60, [&c](std::uint32_t, std::uint32_t d) {
        if (d == 0) return c.rebate + c.outer;
        if (d < 7) return c.rebate;
        return c.rebate + (c.rises ? 1.0f : 0.02f);
    });
    const pic::EdgeSearch s = pic::search_side(g, Side::Left, c.at_image_edge, nan);
    EXPECT_FLOAT_EQ(s.rebate_level, c.rebate);
    EXPECT_EQ(s.rise_points, c.rises ? 57u : 0u);
    ASSERT_EQ(s.inset.has_value(), c.inset.has_value());
    if (!s.inset) return;
    EXPECT_FLOAT_EQ(*s.inset * 200.0f, *c.inset);
    EXPECT_EQ(s.from_rebate, c.from_rebate);
}

// A rise at cell 7 gives 7 + 3 cells; the rebate starting at cell 1 (behind
// a dense outer cell) gives 1 + 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchSideTrust,
    testing::Values(TrustCase{"inside the scan, thin rebate", false, 0.5f, 0.0f, true, 10.0f, false},
                    TrustCase{"inside the scan, thick rebate, no border", false, 0.7f, 0.0f, true, std::nullopt, false},
                    TrustCase{"inside the scan, thick rebate behind a border", false, 0.7f, 0.4f, true, 4.0f, true},
                    TrustCase{"inside the scan, no rise behind a weak border", false, 0.1f, 0.2f, false, std::nullopt,
                              false},
                    TrustCase{"on the image edge, thin rebate", true, 0.1f, 0.0f, true, 10.0f, false},
                    TrustCase{"on the image edge, rebate over 0.15", true, 0.2f, 0.6f, true, std::nullopt, false},
                    TrustCase{"on the image edge, no rise behind a strong border", true, 0.1f, 0.6f, false, 4.0f,
                              true},
                    TrustCase{"on the image edge, no rise behind a weak border", true, 0.1f, 0.4f, false, std::nullopt,
                              false}));

TEST(SearchSide, TheRiseIsLookedForUpTo8PercentInOrAsFarAsTheRebateIsClear) {
    // 200 across: the rise must start within 16 cells of the frame's edge,
    // however far in the rebate starts, or, behind a rebate clear all the
    // way, within 40 cells (a fifth of the side). A picture from cell 12 or
    // 15 is found behind a rebate starting at the edge or after a dark holder
    // strip, whether or not a dense cell breaks the rebate; from cell 16 to
    // 39 only behind a clear rebate; from cell 40 never.
    const auto line = [](std::uint32_t holder, std::uint32_t picture, bool broken) {
        return [holder, picture, broken](std::uint32_t, std::uint32_t d) {
            if (broken && d == 8) return 0.5f;
            return d < holder ? 2.0f : (d < picture ? 0.0f : 0.5f);
        };
    };
    for (const std::uint32_t holder : {0u, 3u}) {
        for (const bool broken : {false, true}) {
            SCOPED_TRACE(testing::Message() << holder << (broken ? " broken" : " clear"));
            for (const std::uint32_t picture : {12u, 15u, 16u, 30u, 39u, 40u}) {
                SCOPED_TRACE(picture);
                const pic::EdgeSearch s =
                    pic::search_side(left_side(200, 60, line(holder, picture, broken)), Side::Left, false, nan);
                if (picture < 16 || (!broken && picture < 40)) {
                    EXPECT_EQ(s.rise_points, 57u);
                    ASSERT_TRUE(s.inset);
                    EXPECT_FLOAT_EQ(*s.inset, (static_cast<float>(picture) + 3.0f) / 200.0f);
                } else {
                    EXPECT_EQ(s.rise_points, 0u);
                }
            }
        }
    }
    EXPECT_EQ(pic::search_side(left_side(200, 60, line(3, 12, false)), Side::Left, false, nan).outer_excess, 2.0f);
}

TEST(CentreFloor, IsTheOnePercentDensityOfEverySecondMiddleCell) {
    // 40 x 40 cells valued 100 * row + column. The middle: rows 4 .. 35,
    // columns 4, 6, .. 34 (512 cells); at 1 % the sixth smallest, 414. Cells
    // elsewhere, however thin, do not count.
    pic::DensityGrid g;
    g.width = 40;
    g.height = 40;
    for (std::uint32_t r = 0; r < 40; ++r) {
        for (std::uint32_t c = 0; c < 40; ++c) {
            const bool middle = r >= 4 && r < 36 && c >= 4 && c % 2 == 0;
            g.cells.push_back(middle ? static_cast<float>(100 * r + c) : -1.0f);
        }
    }
    EXPECT_EQ(pic::centre_floor(g), 414.0f);
}

// The middle's thinnest density of a grid filled as read is ranked from a
// sample of the middle's light: the same as ranking every cell of the grid
// filled at once, wherever the sample lies (among ties, between them, or on
// a pattern the sample reads unlike the rest of the middle).
TEST(CentreFloor, AGridFilledAsReadReadsItAsTheWholeGridDoes) {
    struct Case {
        const char* name;
        Density density;
    };
    const std::vector<Case> cases = {
        {"a textured picture", picture_in({80, 60, 520, 340})},
        {"flat picture but for a thin patch",
         [](std::uint32_t x, std::uint32_t y) { return x > 300 && x < 310 && y > 100 && y < 105 ? 0.2f : 0.5f; }},
        {"a few levels, many of each",
         [](std::uint32_t x, std::uint32_t y) { return 0.3f + 0.1f * static_cast<float>((x / 7 + y / 5) % 4); }},
        {"a thin stripe under every sixteenth sampled column",
         [](std::uint32_t x, std::uint32_t y) {
             const float t = 0.5f + 0.001f * static_cast<float>((x * 7 + y * 13) % 101);
             return x % 32 == 28 ? t - 0.4f : t;
         }},
        {"grain",
         [](std::uint32_t x, std::uint32_t y) {
             const std::uint32_t h = (x * 2654435761u) ^ (y * 40503u);
             return 0.4f + 0.2f * static_cast<float>(h % 1000) / 1000.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const img::Image im = negative(c.density);
        const std::optional<pic::SearchResult> found = pic::searched(im, film, base);
        ASSERT_TRUE(found);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(found->centre_floor),
                  std::bit_cast<std::uint32_t>(pic::centre_floor(found->grid)));
    }
}

TEST(SearchSide, TheEdgeIsNeverCloserThanHalfAPercent) {
    // 1000 across: a rise at cell 1 plus 3 cells is 0.4 %.
    const pic::DensityGrid g =
        left_side(1000, 60, [](std::uint32_t, std::uint32_t d) { return d == 0 ? 0.0f : 0.5f; });
    const pic::EdgeSearch s = pic::search_side(g, Side::Left, false, nan);
    ASSERT_TRUE(s.inset);
    EXPECT_EQ(*s.inset, 0.005f);
}

TEST(SearchSide, NarrowGridsReadNoDataPastTheirEdge) {
    const pic::DensityGrid g = left_side(3, 3, [](std::uint32_t, std::uint32_t) { return 0.0f; });
    const pic::EdgeSearch s = pic::search_side(g, Side::Left, false, 0.0f);
    EXPECT_FALSE(s.inset);
    EXPECT_EQ(pic::centre_floor(pic::DensityGrid{}), 0.0f);
}

// --- Fitting one edge -----------------------------------------------------------

TEST(FitEdge, NoPointsNoEdge) { EXPECT_FALSE(pic::fit_edge({}, 10.0f, 1.5f)); }

TEST(FitEdge, TheFirstDensestWindowGivesTheIntercept) {
    // All points on the centre line: every slope sees the same intercepts.
    // Windows 2 wide: {0, 1, 2} first, then {10, 10.5, 11, 12} is larger.
    const std::vector<pic::EdgePoint> points = {{5, 0}, {5, 1}, {5, 2}, {5, 10}, {5, 10.5f}, {5, 11}, {5, 12}};
    const std::optional<pic::EdgeLine> fit = pic::fit_edge(points, 5.0f, 1.0f);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->support, 4u);
    EXPECT_EQ(fit->intercept, 10.5f);  // the middle of the window, rounding down
    EXPECT_EQ(fit->slope, 0.0f);

    const std::vector<pic::EdgePoint> tie = {{5, 0}, {5, 1}, {5, 2}, {5, 10}, {5, 11}, {5, 12}};
    EXPECT_EQ(pic::fit_edge(tie, 5.0f, 1.0f)->intercept, 1.0f);
}

TEST(FitEdge, FindsATiltedEdgeAmongOutliers) {
    // 80 points on d = 20 + 0.01 (t - 50), 20 far off it.
    std::vector<pic::EdgePoint> points;
    for (int t = 0; t < 100; ++t) {
        const auto tf = static_cast<float>(t);
        points.push_back({tf, t % 5 == 0 ? 35.0f - 0.1f * tf : 20.0f + 0.01f * (tf - 50.0f)});
    }
    const std::optional<pic::EdgeLine> fit = pic::fit_edge(points, 50.0f, 0.01f);
    ASSERT_TRUE(fit);
    EXPECT_FLOAT_EQ(fit->slope, 0.01f);
    EXPECT_NEAR(fit->intercept, 20.0f, 1e-5f);
    EXPECT_EQ(fit->support, 80u);
    EXPECT_NEAR(fit->at(0.0f), 19.5f, 1e-5f);
}

// Film laid in a holder may sit turned by up to 3 degrees (tan 3 degrees is
// 0.0524): its edge is found at about that tilt, steeper than 2 degrees
// (0.035), the points along nearly all of it within the fit's window.
TEST(FitEdge, FindsAnEdgeTurnedThreeDegrees) {
    for (const float degrees : {-3.0f, 3.0f}) {
        const float slope = std::tan(degrees * 3.14159265f / 180.0f);
        std::vector<pic::EdgePoint> points;
        for (int t = 0; t < 400; ++t) {
            const auto tf = static_cast<float>(t);
            points.push_back({tf, 30.0f + slope * (tf - 200.0f)});
        }
        const std::optional<pic::EdgeLine> fit = pic::fit_edge(points, 200.0f, 1.5f);
        ASSERT_TRUE(fit);
        EXPECT_GT(fit->slope * slope, 0.0f) << degrees;
        EXPECT_GT(std::fabs(fit->slope), 0.035f) << degrees;
        EXPECT_GE(fit->support * 100, points.size() * 85) << degrees;
    }
}

TEST(FitEdge, PrefersTheLeastTiltThatIsWellSupported) {
    // Points at the centre line fit every slope; the others only slope 0.01.
    const auto points = [](int level, int tilted) {
        std::vector<pic::EdgePoint> p;
        for (int i = 0; i < level; ++i) p.push_back({50.0f, 0.0f});
        for (int j = 1; j <= tilted; ++j) {
            const auto jf = static_cast<float>(j);
            p.push_back({50.0f + 10.0f * jf, 0.1f * jf});
        }
        return p;
    };
    // 86 of 100 is enough for no tilt at all; 80 of 100 is not.
    EXPECT_EQ(pic::fit_edge(points(86, 14), 50.0f, 0.01f)->slope, 0.0f);
    EXPECT_FLOAT_EQ(pic::fit_edge(points(80, 20), 50.0f, 0.01f)->slope, 0.01f);
}

TEST(FitEdge, ReadsThePointsInAnyOrder) {
    // 300 points about an edge at d = -2 + 0.02 (t - 150), across 0, whole
    // cells and between them, with a tenth of them far off either way: the
    // same fit whichever order they come in.
    std::vector<pic::EdgePoint> points;
    for (int t = 0; t < 300; ++t) {
        const auto tf = static_cast<float>(t);
        const float off = t % 10 == 3 ? (t % 20 == 3 ? 400.0f : -900.0f) : 0.25f * static_cast<float>(t % 7 - 3);
        points.push_back({tf, std::round(-2.0f + 0.02f * (tf - 150.0f)) + off});
    }
    const std::optional<pic::EdgeLine> fit = pic::fit_edge(points, 150.0f, 1.5f);
    ASSERT_TRUE(fit);
    EXPECT_GE(fit->support, 200u);
    std::vector<pic::EdgePoint> reversed(points.rbegin(), points.rend());
    std::vector<pic::EdgePoint> dealt;
    for (std::size_t k = 0; k < 7; ++k) {
        for (std::size_t i = k; i < points.size(); i += 7) dealt.push_back(points[i]);
    }
    for (const std::vector<pic::EdgePoint>* other : {&reversed, &dealt}) {
        const std::optional<pic::EdgeLine> again = pic::fit_edge(*other, 150.0f, 1.5f);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->intercept, fit->intercept);
        EXPECT_EQ(again->slope, fit->slope);
        EXPECT_EQ(again->support, fit->support);
    }
    // Intercepts a float apart, dealt in turn, with no window between them:
    // the 60 at the one are the edge, the 40 at the other not.
    const float at = 12.3f, next = std::nextafter(at, 100.0f);
    std::vector<pic::EdgePoint> close;
    for (int i = 0; i < 100; ++i) close.push_back({50.0f, i % 5 < 3 ? at : next});
    const std::optional<pic::EdgeLine> exact = pic::fit_edge(close, 50.0f, 0.0f);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->support, 60u);
    EXPECT_EQ(exact->intercept, at);
}

// Kept pictures: each found once by its frame (cut to the image) and the
// base's brightness sum, which is all the search reads of the base; a
// picture in another scan is found as it is and not kept.
TEST(KeptPictures, FindsAPictureOncePerFrameAndBaseSum) {
    const img::Image im = negative(picture_in({80, 60, 520, 340}));
    const std::optional<CropRect> plain = pic::detect_picture(im, film, base);
    ASSERT_TRUE(plain);
    // The same sum, its channels swapped ((0.5 + 0.8) + 0.3 is (0.8 + 0.5) + 0.3).
    const Rgb swapped{base.g, base.r, base.b};
    EXPECT_EQ(pic::detect_picture(im, film, swapped), plain);
    const Rgb half{0.5f * base.r, 0.5f * base.g, 0.5f * base.b};
    pic::KeptPictures kept(im);
    struct Ask {
        an::FrameRect frame;
        Rgb base;
        std::size_t kept_after;
    };
    const an::FrameRect beyond{film.x0, film.y0, film.x1, 5000};
    const an::FrameRect cut{film.x0, film.y0, film.x1, height};
    for (const Ask& a : {Ask{film, base, 1}, Ask{film, swapped, 1}, Ask{film, half, 2}, Ask{beyond, base, 3},
                         Ask{cut, base, 3}, Ask{film, half, 3}}) {
        EXPECT_EQ(pic::detect_picture(im, a.frame, a.base, kept), pic::detect_picture(im, a.frame, a.base));
        EXPECT_EQ(kept.count(), a.kept_after);
    }
    const img::Image other = negative(picture_in({120, 90, 480, 310}));
    EXPECT_EQ(pic::detect_picture(other, film, base, kept), pic::detect_picture(other, film, base));
    EXPECT_NE(pic::detect_picture(other, film, base, kept), plain);
    EXPECT_EQ(kept.count(), 3u);
}

// The fit tries its slopes only as far as the winner is certain: the same
// edge as trying all of them, on edges level, tilted, broken in two, among
// outliers, and on points too few to trust.
TEST(FitEdge, TheSameEdgeAsTryingEverySlope) {
    // Every slope tried, the first supported 85 % as well as the best.
    const auto every_slope = [](const std::vector<pic::EdgePoint>& points, float centre, float tolerance) {
        std::vector<pic::EdgeLine> lines;
        std::size_t most = 0;
        for (int i = 0; i < 85; ++i) {
            const int k = i % 2 == 0 ? i / 2 : -(i + 1) / 2;
            const float slope = static_cast<float>(k) * 0.035f / 28.0f;
            std::vector<float> q;
            for (const pic::EdgePoint& p : points) q.push_back(p.d - (p.t - centre) * slope);
            std::sort(q.begin(), q.end());
            std::size_t left = 0, best = 0;
            float estimate = 0.0f;
            for (std::size_t r = 0; r < q.size(); ++r) {
                while (left < r && q[r] - q[left] > 2.0f * tolerance) ++left;
                if (r - left + 1 > best) {
                    best = r - left + 1;
                    estimate = q[(left + r) / 2];
                }
            }
            lines.push_back({estimate, slope, centre, best});
            most = std::max(most, best);
        }
        for (const pic::EdgeLine& l : lines) {
            if (static_cast<float>(l.support) >= 0.85f * static_cast<float>(most)) return l;
        }
        return lines.front();
    };
    std::uint32_t state = 7u;
    const auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    struct Case {
        const char* name;
        float slope;
        float spread;     // cells either way about the edge
        float outliers;   // share of points anywhere
        float broken;     // share of lines whose edge lies 6 cells further in
        int lines;
    };
    const std::vector<Case> cases = {
        {"level and straight", 0.0f, 0.0f, 0.0f, 0.0f, 600},
        {"level, some outliers", 0.0f, 1.0f, 0.1f, 0.0f, 600},
        {"level, half the points off it", 0.0f, 1.0f, 0.5f, 0.0f, 300},
        {"slightly tilted", 0.004f, 1.0f, 0.05f, 0.0f, 900},
        {"tilted the other way", -0.02f, 2.0f, 0.1f, 0.0f, 900},
        {"turned three degrees", 0.05f, 0.5f, 0.0f, 0.0f, 400},
        {"broken in two", 0.0f, 0.5f, 0.0f, 0.45f, 500},
        {"broken and tilted", 0.01f, 1.5f, 0.1f, 0.3f, 500},
        {"too few", 0.0f, 3.0f, 0.3f, 0.0f, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pic::EdgePoint> points;
        const float centre = 0.5f * static_cast<float>(c.lines);
        for (int t = 0; t < c.lines; ++t) {
            const auto tf = static_cast<float>(t);
            float d = 30.0f + c.slope * (tf - centre) + c.spread * (2.0f * noise() - 1.0f);
            if (noise() < c.broken) d += 6.0f;
            if (noise() < c.outliers) d = 100.0f * noise();
            points.push_back({tf, std::round(d)});
        }
        for (const float tolerance : {1.5f, 0.5f}) {
            const std::optional<pic::EdgeLine> fit = pic::fit_edge(points, centre, tolerance);
            ASSERT_TRUE(fit);
            const pic::EdgeLine all = every_slope(points, centre, tolerance);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fit->intercept), std::bit_cast<std::uint32_t>(all.intercept));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fit->slope), std::bit_cast<std::uint32_t>(all.slope));
            EXPECT_EQ(fit->support, all.support);
        }
    }
}

TEST(FitEdge, OfTwoEqualTiltsTheNegativeWins) {
    // An X of two lines at the steepest slopes, crossing at the centre.
    std::vector<pic::EdgePoint> points;
    for (int i = -50; i <= 50; ++i) {
        const auto dt = static_cast<float>(i);
        points.push_back({50.0f + dt, 0.035f * dt});
        points.push_back({50.0f + dt, -0.035f * dt});
    }
    const std::optional<pic::EdgeLine> fit = pic::fit_edge(points, 50.0f, 0.001f);
    ASSERT_TRUE(fit);
    EXPECT_FLOAT_EQ(fit->slope, -0.035f);
}

// A rebate clear all the way past 8 % of the side, the picture's edge
// falling half way across a cell: that cell reads half the picture's
// density, under what a sharp edge climbs to at once. The rise past it is
// still the picture's edge, looked for as far as the rebate is clear.
TEST(SearchSide, ARiseBehindAClearRebateIsFoundPastACellTheEdgeFallsInside) {
    // 200 across; the picture's thinnest is 0.5, a sharp edge climbs to 0.375.
    for (const std::uint32_t picture : {20u, 30u, 39u}) {
        SCOPED_TRACE(picture);
        const pic::DensityGrid g = left_side(200, 60, [picture](std::uint32_t, std::uint32_t d) {
            return d + 1 < picture ? 0.0f : (d + 1 == picture ? 0.25f : 0.5f);
        });
        const pic::EdgeSearch s = pic::search_side(g, Side::Left, false, 0.5f);
        EXPECT_EQ(s.rise_points, 57u);
        ASSERT_TRUE(s.inset);
        EXPECT_FLOAT_EQ(*s.inset, (static_cast<float>(picture) + 3.0f) / 200.0f);
    }
}

// A turned film's edge crosses the side's lines at a slant: bare light,
// clearer than the film base, fills the outer cells of most lines, then the
// rebate at the base's level, then the picture. The picture's edge is where
// it rises over the base, also where the picture's thinnest reads at the
// base's level itself (a thin clear line across it).
TEST(SearchSide, PastBareLightAtASlantThePictureRisesOverTheBase) {
    // 200 across; the light reaches 0 to 5 cells in along the side. The
    // rebate reads at the base, or a little above it under a dimmer lamp
    // there, and the picture's thinnest at the base's level, just above it,
    // or well above the rebate.
    struct Case {
        float rebate, floor;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.05f, 0.02f}, Case{0.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.rebate << " " << c.floor);
        const pic::DensityGrid g = left_side(200, 60, [&c](std::uint32_t t, std::uint32_t d) {
            return d < t / 10 ? -0.3f : (d < 14 ? c.rebate : 0.5f);
        });
        const pic::EdgeSearch s = pic::search_side(g, Side::Left, false, c.floor);
        EXPECT_EQ(s.rise_points, 57u);
        ASSERT_TRUE(s.inset);
        EXPECT_FLOAT_EQ(*s.inset, (14.0f + 3.0f) / 200.0f);
        EXPECT_EQ(s.slope, 0.0f);
    }
}

// A scan cut to the film under a lamp that falls off toward its corners:
// the rebate along a side reads denser toward its ends, and a file read
// through a tone curve grows that fall as it grows every other density,
// past the thickest rebate that reads as film base by itself. The lines on
// the fall read film base where its clearest does; a band of the picture
// along most of the side, which ends at a step, does not.
TEST(SearchSide, OnAScanCutToTheFilmARebateUnderALampsFallReadsAsFilmBase) {
    // 200 across, 300 lines: a rebate 10 cells wide, then the picture at 0.8,
    // each line's rebate off its fall by a grain of up to 0.004 each way.
    struct Case {
        const char* name;
        std::function<float(float)> rebate;  // the rebate's density by the line, -1 to 1 along the side
        bool found;
    };
    const Case cases[] = {
        {"a radial fall, denser toward both ends", [](float u) { return 0.07f + 0.2f * u * u; }, true},
        {"a fall toward one end", [](float u) { return 0.05f + 0.075f * (u + 1.0f); }, true},
        {"a clear band along four fifths of the side, dense past it", [](float u) { return u < 0.6f ? 0.05f : 0.5f; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pic::DensityGrid g = left_side(200, 300, [&c](std::uint32_t t, std::uint32_t d) {
            std::uint32_t h = t * 374761393u + 668265263u;
            h = (h ^ (h >> 13)) * 1274126177u;
            h ^= h >> 16;
            const float grain = 0.004f * (static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f);
            const float u = static_cast<float>(t) / 149.5f - 1.0f;
            return d < 10 ? c.rebate(u) + grain : 0.8f;
        });
        const pic::EdgeSearch s = pic::search_side(g, Side::Left, true, 0.5f, true);
        EXPECT_EQ(s.rise_points, s.lines);
        EXPECT_EQ(s.inset.has_value(), c.found);
        if (s.inset) {
            EXPECT_FLOAT_EQ(*s.inset, (10.0f + 3.0f) / 200.0f);
        }
    }
}
}  // namespace
