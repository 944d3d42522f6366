#include "engine/analysis/negative.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/guess.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/analysis/select.hpp"
#include "engine/analysis/slope_stats.hpp"
#include "engine/core/numeric.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "frame_scans.hpp"

namespace an = corvel_engine::analysis;
namespace geo = corvel_engine::geometry;
namespace img = corvel_engine::image;
namespace st = corvel_engine::settings;
using corvel_engine::Mat3f;
using corvel_engine::Rgb;

namespace {

constexpr Rgb base{0.8f, 0.5f, 0.3f};
constexpr Rgb gamma{0.9f, 1.0f, 1.1f};  // dye-layer contrasts, mean 1

void paint(img::Image& im, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, const Rgb& c) {
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            float* p = im.data.data() + (std::size_t{y} * im.width + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

// The negative of scene log exposure `x` (density gamma_c * x above the base).
Rgb exposed(float x, const Rgb& extra = {}) {
    return {base.r * std::pow(10.0f, -(gamma.r * x + extra.r)), base.g * std::pow(10.0f, -(gamma.g * x + extra.g)),
            base.b * std::pow(10.0f, -(gamma.b * x + extra.b))};
}

// A 360 x 260 scan: dark holder, film at (30, 30)-(330, 230) with a 10 %
// rebate of bare base, and a picture whose log exposure runs 0.3..1.5 across
// and is varied a little down.
img::Image negative() {
    img::Image im(360, 260);
    paint(im, 0, 0, 360, 260, {0.002f, 0.002f, 0.002f});
    paint(im, 30, 30, 330, 230, base);
    for (std::uint32_t y = 50; y < 210; ++y) {
        for (std::uint32_t x = 60; x < 300; ++x) {
            const float xs = 0.3f + 1.2f * static_cast<float>(x - 60) / 240.0f + 0.1f * static_cast<float>(y % 7) / 7.0f;
            paint(im, x, y, x + 1, y + 1, exposed(xs));
        }
    }
    return im;
}

st::ConversionSettings version(std::uint32_t v) {
    st::ConversionSettings s;
    s.process_version = v;
    return s;
}

TEST(Percentile, RankRule) {
    struct Case {
        float p;
        float expected;
    };
    for (const Case c : {Case{50, 2}, Case{25, 2}, Case{24, 1}, Case{-5, 1}, Case{150, 3}}) {
        std::vector<float> v{3, 1, 2};
        EXPECT_EQ(an::percentile(v, c.p), c.expected) << c.p;
    }
    std::vector<float> empty;
    EXPECT_EQ(an::percentile(empty, 50), 0.0f);
}

// The list after selecting the value at fraction p by the total order of
// floats, as a plain selection over the floats does it, and that value.
std::pair<std::vector<float>, float> selected_plainly(std::vector<float> v, float p) {
    const float place = std::round(p * static_cast<float>(v.size() - 1));
    const std::size_t rank = std::min(corvel_engine::num::saturate_cast<std::size_t>(place), v.size() - 1);
    const auto nth = v.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(v.begin(), nth, v.end(), [](float a, float b) { return corvel_engine::num::total_less(a, b); });
    const float at = *nth;
    return {std::move(v), at};
}

std::vector<std::uint32_t> bits_of(const std::vector<float>& v) {
    std::vector<std::uint32_t> out;
    for (const float f : v) out.push_back(std::bit_cast<std::uint32_t>(f));
    return out;
}

// Selecting over order keys, counting values by their leading bits, or
// reading them between two keys of a sample of the list, gives what
// selecting the floats gives, to the bit: the same value, and
// (where the list is reordered) the same order of the list, NaN, signed
// zeros, infinities and ties and all.
TEST(Percentile, KeysAndCountsGiveWhatSelectingTheFloatsGives) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::size_t size;
        int kind;  // 0 spread, 1 few levels, 2 with the odd values, 3 one value, 4 negative zeros
                   // without positive ones, 5 infinities and tiny values, no NaN or zero,
                   // 6 ascending along the list in long runs of one value, 7 every 17th
                   // value (from the 9th) far over the rest, which a sample of every
                   // 17th reads alone
    };
    const std::vector<float> fractions{0.0f,  0.001f, 0.01f, 0.05f, 0.1f, 0.5f, 0.95f,
                                       0.99f, 0.999f, 1.0f,  -1.0f, 2.0f, nan};
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{63, 0}, Case{64, 2}, Case{65, 1}, Case{1000, 2}, Case{8191, 0},
                         Case{8192, 2}, Case{20000, 0}, Case{20000, 1}, Case{50000, 2}, Case{30000, 3},
                         Case{40, 4}, Case{1000, 4}, Case{1000, 5}, Case{20000, 4}, Case{200000, 0},
                         Case{200000, 1}, Case{200000, 6}, Case{70000, 7}}) {
        std::vector<float> v(c.size);
        std::size_t index = 0;
        for (float& f : v) {
            const std::uint32_t r = next();
            const std::size_t i = index++;
            switch (c.kind) {
                case 0:
                    f = static_cast<float>(r % 1000000) / 1000.0f - 300.0f;
                    break;
                case 1:
                    f = static_cast<float>(r % 7) * 0.25f;
                    break;
                case 2: {
                    const std::array<float, 8> odd{nan, -nan, 0.0f, -0.0f, inf, -inf, 1e-40f, -1e-40f};
                    f = r % 5 == 0 ? odd[(r >> 4) % odd.size()] : static_cast<float>(r % 3000) / 7.0f - 200.0f;
                    break;
                }
                case 3:
                    f = 0.625f;
                    break;
                case 4:
                    f = r % 4 == 0 ? -0.0f : static_cast<float>(r % 3000) / 7.0f - 200.5f;
                    break;
                case 6:
                    f = static_cast<float>(i / 1000) * 0.5f - 20.0f;
                    break;
                case 7:
                    f = i % 17 == 8 ? 1e9f : static_cast<float>(r % 3000) / 7.0f;
                    break;
                case 5: {
                    const std::array<float, 4> odd{inf, -inf, 1e-40f, -1e-40f};
                    f = r % 5 == 0 ? odd[(r >> 4) % odd.size()] : static_cast<float>(r % 3000 + 1) / 7.0f;
                    break;
                }
            }
        }
        for (const float p : fractions) {
            const auto [plain_order, plain_value] = selected_plainly(v, p);
            const std::vector<float> kept = v;
            const std::vector<float> read = an::values_at_fractions(kept, std::vector<float>{p, 0.5f});
            EXPECT_EQ(bits_of(kept), bits_of(v)) << c.size << " " << p;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read[0]), std::bit_cast<std::uint32_t>(plain_value))
                << c.size << " " << p;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(an::value_at_fraction_of(v, p)),
                      std::bit_cast<std::uint32_t>(plain_value));
            std::vector<float> reordered = v;
            const float value = an::value_at_fraction(reordered, p);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(plain_value))
                << c.size << " " << p;
            EXPECT_EQ(bits_of(reordered), bits_of(plain_order)) << c.size << " " << p;
            // Several fractions of the list itself, the same one twice among
            // them: each the value selecting the whole list gives, and the
            // list only reordered.
            std::vector<float> parted = v;
            const std::vector<float> at = an::values_at_fractions_in(parted, std::vector<float>{0.5f, p, 0.05f, p});
            ASSERT_EQ(at.size(), 4u);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(at[0]),
                      std::bit_cast<std::uint32_t>(selected_plainly(v, 0.5f).second));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(at[1]), std::bit_cast<std::uint32_t>(plain_value))
                << c.size << " " << p;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(at[2]),
                      std::bit_cast<std::uint32_t>(selected_plainly(v, 0.05f).second));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(at[3]), std::bit_cast<std::uint32_t>(plain_value));
            std::vector<std::uint32_t> had = bits_of(v), has = bits_of(parted);
            std::sort(had.begin(), had.end());
            std::sort(has.begin(), has.end());
            EXPECT_EQ(has, had) << c.size << " " << p;
        }
    }
    EXPECT_EQ(an::values_at_fractions(std::vector<float>{}, std::vector<float>{0.5f}), std::vector<float>{0.0f});
}

