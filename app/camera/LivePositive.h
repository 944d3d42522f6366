// A quick positive of a live-view frame of film, made on the application
// side without the engine: the frame is scaled down to 8-bit sRGB, each
// channel's (or, for black and white, the channel mean's) density range is
// measured from a histogram of every second pixel, and every value goes
// through a 256-entry table that maps the brightest part of the frame to
// black and its darkest to white. Pure computation; callable on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>

#include "client/records/Basics.h"

namespace LivePositive {

using Histogram = std::array<int, 256>;
using Table = std::array<std::uint8_t, 256>;

// The lookup tables of one positive: red, green and blue, or one shared
// table applied to the channel mean when `gray`.
struct Tables {
    std::vector<Table> channels;
    bool gray = false;
    friend bool operator==(const Tables&, const Tables&) = default;
};

struct Positive {
    QImage image;
    std::optional<Tables> tables;
};

// The positive of `frame`, at most `maxEdge` pixels on its long side (never
// enlarged). Slides and positives come back unchanged with no tables. The
// tables of `reuse` are used instead of measuring when they were made for
// the same kind of film (gray or colour). None when no image can be made.
std::optional<Positive> render(const QImage& frame, CorvelCore::FilmType film, int maxEdge,
                               const std::optional<Tables>& reuse = std::nullopt);

// The first bin whose running count exceeds p percent of the total; 255
// when none does.
int percentile(const Histogram& histogram, double p);
// The table spanning the density range between the 1st and the 99.5th
// percentile of `histogram`.
Table table(const Histogram& histogram);

}  // namespace LivePositive
