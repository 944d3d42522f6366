#include "raw/raster.hpp"

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

#include "engine/color/color.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "raw/codec.hpp"
#include "raw/decode_budget.hpp"
#include "raw/pixels.hpp"
#include "raw/profiles.hpp"
#include "raw/tiff_file.hpp"
#include "raw/user_file.hpp"

namespace corvel_engine::raster {

namespace {

using raw::Error;
using raw::ReadKind;

cmsHPROFILE handle_of(const cms::Profile& p) {
    return static_cast<cmsHPROFILE>(p.handle());
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The embedded profile as the colour decision sees it.
struct FileProfile {
    bool present = false;
    std::optional<cms::Profile> parsed;  // absent when present but unreadable
    bool gray = false;
};

FileProfile file_profile(const std::optional<std::vector<std::uint8_t>>& icc) {
    FileProfile f;
    if (!icc) return f;
    f.present = true;
    auto p = cms::Profile::from_icc(*icc);
    if (!p) return f;
    f.gray = cmsGetColorSpace(handle_of(*p)) == cmsSigGrayData;
    f.parsed = std::move(*p);
    return f;
}

std::optional<std::vector<std::uint8_t>> read_all(std::string_view path) {
    auto stream = raw::open_user_stream(path);
    if (!stream) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, stream->get());
        bytes.insert(bytes.end(), block, block + got);
        if (got < sizeof block) break;
    }
    if (std::ferror(stream->get())) return std::nullopt;
    return bytes;
}

std::expected<core::Samples, Error> transform(core::Samples samples, const cms::Profile& from,
                                                   const cms::Profile& to) {
    return transform_layout(std::move(samples), from, to, cms::Layout::Rgb);
}

std::expected<Raster, Error> finish(std::uint32_t w, std::uint32_t h, core::Samples samples,
                                    std::optional<std::string> note, std::uint8_t orientation,
                                    std::optional<Mat3f> matrix = std::nullopt) {
    auto image = image::Image::from_data(w, h, std::move(samples));
    if (!image) return std::unexpected(Error::read(ReadKind::Decoding, image.error().message));
    if (matrix) {
        image->matrix = matrix;
        image->profile_matrix = true;
    }
    return Raster{std::move(*image), std::move(note), orientation, std::nullopt};
}

}  // namespace

std::expected<core::Samples, Error> transform_layout(core::Samples samples, const cms::Profile& source,
                                                          const cms::Profile& destination, cms::Layout layout) {
    auto t = cms::Transform::create(source, destination, layout);
    if (!t) return std::unexpected(Error::color_management(t.error().message));
    auto out = pixels::transform_blocks(std::move(samples), *t);
    if (!out) return std::unexpected(Error::color_management(out.error().message));
    return std::move(*out);
}

std::uint32_t half_side(std::uint32_t side) {
    return side / 2 == 0 ? std::min<std::uint32_t>(side, 1) : side / 2;
}

core::Samples halve(std::span<const float> in, std::uint32_t w, std::uint32_t h, std::size_t channels) {
    const std::size_t hw = half_side(w), hh = half_side(h);
    core::Samples out(hw * hh * channels);
    parallel::for_rows(hh, [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            // The block's rows and columns that exist: a side of one pixel
            // has a block one pixel wide.
            const std::size_t ya = 2 * y, yb = std::min<std::size_t>(2 * y + 1, h - 1);
            for (std::size_t x = 0; x < hw; ++x) {
                const std::size_t xa = 2 * x, xb = std::min<std::size_t>(2 * x + 1, w - 1);
                const float n = static_cast<float>((yb - ya + 1) * (xb - xa + 1));
                for (std::size_t c = 0; c < channels; ++c) {
                    const auto at = [&](std::size_t yy, std::size_t xx) { return in[(yy * w + xx) * channels + c]; };
                    float sum = at(ya, xa);
                    if (xb != xa) sum += at(ya, xb);
                    if (yb != ya) sum += at(yb, xa);
                    if (xb != xa && yb != ya) sum += at(yb, xb);
                    out[(y * hw + x) * channels + c] = sum / n;
                }
            }
        }
    });
    return out;
}

cms::Profile linear_working_profile() {
    cms::Profile p = profiles::make(profiles::Builtin::Bt2020);
    linear(p);
    return p;
}

