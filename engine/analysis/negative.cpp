/*
 * Turns a negative into black and white points, slopes, exposure and neutral shift measured in
 * density, the log10 of the film base over the sample. `analyze_negative` keeps a fixed order: the
 * frame first, then the base, then the holder edges trimmed with that base, and the picture area
 * from the trimmed frame. Base and frame then go either to `film_border_process2` or to
 * `direct_method`, which samples densities, applies the density matrix and reads percentiles. The
 * frame, the holes and the light readings go through the `Findings` when they are kept for this
 * image.
 */
#include "engine/analysis/negative.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "engine/analysis/base.hpp"
#include "engine/analysis/frame.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/analysis/picture.hpp"
#include "engine/analysis/reading/reading.hpp"
#include "engine/analysis/select.hpp"
#include "engine/analysis/slope_stats.hpp"
#include "engine/core/numeric.hpp"
#include "engine/image/image.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/settings/settings.hpp"
#include "engine/spectral/density.hpp"

namespace corvel_engine::analysis {

namespace {

// About 0.6 * log10(2): the normalised density of one stop in the print.
constexpr float stop_density = 0.18061802f;
// Least distance in density between a black and a white point on the grey line or in a channel;
// the normalising divisions rely on it being above 0.
constexpr float min_range = 0.05f;

const float* pixel_at(const image::Image& image, std::uint32_t x, std::uint32_t y) {
    return image.data.data() + (std::size_t{y} * image.width + x) * 3;
}

// A sample equal to the base has density 0, one at a tenth of it 1, and one brighter than the base
// a negative density. The floor keeps a black sample finite.
float density(float base, float value) { return std::log10(base / num::fmax(value, 1e-6f)); }

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// The clip level of the measured image: with the lens part when the
// vignetting correction was applied to it.
ClipLevel clip_level(const image::Image& image, const settings::ConversionSettings& settings) {
    ClipLevel clip = ClipLevel::of_image(image);
    const float v = num::clamp(settings.lens.vignetting, -100.0f, 100.0f) / 100.0f;
    // `lens` stays unset at strength 0, and `analyze_negative` then may use the kept grey base,
    // which is read without a lens part.
    if (v != 0.0f) clip.lens = lens::LensOp::make(settings.lens, image.width, image.height);
    return clip;
}

// The mean colour of a picked rectangle; none when it holds no pixel.
std::optional<Rgb> rectangle_mean(const image::Image& image, const settings::BaseSetting::Rect& r, bool monochrome) {
    const auto w = static_cast<float>(image.width);
    const auto h = static_cast<float>(image.height);
    const auto x0 = num::saturate_cast<std::uint32_t>(num::clamp(r.x, 0.0f, 1.0f) * w);
    const auto y0 = num::saturate_cast<std::uint32_t>(num::clamp(r.y, 0.0f, 1.0f) * h);
    // The end is at least one pixel past the start, so a rectangle of no height still covers a
    // row. For one that starts at the bottom edge, y0 equals the height, the end is cut back to
    // it, and the rectangle is empty. The columns work the same way.
    const std::uint32_t y1 = std::min(
        std::max(num::saturate_cast<std::uint32_t>(num::clamp(r.y + r.h, 0.0f, 1.0f) * h), y0 + 1), image.height);
    const std::uint32_t x1 = std::min(
        std::max(num::saturate_cast<std::uint32_t>(num::clamp(r.x + r.w, 0.0f, 1.0f) * w), x0 + 1), image.width);
    if (!(y0 < y1 && x0 < x1)) return std::nullopt;
    double sr = 0.0, sg = 0.0, sb = 0.0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const float* p = pixel_at(image, x, y);
            if (monochrome) {
                const float m = ((p[0] + p[1]) + p[2]) / 3.0f;
                sr += m;
                sg += m;
                sb += m;
            } else {
                sr += p[0];
                sg += p[1];
                sb += p[2];
            }
        }
    }
    const double n = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    return Rgb{static_cast<float>(sr / n), static_cast<float>(sg / n), static_cast<float>(sb / n)};
}

