// Sprocket holes: bare light in a row along a side of the frame, inside the
// rebate of a 35 mm strip scanned whole. One finder tells them for all that
// ask: the frame detection moves the frame's sides past them
// (`levels::without_sprocket_holes`), and the film base, the black point
// and the film-type guess leave their light out (`sprocket_holes`).
//
// They are read from lines of brightness (R + G + B) within the outer
// quarter of the frame, along two opposite sides: a line crosses a row of
// holes where runs of its samples are hole light (nearer the holes' light
// than the film base between them, so that a lamp falling off along the
// line dims holes and base alike), evenly spaced, each clearly brighter
// than the film base beside it, with flat film base between them as clear
// as the frame's clear film (see `holes::crosses`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/analysis/frame_levels.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::analysis {

// The bands of a frame that hold its sprocket holes. They are never film, so
// the film base, the black point and the film-type guess leave them out.
// Each band holds the rows (or columns) of one side's holes, with a margin
// for their soft edges, across the whole frame.
struct SprocketHoles {
    std::vector<FrameRect> bands;
    bool contains(std::uint32_t x, std::uint32_t y) const {
        for (const FrameRect& b : bands) {
            if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
        }
        return false;
    }
};

// The sprocket holes along the sides of `frame`, read at the frame
// detection's density: a side's lines crossing holes, on at least three
// neighbouring lines, make a band from the outermost to the innermost.
SprocketHoles sprocket_holes(const image::Image& image, const FrameRect& frame);

namespace holes {

// A row of holes along one line: the runs of its samples at or over a
// light level (one darker sample inside a run does not end it), covering a
// fifth of the line and at most `most_cover` of it, at least three of them
// whole (not cut by the line's ends, two samples or longer) and evenly
// spaced (each spacing within a quarter of their median). Kept from line
// to line, so that a side's lines are read without allocating.
struct Run {
    std::size_t start = 0;
    std::size_t end = 0;
};
struct HoleRow {
    std::vector<Run> runs;       // every run of light
    std::vector<Run> whole;      // those not cut by the line's ends
    std::vector<float> between;  // the line's finite samples under the light
    std::vector<float> pitches;  // from one whole run's start to the next's
};
// Whether `line` holds such a row at `light` (see `HoleRow`); `row` holds
// what was read, whichever the answer, as far as it was read.
bool row_along(std::span<const float> line, float light, float most_cover, HoleRow& row);

// The clear film of `frame` in `s` that the film base between holes is
// measured against: the value at 0.8 of its samples, bare light (the
// brightest half per cent and what lies within 5 % under it: the holes, a
// light table past the film) left out.
float clear_film(const levels::Sampled& s, const levels::Extent& frame);
// The same, the frame's bare light (see `bare_light`) read already.
float clear_film(const levels::Sampled& s, const levels::Extent& frame, float bare);

// The bare light of `frame` in `s`: the value at 0.995 of its samples.
float bare_light(const levels::Sampled& s, const levels::Extent& frame);

// What the film between the holes must be: as clear as `clear` (see
// `clear_film`) but for the base band (0: any film), and flat where `flat`
// (60 % of it within 6 % of its median), as film base is and a picture's
// texture is not.
struct BetweenHoles {
    float clear = 0.0f;
    bool flat = true;
    // Read from the first whole hole to the last only, where the row may
    // cross part of the line (a strip turned on the scanner); else along
    // the whole line.
    bool within_row = false;
    // The brightest film of the frame's middle, where no hole lies (see
    // `picture_light`). Film between the holes that is neither flat nor as
    // clear as `clear` (a rebate fogged in blotches) still lies between
    // holes where each hole is flat bare light, standing as clearly over
    // this as bare light over film base, the holes alike but for a lamp's
    // fall, and the film between them no denser than fog leaves a base:
    // fog changes the film between the holes, not the light through them.
    // Infinite: the film between the holes must be as `clear` and `flat`
    // ask.
    float picture_light = std::numeric_limits<float>::infinity();
    // The frame's bare light (see `clear_film`), which such holes reach but
    // for a lamp's fall: blotches of fog are no clearer than the film base.
    float bare_light = 0.0f;
};

// The brightest film in the middle half of `frame` each way, where a
// strip's holes never lie: the value at 0.99 of its samples.
float picture_light(const levels::Sampled& s, const levels::Extent& frame);

// What reading a line for holes works in, kept by its caller from line to
// line, so that a side's lines are read without allocating.
struct LineScratch {
    std::vector<float> values;
    HoleRow row;
    // How many of the lines read, as they stood, held a row of holes that
    // the film between them kept from crossing (not as clear or not as flat
    // as asked), so that only a rebate fogged between them could make it
    // one (see `BetweenHoles::picture_light`). Where none did, a reading for
    // such rebates finds what this one found.
    std::size_t fog_rows = 0;
};

// Whether a line of brightness values crosses a row of sprocket holes, as
// it stands or under a light that falls off evenly along it, with `film`
// between the holes.
bool crosses(std::span<const float> line, const BetweenHoles& film, LineScratch& scratch);
bool crosses(std::span<const float> line, const BetweenHoles& film, std::vector<float>& scratch);

// The lines crossing holes within the outer quarter of the frame along one
// of its sides, counted inward from that side: how many, the outermost and
// the innermost, and the longest run of neighbouring ones.
struct Crossed {
    std::size_t lines = 0;
    std::size_t outermost = 0;
    std::size_t innermost = 0;
    std::size_t longest_run = 0;
};
Crossed crossed_from(const levels::Sampled& s, const levels::Extent& frame, levels::FrameSide side, const BetweenHoles& film,
                     LineScratch& scratch);

}  // namespace holes

}  // namespace corvel_engine::analysis