void linear(cms::Profile& profile) {
    cmsHPROFILE h = handle_of(profile);
    if (h == nullptr) return;
    cmsToneCurve* identity = cmsBuildGamma(cmsGetProfileContextID(h), 1.0);
    if (identity != nullptr) {
        cmsWriteTag(h, cmsSigRedTRCTag, identity);
        cmsWriteTag(h, cmsSigGreenTRCTag, identity);
        cmsWriteTag(h, cmsSigBlueTRCTag, identity);
        cmsFreeToneCurve(identity);
    }
    cmsWriteTag(h, cmsSigcicpTag, nullptr);
}

bool matrix_shaper(const cms::Profile& profile) {
    cmsHPROFILE h = handle_of(profile);
    if (h == nullptr || cmsGetColorSpace(h) != cmsSigRgbData) return false;
    for (const cmsTagSignature sig : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, sig));
        if (xyz == nullptr) return false;
        if (!(std::fabs(xyz->X) >= 0.0001 || std::fabs(xyz->Y) >= 0.0001 || std::fabs(xyz->Z) >= 0.0001)) return false;
    }
    for (const cmsTagSignature sig : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
        if (!cmsIsTag(h, sig)) return false;
    for (const cmsTagSignature sig : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
        if (cmsIsTag(h, sig)) return false;
    return true;
}

std::optional<color::Mat3> shaper_matrix(const cms::Profile& source, const cms::Profile& destination) {
    // Each matrix profile's colorants are the columns of its RGB -> XYZ (D50)
    // matrix; the way from one linear RGB to the other goes through XYZ.
    const auto columns = [](const cms::Profile& p) -> std::optional<color::Mat3> {
        cmsHPROFILE h = handle_of(p);
        if (h == nullptr) return std::nullopt;
        color::Mat3 m{};
        const std::array<cmsTagSignature, 3> sigs{cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (std::size_t j = 0; j < 3; ++j) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, sigs[j]));
            if (xyz == nullptr) return std::nullopt;
            m[0][j] = xyz->X;
            m[1][j] = xyz->Y;
            m[2][j] = xyz->Z;
        }
        return m;
    };
    const auto s = columns(source);
    const auto d = columns(destination);
    if (!s || !d) return std::nullopt;
    const color::Mat3 m = color::mul(color::inverse(*d), *s);
    for (const auto& row : m)
        for (const double v : row)
            if (!std::isfinite(v)) return std::nullopt;
    return m;
}

std::optional<Mat3f> profile_matrix(const cms::Profile& source, const cms::Profile& destination) {
    const auto m = shaper_matrix(source, destination);
    if (!m) return std::nullopt;
    Mat3f out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) out[i][j] = static_cast<float>((*m)[i][j]);
    return out;
}

std::expected<core::Samples, Error> linearise(core::Samples samples, const cms::Profile& source,
                                              const std::optional<color::Mat3>& matrix, std::uint32_t levels) {
    cmsHPROFILE h = handle_of(source);
    std::array<const cmsToneCurve*, 3> curves{};
    const std::array<cmsTagSignature, 3> sigs{cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (std::size_t c = 0; c < 3; ++c) {
        curves[c] = h == nullptr ? nullptr : static_cast<const cmsToneCurve*>(cmsReadTag(h, sigs[c]));
        if (curves[c] == nullptr) return std::unexpected(Error::color_management("the profile has no tone curves"));
    }
    // Each level's sample as the decoders make it (v / levels) and the
    // curves' values there.
    std::vector<float> level_values(levels == 0 ? 0 : std::size_t{levels} + 1);
    std::array<std::vector<float>, 3> tables;
    for (auto& t : tables) t.resize(level_values.size());
    for (std::size_t k = 0; k < level_values.size(); ++k) {
        const float v = static_cast<float>(k) / static_cast<float>(levels);
        level_values[k] = v;
        for (std::size_t c = 0; c < 3; ++c) tables[c][k] = static_cast<float>(cmsEvalToneCurveFloat(curves[c], v));
    }
    const float top = static_cast<float>(levels);
    const auto curve = [&](std::size_t c, float v) -> float {
        const float scaled = v * top;
        if (levels != 0 && scaled >= 0.0f && scaled <= top) {
            const auto k = static_cast<std::size_t>(std::lrint(scaled));
            if (level_values[k] == v) return tables[c][k];
        }
        return static_cast<float>(cmsEvalToneCurveFloat(curves[c], v));
    };
    auto out = pixels::transform_blocks(
        std::move(samples), 3, [&](std::span<const float> in, std::span<float> to) -> std::expected<void, cms::Error> {
            for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
                const double y[3] = {curve(0, in[i]), curve(1, in[i + 1]), curve(2, in[i + 2])};
                for (std::size_t r = 0; r < 3; ++r) {
                    if (!matrix) {
                        to[i + r] = static_cast<float>(y[r]);
                        continue;
                    }
                    const auto& m = (*matrix)[r];
                    to[i + r] = static_cast<float>(m[0] * y[0] + m[1] * y[1] + m[2] * y[2]);
                }
            }
            return {};
        });
    if (!out) return std::unexpected(Error::color_management(out.error().message));
    return std::move(*out);
}