// Selected at one rank, the list is parted about it: the value at a lower
// rank is the one at that rank among those before it, the value at a
// higher rank among those after it, to the bit.
TEST(Percentile, ALowerOrHigherRankIsSelectedOnItsSideOfTheFirst) {
    std::uint32_t seed = 777;
    for (const std::size_t size : {std::size_t{5}, std::size_t{40}, std::size_t{1001}}) {
        std::vector<float> v(size);
        for (float& f : v) {
            seed = seed * 1664525u + 1013904223u;
            f = static_cast<float>((seed >> 8) % 500) / 10.0f;  // ties among them
        }
        const std::size_t mid = an::rank_at_fraction(size, 0.5f);
        const std::size_t low = an::rank_at_fraction(size, 0.1f), high = an::rank_at_fraction(size, 0.9f);
        std::vector<float> parted = v;
        const std::span<float> all(parted);
        EXPECT_EQ(an::value_at_rank(all, mid), selected_plainly(v, 0.5f).second) << size;
        EXPECT_EQ(an::value_at_rank(all.first(mid), low), selected_plainly(v, 0.1f).second) << size;
        EXPECT_EQ(an::value_at_rank(all.subspan(mid + 1), high - mid - 1), selected_plainly(v, 0.9f).second) << size;
    }
}

// A key placed at its rank is the one selecting the whole list places
// there, with none greater before it and none less after it, and the list
// keeps its keys: short and long lists, ties, lists in order either way,
// and one whose every 17th key (from the 9th) lies far over the rest.
TEST(Percentile, AKeyIsPlacedAtItsRankAsSelectingTheWholeListPlacesIt) {
    std::uint64_t seed = 99;
    const auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    for (const std::size_t size : {std::size_t{1}, std::size_t{300}, std::size_t{20000}, std::size_t{150000}}) {
        for (int kind = 0; kind < 5; ++kind) {
            std::vector<std::uint64_t> keys(size);
            for (std::size_t i = 0; i < size; ++i) {
                switch (kind) {
                    case 0:
                        keys[i] = next();
                        break;
                    case 1:
                        keys[i] = next() % 5;
                        break;
                    case 2:
                        keys[i] = i;
                        break;
                    case 3:
                        keys[i] = size - i;
                        break;
                    default:
                        keys[i] = i % 17 == 8 ? (std::uint64_t{1} << 60) + i : next() % 100000;
                        break;
                }
            }
            std::vector<std::uint64_t> sorted = keys;
            std::sort(sorted.begin(), sorted.end());
            for (const std::size_t nth : {std::size_t{0}, size / 100, size / 20, size / 2, size * 99 / 100, size - 1}) {
                std::vector<std::uint64_t> placed = keys;
                an::place_key_at(placed, nth);
                ASSERT_EQ(placed[nth], sorted[nth]) << size << " " << kind << " " << nth;
                EXPECT_TRUE(std::all_of(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(nth),
                                        [&](std::uint64_t k) { return k <= placed[nth]; }))
                    << size << " " << kind << " " << nth;
                EXPECT_TRUE(std::all_of(placed.begin() + static_cast<std::ptrdiff_t>(nth), placed.end(),
                                        [&](std::uint64_t k) { return k >= placed[nth]; }))
                    << size << " " << kind << " " << nth;
                std::sort(placed.begin(), placed.end());
                EXPECT_EQ(placed, sorted) << size << " " << kind << " " << nth;
            }
        }
    }
}

