// The frame's gaps between touching frames on a strip: where a band of film
// base across the frame is the gap to the next frame, and where it is the
// picture's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/frame.hpp"
#include "engine/analysis/frame_levels.hpp"
#include "engine/analysis/frame_levels_common.hpp"
#include "engine/image/image.hpp"
#include "frame_scans.hpp"

namespace {

using namespace frame_scans;

// The extent a 300 x 200 scan's brightness sums `values` split at its gaps.
an::levels::Extent split_strip(const std::vector<float>& values) {
    const an::levels::Sampled sampled{values, 300, 200};
    return an::levels::split_at_film_gaps(sampled, {0, 0, 300, 200});
}

// What a rebate fogged in blotches some 60 columns across lets through at
// (x, y), from 0.03 to 0.3 of a decade under the film.
float fog_blotch(std::uint32_t x, std::uint32_t y) {
    const float blotch = std::sin(0.1f * static_cast<float>(x) + 0.02f * static_cast<float>(y));
    return std::pow(10.0f, -0.3f * (0.55f + 0.45f * blotch));
}

TEST(FilmGaps, AreReadBetweenTheHoldersBars) {
    // A strip read by its lit film takes in a holder letting 2 % through,
    // whose bars along its top and bottom make up 12 % of the gap's length:
    // the gap is still film base across all the film between them.
    img::Image im = filled(300, 200, {0.02f, 0.02f, 0.02f});
    paint(im, {20, 12, 300, 188}, film);
    paint_picture(im, {26, 18, 262, 182});
    paint_picture(im, {268, 18, 300, 182});
    std::vector<float> values(std::size_t{300} * 200);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = (im.data[i * 3] + im.data[i * 3 + 1]) + im.data[i * 3 + 2];
    }
    const an::levels::Sampled sampled{values, 300, 200};
    const an::levels::Extent split = an::levels::split_at_film_gaps(sampled, {0, 0, 300, 200});
    EXPECT_EQ(split.x1, 268u);
    EXPECT_EQ(split.y0, 0u);
    EXPECT_EQ(split.y1, 200u);
}

// A strip cut at the film's edges, rebates along its top and bottom and
// its picture running off both ends: a band of film base down the picture
// (a black pole) with picture on both sides is the picture's own, wherever
// it stands. With a rebate at one end, the frame ends there, and a band
// with a sliver of the next frame past it, toward the other end, is the
// gap between two frames that touch on the strip.
TEST(FilmGaps, AreReadOnlyWhereTheFrameEndsOnTheOtherSide) {
    const auto split = [](const img::Image& im) {
        std::vector<float> values(std::size_t{im.width} * im.height);
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = (im.data[i * 3] + im.data[i * 3 + 1]) + im.data[i * 3 + 2];
        }
        const an::levels::Sampled sampled{values, im.width, im.height};
        return an::levels::split_at_film_gaps(sampled, {0, 0, im.width, im.height});
    };
    struct Case {
        const char* what;
        std::uint32_t rebate_at_left;  // columns of rebate at the left end
        std::uint32_t band0, band1;    // the band of film base down the picture
        std::uint32_t want_x0, want_x1;
    };
    const Case cases[] = {
        {"a pole at 12 %", 0, 36, 45, 0, 300},
        {"a pole at 30 %", 0, 90, 99, 0, 300},
        {"a pole at 70 %", 0, 210, 219, 0, 300},
        {"a pole at 88 %", 0, 264, 273, 0, 300},
        {"touching frames, the frame ending at its rebate", 12, 250, 262, 0, 262},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(c.rebate_at_left, 20, c.band0, c.band1);
        const an::levels::Extent e = split(im);
        EXPECT_EQ(e.x0, c.want_x0);
        EXPECT_EQ(e.x1, c.want_x1);
        EXPECT_EQ(e.y0, 0u);
        EXPECT_EQ(e.y1, 200u);
    }
}

