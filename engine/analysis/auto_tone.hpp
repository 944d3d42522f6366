// Automatic tone and the clipping probe, both on a small copy of one frame.
//
// The copy is the scan's analysis proxy reduced to at most 400 pixels on its
// long edge and prepared for the settings; `scale` is its width over the full
// scan's width and goes to `convert_at` unchanged.
//
// `auto_tone` proposes the six Tone sliders by rendering the copy again and
// again with trial values and reading each rendered result (a `Levels`):
// exposure moves the median half-way towards 0.45, contrast brings a too flat
// or too steep interquartile spread into range, highlights pull back a large
// share of near-white pixels, shadows lift a crushed darkest tenth. Slides
// and positives also hold exposure and contrast to the clipping they had at
// the start. Every search is the same bisection (`solve`), run with a fixed
// number of trials so that the answer does not depend on timing.
//
// `white_share` renders the copy once with the caller's tone and returns the
// share of pixels that clip to white; the roll analysis uses it to find
// frames that a shared contrast clips.
//
// Both are pure functions of their arguments; trials run one after another,
// each spread over the loop pool by the chain and the encoder. The only
// failure is a render that does not fit in memory.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "engine/convert/chain.hpp"

namespace corvel_engine::auto_tone {

// Slider values for the six Tone controls, in the units of the like-named
// `ConversionSettings` fields.
struct AutoTone {
    float exposure = 0.0f;
    float contrast = 0.0f;
    float highlights = 0.0f;
    float shadows = 0.0f;
    float whites = 0.0f;
    float blacks = 0.0f;
    friend bool operator==(const AutoTone&, const AutoTone&) = default;
};

// The highest 16-bit output sample that does not count as clipped.
inline constexpr std::uint16_t clip_level = 64550;

// The measurement of one rendered trial (not the levels control of the
// adjustments).
struct Levels {
    // Per pixel (0.2126 R + 0.7152 G + 0.0722 B) / 65535 of the encoded
    // 16-bit samples, in f32, sorted ascending.
    std::vector<float> luma;
    // Share of pixels with any sample above `clip_level`.
    float clipped = 0.0f;

    // From encoded samples, three per pixel in R, G, B order, row after row.
    static Levels of(std::span<const std::uint16_t> samples);

    // The luma at fraction p of the sorted values: index round(p (n - 1)),
    // formed in f32, halves away from zero; 0 without pixels.
    float value_at(float p) const;
    // The share of pixels whose luma is above t; 0 without pixels.
    float above(float t) const;
};

// The share of pixels, three samples each, with any sample above
// `clip_level`; 0 without pixels.
float clipped_share(std::span<const std::uint16_t> samples);

// The bisection every tone search uses. `measure(x)` renders a trial with the
// searched slider at x and reads one number from it. The two ends are tried
// first, lo then hi; the measure counts as rising when measure(lo) <=
// measure(hi). When the target lies beyond either end's value that end is
// the answer (2 trials); otherwise the interval is halved exactly 12 times,
// keeping the half where the measure crosses the target, and the answer is
// the middle of the last interval (14 trials). No tolerance, no early stop.
template <class Measure>
float solve(float lo, float hi, float target, Measure&& measure) {
    const float f_lo = measure(lo);
    const float f_hi = measure(hi);
    const bool rising = f_lo <= f_hi;
    if (rising) {
        if (f_lo >= target) return lo;
        if (f_hi <= target) return hi;
    } else {
        if (f_hi >= target) return hi;
        if (f_lo <= target) return lo;
    }
    for (int i = 0; i < 12; ++i) {
        const float mid = (lo + hi) / 2.0f;
        if ((measure(mid) >= target) != rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) / 2.0f;
}

// The proposed Tone values for the prepared copy rendered with `settings`
// and `analysis`. Exposure comes back as a multiple of 0.05 within the
// searched range, contrast, highlights and shadows as whole numbers, whites
// and blacks as 0. The caller's settings are not changed.
std::expected<AutoTone, convert::ConvertError> auto_tone(const image::Image& image,
                                                         const settings::ConversionSettings& settings,
                                                         const analysis::Analysis& analysis, float scale);

// The share (0..1) of the copy's pixels that clip to white when it is
// measured and rendered with `settings`, without dust healing or grain.
std::expected<float, convert::ConvertError> white_share(const image::Image& image,
                                                        const settings::ConversionSettings& settings,
                                                        float scale);

}  // namespace corvel_engine::auto_tone