TEST(Normalize, DensityMatrixAndSlopes) {
    const Mat3f bad{{{1, 0, 0}, {1, -1, 0.0005f}, {0, 0, 1}}};
    EXPECT_EQ(an::normalize_density_matrix(bad), an::identity3);
    const Mat3f good{{{2, 1, 1}, {0, 4, 0}, {1, 1, 2}}};
    const Mat3f expected{{{0.5f, 0.25f, 0.25f}, {0, 1, 0}, {0.25f, 0.25f, 0.5f}}};
    EXPECT_EQ(an::normalize_density_matrix(good), expected);
    const Rgb s = an::normalize_slopes({2.0f, 1.0f, NAN});
    EXPECT_NEAR(s.r, 1.4210526f, 1e-6f);
    EXPECT_NEAR(s.g, 0.7894737f, 1e-6f);
    EXPECT_NEAR(s.b, 0.7894737f, 1e-6f);
}

TEST(DensitySamples, BrighterThanTheBaseDarkOrNotFinite) {
    img::Image im(5, 1);
    paint(im, 0, 0, 1, 1, {1.03f * base.r, base.g, base.b});
    paint(im, 1, 0, 2, 1, {1.02f * base.r, 1.02f * base.g, 1.02f * base.b});  // kept: exactly at the limit
    paint(im, 2, 0, 3, 1, {0.001f, 0.001f, 0.001f});                          // under 0.5 % of the base
    paint(im, 3, 0, 4, 1, {NAN, base.g, base.b});
    paint(im, 4, 0, 5, 1, {0.08f, 0.05f, 0.03f});
    const auto d = an::density_samples(im, {0, 0, 5, 1}, 0.0f, base, false);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FLOAT_EQ(d[0][1], std::log10(base.g / (1.02f * base.g)));
    EXPECT_FLOAT_EQ(d[1][0], 1.0f);
}

TEST(AnalyzeNegative, Process1FitsTheFilmsSlopes) {
    const img::Image im = negative();
    const an::Analysis a = an::analyze_negative(im, version(1), false);
    EXPECT_EQ(a.base, base);
    EXPECT_TRUE(a.warnings.empty());
    EXPECT_NEAR(a.slopes.r, 0.9f, 2e-3f);
    EXPECT_NEAR(a.slopes.g, 1.0f, 2e-3f);
    EXPECT_NEAR(a.slopes.b, 1.1f, 2e-3f);
    EXPECT_NEAR(a.black.g, 0.0f, 1e-6f);           // the rebate inside the measuring area
    EXPECT_NEAR(a.white.g, 1.57f, 0.02f);          // near the densest picture sample, 1.586
    EXPECT_NEAR(a.white.r / a.white.b, 0.9f / 1.1f, 1e-3f);
    ASSERT_TRUE(a.frame.has_value());
    EXPECT_NEAR(a.frame->x0, 30.0f / 360.0f, 1e-6f);
    EXPECT_FALSE(a.slope_stats.has_value());
    EXPECT_FALSE(a.picture.has_value());
    EXPECT_EQ(a.auto_color, Rgb{});
    EXPECT_EQ(a.neutral_shift, Rgb{});
    st::ConversionSettings locked = version(1);
    locked.slopes = Rgb{2.0f, 1.0f, NAN};
    EXPECT_EQ(an::analyze_negative(im, locked, false).slopes, an::normalize_slopes({2.0f, 1.0f, NAN}));
}

TEST(AnalyzeNegative, ProcessVersionsChooseTheirMethod) {
    const img::Image im = negative();
    const an::Analysis p2 = an::analyze_negative(im, version(2), false);
    ASSERT_TRUE(p2.slope_stats.has_value());
    const auto c = p2.slope_stats->centered();
    // The fit with an intercept recovers the film's contrasts.
    EXPECT_NEAR(c.sxy[0] / c.sxx, 0.9, 2e-3);
    EXPECT_NEAR(c.sxy[2] / c.sxx, 1.1, 2e-3);
    EXPECT_FALSE(p2.picture.has_value());
    st::ConversionSettings levels = version(3);
    levels.balance = st::BalanceMode::AutoLevels;
    const an::Analysis al = an::analyze_negative(im, levels, false);
    EXPECT_FALSE(al.slope_stats.has_value());
    EXPECT_EQ(al.slopes, (Rgb{1, 1, 1}));
    EXPECT_GE(al.white.r - al.black.r, 0.05f);
    EXPECT_NEAR(al.white.b / al.white.r, 1.1f / 0.9f, 0.02f);  // per-channel points
}

TEST(AnalyzeNegative, BlackAndWhiteHasOneScaleAndNoAutomaticExposure) {
    const img::Image im = negative();
    const an::Analysis a = an::analyze_negative(im, version(3), true);
    EXPECT_EQ(a.slopes, (Rgb{1, 1, 1}));
    EXPECT_EQ(a.black.r, a.black.b);
    EXPECT_EQ(a.white.r, a.white.g);
    EXPECT_EQ(a.auto_exposure, 0.0f);
    EXPECT_FALSE(a.slope_stats.has_value());
    st::ConversionSettings asked = version(3);
    asked.auto_exposure = 100.0f;
    EXPECT_NE(an::analyze_negative(im, asked, true).auto_exposure, 0.0f);
}