bool already_working(const cms::Profile& profile) {
    const auto m = profile_matrix(profile, linear_working_profile());
    if (!m) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            const float id = i == j ? 1.0f : 0.0f;
            if (!(std::fabs((*m)[i][j] - id) < 0.0001f)) return false;
        }
    }
    return true;
}

// Whether all three tone curves of a matrix profile are the identity.
bool linear_curves(const cms::Profile& profile) {
    cmsHPROFILE h = handle_of(profile);
    if (h == nullptr) return false;
    for (const cmsTagSignature sig : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(h, sig));
        if (curve == nullptr || !cmsIsToneCurveLinear(curve)) return false;
    }
    return true;
}

namespace {

// Bare light past the film (a light table round it, the strip's edge,
// sprocket holes) lies in the scan's outer band: a sixth of each side holds
// a 35 mm strip's rebate with its holes. It is grey, at least half the
// brightest level (a light table may fall off by a third toward a corner);
// a colour negative's film is orange even at its base.
constexpr std::size_t edge_band_parts = 6;
constexpr float bare_light_share = 0.5f;
constexpr float grey_tint = 0.1f;

// Where bare light meets the film (a sprocket hole's edge, the strip's
// edge on a light table), a pixel takes in some of each: lighter than the
// film and less orange than it, and never grey. A turned strip blurs that
// edge over a pixel, a scanner's optics and sharpening over a few more on a
// large scan: a 400th of its longer side.
constexpr std::size_t least_light_rim = 2;
constexpr std::size_t light_rim_parts = 400;
constexpr std::array<std::array<std::ptrdiff_t, 2>, 8> rim_directions{
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}};

}  // namespace

namespace {

// Whether the ratio of two channels lies within the grey tint: the bound's
// log is only taken where the ratio lies too near it to tell otherwise.
bool within_grey_tint(float ratio) {
    constexpr float bound = 1.2589254f;  // 10^grey_tint
    constexpr float margin = 1.0001f;
    if (!(ratio < bound * margin) || !(ratio > margin / bound)) return false;
    if (ratio < bound / margin && ratio > 1.0f / (bound / margin)) return true;
    return std::fabs(std::log10(ratio)) < grey_tint;
}

bool grey(float r, float g, float b) {
    const float rr = num::fmax(r, 1e-6f);
    return within_grey_tint(rr / num::fmax(b, 1e-6f)) && within_grey_tint(rr / num::fmax(g, 1e-6f));
}

}  // namespace

