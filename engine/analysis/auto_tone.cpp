#include "engine/analysis/auto_tone.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/analysis/measure.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"
#include "engine/output/encode.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::auto_tone {

namespace {

using settings::ConversionSettings;
using settings::FilmType;

// Pixels per work item of the per-pixel reads: fixed, so that the clip count
// is summed over the same chunks whatever the pool does.
constexpr std::size_t chunk_pixels = 8192;

bool any_clipped(const std::uint16_t* p) { return p[0] > clip_level || p[1] > clip_level || p[2] > clip_level; }

float share(std::size_t count, std::size_t pixels) {
    return static_cast<float>(count) / static_cast<float>(std::max<std::size_t>(pixels, 1));
}

// Ascending sort in the total order of floats, by the bits: a least
// significant digit radix sort over keys that order like the numbers (the
// sign bit flipped for positives, every bit for negatives). Linear in the
// pixel count, which matters with several dozen trials per call.
void sort_ascending(std::vector<float>& values) {
    const std::size_t n = values.size();
    std::vector<std::uint32_t> keys(n), spare(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(values[i]);
        keys[i] = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    }
    constexpr int digit_bits = 11;
    constexpr std::uint32_t digits = 1u << digit_bits;
    for (int shift = 0; shift < 32; shift += digit_bits) {
        std::vector<std::size_t> start(digits + 1, 0);
        for (const std::uint32_t k : keys) ++start[((k >> shift) & (digits - 1)) + 1];
        for (std::uint32_t d = 0; d < digits; ++d) start[d + 1] += start[d];
        for (const std::uint32_t k : keys) spare[start[(k >> shift) & (digits - 1)]++] = k;
        keys.swap(spare);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t k = keys[i];
        values[i] = std::bit_cast<float>((k & 0x80000000u) != 0 ? k & 0x7fffffffu : ~k);
    }
}

// A render of the copy, 16-bit sRGB with the gamut handling every conversion
// of this film uses.
std::expected<core::Buffer<std::uint16_t>, convert::ConvertError> render(const image::Image& image,
                                                                        const ConversionSettings& s,
                                                                        const analysis::Analysis& analysis,
                                                                        float scale) {
    auto converted = convert::convert_at(image, s, analysis, scale);
    if (!converted) return std::unexpected(std::move(converted.error()));
    return output::encode_u16_for(*converted, settings::OutputSpace::Srgb,
                                  output::gamut_for(s.process_version, s.film_type));
}

// The trial renders of one call: the copy, its analysis and scale, and the
// trial settings whose tone fields the searches move. After a failed render
// every later trial reads as an empty one and the failure is kept for the
// caller.
class Trials {
  public:
    Trials(const image::Image& image, const ConversionSettings& s, const analysis::Analysis& analysis, float scale)
        : settings(s), image_(image), analysis_(analysis), scale_(scale) {
        settings.spots.clear();
        settings.exposure = 0.0f;
        settings.contrast = 0.0f;
        settings.highlights = 0.0f;
        settings.shadows = 0.0f;
        settings.whites = 0.0f;
        settings.blacks = 0.0f;
        settings.vignette = effects::Vignette{};
        settings.grain = effects::Grain{};
    }

    Levels run() {
        if (error_) return {};
        auto samples = render(image_, settings, analysis_, scale_);
        if (!samples) {
            error_ = std::move(samples.error());
            return {};
        }
        return Levels::of(*samples);
    }

    // `solve` over one tone field of the trial settings, with `read` taking
    // the measure from each trial's levels.
    template <class Read>
    float solve_field(float ConversionSettings::*field, float lo, float hi, float target, Read read) {
        return solve(lo, hi, target, [&](float x) {
            settings.*field = x;
            return read(run());
        });
    }

    const std::optional<convert::ConvertError>& error() const { return error_; }

    ConversionSettings settings;

  private:
    const image::Image& image_;
    const analysis::Analysis& analysis_;
    float scale_;
    std::optional<convert::ConvertError> error_;
};

// A rounded slider value with a negative zero made positive: a search that
// closes in on 0 from below would otherwise hand the slider -0.
float whole(float rounded) { return rounded + 0.0f; }

float median(const Levels& l) { return l.value_at(0.5f); }
float spread(const Levels& l) { return l.value_at(0.75f) - l.value_at(0.25f); }
float clipped(const Levels& l) { return l.clipped; }
float tenth(const Levels& l) { return l.value_at(0.1f); }

}  // namespace

float clipped_share(std::span<const std::uint16_t> samples) {
    const std::size_t n = samples.size() / 3;
    const std::size_t chunks = (n + chunk_pixels - 1) / chunk_pixels;
    std::vector<std::size_t> counts(chunks, 0);
    parallel::for_rows(chunks, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            const std::size_t last = std::min(n, (c + 1) * chunk_pixels);
            std::size_t count = 0;
            for (std::size_t i = c * chunk_pixels; i < last; ++i) count += any_clipped(samples.data() + 3 * i) ? 1 : 0;
            counts[c] = count;
        }
    });
    std::size_t total = 0;
    for (const std::size_t c : counts) total += c;
    return share(total, n);
}

