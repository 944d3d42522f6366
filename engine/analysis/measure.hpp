// A frame's measurement: the entry point of the film analysis.
//
// `analyze` takes a reduced working copy of the scan, already prepared for
// the settings, corrects lens vignetting on a copy when the settings ask for
// it, and `measure`s it: negatives go to the negative analysis, slides are
// measured here from luma and channel percentiles, and positives keep the
// identity levels. A picked neutral point re-balances the whites of slides
// and positives from process version 3 on.
//
// Pure functions; only the vignetting pre-pass runs on the loop pool.
#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/analysis/base.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/analysis/reading/reading.hpp"
#include "engine/core/types.hpp"

namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::settings {
struct ConversionSettings;
}

namespace corvel_engine::analysis {

Analysis analyze(const image::Image& image, const settings::ConversionSettings& settings);

// What the measurement of a negative and the film-type guess each find on
// one image and the other reads again: the frame of a negative
// (`detect_frame(image, FrameFilm::Negative)`), the pictures found inside
// it, the film base read as grey over a frame (see `grey_base`), which
// the guess reads of a grey scan as the analysis of a black-and-white
// negative does, the sprocket holes of a frame (see `frame_holes`),
// which the film base and the guess both leave out, and the scan's reading
// (see `scan_reading`), whose bare light the frame, the film base and the
// guess set aside where the frame's edge shows none, and the light among
// the brightest samples of a frame (see `brightest_light`), which a colour
// film's base and the guess both tell the bare light by. Kept for the image
// of `pictures`; the image must not change while they are kept.
struct Findings {
    explicit Findings(const image::Image& image) : pictures(image) {}
    // What `other` keeps, kept again for `image` (the same pixels).
    Findings(const Findings& other, const image::Image& image)
        : negative_frame(other.negative_frame),
          pictures(other.pictures, image),
          grey_bases(other.grey_bases),
          holes(other.holes),
          reading(other.reading),
          brightest_lights(other.brightest_lights) {}
    Findings(const Findings&) = delete;
    Findings& operator=(const Findings&) = delete;

    std::optional<FrameRect> negative_frame;
    picture::KeptPictures pictures;
    std::vector<std::pair<FrameRect, BaseDetection>> grey_bases;  // by the frame read over
    std::vector<std::pair<FrameRect, SprocketHoles>> holes;       // by the frame cut to the image
    std::optional<reading::ScanReading> reading;
    std::vector<std::pair<FrameRect, LightAmongBrightest>> brightest_lights;  // by the frame cut to the image

    // Keeps what `other` found (over the same pixels) that is not kept here.
    void keep_all(const Findings& other);
};

// The negative's frame of `image`, found once in `findings` when they are
// kept for it.
FrameRect negative_frame(const image::Image& image, Findings& findings);

// The scan's reading of `image` (`reading::read_scan`), made once: kept in
// `findings` when given and kept for `image`, else in `own`.
const reading::ScanReading& scan_reading(const image::Image& image, Findings* findings,
                                         std::optional<reading::ScanReading>& own);

// The film base inside `frame` read as grey, bare light judged by its
// brightness and the search allowed to widen, against the image's own clip
// level: `detect_base_detailed(image, frame, true, ClipLevel::of_image(image),
// true)`, found once per frame in `findings` when given and kept for `image`.
BaseDetection grey_base(const image::Image& image, const FrameRect& frame, Findings* findings);
// The same, the frame's sprocket holes (as `frame_holes` finds them) given
// by `holes` where the base is read, by a caller that keeps its own.
BaseDetection grey_base(const image::Image& image, const FrameRect& frame, Findings* findings,
                        const std::function<SprocketHoles()>& holes);

// The sprocket holes along the sides of `frame`, as `sprocket_holes` finds
// them on the frame cut to the image, found once per frame in `findings`
// when given and kept for `image`.
SprocketHoles frame_holes(const image::Image& image, const FrameRect& frame, Findings* findings);

// The light among the brightest samples of `frame`, neutral only allowed
// (`light_among_brightest(image, frame, true)`), found once per frame in
// `findings` when given and kept for `image`. It depends on the pixels of
// the frame cut to the image and the image's clip level alone, so the kept
// value is the one read afresh.
LightAmongBrightest brightest_light(const image::Image& image, const FrameRect& frame, Findings* findings);

// `analyze`, reading and keeping the frame and the pictures in `findings`
// where it measures `image` itself (not a copy corrected for vignetting).
Analysis analyze(const image::Image& image, const settings::ConversionSettings& settings, Findings& findings);

// The measurement without the vignetting pre-pass, by film type.
Analysis measure(const image::Image& image, const settings::ConversionSettings& settings);
// The same, reading and keeping `findings` (see `analyze`), when given.
Analysis measure(const image::Image& image, const settings::ConversionSettings& settings, Findings* findings);

Analysis analyze_slide(const image::Image& image, const settings::ConversionSettings& settings);

Analysis measure_positive(const image::Image& image, const settings::ConversionSettings& settings);

// Whites that make the mean colour around `point` (fractions of the image)
// neutral: each channel's range scaled by its ratio to the mean ratio, held
// within 0.25..4.
Rgb picked_white(const image::Image& image, const Rgb& black, const Rgb& white, Point point);

}  // namespace corvel_engine::analysis