TEST(AnalyzeNegative, BaseSettings) {
    const img::Image im = negative();
    struct Case {
        decltype(st::BaseSetting::mode) mode;
        Rgb expected;
    };
    const std::vector<Case> cases{
        {st::BaseSetting::Values{{0.7f, 0.4f, 0.2f}}, {0.7f, 0.4f, 0.2f}},
        {st::BaseSetting::Values{{0.0f, -1.0f, NAN}}, {1e-6f, 1e-6f, 1e-6f}},
        {st::BaseSetting::Rect{0.1f, 0.13f, 0.05f, 0.02f}, base},  // inside the rebate
        {st::BaseSetting::Rect{1.0f, 0.5f, 0.0f, 0.1f}, base},     // empty: detected instead
    };
    for (const Case& c : cases) {
        st::ConversionSettings s = version(3);
        s.base.mode = c.mode;
        const an::Analysis a = an::analyze_negative(im, s, false);
        EXPECT_EQ(a.base, c.expected);
    }
}

TEST(AnalyzeNegative, WarningsInOrder) {
    // Film with the base only in the middle and near clipping.
    img::Image im(200, 150);
    paint(im, 0, 0, 200, 150, {0.09f, 0.06f, 0.04f});
    paint(im, 80, 60, 120, 90, {0.95f, 0.6f, 0.35f});
    const an::Analysis a = an::analyze_negative(im, version(3), false);
    EXPECT_EQ(a.warnings, (std::vector{an::AnalysisWarning::NoFilmBorder, an::AnalysisWarning::BaseNearClipping}));
    // A picked base raises no border warning.
    st::ConversionSettings picked = version(3);
    picked.base.mode = st::BaseSetting::Rect{1.0f, 0.5f, 0.0f, 0.1f};
    EXPECT_EQ(an::analyze_negative(im, picked, false).warnings,
              (std::vector{an::AnalysisWarning::BaseNearClipping}));
}

// A colour negative's base where bare light lies round the strip and
// through its holes, inside the scan (see `strip_on_a_light_table`): the
// rebates' orange, not the light, and far from clipping, read or picked
// outside the film, over the frame found and over the whole scan (a frame
// the search could not find), whose edge does not show the light.
TEST(AnalyzeNegative, TheBaseOfAStripOnALightTableIsTheFilms) {
    const img::Image im = frame_scans::strip_on_a_light_table(base);
    for (const bool over_whole : {false, true}) {
        for (const std::uint32_t v : {1u, 2u, 3u}) {
            for (const bool picked : {false, true}) {
                st::ConversionSettings s = version(v);
                if (picked) s.base.mode = st::BaseSetting::Rect{1.0f, 0.5f, 0.0f, 0.1f};  // empty: detected instead
                an::Findings findings(im);
                if (over_whole) findings.negative_frame = an::FrameRect{0, 0, im.width, im.height};
                const an::Analysis a = an::analyze_negative(im, s, false, &findings);
                EXPECT_EQ(a.base, base) << over_whole << v << picked;
                const bool near_clipping = std::find(a.warnings.begin(), a.warnings.end(),
                                                     an::AnalysisWarning::BaseNearClipping) != a.warnings.end();
                EXPECT_FALSE(near_clipping) << over_whole << v << picked;
            }
        }
    }
}

TEST(AnalyzeNegative, ClippedSamplesWithLittleBlue) {
    // 50 x 20 of base: 1,000 grid positions in the frame.
    for (const auto& [clipped, warned] : {std::pair{2, false}, std::pair{3, true}}) {
        img::Image im(50, 20);
        paint(im, 0, 0, 50, 20, base);
        for (int i = 0; i < clipped; ++i) {
            const auto x = static_cast<std::uint32_t>(20 + 3 * i);
            paint(im, x, 10, x + 1, 11, {0.99f, 0.99f, 0.2f});
        }
        const an::Analysis a = an::analyze_negative(im, version(3), false);
        const bool has = !a.warnings.empty() && a.warnings.back() == an::AnalysisWarning::BaseNearClipping;
        EXPECT_EQ(has, warned) << clipped;
    }
}

TEST(AnalyzeNegative, NeutralPointShift) {
    img::Image im = negative();
    paint(im, 150, 100, 170, 120, exposed(0.8f));
    paint(im, 200, 100, 220, 120, exposed(0.8f, {0.1f, 0.0f, -0.1f}));  // warm in the scene
    st::ConversionSettings s = version(1);
    s.neutral_point = corvel_engine::Point{160.0f / 359.0f, 110.0f / 259.0f};
    const an::Analysis grey = an::analyze_negative(im, s, false);
    EXPECT_NEAR(grey.neutral_shift.r, 0.0f, 0.01f);
    EXPECT_NEAR(grey.neutral_shift.b, 0.0f, 0.01f);
    s.neutral_point = corvel_engine::Point{210.0f / 359.0f, 110.0f / 259.0f};
    const an::Analysis warm = an::analyze_negative(im, s, false);
    EXPECT_LT(warm.neutral_shift.r, -0.02f);
    EXPECT_GT(warm.neutral_shift.b, 0.02f);
    s.process_version = 3;
    EXPECT_EQ(an::analyze_negative(im, s, false).auto_color, Rgb{});
}

TEST(AnalyzeNegative, NoAcceptedSampleGivesTheMinimumRange) {
    img::Image im(100, 80);
    paint(im, 0, 0, 100, 80, {0.5f, 0.5f, 0.5f});
    st::ConversionSettings s = version(3);
    s.base.mode = st::BaseSetting::Values{{0.2f, 0.2f, 0.2f}};  // everything is brighter
    const an::Analysis a = an::analyze_negative(im, s, false);
    EXPECT_EQ(a.black, Rgb{});
    EXPECT_NEAR(a.white.g / a.slopes.g, 0.05f, 1e-6f);  // the slopes of the prior
    EXPECT_NEAR(a.auto_exposure, 0.05f * 0.6f * 0.5f / 0.18061802f, 1e-6f);
    EXPECT_EQ(a.slope_stats->n, 0.0);
}