bool looks_like_color_negative(std::span<const float> samples, std::uint32_t width) {
    // A sample as the test keeps it: its brightness and place (its red and
    // blue are read again for the few that decide).
    struct Px {
        float sum;
        std::size_t at;
    };
    const std::size_t pixels = samples.size() / 3;
    const std::size_t columns = std::clamp<std::size_t>(width, 1, std::max<std::size_t>(1, pixels));
    const std::size_t rows = (pixels + columns - 1) / columns;
    const auto in_edge_band_at = [&](std::size_t x, std::size_t y) {
        return x * edge_band_parts < columns || (columns - 1 - x) * edge_band_parts < columns ||
               y * edge_band_parts < rows || (rows - 1 - y) * edge_band_parts < rows;
    };
    const auto in_edge_band = [&](std::size_t p) { return in_edge_band_at(p % columns, p / columns); };
    const std::size_t step = std::max<std::size_t>(1, samples.size() / 600'000);
    std::vector<Px> kept;
    std::vector<std::uint8_t> edge_grey;
    kept.reserve(pixels / step + 1);
    edge_grey.reserve(pixels / step + 1);
    float brightest = 0.0f;
    for (std::size_t p = 0; p < pixels; p += step) {
        const float r = samples[3 * p], g = samples[3 * p + 1], b = samples[3 * p + 2];
        const float sum = (r + g) + b;
        if (!(sum > 0.001f) || !std::isfinite(sum)) continue;
        kept.push_back({sum, p});
        edge_grey.push_back(in_edge_band(p) && grey(r, g, b) ? 1 : 0);
        brightest = num::fmax(brightest, sum);
    }
    // Bare light is never film: the grey light at the scan's brightest level
    // in its outer band is left out, and so is its rim where it blurs into
    // the film, so that what decides is the film's own brightest part. A
    // grey highlight inside the picture still counts.
    const float lit_level = bare_light_share * brightest;
    const auto bare_light = [&](std::size_t x, std::size_t y) {
        const std::size_t q = y * columns + x;
        if (q >= pixels) return false;
        const float r = samples[3 * q], g = samples[3 * q + 1], b = samples[3 * q + 2];
        return (r + g) + b >= lit_level && in_edge_band_at(x, y) && grey(r, g, b);
    };
    // The rim is looked for only near bare light the samples show. Each run
    // of light samples along a row is followed to where the light ends
    // between two samples, and a pixel is searched when such a run lies
    // within the rim's width of it. Bare light too small to fall on a sample
    // has no rim worth leaving out, and a scan without any (film in a
    // holder), or without lit film beside it, is not searched at all.
    const std::size_t rim = std::max(least_light_rim, std::max(columns, rows) / light_rim_parts);
    struct Run {
        std::size_t y, x0, x1;  // bare light from x0 to x1 inclusive
    };
    std::vector<Run> runs;
    // The last pixel of [from, to] toward `to` that is still light, `from`
    // being light: the light's edge, found by halving.
    const auto light_to = [&](std::size_t y, std::size_t from, std::size_t to) {
        while (from != to) {
            const std::size_t mid = from < to ? from + (to - from + 1) / 2 : from - (from - to + 1) / 2;
            if (bare_light(mid, y)) {
                from = mid;
            } else {
                to = from < to ? mid - 1 : mid + 1;
            }
        }
        return from;
    };
    // Only lit film in the outer band may be rim.
    bool any_rim = false;
    for (std::size_t i = 0; i < kept.size() && !any_rim; ++i)
        any_rim = kept[i].sum >= lit_level && edge_grey[i] == 0 && in_edge_band(kept[i].at);
    for (std::size_t i = 0; i < kept.size() && any_rim; ++i) {
        if (!(kept[i].sum >= lit_level && edge_grey[i] != 0)) continue;
        const std::size_t x = kept[i].at % columns, y = kept[i].at / columns;
        const bool goes_on = !runs.empty() && runs.back().y == y && x - runs.back().x1 == step;
        if (goes_on) {
            runs.back().x1 = x;
            continue;
        }
        runs.push_back({y, x, x});
    }
    const std::size_t gap = std::min(step, columns) - 1;
    for (Run& run : runs) {
        run.x0 = light_to(run.y, run.x0, run.x0 > gap ? run.x0 - gap : 0);
        run.x1 = light_to(run.y, run.x1, std::min(run.x1 + gap, columns - 1));
    }
    // The runs of each row lie apart (two samples that are not neighbours
    // stand a step or more apart, and each end moves by less than a step),
    // so along a row both their ends rise, and the first run that does not
    // end short of the pixel is the only one that may reach it.
    std::vector<std::size_t> row_starts;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i == 0 || runs[i].y != runs[i - 1].y) row_starts.push_back(i);
    }
    row_starts.push_back(runs.size());
    // Cells a rim's width square marking where runs lie: a pixel with no
    // run in its own cell or the eight round it has none within the rim's
    // width, which settles most of the film beside a slide's bright colour
    // without a search through the runs.
    const std::size_t cell_columns = columns / rim + 1, cell_rows = rows / rim + 1;
    std::vector<std::uint8_t> run_cells(runs.empty() ? 0 : cell_columns * cell_rows, 0);
    for (const Run& run : runs) {
        for (std::size_t c = run.x0 / rim; c <= run.x1 / rim; ++c) run_cells[run.y / rim * cell_columns + c] = 1;
    }
    const auto no_run_about = [&](std::size_t x, std::size_t y) {
        const std::size_t cx = x / rim, cy = y / rim;
        for (std::size_t v = cy > 0 ? cy - 1 : 0; v <= std::min(cy + 1, cell_rows - 1); ++v) {
            for (std::size_t u = cx > 0 ? cx - 1 : 0; u <= std::min(cx + 1, cell_columns - 1); ++u) {
                if (run_cells[v * cell_columns + u] != 0) return false;
            }
        }
        return true;
    };
    // Whether a run lies within the rim's width of the pixel, and whether
    // one of the pixels the rim's search would look at, on such a run's
    // row and within its ends, is bare light: that settles it at once,
    // where the search would read up to eight pixels a step, each on a
    // row of its own, on the way there.
    enum class Near : std::uint8_t { No, Light, Maybe };
    const auto light_near = [&](std::size_t x, std::size_t y) {
        if (no_run_about(x, y)) return Near::No;
        const std::size_t from_y = y > rim ? y - rim : 0;
        auto row = std::partition_point(row_starts.begin(), row_starts.end() - 1,
                                        [&](std::size_t first) { return runs[first].y < from_y; });
        Near near = Near::No;
        for (; row != row_starts.end() - 1 && runs[*row].y <= y + rim; ++row) {
            const auto end = runs.begin() + static_cast<std::ptrdiff_t>(*(row + 1));
            const auto run = std::partition_point(runs.begin() + static_cast<std::ptrdiff_t>(*row), end,
                                                  [&](const Run& r) { return r.x1 + rim < x; });
            if (run == end || x + rim < run->x0) continue;
            near = Near::Maybe;
            const std::size_t d = run->y > y ? run->y - y : y - run->y;
            // The search's pixels on that row: x - d, x and x + d, or along
            // the pixel's own row the run's end nearest it.
            std::array<std::size_t, 3> on_row{x > d ? x - d : columns, d == 0 ? columns : x, x + d};
            if (d == 0) {
                const std::size_t end_x = x < run->x0 ? run->x0 : run->x1 < x ? run->x1 : x + 1;
                on_row = {end_x, columns, columns};
            }
            for (const std::size_t u : on_row) {
                if (u >= run->x0 && u <= run->x1 && u < columns && u != x && bare_light(u, run->y)) return Near::Light;
            }
        }
        return near;
    };
    const auto on_rim = [&](std::size_t p) {
        const std::size_t px = p % columns, py = p / columns;
        const Near near = light_near(px, py);
        if (near != Near::Maybe) return near == Near::Light;
        const auto x = static_cast<std::ptrdiff_t>(px), y = static_cast<std::ptrdiff_t>(py);
        // Along the rows, the columns and both diagonals out to the rim's
        // width: light past any edge near the pixel lies on one of them.
        for (std::ptrdiff_t d = 1; d <= static_cast<std::ptrdiff_t>(rim); ++d) {
            for (const auto& [dx, dy] : rim_directions) {
                const std::ptrdiff_t u = x + dx * d, v = y + dy * d;
                if (u < 0 || v < 0 || u >= static_cast<std::ptrdiff_t>(columns) ||
                    v >= static_cast<std::ptrdiff_t>(rows))
                    continue;
                if (bare_light(static_cast<std::size_t>(u), static_cast<std::size_t>(v))) return true;
            }
        }
        return false;
    };
    // The film's samples, kept in the scan's order in place of the rest.
    std::vector<Px>& film = kept;
    std::size_t n = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const bool lit = kept[i].sum >= lit_level;
        if (lit && edge_grey[i] != 0) continue;
        if (!runs.empty() && lit && in_edge_band(kept[i].at) && on_rim(kept[i].at)) continue;
        film[n++] = kept[i];
    }
    film.resize(n);
    if (n < 100) return false;
    // The brightest hundredth (of equal sums, the first in the scan), and
    // the median tint among them.
    const std::size_t top = n / 100;
    std::nth_element(film.begin(), film.begin() + static_cast<std::ptrdiff_t>(top), film.end(),
                     [](const Px& a, const Px& b) {
                         const auto order = std::strong_order(b.sum, a.sum);
                         return order < 0 || (order == 0 && a.at < b.at);
                     });
    std::vector<float> ratios(top);
    for (std::size_t i = 0; i < top; ++i) {
        const float* px = samples.data() + 3 * film[i].at;
        ratios[i] = std::log10(num::fmax(px[0], 0.000001f) / num::fmax(px[2], 0.000001f));
    }
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(n / 200);
    std::nth_element(ratios.begin(), middle, ratios.end(), [](float a, float b) { return num::total_less(a, b); });
    return *middle > 0.25f;
}