// A bare strip under a lamp that falls off: the film base of a gap runs
// from the rebate along the top to the rebate along the bottom, its level
// falling with the lamp by more than the base's band, yet it is the gap;
// the frame ends past it, the sliver of the next frame left out. A band of
// base with the whole picture on both sides (a pole, the strip's picture
// running off both ends, or ending at a rebate the lamp falls off toward)
// stays, and so does a deep shadow beside the gap, flat but denser than the
// base: the frame ends at the gap, not the shadow.
TEST(FilmGaps, FollowTheLampFromRebateToRebate) {
    struct Case {
        const char* what;
        float fall_down, fall_across;  // the lamp's falloff from top to bottom and left to right
        std::uint32_t rebate_at_left;  // columns of rebate at the left end
        std::uint32_t band0, band1;    // the band of film base across the strip
        bool shadow;                   // a deep shadow in the 20 columns before the band
        std::uint32_t want_x1;
        // Rows of rebate along the top and bottom: wide ones hold the
        // frame's clearest tenth, which the dimmer rebate then falls short of.
        std::uint32_t rebate = 8;
        // The lamp's falloff toward the strip's left end, steepest there
        // (as (1 - x / 299)^4), so that the rebate at that end lies under
        // the film base's band while a pole nearby does not.
        float toward_left = 0.0f;
        std::uint32_t rebate_at_right = 0;  // columns of rebate at the right end
    };
    const Case cases[] = {
        {"touching frames, the lamp falling off along the gap", 0.3f, 0.0f, 12, 250, 262, false, 262},
        {"touching frames, the lamp falling off toward a corner", 0.25f, 0.15f, 12, 250, 262, false, 262},
        {"a deep shadow beside the gap", 0.3f, 0.0f, 12, 250, 262, true, 262},
        {"a pole, the picture running off both ends", 0.3f, 0.0f, 0, 90, 99, false, 300},
        {"touching frames between wide rebates", 0.3f, 0.0f, 12, 250, 262, false, 262, 16},
        {"a pole between wide rebates", 0.3f, 0.0f, 0, 90, 99, false, 300, 16},
        {"a pole near the rebate at the strip's end, the lamp falling off toward it", 0.0f, 0.0f, 12, 60, 69, false,
         300, 8, 0.18f, 12},
        {"a pole near the rebate at the strip's end, the lamp falling off toward it and down", 0.2f, 0.0f, 12, 60, 69,
         false, 300, 8, 0.18f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(c.rebate_at_left, c.rebate, c.band0, c.band1, c.rebate_at_right);
        if (c.shadow)
            paint(im, {c.band0 - 20, c.rebate, c.band0, 200 - c.rebate}, {film.r * 0.8f, film.g * 0.8f, film.b * 0.8f});
        // The lamp, and a grain of 2 % up and down.
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float grain = grain_at(x, y);
                const float left = 1.0f - static_cast<float>(x) / 299.0f;
                const float lamp = (1.0f - c.fall_down * static_cast<float>(y) / 199.0f) *
                                   (1.0f - c.fall_across * static_cast<float>(x) / 299.0f) *
                                   (1.0f - c.toward_left * left * left * left * left);
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                values[std::size_t{y} * 300 + x] = (p[0] + p[1] + p[2]) * lamp * grain;
            }
        }
        EXPECT_EQ(split_strip(values), (an::levels::Extent{0, 0, c.want_x1, 200}));
    }
}

