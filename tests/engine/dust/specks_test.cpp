/*
 * Paints synthetic specks on a grainy frame, runs the detector over it and checks which dips
 * become candidates and why the others were turned down. Most tests go the same way: a painter
 * changes the image, `run` builds a search context and calls `dust::detect` with every diagnostic
 * on, and `nearest` picks the record at the painted spot so its reason can be compared. The
 * parameterised suite covers one reason per speck shape. The plain tests after it cover search
 * area, outline, polarity, overlap, limit, crowding and repeatability.
 */
#include "engine/dust/specks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dust/contrast.hpp"
#include "engine/dust/params.hpp"
#include "frames.hpp"

namespace dust = corvel_engine::dust;
using dust::Diagnostics;
using dust::DipInfo;
using dust::DustLooks;
using dust::DustParams;
using dust::Reason;
using dust::SearchContext;
using dust_frames::Image;

namespace {

// Later tests write 800 and 600 as literals when they turn candidate positions into pixels, and
// one indexes the contrast plane with a row length of 800, so a new frame size means changing
// those too.
constexpr std::uint32_t frame_w = 800, frame_h = 600;  // the area limit is 72 pixels
constexpr dust::SearchRect whole{0.0f, 0.0f, 1.0f, 1.0f};

SearchContext context(const Image& im, const DustParams& p = {}) {
    // `make` may give nothing. ASSERT macros cannot be used in a function that returns a value, so
    // the failure is only recorded here and an empty context is returned rather than reading an
    // absent one.
    auto ctx = SearchContext::make(p, im);
    EXPECT_TRUE(ctx);
    return ctx ? std::move(*ctx) : SearchContext{};
}

dust::Detection run(const Image& im, const DustParams& p = {}, DustLooks looks = DustLooks::Dark, bool colour = true,
                    std::span<const dust::Spot> spots = {}, std::size_t limit = 100) {
    // The context is built from the same parameters that `detect` receives, so a case with its own
    // `DustParams` uses them in both stages. The slider stays at 50.
    return dust::detect(p, context(im, p), whole, looks, colour, 50.0f, spots, limit, Diagnostics::All);
}

// The record whose centre lies nearest to (x, y) pixels.
const DipInfo* nearest(const dust::Detection& d, float x, float y) {
    // The result points into `d.dips`, so the detection must be held in a named variable while it
    // is used. With no dips the result is null. Distances are compared squared, and on a tie the
    // earlier record stays.
    const DipInfo* best = nullptr;
    float best_d = 1e30f;
    for (const DipInfo& r : d.dips) {
        const float dx = r.centre_px[0] - x, dy = r.centre_px[1] - y;
        if (dx * dx + dy * dy < best_d) {
            best_d = dx * dx + dy * dy;
            best = &r;
        }
    }
    return best;
}

// Used for failure messages. Drops, busy ratio and edge sharpness are optional in a record and are
// printed only when present; the reason appears as its enum number.
std::string describe(const DipInfo& r) {
    std::ostringstream os;
    os << "reason " << static_cast<int>(r.reason) << " area " << r.area << " box " << r.box_width << "x" << r.box_height
       << " peak " << r.peak_ratio << " fill " << r.fill_share;
    if (r.drops) os << " drops " << (*r.drops)[0] << "," << (*r.drops)[1] << "," << (*r.drops)[2];
    if (r.busy_ratio) os << " busy " << *r.busy_ratio;
    if (r.edge_sharp) os << " edge " << *r.edge_sharp << "/" << r.edge_px;
    os << " neighbours " << r.neighbours;
    return os.str();
}

// One speck painted on a grainy field, and the fate detection gives it.
struct SpeckCase {
    const char* name;
    std::function<void(Image&)> paint;  // around the frame's centre (400, 300)
    Reason expected;
    // From here on the fields have defaults, so a case lists them only as far as the last one it
    // changes. They are filled by position, so reordering them would alter the cases below.
    DustLooks looks = DustLooks::Dark;
    bool colour = true;
    // Grain sets the noise level and through it the threshold. The faint disc needs 0.004: at 0.02
    // the threshold would be near 6.5 x 0.02 = 0.13, above the drop of roughly 0.12 that a factor
    // of 0.89 gives, and no dip would be recorded to judge.
    float grain = 0.02f;
    DustParams params = {};
};
// GoogleTest finds this overload by argument type and shows the case name instead of a dump of the
// struct's bytes.
void PrintTo(const SpeckCase& c, std::ostream* os) {
    *os << c.name;
}

class SpeckFate : public ::testing::TestWithParam<SpeckCase> {};

// Each painting has to get past the tests that come before the one it is meant to fail, because a
// record carries a single reason. A change to one limit can therefore move a case to another
// reason.
TEST_P(SpeckFate, FirstFailingTestNamesIt) {
    const SpeckCase& c = GetParam();
    Image im = dust_frames::grain_field(frame_w, frame_h, c.grain);
    c.paint(im);
    const auto d = run(im, c.params, c.looks, c.colour);
    const DipInfo* r = nearest(d, 400.0f, 300.0f);
    ASSERT_NE(r, nullptr);
    // The nearest record may belong to something else if the speck left none, so it has to lie
    // within 5 pixels (5 x 5 = 25) before its reason counts.
    const float dx = r->centre_px[0] - 400.0f, dy = r->centre_px[1] - 300.0f;
    ASSERT_LT(dx * dx + dy * dy, 25.0f) << "no record at the speck; nearest: " << describe(*r);
    EXPECT_EQ(r->reason, c.expected) << describe(*r);
    // A record has a candidate index exactly when it was kept.
    EXPECT_EQ(r->candidate_index.has_value(), c.expected == Reason::Kept);
}

// The factors are captured by value because the painter runs long after this call has returned. A
// radius of 4 covers about 50 pixels, under the area limit of 72.
const auto tinted = [](dust_frames::Factors f) { return [f](Image& im) { dust_frames::disc(im, 400, 300, 4, f); }; };

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeckFate,
    ::testing::Values(SpeckCase{"grey_disc", tinted(dust_frames::grey_dark), Reason::Kept},
                      SpeckCase{"single_pixel",
                                [](Image& im) {
                                    // The right and bottom ends of a box are exclusive, so this
                                    // covers one pixel.
                                    dust_frames::box(im, 400, 300, 401, 301, {0.3f, 0.3f, 0.3f});
                                },
                                Reason::TooSmall},
                      SpeckCase{"line",
                                [](Image& im) {
                                    // One pixel wide and 20 high: 20 pixels pass the size limits,
                                    // which leaves the shape to fail.
                                    dust_frames::box(im, 400, 290, 401, 310, {0.4f, 0.4f, 0.4f});
                                },
                                Reason::Elongated},
                      SpeckCase{"blob", [](Image& im) { dust_frames::disc(im, 400, 300, 7, dust_frames::grey_dark); },
                                Reason::TooLarge},
                      SpeckCase{"hollow_square",
                                [](Image& im) {
                                    // Factors multiply, so the inner box undoes the outer one
                                    // (0.67 x 1.5 is about 1) and leaves a ring one pixel wide. It
                                    // has 144 - 100 = 44 pixels, within the area limit, but fills
                                    // only 44 / 144 = 0.31 of its box.
                                    dust_frames::box(im, 394, 294, 406, 306, {0.67f, 0.67f, 0.67f});
                                    dust_frames::box(im, 395, 295, 405, 305, {1.5f, 1.5f, 1.5f});
                                },
                                Reason::Sparse},
                      SpeckCase{"large_cross",
                                [](Image& im) {
                                    // The bar and two arms make 33 + 12 + 12 = 57 pixels in an 11
                                    // x 11 box, a fill of 0.47. That is denser than the hollow
                                    // square, yet still too sparse for a speck this large.
                                    dust_frames::box(im, 395, 299, 406, 302, {0.5f, 0.5f, 0.5f});
                                    dust_frames::box(im, 399, 295, 402, 299, {0.5f, 0.5f, 0.5f});
                                    dust_frames::box(im, 399, 302, 402, 306, {0.5f, 0.5f, 0.5f});
                                },
                                Reason::LargeSparse},
                      SpeckCase{"large_pale_disc",
                                [](Image& im) {
                                    // About 69 pixels, just under the limit of 72, so the size
                                    // passes and the pale factor decides.
                                    dust_frames::disc(im, 400, 300, 4.7f, {0.84f, 0.84f, 0.84f});
                                },
                                Reason::LargeWeak},
                      SpeckCase{"faint_disc", tinted({0.89f, 0.89f, 0.89f}), Reason::Faint, DustLooks::Dark, true,
                                0.004f},
                      SpeckCase{"one_channel_brighter", tinted({0.5f, 0.5f, 1.1f}), Reason::ChannelFlat},
                      SpeckCase{"tinted_colour", tinted({0.5f, 0.5f, 0.75f}), Reason::Coloured},
                      SpeckCase{"tinted_monochrome", tinted({0.5f, 0.5f, 0.75f}), Reason::Kept, DustLooks::Dark, false},
                      // Opaque dust on a dense colour negative (about 0.3, 0.1, 0.03): it
                      // falls to the same near-black in every channel, so its drops follow
                      // the surround's colour and the colour test drops it; dust that dims
                      // every channel alike is kept.
                      SpeckCase{"near_black_on_dense_colour_negative",
                                [](Image& im) {
                                    dust_frames::box(im, 0, 0, frame_w, frame_h, {0.75f, 0.25f, 0.075f});
                                    // Dividing by the surround's level makes each channel end at
                                    // the same 0.004. The factors are then about 0.013, 0.04 and
                                    // 0.13, so the red channel falls much further than the blue.
                                    dust_frames::disc(im, 400, 300, 2.5f, {0.004f / 0.3f, 0.004f / 0.1f, 0.004f / 0.03f});
                                },
                                Reason::Coloured},
                      SpeckCase{"dimming_on_dense_colour_negative",
                                [](Image& im) {
                                    dust_frames::box(im, 0, 0, frame_w, frame_h, {0.75f, 0.25f, 0.075f});
                                    // One factor for all channels gives equal drops even though
                                    // the surround is strongly coloured.
                                    dust_frames::disc(im, 400, 300, 2.5f, {0.05f, 0.05f, 0.05f});
                                },
                                Reason::Kept},
                      SpeckCase{"in_texture",
                                [](Image& im) {
                                    dust_frames::stripes(im, 340, 240, 460, 360, 8.0f, 0.08f);
                                    // The same disc as in the kept grey case, so the stripes
                                    // around it are what changes the outcome.
                                    dust_frames::disc(im, 400, 300, 4, dust_frames::grey_dark);
                                },
                                Reason::Busy},
                      SpeckCase{"soft_disc", [](Image& im) { dust_frames::soft_disc(im, 400, 300, 3.5f, 0.8f); },
                                Reason::SoftEdge, DustLooks::Dark, true, 0.02f,
                                [] {
                                    // The lambda is called on the spot, which lets a case change
                                    // one parameter inside the initialiser. With the default
                                    // radius limit the soft disc could fail on size before its
                                    // edge is looked at.
                                    DustParams p;
                                    p.max_radius = 0.012f;  // room for a wide soft speck
                                    return p;
                                }()},
                      SpeckCase{"bright_disc_either", tinted({2.0f, 2.0f, 2.0f}), Reason::Kept, DustLooks::Either},
                      SpeckCase{"weak_for_colour_negative", tinted({0.8f, 0.8f, 0.8f}), Reason::Weak, DustLooks::Dark,
                                true, 0.02f, DustParams::for_film_at(dust::FilmKind::ColorNegative, 0.0f)}));

}  // namespace

