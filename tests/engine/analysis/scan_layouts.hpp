// Scans of film laid out as photographers scan it, made from real photos:
// the film in a holder or on a light table, with the next frame of the strip
// past a bar or touching, rebates of every width, pictures cut to themselves
// with dark bands, turned or exposed off, 35 mm strips showing their sprocket
// holes, and mounted slides. Each scan says where its film and its picture
// lie, so that a test can judge what the analysis finds.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/image/image.hpp"

namespace scan_layouts {

// Colour and black-and-white negatives, and colour slides (a positive whose
// unexposed film is dense).
enum class Film : std::uint8_t { Colour, Mono, Slide };

// A side of the frame; the order of `std::array<…, 4>` fields below.
enum class Side : std::uint8_t { Left, Right, Top, Bottom, None };

// How a film turns light into density, and the film base it sits on. Two
// models that differ in base colour, contrast, toe and flare stand for two
// film stocks.
struct FilmModel {
    std::array<float, 3> colour_base;
    float mono_base;
    float gamma;      // density per decade of exposure
    float toe;        // exposure where the curve bends up
    float crosstalk;  // share of a layer's exposure from the other two
    float flare;      // light spread over the whole frame
};

FilmModel stock_a();
FilmModel stock_b();

// What lies past the frame on one side.
enum class Next : std::uint8_t {
    None,     // the holder, or the scan's edge when there is no holder
    Bar,      // a holder bar, then the next frame (its rebate and picture)
    Touching  // only the film gap between the frames, then the next picture
};

// What the picture shows that may look like something else: dark scene
// (clear film on a negative) in bands, or flat bright scene (dense film).
enum class Band : std::uint8_t {
    None,
    Top,         // dark along the top, `band_share` of the height
    Left,        // dark along the left
    Ragged,      // a dark skyline along the top
    LowerThird,  // the lower third very dark
    // Shadows so deep that the negative shows film base there (clear film):
    TopBottom,  // along the top and the bottom, `band_share` each (a stage, a letterbox)
    Across,     // a thin band across the picture (a shore line), `band_share` thick at `band_place`
    Down,       // a thin band down the picture (a pole)
    Backdrop,   // a flat bright backdrop on the left and the right, `band_share` each (a white seamless)
    Sky         // a flat bright sky over the top, `band_share` of the height
};

// Where a 35 mm strip shows its sprocket holes.
enum class Holes : std::uint8_t {
    None,
    Plain,     // a row of holes in each rebate along the strip
    EdgePrint  // the same, with edge print between the holes and the film's edge on one side
};

struct Layout {
    Film film = Film::Colour;
    // Holder transmittance as a share of the light; below 0: no holder, the
    // film reaches the scan's edges.
    float holder = 0.004f;
    // Bare light past the holder (a light table round it), per side; with
    // no holder, right past the film.
    std::array<bool, 4> light{};
    Side next_side = Side::None;
    Next next = Next::None;
    float next_share = 0.0f;  // how much of the next frame shows, of the picture's width or height
    float gap = 0.03f;        // the film gap of touching frames, of the picture's width or height
    // Rebate round the picture: across (top and bottom) as a share of the
    // frame's height, along (left and right) of the frame's width. A picture
    // cut to itself has none.
    float rebate_across = 0.03f;
    float rebate_along = 0.025f;
    Band band = Band::None;
    float band_share = 0.0f;
    float band_place = 0.5f;  // where a thin band lies, of the picture's height or width
    // Sprocket holes: bare light in the rebates along the strip (set
    // `rebate_across` to the 35 mm rebate, 5.5 mm of 35).
    Holes holes = Holes::None;
    float turn_degrees = 0.0f;
    float exposure = 1.0f;  // the scan's exposure: 4 clips the film base

    // What the film-type guess, the film base and the black point read.
    // A grey print or black-and-white slide scanned as it is: the picture is
    // positive and the rebate is its white border at `border` (1 clips).
    bool positive = false;
    float border = 0.85f;
    float scene_light = 1.0f;  // the scene's light: a night scene is a few per cent
    float mottle = 0.0f;       // a grey-brown holder whose level varies by this share in blotches
    float halo = 0.0f;         // the scan sharpened: edges overshoot by this share of their step
    float falloff = 0.0f;      // the light falls off by this share toward the bottom-right corner
};

// A made scan and the truth about it, in pixels of the scan.
struct Made {
    corvel_engine::image::Image image;
    // Where the picture lies; for a turned scan the box round it and the box
    // inside it.
    corvel_engine::analysis::FrameRect picture_outer;
    corvel_engine::analysis::FrameRect picture_inner;
    bool picture_only = false;  // no film base nor holder in the scan
};

// The photos of the shared test data, decoded and made linear, their long
// edge `long_edge` pixels; empty when the folder holds none.
std::vector<corvel_engine::image::Image> photos(const std::filesystem::path& folder, std::uint32_t long_edge);

Made make(const corvel_engine::image::Image& photo, const Layout& layout, const FilmModel& model);

// A short name of the layout for tables and traces.
std::string name_of(const Layout& layout);

}  // namespace scan_layouts