// Whether more than one grid sample in 500 is clipped with little blue: the
// film base itself is near the sensor's limit.
bool base_near_clipping(const image::Image& image, const FrameRect& frame, const Rgb& b, const ClipLevel& clip,
                        bool monochrome) {
    if (b.b > 0.9f || b.g > 0.9f || b.r > 0.9f) return true;
    if (monochrome) return false;
    const SampleGrid grid = sample_grid(frame);
    std::size_t count = 0;
    for (const GridPosition pos : grid) {
        const float* p = pixel_at(image, pos.x, pos.y);
        const Rgb c{p[0], p[1], p[2]};
        // Bare light that clips all three channels has high blue, so it is not counted.
        if (c.b < 0.35f && clip.clipped(pos.x, pos.y, c)) ++count;
    }
    const std::size_t total = std::max<std::size_t>(1, grid.size());
    // The share must be strictly more: of 10000 samples, 20 clipped ones give 10000 and do not
    // pass, while 21 do. An empty grid counts as one sample and gives false.
    return count * 500 > total;
}

// The first match wins: the identity for black and white, then the matrix in the settings, then
// the one derived from the image's matrix if the profile is enabled. A matrix in the settings that
// cannot be normalised gives the identity and does not fall through to the image's.
Mat3f choose_density_matrix(const image::Image& image, const settings::ConversionSettings& settings,
                            bool monochrome) {
    if (monochrome) return identity3;
    if (settings.density_matrix) return normalize_density_matrix(*settings.density_matrix);
    if (image.matrix && settings.profile.enabled) return spectral::density_matrix(*image.matrix, settings.profile.light);
    return identity3;
}

// Positions of 0.4, 0.5 and 0.6 have the mean 0.5 and give shifts of 0.1, 0 and -0.1, which add up
// to 0 and so leave the mean where it was. White must differ from black in each channel.
Rgb neutral_shift_of(const Rgb& dn, const Rgb& black, const Rgb& white) {
    const Rgb nn{(dn.r - black.r) / (white.r - black.r), (dn.g - black.g) / (white.g - black.g),
                 (dn.b - black.b) / (white.b - black.b)};
    const float a = ((nn.g + nn.r) + nn.b) / 3.0f;
    return {a - nn.r, a - nn.g, a - nn.b};
}

