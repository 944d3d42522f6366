// Scans of film laid out as photographers scan it, made from real photos:
// the film in a holder or on a light table, with the next frame of the strip
// past a bar or touching, rebates of every width, pictures cut to themselves
// with dark bands, turned or exposed off, 35 mm strips showing their sprocket
// holes, half-frame strips, mounted slides and prints with their border,
// under lamps that fall off, with fogged rebates and mottled holders. Each
// scan says where its film and its picture lie, what lies past the picture
// on each side and where film base shows, so that a test can judge what the
// analysis finds.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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
    Sky,        // a flat bright sky over the top, `band_share` of the height
    // Dark (no light, but the film's fog and flare) where the picture
    // reaches its edges:
    Vignette,  // the corners, past `band_share` of the way from the centre to a corner
    DarkRoom,  // along the left, the right and the bottom, `band_share` each (a dark room round a window)
    // A flat bright sky over the upper half, and clear film along the
    // bottom `band_share` of the height (a dark horizon).
    Horizon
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
    // A grey print or black-and-white slide scanned as it is (with film
    // `Colour`, a colour print): the picture is positive and the rebate is
    // its white border at `border` (1 clips).
    bool positive = false;
    float border = 0.85f;
    float scene_light = 1.0f;  // the scene's light: a night scene is a few per cent
    float mottle = 0.0f;       // a grey-brown holder whose level varies by this share in blotches
    float halo = 0.0f;         // the scan sharpened: edges overshoot by this share of their step
    float falloff = 0.0f;      // the light falls off by this share toward the bottom-right corner
    // Where the light falls off toward: weights of the scan's x and y that
    // sum to 1 in size; a negative weight falls toward the start of its axis.
    std::array<float, 2> falloff_toward{0.5f, 0.5f};
    float radial = 0.0f;  // the light falls off by this share more at the scan's corners, as r squared
    // Each value of the scan varies by this share up and down (the film's
    // grain and the scanner's noise), in a pattern `grain_seed` picks.
    float grain = 0.02f;
    std::uint32_t grain_seed = 0;
    // Rebates fogged (light piping in from the film's edge): denser than
    // the film base by up to this many decades, in blotches, along the
    // sides `fog_sides` marks.
    float fog = 0.0f;
    std::array<bool, 4> fog_sides{};
    float frame_mm = 36.0f;  // the picture's length along the strip, for the pitch of its sprocket holes
    // Lamps in the scene, at its brightest whatever the scene's light: small
    // squares `lamp_size` of the picture's long edge across, centred at
    // these places (shares of its width and height). A print shows them at
    // its paper's white, a negative as its densest film.
    std::vector<std::array<float, 2>> lamps{};
    float lamp_size = 0.01f;
};

// What lies past the picture on one side, outward.
enum class Past : std::uint8_t { Edge, Rebate, Holder, Light, Bar, Gap, Neighbour };

// A made scan and the truth about it, in pixels of the scan.
struct Made {
    corvel_engine::image::Image image;
    // Where the picture lies; for a turned scan the box round it and the box
    // inside it.
    corvel_engine::analysis::FrameRect picture_outer;
    corvel_engine::analysis::FrameRect picture_inner;
    bool picture_only = false;  // no film base nor holder in the scan
    // Per side (the order of `Side`): what lies past the picture, from the
    // picture out to the scan's edge, with its width in pixels of the scan
    // before the turn; whether film base shows there (an unfogged rebate,
    // the gap to the next frame).
    std::array<std::vector<std::pair<Past, std::uint32_t>>, 4> outward;
    std::array<bool, 4> base_shown{};
    // Per side, the share of the picture's outermost line that is at the
    // film base's level within the grain: near 1, the picture's own content
    // there has every sign of a rebate.
    std::array<float, 4> base_like{};
};

// A photo of the shared test data, by its file's name (without extension),
// made linear in several shapes.
struct Photo {
    std::string name;
    std::vector<corvel_engine::image::Image> shapes;  // by the shapes asked for
};

// A shape to make a photo in: the middle of it cut to `aspect` (width over
// height; 0 keeps the photo's own), then `long_edge` pixels on its longer side.
struct Shape {
    std::uint32_t long_edge = 0;
    float aspect = 0.0f;
};

// The shared photos, each decoded once and made in every shape of `shapes`;
// empty when the folder holds none.
std::vector<Photo> named_photos(const std::filesystem::path& folder, const std::vector<Shape>& shapes);

// The middle of `photo` cut to `aspect` (width over height).
corvel_engine::image::Image cut_to_aspect(const corvel_engine::image::Image& photo, float aspect);

// The photos of the shared test data, decoded and made linear, their long
// edge `long_edge` pixels; empty when the folder holds none.
std::vector<corvel_engine::image::Image> photos(const std::filesystem::path& folder, std::uint32_t long_edge);

Made make(const corvel_engine::image::Image& photo, const Layout& layout, const FilmModel& model);

// How far a crop (fractions of the scan) lies from the picture on each side
// (the order of `Side`), in pixels of the scan: above 0 past the picture's
// outer box (what lies past the picture is kept), below 0 inside its inner
// box (the picture is cut), 0 between the two.
std::array<float, 4> crop_offsets(const Made& made, const corvel_engine::settings::CropRect& crop);

// The same in per cent of the picture's width (left, right) or height (top,
// bottom).
std::array<float, 4> crop_error(const Made& made, const corvel_engine::settings::CropRect& crop);

// Writes a scan as a scanner's 16-bit TIFF without a profile; false when it
// could not be written.
bool write_scan(const std::filesystem::path& path, const corvel_engine::image::Image& scan);

// A scan as the program reads it from a scanner's 16-bit TIFF without a
// profile: written to a temporary file and decoded. The reader takes it as
// linear only when it shows a colour negative's orange, and as sRGB
// otherwise (`srgb`). None when the file could not be written or read.
struct ReadBack {
    corvel_engine::image::Image image;
    bool srgb = false;
};
std::optional<ReadBack> read_from_file(const corvel_engine::image::Image& scan);

// A short name of the layout for tables and traces.
std::string name_of(const Layout& layout);

}  // namespace scan_layouts