TEST(SlopeStats, FromDensities) {
    const std::vector<std::array<float, 3>> edge{{0.2f, 0.3f, 0.25f}};
    EXPECT_EQ(an::SlopeStats::from_densities(edge).n, 0.0);
    const std::vector<std::array<float, 3>> one{{0.3f, 0.3f, 0.3f}};
    const an::SlopeStats s = an::SlopeStats::from_densities(one);
    EXPECT_EQ(s.n, 1.0);
    EXPECT_EQ(s.sum_m, 0.30000001192092896);
    EXPECT_EQ(s.sum_d[1], 0.30000001192092896);
    EXPECT_EQ(s.sum_mm, 0.30000001192092896 * 0.30000001192092896);
    EXPECT_EQ(s.sum_dm[2], s.sum_mm);
}

// Triples on d_c = k_c * m with m spread evenly over mean +- half_span.
an::SlopeStats line(std::size_t n, float mean, float half_span, const Rgb& k) {
    std::vector<std::array<float, 3>> t;
    for (std::size_t i = 0; i < n; ++i) {
        const float m = mean + half_span * (2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f);
        t.push_back({k.r * m, k.g * m, k.b * m});
    }
    return an::SlopeStats::from_densities(t);
}

TEST(SlopeStats, TowardThePrior) {
    const Rgb prior{1.2f, 1.0f, 0.8f};
    EXPECT_EQ(line(999, 1.0f, 0.5f, {0.9f, 1.0f, 1.1f}).slopes_toward(prior), prior);
    EXPECT_EQ(line(1000, 1.0f, 0.0f, {0.9f, 1.0f, 1.1f}).slopes_toward(prior), prior);
    // Variance of m at 0.09 (uniform over +-0.52): prior and measurement weigh alike.
    const Rgb half = line(20001, 1.0f, 0.5196152f, {0.9f, 1.0f, 1.1f}).slopes_toward(prior);
    EXPECT_NEAR(half.r, 1.05f, 2e-3f);
    EXPECT_NEAR(half.b, 0.95f, 2e-3f);
    // A measured slope of 3 is held at 1.8 before the blend.
    const Rgb steep = line(20001, 1.0f, 1.0f, {0.5f, 0.5f, 3.0f}).slopes_toward({1, 1, 1});
    EXPECT_GT(steep.b / steep.r, 1.0f);
    EXPECT_LT(steep.b / steep.r, 1.8f / 0.5f);
}

TEST(FilmBorderProcess2, RollRangeAndDensityMatrix) {
    const img::Image im = negative();
    for (const auto& [roll, width] : {std::pair{0.02f, 0.05f}, std::pair{1.2f, 1.2f}}) {
        st::ConversionSettings s = version(2);
        s.roll_range = roll;
        const an::Analysis a = an::analyze_negative(im, s, false);
        EXPECT_NEAR(a.white.g / a.slopes.g - a.black.g / a.slopes.g, width, 1e-5f) << roll;
        EXPECT_EQ(a.density_matrix, an::identity3);
    }
    st::ConversionSettings s = version(2);
    const Mat3f m{{{0.9f, 0.1f, 0.0f}, {0.05f, 0.9f, 0.05f}, {0.0f, 0.1f, 0.9f}}};
    s.density_matrix = m;
    s.slopes = Rgb{0.8f, 1.0f, 1.2f};
    const an::Analysis a = an::analyze_negative(im, s, false);
    EXPECT_EQ(a.black.r, a.black.b);
    EXPECT_EQ(a.white.r, a.white.g);
    EXPECT_TRUE(a.slope_stats.has_value());
    EXPECT_FLOAT_EQ(a.density_matrix[1][2], 0.05f / 1.2f);
    EXPECT_FLOAT_EQ(a.density_matrix[0][0], 0.9f / 0.8f);
}

TEST(FilmBorderProcess2, AutomaticColourIsWeakAndOptional) {
    const img::Image im = negative();
    const an::Analysis a = an::analyze_negative(im, version(2), false);
    for (const float v : {a.auto_color.r, a.auto_color.g, a.auto_color.b}) EXPECT_LE(std::fabs(v), 0.1f);
    EXPECT_NE(a.auto_color, Rgb{});
    st::ConversionSettings off = version(2);
    off.auto_color = 0.0f;
    EXPECT_EQ(an::analyze_negative(im, off, false).auto_color, Rgb{});
}