Limits limits_for(std::uint64_t physical_bytes) {
    if (physical_bytes == 0) return {};
    const std::uint64_t memory = std::min(memory_ceiling, physical_bytes / 4 * 3);
    return {memory, std::min(decoded_bytes_ceiling, memory / 2)};
}

std::uint64_t physical_memory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

Limits machine_limits() {
    const std::uint64_t physical = physical_memory();
    if (physical == 0) return {};
    return limits_for(physical);
}

std::optional<core::Samples> tiff_rgb_floats(std::string_view path, std::uint32_t width, std::uint32_t height,
                                             std::uint64_t memory_limit) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const std::uint64_t floats_bytes = pixels * 3 * sizeof(float);
    if (floats_bytes >= memory_limit) return std::nullopt;
    auto file = tiff_file::File::open(path, memory_limit - floats_bytes);
    if (!file) return std::nullopt;
    if (file->photometric() != PHOTOMETRIC_RGB || file->samples_per_pixel() != 3) return std::nullopt;
    const std::uint16_t bits = file->bits_per_sample();
    if (bits != 8 && bits != 16) return std::nullopt;
    const auto planar = file->tag_u16(TIFFTAG_PLANARCONFIG);
    if (!planar || (planar->has_value() && **planar != PLANARCONFIG_CONTIG)) return std::nullopt;
    const auto format = file->tag_u16(TIFFTAG_SAMPLEFORMAT);
    if (!format || (format->has_value() && **format != SAMPLEFORMAT_UINT)) return std::nullopt;
    if (file->width() != width || file->height() != height) return std::nullopt;

    const auto layout = tiff_file::chunk_layout(*file, width);
    if (!layout || floats_bytes + layout->chunk_bytes > memory_limit) return std::nullopt;
    // Uncompressed chunks too short for the pixels are refused before the
    // floats are taken.
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file->get(), TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_NONE && !tiff_file::check_uncompressed_extent(*file)) return std::nullopt;
    const std::size_t sample_bytes = bits / 8u;
    const auto type = bits == 8 ? codec::SampleType::U8 : codec::SampleType::U16;
    // Every pixel is written by the chunk that covers it (the layout covers
    // the image, and a chunk short of its rows stops the reading), so the
    // floats are not filled first.
    core::Samples out(pixels * 3);
    const auto done =
        tiff_file::for_each_chunk(*file, *layout, width, height, 1, 3 * sample_bytes, [&](const tiff_file::Chunk& c) {
            if (raw::decode_stopped()) return false;
            const auto part = tiff_file::clip(c, width, height);
            if (!part) return true;
            for (std::uint64_t r = 0; r < part->rows; ++r) {
                const std::uint8_t* src = c.bytes.data() + r * c.width * 3 * sample_bytes;
                float* dst = out.data() + ((c.y + r) * width + c.x) * 3;
                codec::samples_to_floats(src, part->columns * 3, type, false, dst);
            }
            return true;
        });
    if (!done) return std::nullopt;
    return out;
}