Levels Levels::of(std::span<const std::uint16_t> samples) {
    const std::size_t n = samples.size() / 3;
    Levels levels;
    levels.luma.resize(n);
    float* const luma = levels.luma.data();
    const std::uint16_t* const s = samples.data();
    parallel::for_rows(
        n,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const std::uint16_t* p = s + 3 * i;
                luma[i] = (0.2126f * static_cast<float>(p[0]) + 0.7152f * static_cast<float>(p[1]) +
                           0.0722f * static_cast<float>(p[2])) /
                          65535.0f;
            }
        },
        chunk_pixels);
    sort_ascending(levels.luma);
    levels.clipped = clipped_share(samples);
    return levels;
}

float Levels::value_at(float p) const {
    if (luma.empty()) return 0.0f;
    const float index = num::round_half_away(p * static_cast<float>(luma.size() - 1));
    return luma[std::min(num::saturate_cast<std::size_t>(index), luma.size() - 1)];
}

float Levels::above(float t) const {
    const auto first_greater = std::upper_bound(luma.begin(), luma.end(), t);
    return share(static_cast<std::size_t>(luma.end() - first_greater), luma.size());
}

std::expected<AutoTone, convert::ConvertError> auto_tone(const image::Image& image,
                                                         const settings::ConversionSettings& settings,
                                                         const analysis::Analysis& analysis, float scale) {
    Trials trials(image, settings, analysis, scale);
    ConversionSettings& s = trials.settings;
    const bool positive = s.film_type > FilmType::BlackAndWhite;  // slides and positives

    // The starting point: the frame's median and its clipping, with a small
    // allowance that slides and positives may not exceed.
    const Levels start = trials.run();
    const float m0 = median(start);
    const float allowance = start.clipped + 0.005f;

    // Exposure: half-way from the frame's median to 0.45.
    const float exposure_hi = s.film_type == FilmType::BlackAndWhite ? 0.5f : 1.0f;
    s.exposure = trials.solve_field(&ConversionSettings::exposure, -1.0f, exposure_hi, m0 + (0.45f - m0) * 0.5f, median);
    if (positive && s.exposure > 0.0f && trials.run().clipped > allowance) {
        const float limit = trials.solve_field(&ConversionSettings::exposure, 0.0f, s.exposure, allowance, clipped);
        s.exposure = std::floor(limit * 20.0f) / 20.0f;
    }

    // Contrast: an interquartile spread outside 0.18..0.58 is brought to
    // 0.24 or 0.5.
    const float s0 = spread(trials.run());
    if (s0 < 0.18f) {
        s.contrast = trials.solve_field(&ConversionSettings::contrast, 0.0f, 30.0f, 0.24f, spread);
    } else if (s0 > 0.58f) {
        s.contrast = trials.solve_field(&ConversionSettings::contrast, -25.0f, 0.0f, 0.5f, spread);
    }
    if (positive && s.contrast > 0.0f && trials.run().clipped > allowance) {
        const float limit = trials.solve_field(&ConversionSettings::contrast, 0.0f, s.contrast, allowance, clipped);
        s.contrast = std::floor(limit);
    }

    // Highlights: negatives by the share above 0.985 luma, slides and
    // positives by their clipping.
    const auto highlight_share = [positive](const Levels& l) { return positive ? l.clipped : l.above(0.985f); };
    const float h0 = highlight_share(trials.run());
    if (h0 > 0.03f) {
        s.highlights = trials.solve_field(&ConversionSettings::highlights, -60.0f, 0.0f, 0.02f, highlight_share);
        // Highlights that take back less than a third of the excess
        // clipping are not worth their flattening.
        if (positive && trials.run().clipped > h0 - (h0 - 0.02f) / 3.0f) s.highlights = 0.0f;
    }

    // Shadows: lift a darkest tenth below 0.05 to 0.07.
    if (tenth(trials.run()) < 0.05f) {
        s.shadows = trials.solve_field(&ConversionSettings::shadows, 0.0f, 40.0f, 0.07f, tenth);
    }

    if (trials.error()) return std::unexpected(*trials.error());
    AutoTone tone;
    tone.exposure = whole(num::round_half_away(s.exposure * 20.0f)) / 20.0f;
    tone.contrast = whole(num::round_half_away(s.contrast));
    tone.highlights = whole(num::round_half_away(s.highlights));
    tone.shadows = whole(num::round_half_away(s.shadows));
    return tone;
}

std::expected<float, convert::ConvertError> white_share(const image::Image& image,
                                                        const settings::ConversionSettings& settings,
                                                        float scale) {
    if (image.pixel_count() == 0) return 0.0f;
    ConversionSettings s = settings;
    s.spots.clear();
    s.grain = effects::Grain{};
    const analysis::Analysis measured = analysis::analyze(image, s);
    const auto samples = render(image, s, measured, scale);
    if (!samples) return std::unexpected(samples.error());
    return clipped_share(*samples);
}

}  // namespace corvel_engine::auto_tone