// Black and white points, slopes, exposure and neutral shift from the
// densities alone (black and white, auto levels, and colour before process 2).
Analysis direct_method(const image::Image& image, const settings::ConversionSettings& settings, const Rgb& b,
                       const FrameRect& frame, const Mat3f& m, bool monochrome) {
    const bool identity = is_identity(m);
    const std::vector<std::array<float, 3>> samples =
        density_samples(image, frame, settings.analysis_margin, b, monochrome);
    std::vector<float> dr, dg, db;
    dr.reserve(samples.size());
    dg.reserve(samples.size());
    db.reserve(samples.size());
    for (const auto& t : samples) {
        Rgb d{t[0], t[1], t[2]};
        if (!identity) d = mat_vec(m, d);
        dr.push_back(d.r);
        dg.push_back(d.g);
        db.push_back(d.b);
    }

    Analysis a;
    Rgb s{1.0f, 1.0f, 1.0f};
    Rgb black, white;
    // The percentiles as `percentile` takes them, read without reordering.
    const auto fraction = [](float percent) { return num::clamp(percent, 0.0f, 100.0f) / 100.0f; };
    const std::array<float, 2> ends{fraction(settings.black_percentile), fraction(settings.white_percentile)};
    // Each channel's median (for the automatic exposure below).
    Rgb med;
    // Each channel gets ends of its own here and the slopes stay 1; in the other branch one grey
    // line sets the ends for all three.
    if (settings.balance == settings::BalanceMode::AutoLevels) {
        // Read with the channel's ends, in one count of its values.
        const std::array<float, 3> ends_and_median{ends[0], ends[1], 0.5f};
        const auto points = [&](const std::vector<float>& d, float& bl, float& wh, float& mid) {
            const std::vector<float> at = values_at_fractions(d, ends_and_median);
            bl = at[0];
            wh = num::fmax(at[1], bl + min_range);
            mid = at[2];
        };
        points(dr, black.r, white.r, med.r);
        points(dg, black.g, white.g, med.g);
        points(db, black.b, white.b, med.b);
    } else {
        std::vector<float> l(dr.size());
        double sum_ll = 0.0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] = ((dr[i] + dg[i]) + db[i]) / 3.0f;
            sum_ll += static_cast<double>(l[i]) * static_cast<double>(l[i]);
        }
        if (!monochrome) {
            if (settings.slopes) {
                s = normalize_slopes(*settings.slopes);
            } else if (!l.empty() && sum_ll > 0.0) {
                // The check on `sum_ll` keeps the fit from dividing by 0 when there are no samples
                // or their grey densities are all 0.
                s = normalize_slopes(estimate_slopes(l, dr, dg, db, sum_ll));
            }
        }
        const std::vector<float> at = values_at_fractions(l, ends);
        const float bm = at[0];
        const float wm = num::fmax(at[1], bm + min_range);
        // Ends of 0.2 and 1.2 with a red slope of 0.9 become 0.18 and 1.08. The slopes are above
        // 0, so white stays above black in each channel.
        black = {bm * s.r, bm * s.g, bm * s.b};
        white = {wm * s.r, wm * s.g, wm * s.b};
        med = {value_at_fraction_of(dr, 0.5f), value_at_fraction_of(dg, 0.5f), value_at_fraction_of(db, 0.5f)};
    }

    // Automatic exposure: the mean of the normalised medians towards 0.5.
    const Rgb range{white.r - black.r, white.g - black.g, white.b - black.b};
    const Rgb n{(med.r - black.r) / range.r, (med.g - black.g) / range.g, (med.b - black.b) / range.b};
    // Without a setting the strength is 60 for colour and 0, no exposure change, for black and
    // white.
    const float strength = settings.auto_exposure.value_or(monochrome ? 0.0f : 60.0f);
    const float st = num::clamp(strength / 100.0f, 0.0f, 1.0f);
    const float mean_n = ((n.g + n.r) + n.b) / 3.0f;
    const float mean_range = ((range.g + range.r) + range.b) / 3.0f;
    // The result is in stops: with a mean range of 1.2, a strength of 0.6 and a mean median of 0.4
    // it is 1.2 * 0.6 * 0.1 / 0.1806, about 0.4. One that is not finite counts as 0.
    a.auto_exposure = finite_or_zero(num::clamp(mean_range * (st * (0.5f - mean_n)) / stop_density, -1.5f, 1.5f));

    if (settings.neutral_point) {
        Rgb mean = mean_around(image, settings.neutral_point->x, settings.neutral_point->y);
        if (monochrome) {
            const float g = ((mean.g + mean.r) + mean.b) / 3.0f;
            mean = {g, g, g};
        }
        // The picked colour takes the same path as the samples, base then matrix, so that it can
        // be placed between the same black and white points.
        Rgb dn{density(b.r, mean.r), density(b.g, mean.g), density(b.b, mean.b)};
        if (!identity) dn = mat_vec(m, dn);
        a.neutral_shift = neutral_shift_of(dn, black, white);
    }
    a.base = b;
    a.black = black;
    a.white = white;
    a.frame = frame.normalized(image.width, image.height);
    a.slopes = s;
    a.density_matrix = m;
    return a;
}

}  // namespace

float percentile(std::span<float> values, float p) {
    return value_at_fraction(values, num::clamp(p, 0.0f, 100.0f) / 100.0f);
}

Rgb mat_vec(const Mat3f& m, const Rgb& v) {
    const auto row = [&](std::size_t i) { return (m[i][0] * v.r + m[i][1] * v.g) + m[i][2] * v.b; };
    return {row(0), row(1), row(2)};
}

// Divides each row by its sum, so equal densities in the three channels stay equal: the row 2,
// -0.5, 0.5 has the sum 2 and becomes 1, -0.25, 0.25. One row with a sum near 0 or a value that is
// not finite discards the whole matrix.
Mat3f normalize_density_matrix(const Mat3f& m) {
    Mat3f out{};
    for (std::size_t r = 0; r < 3; ++r) {
        const float sum = (m[r][0] + m[r][1]) + m[r][2];
        const bool finite = std::isfinite(m[r][0]) && std::isfinite(m[r][1]) && std::isfinite(m[r][2]);
        if (!finite || !(std::fabs(sum) > 0.001f)) return identity3;
        for (std::size_t c = 0; c < 3; ++c) out[r][c] = m[r][c] / sum;
    }
    return out;
}