bool png_needs_cicp_repair(std::string_view path) {
    auto stream = raw::open_user_stream(path);
    if (!stream) return false;
    const codec::FilePtr f(stream->release());
    std::setvbuf(f.get(), nullptr, _IOFBF, 8192);
    std::uint8_t sig[8];
    static constexpr std::uint8_t png[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (std::fread(sig, 1, 8, f.get()) != 8 || std::memcmp(sig, png, 8) != 0) return false;
    for (;;) {
        std::uint8_t head[8];
        if (std::fread(head, 1, 8, f.get()) != 8) return false;
        const std::uint32_t length = be32(head);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "IDAT" || type == "IEND") return false;
        if (type == "cICP") {
            std::uint8_t data[64];
            const std::size_t want = std::min<std::uint32_t>(length, 64);
            if (std::fread(data, 1, want, f.get()) != want) return false;
            const bool acceptable = length == 4 && data[2] == 0 && (data[3] == 0 || data[3] == 1);
            return !acceptable;
        }
        if (::fseeko(f.get(), static_cast<off_t>(length) + 4, SEEK_CUR) != 0) return false;
    }
}

std::vector<std::uint8_t> png_without_cicp(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t png[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<std::uint8_t> out(png, png + 8);
    std::uint64_t pos = 8;
    while (bytes.size() >= pos && bytes.size() - pos >= 12) {
        const std::uint32_t length = be32(bytes.data() + pos);
        const std::uint64_t end = std::min<std::uint64_t>(pos + 12 + std::uint64_t{length}, bytes.size());
        if (std::memcmp(bytes.data() + pos + 4, "cICP", 4) != 0)
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end));
        pos = end;
    }
    return out;
}

