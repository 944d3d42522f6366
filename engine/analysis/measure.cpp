/*
 * Measures a frame by film type and keeps partial results for reuse. `analyze` corrects vignetting
 * on a copy when needed and hands the pixels to `measure`, which passes negatives on and treats
 * slides and positives here. The lookups share one pattern: when the findings belong to the very
 * image object given, a stored result is returned or a new one stored; otherwise the value is
 * worked out without them. They write to the findings without a lock, so one `Findings` must not
 * serve two threads at once.
 */
#include "engine/analysis/measure.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/analysis/base.hpp"
#include "engine/analysis/frame.hpp"
#include "engine/analysis/negative.hpp"
#include "engine/analysis/sprocket_holes.hpp"
#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/settings/settings.hpp"

namespace corvel_engine::analysis {

namespace {

// Rec. 2020 luma, the working space's.
constexpr float luma_r = 0.2627f;
constexpr float luma_g = 0.678f;
constexpr float luma_b = 0.0593f;

// Callers dereference `neutral_point` only after this returns true. Before process version 3 a
// pick on a slide or positive has no effect.
bool neutral_applies(const settings::ConversionSettings& settings) {
    return settings.process_version >= 3 && settings.neutral_point.has_value();
}

}  // namespace

// What is kept here wins: a value or frame already present is not replaced, and the rest is added.
// Frames are matched by equality.
void Findings::keep_all(const Findings& other) {
    if (!negative_frame) negative_frame = other.negative_frame;
    pictures.keep_all(other.pictures);
    for (const auto& [frame, found] : other.grey_bases) {
        const bool known = std::any_of(grey_bases.begin(), grey_bases.end(),
                                       [&](const auto& kept) { return kept.first == frame; });
        if (!known) grey_bases.emplace_back(frame, found);
    }
    for (const auto& [frame, found] : other.holes) {
        const bool known =
            std::any_of(holes.begin(), holes.end(), [&](const auto& kept) { return kept.first == frame; });
        if (!known) holes.emplace_back(frame, found);
    }
    if (!reading) reading = other.reading;
    for (const auto& [frame, found] : other.brightest_lights) {
        const bool known = std::any_of(brightest_lights.begin(), brightest_lights.end(),
                                       [&](const auto& kept) { return kept.first == frame; });
        if (!known) brightest_lights.emplace_back(frame, found);
    }
}

const reading::ScanReading& scan_reading(const image::Image& image, Findings* findings,
                                         std::optional<reading::ScanReading>& own) {
    // Images are compared by address, so a copy with equal pixels counts as another image. The
    // returned reference points into `findings` or `own`, whichever was chosen, and must not
    // outlive it.
    std::optional<reading::ScanReading>& kept =
        findings && &findings->pictures.image() == &image ? findings->reading : own;
    if (!kept) kept = reading::read_scan(image);
    return *kept;
}

SprocketHoles frame_holes(const image::Image& image, const FrameRect& frame, Findings* findings) {
    // The cut frame is the search key, so two frames that differ only outside the image share one
    // entry.
    const FrameRect cut = clamp_to_image(frame, image.width, image.height);
    if (!findings || &findings->pictures.image() != &image) return sprocket_holes(image, cut);
    for (const auto& [at, found] : findings->holes) {
        if (at == cut) return found;
    }
    findings->holes.emplace_back(cut, sprocket_holes(image, cut));
    return findings->holes.back().second;
}

LightAmongBrightest brightest_light(const image::Image& image, const FrameRect& frame, Findings* findings) {
    const FrameRect cut = clamp_to_image(frame, image.width, image.height);
    if (!findings || &findings->pictures.image() != &image) return light_among_brightest(image, cut, true);
    for (const auto& [at, found] : findings->brightest_lights) {
        if (at == cut) return found;
    }
    findings->brightest_lights.emplace_back(cut, light_among_brightest(image, cut, true));
    return findings->brightest_lights.back().second;
}

BaseDetection grey_base(const image::Image& image, const FrameRect& frame, Findings* findings) {
    // The holes are passed as a function, so they are looked up only if no base is kept for the
    // frame.
    return grey_base(image, frame, findings, [&] { return frame_holes(image, frame, findings); });
}

BaseDetection grey_base(const image::Image& image, const FrameRect& frame, Findings* findings,
                        const std::function<SprocketHoles()>& holes) {
    const auto read = [&] {
        return detect_base_detailed(image, frame, true, ClipLevel::of_image(image), true, holes());
    };
    if (!findings || &findings->pictures.image() != &image) return read();
    for (const auto& [at, found] : findings->grey_bases) {
        // Matched on the frame as given, not cut to the image as for the holes, so frames that are
        // cut alike still get entries of their own.
        if (at == frame) return found;
    }
    findings->grey_bases.emplace_back(frame, read());
    return findings->grey_bases.back().second;
}

FrameRect negative_frame(const image::Image& image, Findings& findings) {
    if (&findings.pictures.image() != &image) return detect_frame(image, FrameFilm::Negative);
    if (!findings.negative_frame) {
        // The scan is read only if the frame detection asks for its levels. The reading goes to
        // the slot `scan_reading` uses, so a later call there finds it.
        findings.negative_frame = detect_frame(image, FrameFilm::Negative, [&]() -> const reading::ScanLevels& {
            if (!findings.reading) findings.reading = reading::read_scan(image);
            return findings.reading->levels;
        });
    }
    return *findings.negative_frame;
}

Analysis analyze(const image::Image& image, const settings::ConversionSettings& settings) {
    const lens::LensOp op = lens::LensOp::make(settings.lens, image.width, image.height);
    if (op.stops != 0.0f) {
        image::Image corrected = image;
        lens::apply_vignetting(corrected, op);
        return measure(corrected, settings);
    }
    return measure(image, settings);
}

Analysis analyze(const image::Image& image, const settings::ConversionSettings& settings, Findings& findings) {
    const lens::LensOp op = lens::LensOp::make(settings.lens, image.width, image.height);
    if (op.stops != 0.0f) {
        image::Image corrected = image;
        lens::apply_vignetting(corrected, op);
        // The findings hold results for the uncorrected pixels, so they are not passed on with the
        // corrected copy.
        return measure(corrected, settings);
    }
    return measure(image, settings, &findings);
}

Analysis measure(const image::Image& image, const settings::ConversionSettings& settings) {
    return measure(image, settings, nullptr);
}

Analysis measure(const image::Image& image, const settings::ConversionSettings& settings, Findings* findings) {
    switch (settings.film_type) {
        case settings::FilmType::ColorNegative:
            return analyze_negative(image, settings, false, findings);
        case settings::FilmType::BlackAndWhite:
            return analyze_negative(image, settings, true, findings);
        case settings::FilmType::Slide:
            return analyze_slide(image, settings);
        case settings::FilmType::Positive:
            break;
    }
    return measure_positive(image, settings);
}

Analysis analyze_slide(const image::Image& image, const settings::ConversionSettings& settings) {
    const FrameRect frame = detect_frame(image);
    const FrameRect area = clamp_to_image(frame.inset(settings.analysis_margin), image.width, image.height);
    const SampleGrid grid = sample_grid(area);
    std::vector<float> lumas, r, g, b;
    lumas.reserve(grid.size());
    r.reserve(grid.size());
    g.reserve(grid.size());
    b.reserve(grid.size());
    for (const GridPosition pos : grid) {
        const float* p = image.data.data() + (std::size_t{pos.y} * image.width + pos.x) * 3;
        lumas.push_back(luma_r * p[0] + luma_g * p[1] + luma_b * p[2]);
        r.push_back(p[0]);
        g.push_back(p[1]);
        b.push_back(p[2]);
    }
    const float level = percentile(lumas, settings.black_percentile);
    // Each white is held at least 0.001 above the common black level, so that its range stays
    // above zero: with black at 0.02, a white of 0.015 becomes 0.021.
    const float floor = level + 0.001f;
    Rgb white{num::fmax(percentile(r, settings.white_percentile), floor),
              num::fmax(percentile(g, settings.white_percentile), floor),
              num::fmax(percentile(b, settings.white_percentile), floor)};
    if (settings.process_version >= 3 && settings.balance == settings::BalanceMode::FilmBorder) {
        // A slide's colour is not balanced by its whites.
        const float top = num::fmax(num::fmax(white.r, white.g), white.b);
        // Whites of 0.9, 0.8 and 0.7 all become 0.9, so the three channels are scaled alike.
        white = {top, top, top};
    }
    const Rgb black{level, level, level};
    if (neutral_applies(settings)) white = picked_white(image, black, white, *settings.neutral_point);

    Analysis a;
    a.base = {1.0f, 1.0f, 1.0f};
    a.black = black;
    a.white = white;
    // The detected frame is stored, without the margin that the samples were taken inside.
    a.frame = frame.normalized(image.width, image.height);
    return a;
}

Analysis measure_positive(const image::Image& image, const settings::ConversionSettings& settings) {
    Analysis a;
    a.base = {1.0f, 1.0f, 1.0f};
    a.black = {};
    a.white = {1.0f, 1.0f, 1.0f};
    if (neutral_applies(settings)) a.white = picked_white(image, a.black, a.white, *settings.neutral_point);
    return a;
}

// Finds where the picked colour lies in each channel's range, then moves each white so that the
// three positions meet at their mean. With black 0, white 1 and a mean colour of 0.4, 0.5, 0.6 the
// mean ratio is 0.5, the factors are 0.8, 1 and 1.2, and 0.4 / 0.8, 0.5 / 1 and 0.6 / 1.2 all give
// 0.5.
Rgb picked_white(const image::Image& image, const Rgb& black, const Rgb& white, Point point) {
    const Rgb m = mean_around(image, point.x, point.y);
    // The lower limits avoid a division by a zero range and keep each ratio above 0, so the mean
    // `a` can be divided by.
    const auto ratio = [](float mc, float bc, float wc) { return num::fmax((mc - bc) / num::fmax(wc - bc, 1e-6f), 1e-4f); };
    const Rgb r{ratio(m.r, black.r, white.r), ratio(m.g, black.g, white.g), ratio(m.b, black.b, white.b)};
    const float a = (r.r + r.g + r.b) / 3.0f;
    // With ratios of 0.01, 0.5 and 0.99 the first factor would be 0.02 and is held at 0.25; the
    // pick is then only partly neutralised.
    const auto scaled = [&](float rc, float bc, float wc) { return bc + num::clamp(rc / a, 0.25f, 4.0f) * (wc - bc); };
    return {scaled(r.r, black.r, white.r), scaled(r.g, black.g, white.g), scaled(r.b, black.b, white.b)};
}

}  // namespace corvel_engine::analysis
