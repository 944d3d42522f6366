// The film base: the colour of the unexposed film.
//
// For a colour negative the base is the orange mask, for a black-and-white
// negative its grey. In a scan it is the brightest substantial area of the
// film, usually the rebate around the picture. Two things look like it and
// are set aside here: clipped pixels (the sensor or the flat-field correction
// saturated), judged per pixel by a `ClipLevel`, and bare light shining past
// the film edge or through the sprocket holes, which is brighter still and,
// in colour, far less orange than the film.
//
// A sample's brightness is the plain sum R + G + B; a tint is
// log10(max(R, 1e-6) / max(B, 1e-6)), positive for orange. Everything here is
// a pure function on the caller's thread and never fails.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>
#include "engine/analysis/analysis.hpp"
#include "engine/analysis/sprocket_holes.hpp"
#include "engine/core/types.hpp"
#include "engine/lens/lens_op.hpp"

namespace corvel_engine::flat_field {
struct FlatField;
}
namespace corvel_engine::image {
struct Image;
}
namespace corvel_engine::analysis::reading {
struct ScanLevels;
}

namespace corvel_engine::analysis {

// What saturation looks like at each pixel of a measured image: 0.98 times
// the flat-field gain times the lens vignetting gain applied to that pixel.
struct ClipLevel {
    std::optional<lens::LensOp> lens;  // set when the vignetting correction was applied
    std::shared_ptr<const flat_field::FlatField> flat_field;
    float width = 1.0f;  // the image's size, each at least 1
    float height = 1.0f;

    // No lens part, the image's flat field, the image's size.
    static ClipLevel of_image(const image::Image& image);

    bool clipped(std::uint32_t x, std::uint32_t y, const Rgb& rgb) const {
        // Without gains the level is the same at every pixel.
        if (!lens && !flat_field) return rgb.r >= fraction || rgb.g >= fraction || rgb.b >= fraction;
        return clipped_under_gains(x, y, rgb);
    }

    static constexpr float fraction = 0.98f;

  private:
    bool clipped_under_gains(std::uint32_t x, std::uint32_t y, const Rgb& rgb) const;
};

struct BaseDetection {
    Rgb base{0.98f, 0.98f, 0.98f};
    float border_share = 0.0f;  // share of the chosen samples in the frame's outer 12 % band
    bool bare_light = false;    // the brightest samples were set aside or widened past
    friend bool operator==(const BaseDetection&, const BaseDetection&) = default;
};

// The film base inside `frame`. `monochrome` judges bare light by brightness
// instead of tint; `widen` lets the search fall back past the exclusion
// around clipped and bare-light cells and grow the brightest set.
BaseDetection detect_base_detailed(const image::Image& image, const FrameRect& frame, bool monochrome,
                                   const ClipLevel& clip, bool widen);
// The same, the sprocket holes of `frame` (as `sprocket_holes` finds them on
// the frame cut to the image) found already.
BaseDetection detect_base_detailed(const image::Image& image, const FrameRect& frame, bool monochrome,
                                   const ClipLevel& clip, bool widen, const SprocketHoles& holes);

// The base of `detect_base_detailed` with the image's own clip level, widening.
Rgb detect_base(const image::Image& image, const FrameRect& frame, bool monochrome);

// Bare light at the frame's edge, told from the film by its tint: the less
// orange group of the brightest samples when their tints split by more than
// 0.12 and at least 75 % of that group lies within 6 % of the frame's edge.
struct EdgeLight {
    float tint = 0.0f;        // the light's mean tint
    float tint_mid = 0.0f;    // halfway between the light's tint and the film's
    float brightness = 0.0f;  // the dimmest of the light's samples, R + G + B
    // Whether a colour is that light: as neutral and as bright.
    bool holds(const Rgb& c) const;
};

// The bare light at the frame's edge; none without at least 50 usable
// samples, without a clear split of the brightest tints, or when the neutral
// samples are not at the frame's edge (a neutral subject). With
// `neutral_only`, a brightest set all of one neutral tint (light wider than
// the film's brightest twentieth) counts too, at the edge.
std::optional<EdgeLight> neutral_light_at_edge(const image::Image& image, const FrameRect& frame, bool neutral_only);

// The light among the brightest samples of `frame`: the light at its edge
// (`neutral_light_at_edge`), and whether those samples hold neutral light at
// all, at the edge or inside the frame: the less orange group of a clear
// split of their tints within 0.1 of grey, or all of them that neutral.
struct LightAmongBrightest {
    std::optional<EdgeLight> at_edge;
    bool neutral = false;
};
LightAmongBrightest light_among_brightest(const image::Image& image, const FrameRect& frame, bool neutral_only);

// The bare light the scan's reading found along the scan's sides: light
// neutral (tint within 0.1) and as bright as its level less the lamp's
// fall across the scan (where the light lies on the dim side) and half of
// what sets light over the clearest film; none where the reading found no
// bare light. A frame the search could not find takes in the whole scan,
// and the light round a strip turned on a light table, or through its
// sprocket holes, then lies all round it and inside it, as a neutral
// subject would: the reading has told it from the film already.
std::optional<EdgeLight> bare_light_read(const reading::ScanLevels& levels);

// The bare light of colour film inside `frame`: the light at the frame's
// edge (`neutral_light_at_edge`, neutral only allowed), and where the edge
// shows none but the frame's brightest samples hold neutral light, the
// light the scan's reading found (`bare_light_read`). `levels` is asked
// for only then.
std::optional<EdgeLight> light_at_edge_or_read(const image::Image& image, const FrameRect& frame,
                                               const std::function<const reading::ScanLevels&()>& levels);
std::optional<EdgeLight> light_at_edge_or_read(const image::Image& image, const FrameRect& frame,
                                               const reading::ScanLevels& levels);
// The same with the frame's brightest samples read already
// (`light_among_brightest(image, frame, true)`).
std::optional<EdgeLight> light_at_edge_or_read(const LightAmongBrightest& brightest,
                                               const std::function<const reading::ScanLevels&()>& levels);

// `detect_base_detailed` with the sprocket holes found already, colour film
// read with `light` set aside as bare light (as `light_at_edge_or_read`
// finds it) in place of the light at the frame's edge alone.
BaseDetection detect_base_detailed(const image::Image& image, const FrameRect& frame, bool monochrome,
                                   const ClipLevel& clip, bool widen, const SprocketHoles& holes,
                                   const std::optional<EdgeLight>& light);

struct OrangeAgainstLight {
    float orange = 0.0f;        // tint of the film base minus the tint of the bare light
    float border_share = 0.0f;  // of the base detection
};

// How much more orange the film base is than the bare light beside it; none
// without at least 50 usable samples, without a clear split of the brightest
// tints, or when the neutral light is not at the frame's edge.
std::optional<OrangeAgainstLight> orange_against_light(const image::Image& image, const FrameRect& frame);

// The mean colour of a small square (half side max(1, long side / 200)
// pixels) around a point given in fractions of the image.
Rgb mean_around(const image::Image& image, float x, float y);

// The size of the brightest set out of `count` samples: 5 %, at least 50.
std::size_t brightest_set_size(std::size_t count);

// Two-means split of values (NaN ignored): the means (lo, hi) of the lower
// and upper groups after at most 20 rounds.
std::pair<float, float> split_two_groups(std::span<const float> values);

}  // namespace corvel_engine::analysis