// --- Whole scans: the frame found and the picture the automatic crop keeps ---
//
// Small synthetic scans made the way a scan of film looks: a picture, a
// rebate of clear film round it, a dark holder round that or none, sometimes
// bare light past the holder.
namespace whole_scan {

using st::CropRect;

enum class Film : std::uint8_t { Colour, Mono, Slide };
enum class Side : std::uint8_t { Left, Right, Top, Bottom, None };

constexpr Rgb orange_base{0.85f, 0.34f, 0.15f};
constexpr Rgb grey_base{0.6f, 0.6f, 0.6f};  // base and fog 0.22 above clear film
constexpr Rgb holder_light{0.0005f, 0.0005f, 0.0005f};
constexpr Rgb bare_light{0.95f, 0.95f, 0.95f};
constexpr float slide_rebate = 0.0005f;  // unexposed slide film is black

constexpr std::uint32_t picture_width = 240;
constexpr std::uint32_t picture_height = 160;

// A black backdrop along the top of the picture: clear film on a negative.
enum class Backdrop : std::uint8_t { None, Straight, Ragged };

struct Scan {
    Film film = Film::Colour;
    float stops = 0.0f;          // exposure of the negative
    Side sky = Side::Top;        // where a bright sky (dense on a negative) lies
    std::uint32_t rebate = 15;   // clear film round the picture
    std::uint32_t holder = 0;    // dark holder round the film
    std::uint32_t light = 0;     // bare light past the holder, on the sky's side
    // The next frame of the strip past the holder's bar on the right (the
    // right holder): its rebate and its first picture columns, reaching
    // the scan's edge.
    std::uint32_t sliver = 0;
    Backdrop backdrop = Backdrop::None;
};

// Layer widths on one side of the picture, outermost first.
struct Margins {
    std::uint32_t light, holder, rebate;
    std::uint32_t total() const { return light + holder + rebate; }
};

Margins margins(const Scan& s, Side side) { return {side == s.sky ? s.light : 0, s.holder, s.rebate}; }

struct Made {
    img::Image image;
    an::FrameRect film;     // the lit film: rebate and picture
    an::FrameRect picture;
};

// The scene: a bright sky over 35 % of the picture on its side, the rest
// darker land with some texture.
Rgb scene(const Scan& s, std::uint32_t x, std::uint32_t y) {
    const float u = (static_cast<float>(x) + 0.5f) / picture_width;
    const float v = (static_cast<float>(y) + 0.5f) / picture_height;
    // The backdrop covers the top 14 %, ending straight or as a skyline.
    const float skyline =
        s.backdrop == Backdrop::Ragged ? 0.14f * (0.4f + 0.6f * static_cast<float>((x * 37) % 23) / 22.0f) : 0.14f;
    if (s.backdrop != Backdrop::None && v < skyline) return {0.0f, 0.0f, 0.0f};
    const float along = s.sky == Side::Left ? u : s.sky == Side::Right ? 1.0f - u : s.sky == Side::Top ? v : 1.0f - v;
    const float wave = std::sin(0.21f * static_cast<float>(x)) * std::sin(0.17f * static_cast<float>(y));
    if (s.sky != Side::None && along < 0.35f) {
        const float k = 0.9f + 0.1f * wave;
        return {0.8f * k, 0.9f * k, 1.0f * k};
    }
    const float k = 1.0f + 0.6f * wave;
    return {0.006f * k, 0.005f * k, 0.003f * k};
}

// A negative's density for exposure e: gamma 0.9 above a toe.
float density(float e) { return 0.9f * std::log10(1.0f + std::max(e, 0.0f) / 0.002f); }

Rgb on_film(const Scan& s, const Rgb& c) {
    const float gain = std::exp2(s.stops);
    switch (s.film) {
        case Film::Colour:
            return {orange_base.r * std::pow(10.0f, -density(gain * c.r)),
                    orange_base.g * std::pow(10.0f, -density(gain * c.g)),
                    orange_base.b * std::pow(10.0f, -density(gain * c.b))};
        case Film::Mono: {
            const float t = std::pow(10.0f, -density(gain * (0.2627f * c.r + 0.678f * c.g + 0.0593f * c.b)));
            return {grey_base.r * t, grey_base.g * t, grey_base.b * t};
        }
        case Film::Slide:  // a positive, exposed brighter than the negatives' scene
            return {std::min(1.0f, 30.0f * c.r), std::min(1.0f, 30.0f * c.g), std::min(1.0f, 30.0f * c.b)};
    }
    return c;
}

Made make(const Scan& s) {
    const Margins l = margins(s, Side::Left), r = margins(s, Side::Right);
    const Margins t = margins(s, Side::Top), b = margins(s, Side::Bottom);
    const std::uint32_t w = picture_width + l.total() + r.total() + s.sliver;
    const std::uint32_t h = picture_height + t.total() + b.total();
    Made m{img::Image(w, h), {}, {}};
    m.picture = {l.total(), t.total(), l.total() + picture_width, t.total() + picture_height};
    const std::uint32_t x1 = w - s.sliver;
    m.film = {l.light + l.holder, t.light + t.holder, x1 - r.light - r.holder, h - b.light - b.holder};
    // Past a sliver the holder still runs along the top and the bottom.
    const an::FrameRect held{l.light, t.light, s.sliver > 0 ? w : x1 - r.light, h - b.light};
    // The next frame: rebate, then its picture (the same scene again).
    const an::FrameRect next{x1, m.film.y0, w, m.film.y1};
    const auto inside = [](const an::FrameRect& f, std::uint32_t x, std::uint32_t y) {
        return x >= f.x0 && x < f.x1 && y >= f.y0 && y < f.y1;
    };
    const Rgb rebate = s.film == Film::Slide ? Rgb{slide_rebate, slide_rebate, slide_rebate}
                       : s.film == Film::Mono ? grey_base
                                              : orange_base;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            Rgb c = bare_light;
            if (inside(m.picture, x, y)) {
                c = on_film(s, scene(s, x - m.picture.x0, y - m.picture.y0));
            } else if (inside(next, x, y)) {
                const bool picture = x >= x1 + s.rebate && y >= m.picture.y0 && y < m.picture.y1;
                c = picture ? on_film(s, scene(s, x - x1 - s.rebate, y - m.picture.y0)) : rebate;
            } else if (inside(m.film, x, y)) {
                c = rebate;
            } else if (inside(held, x, y)) {
                c = holder_light;
            }
            float* p = m.image.data.data() + (std::size_t{y} * w + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return m;
}

std::string show(const char* what, const CropRect& r) {
    std::ostringstream os;
    os << what << " (" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
    return os.str();
}

using Corners = std::array<std::uint32_t, 4>;
Corners corners(const an::FrameRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

st::ConversionSettings settings_for(Film film) {
    st::ConversionSettings s;
    s.film_type = film == Film::Colour ? st::FilmType::ColorNegative
                  : film == Film::Mono ? st::FilmType::BlackAndWhite
                                       : st::FilmType::Slide;
    return s;
}

// The automatic crop in pixels of the scan.
CropRect auto_crop(const Made& m, Film film) {
    const st::ConversionSettings s = settings_for(film);
    const an::Analysis a = an::analyze(m.image, s);
    const std::optional<CropRect> crop = geo::effective_crop(s, a, m.image.width, m.image.height);
    const CropRect r = crop.value_or(CropRect{0, 0, 1, 1});
    const auto w = static_cast<float>(m.image.width);
    const auto h = static_cast<float>(m.image.height);
    return {r.x0 * w, r.y0 * h, r.x1 * w, r.y1 * h};
}

// The crop keeps the picture and nothing round it: each edge lies inside the
// picture by at most `slack` pixels.
void expect_picture(const CropRect& got, const an::FrameRect& picture, float slack) {
    SCOPED_TRACE(show("crop", got));
    EXPECT_GE(got.x0, static_cast<float>(picture.x0) - 0.01f);
    EXPECT_GE(got.y0, static_cast<float>(picture.y0) - 0.01f);
    EXPECT_LE(got.x1, static_cast<float>(picture.x1) + 0.01f);
    EXPECT_LE(got.y1, static_cast<float>(picture.y1) + 0.01f);
    EXPECT_LE(got.x0, static_cast<float>(picture.x0) + slack);
    EXPECT_LE(got.y0, static_cast<float>(picture.y0) + slack);
    EXPECT_GE(got.x1, static_cast<float>(picture.x1) - slack);
    EXPECT_GE(got.y1, static_cast<float>(picture.y1) - slack);
}

const char* name_of(Side s) {
    switch (s) {
        case Side::Left: return "Left";
        case Side::Right: return "Right";
        case Side::Top: return "Top";
        case Side::Bottom: return "Bottom";
        case Side::None: return "None";
    }
    return "";
}

const char* name_of(Film f) { return f == Film::Colour ? "Colour" : f == Film::Mono ? "Mono" : "Slide"; }

// --- A bright sky, dense on the negative, at each side ---------------------

using SkyCase = std::tuple<Side, Film, float, bool>;  // sky, film, stops, in a holder

std::string sky_name(const testing::TestParamInfo<SkyCase>& info) {
    const auto [side, film, stops, held] = info.param;
    const int tenths = static_cast<int>(std::lround(stops * 10.0f));
    std::string stop_text = tenths < 0 ? "Under" + std::to_string(-tenths) : "Over" + std::to_string(tenths);
    return std::string(name_of(side)) + name_of(film) + stop_text + (held ? "Held" : "Cut");
}

Scan sky_scan(const SkyCase& c) {
    const auto [side, film, stops, held] = c;
    Scan s;
    s.film = film;
    s.stops = stops;
    s.sky = side;
    s.rebate = held ? 6 : 15;
    s.holder = held ? 8 : 0;
    return s;
}

class DenseSky : public testing::TestWithParam<SkyCase> {};

TEST_P(DenseSky, IsFilmNotHolder) {
    // With a holder the frame is the lit film; without one the film fills
    // the scan.
    const Made m = make(sky_scan(GetParam()));
    EXPECT_EQ(corners(an::detect_frame(m.image, an::FrameFilm::Negative)), corners(m.film));
}

TEST_P(DenseSky, KeepsTheWholePictureAndNoRebate) {
    const auto film = std::get<1>(GetParam());
    const Made m = make(sky_scan(GetParam()));
    expect_picture(auto_crop(m, film), m.picture, 8.0f);
}

INSTANTIATE_TEST_SUITE_P(Scans, DenseSky,
                         testing::Combine(testing::Values(Side::Left, Side::Right, Side::Top, Side::Bottom),
                                          testing::Values(Film::Colour, Film::Mono),
                                          testing::Values(-1.0f, 0.0f, 1.5f), testing::Bool()),
                         sky_name);

// --- Holders and bare light ------------------------------------------------

TEST(DenseSky, BareLightPastTheHolderStaysOut) {
    // Bare light past the holder on the sky's side: the holder between it
    // and the rebate is cut, the sky and its rebate kept.
    for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        for (const Film film : {Film::Colour, Film::Mono}) {
            SCOPED_TRACE(std::string(name_of(side)) + name_of(film));
            const Made m = make({film, 0.0f, side, 6, 8, 10});
            EXPECT_EQ(corners(an::detect_frame(m.image, an::FrameFilm::Negative)), corners(m.film));
            expect_picture(auto_crop(m, film), m.picture, 8.0f);
        }
    }
}

TEST(DenseSky, ASkyReachingTheHolderIsFilm) {
    // The sky reaches the holder without a rebate between: the holder is
    // flat and darker still, so the sky stays film and the frame is the
    // film's.
    const Made m = make({Film::Colour, 1.5f, Side::Top, 0, 12, 0});
    EXPECT_EQ(corners(an::detect_frame(m.image, an::FrameFilm::Negative)), corners(m.film));
}

TEST(DenseSky, AMountedSlideKeepsItsFrame) {
    // A slide in a dark mount, bare light past the mount as bright as the
    // slide's sky: the light is no film base of a slide, and the mount
    // stays out of the frame.
    for (const Side side : {Side::Left, Side::Top}) {
        SCOPED_TRACE(name_of(side));
        const Made m = make({Film::Slide, 0.0f, side, 0, 8, 10});
        const an::Analysis a = an::analyze(m.image, settings_for(Film::Slide));
        ASSERT_TRUE(a.frame);
        const auto w = static_cast<float>(m.image.width);
        const auto h = static_cast<float>(m.image.height);
        EXPECT_EQ(*a.frame, (CropRect{static_cast<float>(m.film.x0) / w, static_cast<float>(m.film.y0) / h,
                                      static_cast<float>(m.film.x1) / w, static_cast<float>(m.film.y1) / h}));
    }
}

// --- Film without a holder: the rebate reaches the scan's edges --------------

class FilmToTheEdges : public testing::TestWithParam<Film> {};

TEST_P(FilmToTheEdges, LosesItsRebate) {
    const Film film = GetParam();
    for (const Side sky : {Side::None, Side::Top}) {
        SCOPED_TRACE(name_of(sky));
        const Made m = make({film, 0.0f, sky, 15, 0, 0});
        expect_picture(auto_crop(m, film), m.picture, 8.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Films, FilmToTheEdges, testing::Values(Film::Colour, Film::Mono, Film::Slide),
                         [](const testing::TestParamInfo<Film>& film) { return std::string(name_of(film.param)); });

TEST(FilmToTheEdges, APictureCutToItselfStaysWhole) {
    // No rebate at all: the picture reaches the scan's edges, and the crop
    // keeps all of it but the half per cent a detected frame gives up.
    for (const Film film : {Film::Colour, Film::Mono}) {
        for (const float stops : {-1.0f, 0.0f, 1.5f}) {
            {
                SCOPED_TRACE(std::string(name_of(film)) + std::to_string(stops));
                const Made m = make({film, stops, Side::None, 0, 0, 0});
                const CropRect got = auto_crop(m, film);
                SCOPED_TRACE(show("crop", got));
                EXPECT_LE(got.x0, 0.005f * picture_width + 0.01f);
                EXPECT_LE(got.y0, 0.005f * picture_height + 0.01f);
                EXPECT_GE(got.x1, 0.995f * picture_width - 0.01f);
                EXPECT_GE(got.y1, 0.995f * picture_height - 0.01f);
            }
        }
    }
}

// --- What is film and what is picture, by layout ----------------------------

// A scan and where its film and its picture are found: `frame` for the film
// (the whole scan when it is all film), the crop for the picture.
struct LayoutCase {
    const char* name;
    Scan scan;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, FrameTheFilmAndCropToThePicture) {
    const Scan& s = GetParam().scan;
    const Made m = make(s);
    const Corners frame = corners(an::detect_frame(m.image, an::FrameFilm::Negative));
    const Corners film = corners(m.film);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(static_cast<double>(frame[i]), static_cast<double>(film[i]), 2.0) << "frame side " << i;
    }
    expect_picture(auto_crop(m, s.film), m.picture, 8.0f);
}

// Scans of 240 x 160 pictures. A holder's bar is as dark as the holder; past
// it the next frame of the strip shows its rebate and picture over about 9 %
// of the scan's width. A backdrop is clear film on the negative along the top
// 14 % of a scan cut to its picture.
INSTANTIATE_TEST_SUITE_P(
    Scans, Layouts,
    testing::Values(
        LayoutCase{"HolderBarAndTheNextFrame", {Film::Colour, 0.0f, Side::None, 6, 8, 0, 27}},
        LayoutCase{"HolderBarAndTheNextFrameMono", {Film::Mono, 0.0f, Side::None, 6, 8, 0, 27}},
        LayoutCase{"HolderBarAndTheNextFrameOverexposed", {Film::Colour, 1.5f, Side::None, 6, 8, 0, 27}},
        LayoutCase{"DenseSkyBeforeTheHolderBar", {Film::Colour, 1.5f, Side::Right, 6, 8, 0, 27}},
        LayoutCase{"DenseSkyWithBasePastItInAHolder", {Film::Colour, 1.5f, Side::Top, 6, 8, 0}},
        LayoutCase{"DenseSkyWithBasePastItInAHolderMono", {Film::Mono, 1.5f, Side::Left, 6, 8, 0}},
        LayoutCase{"RebateWithoutAHolder", {Film::Colour, 0.0f, Side::None, 15, 0, 0}},
        LayoutCase{"RebateWithoutAHolderDenseSky", {Film::Mono, 1.5f, Side::Top, 15, 0, 0}},
        LayoutCase{"PictureOnlyStraightBackdrop", {Film::Colour, 0.0f, Side::None, 0, 0, 0, 0, Backdrop::Straight}},
        LayoutCase{"PictureOnlyStraightBackdropMono", {Film::Mono, 0.0f, Side::None, 0, 0, 0, 0, Backdrop::Straight}},
        LayoutCase{"PictureOnlyRaggedBackdrop", {Film::Colour, 0.0f, Side::None, 0, 0, 0, 0, Backdrop::Ragged}}),
    [](const testing::TestParamInfo<LayoutCase>& c) { return std::string(c.param.name); });

TEST(Layouts, TheFilmGuessReadsTheFrameNotTheBarOrTheNextFrame) {
    // The next frame's orange rebate and picture past the bar, and the bar
    // itself, leave a colour negative a colour negative.
    for (const float stops : {-1.0f, 0.0f, 1.5f}) {
        for (const Side sky : {Side::None, Side::Right}) {
            SCOPED_TRACE(std::string(name_of(sky)) + std::to_string(stops));
            const an::FilmGuess guess = an::guess_film(make({Film::Colour, stops, sky, 6, 8, 0, 27}).image, false);
            EXPECT_EQ(guess.film_type, st::FilmType::ColorNegative);
        }
    }
}

}  // namespace whole_scan

}  // namespace