namespace {

// `decode`, with the share it takes left in `held`.
std::expected<Raster, Error> decode_holding(std::string_view path, bool half_size,
                                            std::optional<raw::DecodeBudget::Share>& held) {
    // 1. A PNG with a cICP chunk the colour handling cannot trust is read
    //    from a copy without it.
    std::vector<std::uint8_t> repaired;
    codec::Input input{path, {}, false};
    if (png_needs_cicp_repair(path)) {
        if (auto bytes = read_all(path)) {
            repaired = png_without_cicp(*bytes);
            input = codec::Input{path, repaired, true};
        }
    }

    // 2-3. Open, and check the sizes before anything is decoded.
    const Limits limits = machine_limits();
    auto decoder = codec::open(input, limits.memory);
    if (!decoder) return std::unexpected(decoder.error());
    const codec::Header& hd = (*decoder)->header();
    // The float result must fit as well as the file's samples: a header
    // that declares more than this machine can hold is refused before a
    // pixel is decoded.
    if (hd.pixels() > max_pixels || hd.decoded_bytes() > limits.decoded_bytes ||
        codec::output_bytes(hd, codec::Target::Rgb) > limits.memory)
        return std::unexpected(Error::read(ReadKind::Limits, "image size exceeds limit"));
    std::uint32_t w = hd.width, h = hd.height;
    const std::uint8_t orientation = hd.orientation;

    // 5. The embedded profile.
    const FileProfile profile = file_profile(hd.icc);
    const bool halve_it = half_size && hd.pixels() > half_size_above;

    // 5a. A share of the process's decode memory, held until the decode
    //     ends: the float result (a quarter of it when halved row by row)
    //     and, for a decoder that doesn't stream rows, the file's samples;
    //     for an export's decode also its converted picture, as large as
    //     the result at most.
    const bool streams = (*decoder)->streams_rows();
    const std::uint64_t floats = codec::output_bytes(hd, codec::Target::Rgb);
    raw::DecodeBudget& budget = raw::DecodeBudget::process();
    const std::uint64_t need =
        std::min(budget.total(), (halve_it && streams ? floats / 4 : floats) + (streams ? 0 : hd.decoded_bytes()) +
                                     raw::conversion_share(halve_it ? floats / 4 : floats));
    auto share = budget.take(need, raw::current_decode_priority());
    if (!share) return std::unexpected(Error::read(ReadKind::Limits, "memory limit exceeded"));
    held.emplace(std::move(*share));

    // 6. The direct TIFF path.
    std::optional<core::Samples> rgb;
    bool is16 = false;
    if (!profile.gray && !halve_it && hd.format == codec::Format::Tiff && hd.layout.rgb_integer() && !input.in_memory) {
        rgb = tiff_rgb_floats(path, w, h, limits.memory);
        is16 = hd.layout.bits == 16;
    }

    // 7. The general path.
    if (!rgb) {
        const codec::Target target = profile.gray ? codec::Target::Gray : codec::Target::Rgb;
        const std::size_t channels = profile.gray ? 1 : 3;
        std::expected<core::Samples, Error> samples;
        if (halve_it && (*decoder)->streams_rows()) {
            // Halved row by row: the full-size floats are never held, so a
            // half-size open needs less memory than a full one.
            codec::RowHalver halver(w, h, channels);
            auto rows = (*decoder)->decode_rows(target, [&](std::size_t y, const float* row) { halver.add(y, row); });
            if (!rows) return std::unexpected(rows.error());
            samples = halver.take();
            w = halver.width();
            h = halver.height();
        } else {
            samples = (*decoder)->decode(target);
            if (!samples) return std::unexpected(samples.error());
            if (halve_it) {
                *samples = halve(*samples, w, h, channels);
                w = half_side(w);
                h = half_side(h);
            }
        }
        is16 = hd.layout.integer16();
        if (profile.gray) {
            auto linear_gray = profile.parsed->copy();
            if (!linear_gray) return std::unexpected(Error::color_management(linear_gray.error().message));
            cmsHPROFILE g = handle_of(*linear_gray);
            cmsToneCurve* identity = cmsBuildGamma(cmsGetProfileContextID(g), 1.0);
            if (identity != nullptr) {
                cmsWriteTag(g, cmsSigGrayTRCTag, identity);
                cmsFreeToneCurve(identity);
            }
            cmsWriteTag(g, cmsSigcicpTag, nullptr);
            auto gray = transform_layout(std::move(*samples), *profile.parsed, *linear_gray, cms::Layout::Gray);
            if (!gray) return std::unexpected(gray.error());
            core::Samples out(gray->size() * 3);
            for (std::size_t i = 0; i < gray->size(); ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = (*gray)[i];
            return finish(w, h, std::move(out), std::nullopt, orientation);
        }
        rgb = std::move(*samples);
    }

    // 8. The colour decision.
    const cms::Profile working = linear_working_profile();
    // Whole 8-bit or 16-bit levels take the tone curves' values from tables.
    const std::uint32_t levels = halve_it || hd.layout.is_float ? 0
                                 : hd.layout.bits == 8         ? 255
                                 : hd.layout.bits == 16        ? 65535
                                                               : 0;
    const auto from_srgb = [&](core::Samples samples) {
        const cms::Profile srgb = cms::Profile::srgb();
        const auto m = shaper_matrix(srgb, working);
        if (!m) return transform(std::move(samples), srgb, working);
        return linearise(std::move(samples), srgb, m, levels);
    };
    if (!profile.present) {
        if (is16 && looks_like_color_negative(*rgb, w))
            return finish(w, h, std::move(*rgb), std::string(note_linear_raw), orientation);
        auto out = from_srgb(std::move(*rgb));
        if (!out) return std::unexpected(out.error());
        return finish(w, h, std::move(*out), std::nullopt, orientation);
    }
    if (!profile.parsed) {
        auto out = from_srgb(std::move(*rgb));
        if (!out) return std::unexpected(out.error());
        return finish(w, h, std::move(*out), std::string(note_unreadable_profile), orientation);
    }
    const cms::Profile& file = *profile.parsed;
    // A file in the working space itself (linear, same primaries) needs no
    // transform: lcms would evaluate its identity curves once per sample.
    if (matrix_shaper(file) && already_working(file) && linear_curves(file))
        return finish(w, h, std::move(*rgb), std::nullopt, orientation);
    if (matrix_shaper(file) && !already_working(file)) {
        const auto m = profile_matrix(file, working);
        if (!m) return std::unexpected(Error::color_management("the profile's matrix cannot be inverted"));
        // The float transform to the profile's linear copy is its tone curves.
        auto out = linearise(std::move(*rgb), file, std::nullopt, levels);
        if (!out) return std::unexpected(out.error());
        return finish(w, h, std::move(*out), std::nullopt, orientation, m);
    }
    if (cmsGetColorSpace(handle_of(file)) != cmsSigRgbData) {
        auto out = from_srgb(std::move(*rgb));
        if (!out) return std::unexpected(out.error());
        return finish(w, h, std::move(*out), std::string(note_not_rgb_profile), orientation);
    }
    auto out = transform(std::move(*rgb), file, working);
    if (!out) return std::unexpected(out.error());
    return finish(w, h, std::move(*out), std::nullopt, orientation);
}

}  // namespace

std::expected<Raster, Error> decode(std::string_view path, bool half_size) {
    std::optional<raw::DecodeBudget::Share> share;
    auto decoded = decode_holding(path, half_size, share);
    if (decoded && share) {
        const std::uint64_t image = decoded->image.data.size() * sizeof(float);
        share->keep(image + raw::conversion_share(image));
        decoded->memory.emplace(std::move(*share));
    }
    return decoded;
}

}  // namespace corvel_engine::raster