// A bare strip turned on the scanner, under a lamp that falls off toward a
// corner by more than the base's band: no line of the gap or the rebates
// lies at the base's level, read straight or along the turn, yet read along the turn
// the gap is clear from rebate to rebate, and the frame ends in it, the
// sliver of the next frame left out. A pole down the picture running off
// both ends stays.
TEST(FilmGaps, FollowTheLampAlongATurnedStrip) {
    struct Case {
        const char* what;
        std::uint32_t rebate_at_left;  // columns of rebate at the left end
        std::uint32_t band0, band1;    // the band of film base across the strip, at its top
        std::uint32_t want0, want1;    // where the frame may end
    };
    const Case cases[] = {
        {"touching frames", 12, 250, 256, 250, 264},
        {"a pole, the picture running off both ends", 0, 90, 96, 300, 300},
    };
    // Eight columns over the strip's 200 rows, some 2.3 degrees: more than
    // the gap is wide, so that no column lies in it.
    const auto slant = [](std::uint32_t y) { return 8u * y / 199u; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = filled(300, 200, film);
        paint_picture(im, {c.rebate_at_left, 8, 300, 192});
        if (c.rebate_at_left == 0) texture_first_column(im, 8, 192);
        for (std::uint32_t y = 0; y < 200; ++y) paint(im, {c.band0 + slant(y), y, c.band1 + slant(y), y + 1}, film);
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float grain = grain_at(x, y);
                // The lamp falls by 30 % from the top to the bottom and by
                // 25 % from the left to the right, toward a corner: the
                // rebates fall with it too.
                const float lamp = (1.0f - 0.3f * static_cast<float>(y) / 199.0f) *
                                   (1.0f - 0.25f * static_cast<float>(x) / 299.0f);
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                values[std::size_t{y} * 300 + x] = (p[0] + p[1] + p[2]) * lamp * grain;
            }
        }
        const an::levels::Extent e = split_strip(values);
        EXPECT_EQ(e.x0, 0u);
        EXPECT_GE(e.x1, c.want0);
        EXPECT_LE(e.x1, c.want1);
        EXPECT_EQ(e.y0, 0u);
        EXPECT_EQ(e.y1, 200u);
    }
}

// A bare strip whose rebates along the top and bottom are fogged: light
// that reached the film's edge darkens them in blotches, by up to 0.3 of a
// decade, the gap's ends within them too. The rebates are no one level,
// yet the band of film base with a sliver of the next frame past it is
// the gap, and the frame ends there; a band with the whole picture on both
// sides (a pole) stays. A picture cut to itself, smooth and nearly as clear
// as the base along its top and bottom and far into it (a night sky), has
// no rebates to bound a gap: a clear band across it is its own.
TEST(FilmGaps, MeetFoggedRebatesAtTheirEnds) {
    struct Case {
        const char* what;
        std::uint32_t rebate;          // rows of fogged rebate along the top and bottom
        std::uint32_t rebate_at_left;  // columns of rebate at the left end
        std::uint32_t band0, band1;    // the band of film base across the strip
        std::uint32_t want_x1;
        std::uint32_t smooth = 0;  // rows of smooth, clear picture along the top and bottom instead
    };
    const Case cases[] = {
        {"touching frames, fogged rebates", 12, 12, 250, 262, 262},
        {"touching frames, thin fogged rebates", 6, 12, 250, 262, 262},
        {"a pole, the picture running off both ends", 12, 0, 90, 99, 300},
        {"a pole past the middle, the frame ending at its rebate", 12, 12, 200, 209, 300},
        {"a smooth clear picture cut to itself", 0, 12, 250, 262, 300, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(c.rebate_at_left, c.rebate, c.band0, c.band1);
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            const bool edge = y < c.rebate || y >= 200 - c.rebate;
            const std::uint32_t in = std::min(y, 199 - y);
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float grain = grain_at(x, y);
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                float v = (p[0] + p[1] + p[2]) * grain;
                // Blotches some 60 columns across, from 0.03 to 0.3 of a
                // decade; the smooth picture as clear at its edge, denser
                // further in.
                if (edge && x >= c.rebate_at_left) {
                    v *= fog_blotch(x, y);
                }
                if (in < c.smooth && x >= c.rebate_at_left && (x < c.band0 || x >= c.band1)) {
                    v = (film.r + film.g + film.b) * grain *
                        std::pow(10.0f, -0.1f - 0.2f * std::sin(0.02f * static_cast<float>(x)) *
                                                    std::sin(0.02f * static_cast<float>(x)) -
                                             0.005f * static_cast<float>(in));
                }
                values[std::size_t{y} * 300 + x] = v;
            }
        }
        EXPECT_EQ(split_strip(values), (an::levels::Extent{0, 0, c.want_x1, 200}));
    }
}