namespace {

Image grainy() {
    return dust_frames::grain_field(frame_w, frame_h, 0.02f);
}

TEST(Detect, SearchAreaOfEightPixelsOrLessFindsNothing) {
    Image im = grainy();
    dust_frames::disc(im, 400, 300, 4, dust_frames::grey_dark);
    const SearchContext ctx = context(im);
    // 8 / 800 of the width: exactly 8 working pixels.
    const auto narrow =
        dust::detect({}, ctx, {0.495f, 0.0f, 0.505f, 1.0f}, DustLooks::Dark, true, 50.0f, {}, 10, Diagnostics::All);
    // 0.495 x 800 = 396 and 0.505 x 800 = 404. The search stops before any noise is measured, so
    // level and threshold stay 0 and no dips are recorded even with full diagnostics.
    EXPECT_EQ(narrow.rect_px, (dust::PixelRect{396, 0, 404, 600}));
    EXPECT_TRUE(narrow.candidates.empty());
    EXPECT_TRUE(narrow.dips.empty());
    EXPECT_EQ(narrow.noise_level, 0.0f);
    EXPECT_EQ(narrow.threshold, 0.0f);
    // One more pixel holds the speck, but no whole noise block.
    const auto nine =
        dust::detect({}, ctx, {0.495f, 0.0f, 0.50625f, 1.0f}, DustLooks::Dark, true, 50.0f, {}, 10, Diagnostics::Off);
    EXPECT_EQ(nine.candidates.size(), 1u);
    // With no whole block to measure, the level is a fixed 0.05. The threshold then becomes 6.5 x
    // 0.05 = 0.325, which the grey disc still clears.
    EXPECT_EQ(nine.noise_level, 0.05f);
}

TEST(Detect, GreyDiscIsOfferedAtItsCentreWithItsOutline) {
    Image im = grainy();
    // The half puts the centre in the middle of a pixel, so the disc is symmetric over columns 396
    // to 404 and rows 296 to 304, and its centre can be compared exactly.
    dust_frames::disc(im, 400.5f, 300.5f, 4, dust_frames::grey_dark);
    const SearchContext ctx = context(im);
    const auto d = dust::detect({}, ctx, whole, DustLooks::Dark, true, 50.0f, {}, 10, Diagnostics::Measured);
    ASSERT_EQ(d.candidates.size(), 1u);
    ASSERT_EQ(d.accepted.size(), 1u);
    const auto& c = d.candidates[0];
    // `accepted` holds indices into `dips`, in step with `candidates`.
    const DipInfo& info = d.dips[d.accepted[0]];
    EXPECT_EQ(info.area, 49u) << "the disc's pixels and no more";
    EXPECT_EQ(c.x, 400.5f / 800.0f);
    EXPECT_EQ(c.y, 300.5f / 600.0f);
    // The radius of a circle with the same area, about 3.95 pixels. The offered radius is wider:
    // 3.95 x 1.4 + 1.5 = 7.03 pixels, stored as a share of the width.
    const float r = std::sqrt(49.0f / 3.14159265f);
    EXPECT_FLOAT_EQ(c.radius, (r * 1.4f + 1.5f) / 800.0f);
    // Strength: the deepest contrast of the disc over the threshold.
    float peak = 0.0f;
    // Contrast is stored row by row at full frame width, so this reads the disc's 9 x 9 box
    // directly.
    for (std::size_t y = 296; y <= 304; ++y)
        for (std::size_t x = 396; x <= 404; ++x) peak = std::max(peak, ctx.contrast[y * 800 + x]);
    EXPECT_EQ(c.strength, peak / d.threshold);
    EXPECT_EQ(d.threshold, std::max(6.5f * d.noise_level, 0.06f));
    EXPECT_NEAR(d.noise_level, 0.02f, 0.004f) << "the grain's spread";
    // The outline is the disc: 9 x 9 cells with the corners' 32 cells clear.
    ASSERT_TRUE(c.mask);
    EXPECT_EQ(c.mask->width, 9);
    EXPECT_EQ(c.mask->height, 9);
    // Right and bottom are exclusive, hence 405 and 305 for last pixels 404 and 304.
    EXPECT_EQ(c.mask->rect, (std::array<float, 4>{396.0f / 800.0f, 296.0f / 600.0f, 405.0f / 800.0f, 305.0f / 600.0f}));
    const auto cells = c.mask->cells();
    ASSERT_TRUE(cells);
    EXPECT_EQ(std::count(cells->begin(), cells->end(), true), 49);
    EXPECT_TRUE((*cells)[4 * 9 + 4]);
    EXPECT_FALSE((*cells)[0]);
}

TEST(Detect, PolarityDecidesWhichSpecksSeed) {
    Image im = grainy();
    dust_frames::disc(im, 400, 300, 4, {2.0f, 2.0f, 2.0f});
    dust_frames::disc(im, 200, 300, 4, dust_frames::grey_dark);
    const auto found = [&](DustLooks looks) {
        std::vector<float> xs;
        // Candidates come strongest first, so the positions are sorted to compare them from left
        // to right. Rounding absorbs a centre that lies slightly off the painted one.
        for (const auto& c : run(im, {}, looks).candidates) xs.push_back(std::round(c.x * 800.0f));
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    EXPECT_EQ(found(DustLooks::Dark), (std::vector<float>{200.0f}));
    EXPECT_EQ(found(DustLooks::Bright), (std::vector<float>{400.0f}));
    EXPECT_EQ(found(DustLooks::Either), (std::vector<float>{200.0f, 400.0f}));
}

TEST(Detect, ExistingSpotsAndStrongerSpecksHideASpeck) {
    Image im = grainy();
    dust_frames::disc(im, 400, 300, 4, {0.6f, 0.6f, 0.6f});
    dust_frames::disc(im, 430, 300, 4, {0.4f, 0.4f, 0.4f});  // stronger, 30 px to the right
    DustParams p;
    // The radii add up to about 35 pixels against a distance of 30. With the usual scale of 1.4
    // they would add up to about 14 and both specks would be offered.
    p.radius_scale = 4.0f;  // offered radii of 17.5 px: the two overlap
    const auto both = run(im, p);
    ASSERT_EQ(both.candidates.size(), 1u);
    EXPECT_EQ(std::round(both.candidates[0].x * 800.0f), 430.0f);
    EXPECT_EQ(nearest(both, 400, 300)->reason, Reason::Overlaps);

    // A spot on the stronger speck: the weaker one is offered instead.
    dust::Spot spot;
    spot.x = 430.0f / 800.0f;
    spot.y = 0.5f;
    spot.radius = 2.0f / 800.0f;
    const std::vector<dust::Spot> spots{spot};
    // A healed speck is out before overlaps are settled, so it no longer hides its neighbour.
    const auto healed = run(im, p, DustLooks::Dark, true, spots);
    ASSERT_EQ(healed.candidates.size(), 1u);
    EXPECT_EQ(std::round(healed.candidates[0].x * 800.0f), 400.0f);
    EXPECT_EQ(nearest(healed, 430, 300)->reason, Reason::Healed);
}

TEST(Detect, LimitKeepsTheStrongest) {
    Image im = grainy();
    for (int i = 0; i < 10; ++i) {
        const float f = 0.3f + 0.04f * static_cast<float>(i);  // the first is the strongest
        // The 60 pixel spacing exceeds the default crowd radius of 40, so no speck counts as
        // another's neighbour and the limit alone decides.
        dust_frames::disc(im, 100.0f + 60.0f * static_cast<float>(i), 300.0f, 4, {f, f, f});
    }
    const auto all = run(im, {}, DustLooks::Dark, true, {}, 100);
    ASSERT_EQ(all.candidates.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(std::round(all.candidates[i].x * 800.0f), 100.0f + 60.0f * static_cast<float>(i));
    const auto five = run(im, {}, DustLooks::Dark, true, {}, 5);
    ASSERT_EQ(five.candidates.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(five.candidates[i], all.candidates[i]);
    // Specks cut by the limit still leave a record with their own reason.
    EXPECT_EQ(std::count_if(five.dips.begin(), five.dips.end(),
                            [](const DipInfo& r) { return r.reason == Reason::OverLimit; }),
              5);
    EXPECT_TRUE(run(im, {}, DustLooks::Dark, true, {}, 0).candidates.empty());
}

// A 5 x 5 field of small specks 30 px apart: inside the field each has four
// others within the default crowd radius of 40, at the corners two.
TEST(Detect, CrowdedSpecksAreDroppedUnlessTheKindSetsNoLimit) {
    Image im = grainy();
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            dust_frames::disc(im, 340.0f + 30.0f * static_cast<float>(i), 240.0f + 30.0f * static_cast<float>(j), 2,
                              dust_frames::grey_dark);
    // Neighbours 30 pixels away count, while diagonal ones at 42.4 do not. Inner specks have 4,
    // edge specks 3 and corners 2, so three is already too many.
    const auto crowded = run(im);
    EXPECT_EQ(crowded.candidates.size(), 4u) << "the corners";
    EXPECT_EQ(nearest(crowded, 400, 300)->reason, Reason::Crowded);
    EXPECT_EQ(nearest(crowded, 400, 300)->neighbours, 4u);
    EXPECT_EQ(nearest(crowded, 340, 240)->reason, Reason::Kept);

    const DustParams negative = DustParams::for_film(dust::FilmKind::ColorNegative);
    EXPECT_EQ(run(im, negative).candidates.size(), 25u);
    // Without a crowd limit the candidate limit still applies.
    EXPECT_EQ(run(im, negative, DustLooks::Dark, true, {}, 10).candidates.size(), 10u);
}

TEST(Detect, SameInputSameResult) {
    Image im = grainy();
    dust_frames::disc(im, 400, 300, 4, dust_frames::grey_dark);
    dust_frames::disc(im, 200, 100, 3, {0.6f, 0.6f, 0.6f});
    const SearchContext a = context(im), b = context(im);
    // Exact comparison, with no tolerance: two contexts built separately from one image must hold
    // identical values.
    EXPECT_EQ(a.contrast, b.contrast);
    const auto da = dust::detect({}, a, whole, DustLooks::Either, true, 70.0f, {}, 10, Diagnostics::Off);
    const auto db = dust::detect({}, b, whole, DustLooks::Either, true, 70.0f, {}, 10, Diagnostics::Off);
    EXPECT_EQ(da.candidates, db.candidates);
    EXPECT_EQ(da.candidates.size(), 2u);
}

}  // namespace
