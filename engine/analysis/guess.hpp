// What film a scan shows: a colour negative, a black-and-white negative, a
// slide or a positive (a scan that is already positive, such as a lab scan).
//
// The guess weighs four measurements: how much more orange the film base is
// than the bare light at the frame's edge (camera RAW scans first), the tints
// of the brightest and of all samples, the colour spread and brightness
// contrast, and for other scans a test for a black-and-white negative whose
// grey base is the brightest area. Only an unsure guess may give way to its
// roll's vote. Pure functions; nothing fails.
#pragma once
#include <cstdint>
#include <optional>
#include "engine/analysis/analysis.hpp"
#include "engine/settings/film.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::picture {
class KeptPictures;
}

namespace corvel_engine::analysis {

struct Findings;  // measure.hpp

struct FilmGuess {
    settings::FilmType film_type = settings::FilmType::ColorNegative;
    bool sure = false;
    friend bool operator==(const FilmGuess&, const FilmGuess&) = default;
};

struct WhiteBalance {
    std::uint64_t n = 0;          // qualifying samples
    float highlight_tint = 0.0f;  // H: median tint of the brightest 1 %
    float cool_tint = 0.0f;       // Q: 10th percentile of the tint
    float median_tint = 0.0f;     // median of the tint
    float span = 0.0f;            // C: decades between near-brightest and near-darkest
};

struct BwOrSlide {
    FilmGuess guess;     // black_and_white or slide
    float spread = 0.0f;  // colour spread of the red and blue shares
};

FilmGuess guess_film(const image::Image& image, bool camera_raw);
// The same, over the frame `detect_frame(image, FrameFilm::Negative)` gave,
// for a caller that has it already.
FilmGuess guess_film(const image::Image& image, bool camera_raw, const FrameRect& frame);
// The same, the pictures it looks for found in `pictures` where they were
// found already (by `picture::detect_picture` over the same frame and a base
// of the same brightness sum), and kept there.
FilmGuess guess_film(const image::Image& image, bool camera_raw, const FrameRect& frame,
                     picture::KeptPictures& pictures);
// The same, over the negative's frame, the pictures and the grey bases
// kept in `findings` (see `Findings`) where they were found already, and
// kept there.
FilmGuess guess_film(const image::Image& image, bool camera_raw, Findings& findings);
settings::FilmType guess_film_type(const image::Image& image, bool camera_raw);

// Tint statistics over the frame inset by 2 %, in the working space; none
// when no sample is neither clipped nor black.
std::optional<WhiteBalance> white_balanced(const image::Image& image, const FrameRect& frame);

// Grey or coloured, over the frame inset by 10 %, in the working space.
BwOrSlide bw_or_slide(const image::Image& image, const FrameRect& frame);

}  // namespace corvel_engine::analysis