// A bare strip under a lamp that falls off by 40 % from the top to the
// bottom, along the gap, its bottom rebate dim with the lamp and fogged in
// blotches besides, so that it reads as fogged rather than as following
// the lamp. The gap dims with the lamp down to that rebate: it is the gap
// still, and the frame ends there, the sliver of the next frame left out;
// a band with the whole picture on both sides (a pole) stays.
TEST(FilmGaps, FollowTheLampDownToAFoggedRebate) {
    struct Case {
        const char* what;
        std::uint32_t rebate_at_left;  // columns of rebate at the left end
        std::uint32_t band0, band1;    // the band of film base across the strip
        std::uint32_t want_x1;
    };
    const Case cases[] = {
        {"touching frames", 12, 250, 262, 262},
        {"a pole, the picture running off both ends", 0, 90, 99, 300},
    };
    constexpr std::uint32_t rebate = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(c.rebate_at_left, rebate, c.band0, c.band1);
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            const float lamp = 1.0f - 0.4f * static_cast<float>(y) / 199.0f;
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                float v = (p[0] + p[1] + p[2]) * lamp * grain_at(x, y);
                // Blotches some 60 columns across, from 0.03 to 0.3 of a
                // decade, along the bottom rebate.
                if (y >= 200 - rebate && x >= c.rebate_at_left) {
                    v *= fog_blotch(x, y);
                }
                values[std::size_t{y} * 300 + x] = v;
            }
        }
        EXPECT_EQ(split_strip(values), (an::levels::Extent{0, 0, c.want_x1, 200}));
    }
}

// A bare strip under a lamp that falls off along the gap and along the
// rebates, read from a file as sRGB: each level is the square of what the
// lamp let through, so that the falloff is twice as steep and the gap's
// fall bows under the straight line from the one rebate's level to the
// other's. The rebates are still the rebates, the gap still the gap, and
// the frame ends there, the sliver of the next frame left out; a band with
// the whole picture on both sides (a pole) stays.
TEST(FilmGaps, FollowTheLampReadFromAFile) {
    struct Case {
        const char* what;
        float fall_down, fall_across;  // the lamp's falloff from top to bottom and left to right
        std::uint32_t rebate_at_left;  // columns of rebate at the left end
        std::uint32_t band0, band1;    // the band of film base across the strip
        std::uint32_t want_x1;
        // Rows of rebate along the top and bottom: wide ones hold the
        // frame's clearest tenth, which the dim rebate then falls far short of.
        std::uint32_t rebate = 8;
    };
    const Case cases[] = {
        {"touching frames, the lamp falling off along the gap", 0.3f, 0.0f, 12, 250, 262, 262},
        {"touching frames, the lamp falling off along the rebates", 0.0f, 0.3f, 12, 250, 262, 262},
        {"touching frames, the lamp falling off steeply along the gap", 0.4f, 0.0f, 12, 250, 262, 262},
        {"touching frames, the lamp falling off toward a corner", 0.25f, 0.25f, 12, 250, 262, 262},
        {"a pole, the picture running off both ends", 0.3f, 0.0f, 0, 90, 99, 300},
        {"a pole, the lamp falling off toward a corner", 0.25f, 0.25f, 0, 90, 99, 300},
        {"touching frames between wide rebates", 0.4f, 0.0f, 12, 250, 262, 262, 16},
        {"a pole between wide rebates", 0.4f, 0.0f, 0, 90, 99, 300, 16},
    };
    for (const Case& c : cases) {
        const std::uint32_t rebate = c.rebate;
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(c.rebate_at_left, rebate, c.band0, c.band1);
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float lamp = (1.0f - c.fall_down * static_cast<float>(y) / 199.0f) *
                                   (1.0f - c.fall_across * static_cast<float>(x) / 299.0f);
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                const float v = (p[0] + p[1] + p[2]) / 3.0f * lamp * grain_at(x, y);
                values[std::size_t{y} * 300 + x] = 3.0f * v * v;
            }
        }
        EXPECT_EQ(split_strip(values), (an::levels::Extent{0, 0, c.want_x1, 200}));
    }
}