// Limits first, then scales to a mean of 1: 0.4, 1 and 2.5 are held to 0.5, 1 and 1.8, whose mean
// is 1.1, and become about 0.45, 0.91 and 1.64. A result can therefore lie outside 0.5..1.8, but
// it stays above 0.
Rgb normalize_slopes(const Rgb& s) {
    const auto hold = [](float v) { return std::isfinite(v) ? num::clamp(v, 0.5f, 1.8f) : 1.0f; };
    const Rgb h{hold(s.r), hold(s.g), hold(s.b)};
    const float mean = ((h.r + h.g) + h.b) / 3.0f;
    return {h.r / mean, h.g / mean, h.b / mean};
}

// Least-squares slope of each channel against `l` for a line through the origin: the sum of l * d
// over `s`, the sum of l * l. A channel that is 0.9 * l throughout gives 0.9. `s` must not be 0,
// and the channels must be at least as long as `l`.
Rgb estimate_slopes(std::span<const float> l, std::span<const float> d_r, std::span<const float> d_g,
                    std::span<const float> d_b, double s) {
    double sr = 0.0, sg = 0.0, sb = 0.0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const double li = l[i];
        sr += li * static_cast<double>(d_r[i]);
        sg += li * static_cast<double>(d_g[i]);
        sb += li * static_cast<double>(d_b[i]);
    }
    return {static_cast<float>(sr / s), static_cast<float>(sg / s), static_cast<float>(sb / s)};
}

bool is_identity(const Mat3f& m) { return m == identity3; }

std::vector<std::array<float, 3>> density_samples(const image::Image& image, const FrameRect& frame,
                                                  float analysis_margin, const Rgb& b, bool monochrome) {
    const FrameRect area =
        clamp_to_image(frame, image.width, image.height).inset(num::clamp(analysis_margin, 0.0f, 0.45f));
    const float base_sum = (b.g + b.r) + b.b;
    // Half a percent of the base, a density of about 2.3 for a sample of the base's colour; darker
    // samples, such as an opaque holder, are dropped.
    const float dark = 0.005f * base_sum;
    // Film is not brighter than its own base, so a sample more than 2 % above it in one channel is
    // left out as light beside the film. The allowance lets noise in the base through, down to a
    // density of about -0.009.
    const Rgb bright{1.02f * b.r, 1.02f * b.g, 1.02f * b.b};
    const SampleGrid grid = sample_grid(clamp_to_image(area, image.width, image.height));
    std::vector<std::array<float, 3>> out;
    out.reserve(grid.size());
    for (const GridPosition pos : grid) {
        const float* p = pixel_at(image, pos.x, pos.y);
        Rgb c{p[0], p[1], p[2]};
        if (monochrome) {
            const float m = ((c.r + c.g) + c.b) / 3.0f;
            c = {m, m, m};
        }
        // A NaN or infinite sample would reach the black and white points.
        if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b)) continue;
        // NaN would pass this line, since comparisons with it are false, so the check for finite
        // values has to come first.
        if (c.r > bright.r || c.g > bright.g || c.b > bright.b || (c.g + c.r) + c.b < dark) continue;
        out.push_back({density(b.r, c.r), density(b.g, c.g), density(b.b, c.b)});
    }
    return out;
}

Analysis analyze_negative(const image::Image& image, const settings::ConversionSettings& settings, bool monochrome) {
    return analyze_negative(image, settings, monochrome, nullptr);
}

