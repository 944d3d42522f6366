// What a scan of negative film shows, read from the scan's own levels: the
// opaque holder and its bars (the darkest flat area, whatever its level, as
// long as the film is much brighter), the film inside it, and the film gap
// between two frames that touch on the strip.
//
// Everything works on the brightness (R + G + B) sampled on a grid of the
// scan, in sample indices; the frame detection maps them to pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvel_engine::analysis::levels {

// Brightness sampled at nx columns and ny rows, row after row.
struct Sampled {
    std::span<const float> values;
    std::size_t nx = 0;
    std::size_t ny = 0;
    float at(std::size_t i, std::size_t j) const { return values[j * nx + i]; }
};

// A rectangle of sample indices, ends exclusive.
struct Extent {
    std::size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// A frame's sides, and the scan's.
enum class FrameSide : std::uint8_t { Left, Right, Top, Bottom };

// The level at or under which a sample is holder, read from the histogram of
// log brightness: the darkest samples form a narrow, flat cluster, and the
// film lies either clearly above it with next to nothing in between (`apart`)
// or reaches down to it, the holder still standing out as a spike over the
// densest film (or over an empty bin, past which the film's own flat
// densest part may lie).
struct Holder {
    float level = 0.0f;
    bool apart = false;
    // Under this, film denser than the holder (a holder told at the
    // scan's edges, which the densest film may pass under).
    float floor = 0.0f;
    // The side of the scan where the next frame on the strip, not the
    // holder, meets the edge (a holder told at the other three).
    std::optional<FrameSide> open_side;
};

// The holder's level; none when the darkest samples are no such cluster (no
// holder in the scan) or the film does not cover at least 30 % of it.
std::optional<Holder> holder_level(const Sampled& s);

// A holder told at the scan's edges where its histogram is no narrow
// cluster or spike (a mottled grey-brown holder, film denser than it): all
// four sides of the scan (or three, the next frame on the strip taking the
// fourth, whose picture may lie flat at a level of its own), read inside
// any bare light along them (a light table round the holder), flat within
// its mottle at one level, well darker than the film inside. None otherwise.
std::optional<Holder> edge_holder(const Sampled& s);

// The film that the holder surrounds: from the scan's centre outward to the
// first line (column, then row over the film's columns) that is mostly
// holder. Of several stretches of film between holder lines, the one holding
// the centre, else the longest; a dark band with a narrow strip of film base
// past it is dense film, not holder, unless it is as dark as the holder at
// the scan's edges without film base at its lines' ends, or the strip runs
// on to the scan's edge clearly brighter than the film's own outer lines
// (the light round the holder); a run of dark lines thinner than a holder
// with film past it (a sharpened edge's undershoot) is passed over. The
// holder must bound the film on two opposite sides, and show film base (or
// bare light) along the inner edge of one of its sides: a flat dense area
// of the picture with picture beside it is no holder. Where the film found
// holds none of its base, the base is read along the holder's inner edge.
// Each axis is read again over the other's film once that has grown. Toward
// the next frame of a strip, past the bar, lies the next frame: film that
// begins with its base. None when the film is under 30 % of the scan on
// either axis. Dense picture darker in places than a mottled holder may
// pass for a run of holder lines inside the scan: the film is read again
// with only runs as full of holder as a bar, and holds where it takes in
// more.
std::optional<Extent> held_extent(const Sampled& s, const Holder& holder);

// The frame without the next frame of a strip that touches it: a narrow band
// of film base across the whole frame with picture on both sides is the gap
// between two frames, and the frame ends past the gap on the side away from
// the scan's centre, where the next frame's picture runs to the frame's end
// without a rebate. Only on a strip: the gap meets film base along both
// sides it runs between (the strip's rebates); a picture cut to itself is
// left whole. The film base is the frame's brightest film, or, where that
// is bare light (sprocket holes the frame still holds, a light table past
// a turned strip's end) and both rebates lie flat under it at one level,
// the rebates' own level. Under a lamp that falls off along the gap, the
// gap's base follows the lamp from the rebate at one end to the rebate at
// the other, and such a gap leaves at most a sliver of a fifth of the frame
// past it. A rebate fogged in blotches
// along its length counts as one (smooth, at the base's level where the
// fog is thin, a band ending where the picture begins), and the gap's ends
// are read across it at the fog's level. The lines are read along
// the film's turn on the scanner, up to 2.5 degrees, and a rebate up to a
// holder's edge slanting over its end with that turn.
Extent split_at_film_gaps(const Sampled& s, const Extent& frame);

// Whether the scan's four edge lines are all film base: flat, at the level
// of the clearest tenth of `film` (neither bare light past it nor holder).
// The film then runs past the scan on every side and nothing surrounds it.
bool film_base_all_round(const Sampled& s, const Extent& film);
// A slide's unexposed rebate round its picture, inside a holder or bare
// light: flat lines at one level along all four of the film's sides, the
// densest film there, with the picture brighter right inside them. The film
// inside them; `film` where no such ring lies round it.
Extent inside_dense_ring(const Sampled& s, const Extent& film);
// The frame without the rebates of a 35 mm strip that show its sprocket
// holes: rows of bare light, evenly spaced, in flat film base, within the
// outer quarter of the frame along two sides, read under a lamp that falls
// off along them evenly or toward both their ends. The frame's side moves just
// past the holes' inner edge, leaving the holes (and any edge print beside
// them) outside the frame; the film base between the holes and the picture
// stays inside, so that the picture search finds the picture's edge past it.
Extent without_sprocket_holes(const Sampled& s, const Extent& frame);
// The film without the bare light along its sides where the light is told
// from the film by its level alone (a grey film's base has no tint to tell
// it from the lamp): from a side inward, the lines at the outermost line's
// level, each three quarters brighter than the film base by a twentieth of
// a decade or more, with a flat line of that base (the rebate, as clear as
// the film's clearest) right inside them, along two sides or more whose
// rebates pass one share of the light, or along one side where the film's
// outer line along another shows that base. A film turned on the table is
// read along its turn, and keeps the light in its corners. A band of clear
// film along a picture cut to itself, or a rebate running on to the scan's
// edge, has picture right inside it, and stays.
Extent inside_light_past_rebate(const Sampled& s, const Extent& film);

}  // namespace corvel_engine::analysis::levels