// A bare strip under a lamp that falls off along the gap, its wide rebates
// holed with sprocket holes (bare light) inside their outer lines: the holes
// are no clearer film beside the rebates, which follow the lamp all the
// same, and the frame ends at the gap, the sliver of the next frame left
// out. A band with the whole picture on both sides stays, and so does one
// near the frame's end where the picture past it runs on to this frame's
// own rebate there.
TEST(FilmGaps, FollowTheLampAlongHoledRebates) {
    struct Case {
        const char* what;
        std::uint32_t left, right;  // columns of rebate at the ends
        std::uint32_t band0, band1;  // the band of film base across the strip
        std::uint32_t want_x1;
    };
    const Case cases[] = {
        {"touching frames", 12, 0, 250, 262, 262},
        {"a pole, the picture running off both ends", 0, 0, 90, 99, 300},
        {"a pole near the frame's own rebate", 12, 12, 45, 54, 300},
    };
    constexpr std::uint32_t rebate = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(c.left, rebate, c.band0, c.band1, c.right);
        // Holes 5 columns wide every 25, 3 rows deep, 8 rows in from each
        // side, four times as bright as the base: too few to be read as the
        // film's brightest.
        const Rgb light{film.r * 4.0f, film.g * 4.0f, film.b * 4.0f};
        for (std::uint32_t x = 4; x + 5 <= 300; x += 25) {
            paint(im, {x, 8, x + 5, 11}, light);
            paint(im, {x, 200 - 11, x + 5, 200 - 8}, light);
        }
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            const float lamp = 1.0f - 0.3f * static_cast<float>(y) / 199.0f;
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                values[std::size_t{y} * 300 + x] = (p[0] + p[1] + p[2]) * lamp * grain_at(x, y);
            }
        }
        EXPECT_EQ(split_strip(values), (an::levels::Extent{0, 0, c.want_x1, 200}));
    }
}

// A bare strip whose film ends short of the scan, the light table bright
// past its rebate at that end (a quarter over the film base): the light is
// no film, and the gap at the film base's level still ends the frame, the
// sliver of the next frame left out; the light past the rebate is no
// picture of a next frame, so the rebate before it is no gap; and a band
// with the whole picture on both sides stays the picture's own.
TEST(FilmGaps, AreReadAtTheFilmBaseWithBareLightPastTheFilm) {
    struct Case {
        const char* what;
        std::uint32_t band0, band1;  // the band of film base across the strip
        std::uint32_t want_x0, want_x1;
    };
    const Case cases[] = {
        {"touching frames", 36, 45, 36, 300},
        {"a pole, the picture running off its end", 90, 99, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(0, 20, c.band0, c.band1, 18);
        paint(im, {288, 0, 300, 200}, {film.r * 1.25f, film.g * 1.25f, film.b * 1.25f});
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                values[std::size_t{y} * 300 + x] = (p[0] + p[1] + p[2]) * grain_at(x, y);
            }
        }
        EXPECT_EQ(split_strip(values), (an::levels::Extent{c.want_x0, 0, c.want_x1, 200}));
    }
}

// A bare strip laid on a holder that takes its right end, its rebates
// fogged in blotches along the top and bottom: the rebates are read up to
// the holder, not into it, and the gap before the sliver of the next frame
// at the left still ends the frame. So it does where the holder, turned
// with the film, slants its edge a few columns further in along the bottom
// rebate than along the top, so that the columns it crosses there are
// holder over part of their length only.
TEST(FilmGaps, AreReadAlongFoggedRebatesUpToTheHolder) {
    struct Case {
        const char* what;
        float slant;  // columns the holder's edge lies further in at the bottom than at the top
    };
    const Case cases[] = {
        {"the holder's edge straight", 0.0f},
        {"the holder's edge slanting over the bottom rebate's end", 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im = strip_with_band(0, 20, 36, 45);
        std::vector<float> values(std::size_t{300} * 200);
        for (std::uint32_t y = 0; y < 200; ++y) {
            const float edge = 288.0f - c.slant * static_cast<float>(y) / 199.0f;
            for (std::uint32_t x = 0; x < 300; ++x) {
                const float* p = im.data.data() + (std::size_t{y} * 300 + x) * 3;
                const bool rebate = y < 20 || y >= 180;
                const float fog = rebate && (x < 36 || x >= 45) ? fog_blotch(x, y) : 1.0f;
                values[std::size_t{y} * 300 + x] = (p[0] + p[1] + p[2]) * fog * grain_at(x, y);
                if (static_cast<float>(x) >= edge) values[std::size_t{y} * 300 + x] = 0.06f * grain_at(x, y);
            }
        }
        EXPECT_EQ(split_strip(values).x0, 36u);
    }
}

}  // namespace