Analysis analyze_negative(const image::Image& image, const settings::ConversionSettings& settings, bool monochrome,
                          Findings* findings) {
    const ClipLevel clip = clip_level(image, settings);
    const bool widen = settings.process_version >= 2;
    // Bare light round the film and through it is told from the film, by
    // the frame and by a colour film's base, as the light at the frame's
    // edge or else the light the scan's reading found: the scan is read
    // only then, and once, as the film-type guess reads it.
    std::optional<reading::ScanReading> own_reading;
    const auto levels = [&]() -> const reading::ScanLevels& {
        return scan_reading(image, findings, own_reading).levels;
    };
    // With findings made for another image the frame is not stored, and the scan's reading goes to
    // `own_reading`.
    const bool kept = findings && &findings->pictures.image() == &image;
    FrameRect frame = kept ? negative_frame(image, *findings) : detect_frame(image, FrameFilm::Negative, levels);
    std::vector<AnalysisWarning> warnings;
    const auto colour_base = [&](const ClipLevel& at, const FrameRect& over) {
        const std::optional<EdgeLight> light = light_at_edge_or_read(brightest_light(image, over, findings), levels);
        return detect_base_detailed(image, over, false, at, widen, frame_holes(image, over, findings), light);
    };

    Rgb b;
    if (std::holds_alternative<settings::BaseSetting::Values>(settings.base.mode)) {
        b = std::get<settings::BaseSetting::Values>(settings.base.mode).rgb;
    } else if (const auto* rect = std::get_if<settings::BaseSetting::Rect>(&settings.base.mode)) {
        // A rectangle without a pixel, such as one starting at the right edge, falls back to
        // detection. A base found that way adds no border or bare-light warning.
        if (const auto mean = rectangle_mean(image, *rect, monochrome)) {
            b = *mean;
        } else {
            // Over the frame as detected, before any holder is trimmed off.
            const ClipLevel own = ClipLevel::of_image(image);
            b = monochrome
                    ? (widen
                           ? grey_base(image, frame, findings)
                           : detect_base_detailed(image, frame, true, own, widen, frame_holes(image, frame, findings)))
                          .base
                    : colour_base(own, frame).base;
        }
    } else {
        // Read as grey against the image's own clip level (no vignetting
        // correction), as the film-type guess reads a grey scan's base.
        const BaseDetection found = !monochrome           ? colour_base(clip, frame)
                                    : widen && !clip.lens ? grey_base(image, frame, findings)
                                                          : detect_base_detailed(image, frame, true, clip, widen,
                                                                                 frame_holes(image, frame, findings));
        b = found.base;
        if (found.border_share < 0.3f) warnings.push_back(AnalysisWarning::NoFilmBorder);
        if (found.bare_light) warnings.push_back(AnalysisWarning::BareLightDominant);
    }
    // A base at or below 0, or NaN, counts as 1e-6.
    b = {num::fmax(b.r, 1e-6f), num::fmax(b.g, 1e-6f), num::fmax(b.b, 1e-6f)};

    // The frame detection bounds the film at any holder it finds, so a
    // frame filling the whole scan shows none: a dark line along its edge
    // is the picture's own dense film (a night sky, a bright sky on the
    // negative) and stays.
    const bool fills_scan = frame.x0 == 0 && frame.y0 == 0 && frame.x1 >= image.width && frame.y1 >= image.height;
    // Needs the base, so it runs after the base was read over the untrimmed frame; the steps below
    // use the trimmed one.
    if (!fills_scan) frame = trim_holder_edges(image, frame, b);
    std::optional<settings::CropRect> picture_area;
    if (settings.process_version >= 3) {
        picture_area = findings ? picture::detect_picture(image, frame, b, findings->pictures)
                                : picture::detect_picture(image, frame, b);
    }
    if (base_near_clipping(image, frame, b, clip, monochrome)) warnings.push_back(AnalysisWarning::BaseNearClipping);

    const Mat3f m = choose_density_matrix(image, settings, monochrome);
    if (!monochrome && settings.process_version >= 2 && settings.balance == settings::BalanceMode::FilmBorder) {
        // The warnings are moved in a branch that returns, so the move further down still finds
        // them whole.
        return film_border_process2(image, settings, b, frame, m, std::move(warnings), picture_area);
    }
    Analysis a = direct_method(image, settings, b, frame, m, monochrome);
    a.warnings = std::move(warnings);
    a.picture = picture_area;
    return a;
}

}  // namespace corvel_engine::analysis
