/*
 * Builds film scans from ordinary photos, with the picture's true place known, and measures how
 * far a crop lies from it. `make` splits both axes into layers, looks up the layer of each row and
 * column, and paints light, holder, film base or picture accordingly. Light fall-off and
 * sharpening then act on that flat scan before it is turned and exposed. The record returned with
 * the image holds what borders the picture on its four sides and the boxes that `crop_offsets` and
 * `crop_error` measure against. Sides run left, right, top, bottom, and lists indexed by side
 * depend on that order.
 */
#include "scan_layouts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <sstream>

#include "export/sink.hpp"
#include "export/tiff_writer.hpp"
#include "raw/decode.hpp"

namespace scan_layouts {

namespace img = corvel_engine::image;
namespace an = corvel_engine::analysis;

// The values are given by position, so they must keep to the order in which FilmModel declares its
// fields.
FilmModel stock_a() {
    return {{0.85f, 0.34f, 0.15f}, 0.80f, 0.55f, 0.01f, 0.3f, 0.005f};
}
FilmModel stock_b() {
    return {{0.72f, 0.40f, 0.21f}, 0.55f, 0.6f, 0.006f, 0.15f, 0.01f};
}

namespace {

// A folder that cannot be opened gives an empty list instead of an exception. Extensions are
// compared with their case, so "a.JPG" is passed over.
std::vector<std::filesystem::path> photo_paths(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".jpg" || ext == ".png" || ext == ".tif") paths.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the photos come in the same order on
    // each machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

// Files that fail to decode are skipped, so an index into the result need not match the file's
// place in the folder.
std::vector<img::Image> photos(const std::filesystem::path& folder, std::uint32_t long_edge) {
    std::vector<img::Image> out;
    for (const auto& path : photo_paths(folder)) {
        auto decoded = corvel_engine::raw::decode(path.string(), false);
        if (decoded) out.push_back(decoded->image.resize_long_edge(long_edge));
    }
    return out;
}

std::vector<Photo> named_photos(const std::filesystem::path& folder, const std::vector<Shape>& shapes) {
    std::vector<Photo> out;
    for (const auto& path : photo_paths(folder)) {
        auto decoded = corvel_engine::raw::decode(path.string(), false);
        if (!decoded) continue;
        Photo photo{path.stem().string(), {}};
        // The file is decoded once and each shape starts again from the full-size image. Cutting
        // comes before resizing, so `long_edge` is the long edge of the cut picture; an aspect of
        // 0 or less keeps the whole photo.
        for (const Shape& shape : shapes) {
            photo.shapes.push_back(shape.aspect > 0.0f
                                       ? cut_to_aspect(decoded->image, shape.aspect).resize_long_edge(shape.long_edge)
                                       : decoded->image.resize_long_edge(shape.long_edge));
        }
        out.push_back(std::move(photo));
    }
    return out;
}

img::Image cut_to_aspect(const img::Image& photo, float aspect) {
    const float w = static_cast<float>(photo.width), h = static_cast<float>(photo.height);
    // Too wide for the aspect, so the sides go and the full height stays. A 300 x 200 photo cut to
    // aspect 1 keeps 1 * 200 / 300 = 0.667 of its width, from 0.167 to 0.833, which is 200 pixels.
    if (w / h > aspect) {
        const float keep = aspect * h / w;
        return photo.crop({0.5f - 0.5f * keep, 0.0f, 0.5f + 0.5f * keep, 1.0f});
    }
    const float keep = w / aspect / h;
    return photo.crop({0.0f, 0.5f - 0.5f * keep, 1.0f, 0.5f + 0.5f * keep});
}

namespace {

using Rgb3 = std::array<float, 3>;

// Bare light is the unit of the flat scan: film, paper and holder levels are shares of it until
// the exposure is applied.
constexpr float light_level = 1.0f;

// A small fixed grain of `share` up and down, so that no area of the scan is
// perfectly flat; `seed` picks its pattern.
float grain(std::uint32_t x, std::uint32_t y, float share, std::uint32_t seed) {
    // The value depends on position and seed alone, so the same layout gives the same scan on each
    // run. The products are meant to wrap, which unsigned arithmetic allows.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits become 0 to 1 and are centred on 0, so a share of 0.02 gives factors from
    // 0.99 to 1.01.
    return 1.0f + share * (static_cast<float>(h & 0xffff) / 65535.0f - 0.5f);
}

// A slide's clearest film, and its unexposed film (its rebate), as shares of
// the light.
constexpr float slide_clear = 0.85f;
constexpr float slide_dense = 0.003f;

// A scene below 0 marks clear film: shadows so deep that the negative
// shows its film base there, flare and all.
constexpr Rgb3 clear_film{-1.0f, -1.0f, -1.0f};

// Turns the light of a scene into the level the scan sees through the film or off the print. The
// clear-film marker has to be tested before the light is scaled and the flare added, because its
// negative value is a flag there and not an amount of light. A slide has no early return for it:
// as long as the scene light outweighs the flare, the marker clamps to 0 further down and comes
// out as dense, unexposed film.
Rgb3 on_film(const Rgb3& lit, const Layout& l, const FilmModel& m) {
    if (lit[0] < 0.0f && l.positive) {
        // The same shadows on a print are its blacks.
        const float v = l.border * 0.01f;
        return {v, v, v};
    }
    if (lit[0] < 0.0f && l.film != Film::Slide)
        return l.film == Film::Mono ? Rgb3{m.mono_base, m.mono_base, m.mono_base} : m.colour_base;
    const Rgb3 scene{lit[0] * l.scene_light, lit[1] * l.scene_light, lit[2] * l.scene_light};
    if (l.film == Film::Slide) {
        Rgb3 out{};
        for (std::size_t c = 0; c < 3; ++c) {
            const float e = std::clamp(scene[c] + m.flare, 0.0f, 1.0f);
            // More light gives a brighter result here, unlike on a negative. The two constants add
            // up, so a fully lit slide reaches 0.853.
            out[c] = slide_dense + slide_clear * std::pow(e, 1.4f);
        }
        return out;
    }
    // The three weights add up to 1, so a grey scene keeps its own value as luma.
    const float luma = std::max(0.2627f * scene[0] + 0.6780f * scene[1] + 0.0593f * scene[2], 0.0f);
    if (l.positive && l.film == Film::Colour) {
        // A colour print: its own colours, its blacks about 1 % of its
        // paper's white.
        Rgb3 out{};
        for (std::size_t c = 0; c < 3; ++c) out[c] = l.border * std::clamp(scene[c], 0.01f, 1.0f);
        return out;
    }
    if (l.positive) {
        // A print's blacks hold about 1 % of its paper's white.
        const float v = l.border * std::clamp(luma, 0.01f, 1.0f);
        return {v, v, v};
    }
    Rgb3 out{};
    for (std::size_t c = 0; c < 3; ++c) {
        // Negative channels are held at 0, as luma is above, so with flare and toe positive the
        // logarithm below gets at least 1 and the density is not negative.
        const float own = std::max(scene[c], 0.0f);
        const float e = (l.film == Film::Mono ? luma : (1.0f - m.crosstalk) * own + m.crosstalk * luma) + m.flare;
        // Density grows with the logarithm of the light, and no light at all leaves the plain
        // base. With gamma 0.5, toe 0.01 and e = 0.99 the logarithm of 100 is 2, the density is 1,
        // and a tenth of the base comes through.
        const float density = m.gamma * std::log10(1.0f + e / m.toe);
        const float base = l.film == Film::Mono ? m.mono_base : m.colour_base[c];
        out[c] = base * std::pow(10.0f, -density);
    }
    return out;
}

// The level of film or paper outside the picture. `make` paints rebates and gaps with it and also
// compares the picture's outermost lines with it, so it has to agree with what `on_film` gives for
// clear film on a negative.
Rgb3 base_of(const Layout& l, const FilmModel& m) {
    if (l.positive) return {l.border, l.border, l.border};
    if (l.film == Film::Slide) return {slide_dense, slide_dense, slide_dense};
    return l.film == Film::Mono ? Rgb3{m.mono_base, m.mono_base, m.mono_base} : m.colour_base;
}

// The photo's pixel at (u, v) in [0, 1), with the picture's dark bands.
Rgb3 scene(const img::Image& photo, const Layout& l, float u, float v, bool flipped) {
    // The flipped reading serves the neighbouring frame. It returns before the lamps and bands,
    // which therefore show up in the main picture alone.
    if (flipped) v = 1.0f - v;
    // Takes the nearest pixel without blending. The limits keep u below 0 on the first column and
    // u at or near 1 on the last, so the index stays inside the photo.
    const auto x =
        std::min(photo.width - 1, static_cast<std::uint32_t>(std::max(u, 0.0f) * static_cast<float>(photo.width)));
    const auto y =
        std::min(photo.height - 1, static_cast<std::uint32_t>(std::max(v, 0.0f) * static_cast<float>(photo.height)));
    const float* p = photo.data.data() + (std::size_t{y} * photo.width + x) * 3;
    Rgb3 c{p[0], p[1], p[2]};
    if (flipped) return c;
    if (!l.lamps.empty()) {
        const float long_edge = static_cast<float>(std::max(photo.width, photo.height));
        // A lamp is square in pixels, so its half sizes differ in u and v. On a 300 x 200 photo a
        // lamp_size of 0.1 is 30 pixels: half_u is 0.05 and half_v 0.075.
        const float half_u = 0.5f * l.lamp_size * long_edge / static_cast<float>(photo.width);
        const float half_v = 0.5f * l.lamp_size * long_edge / static_cast<float>(photo.height);
        for (const auto& at : l.lamps) {
            if (std::fabs(u - at[0]) < half_u && std::fabs(v - at[1]) < half_v) {
                // `on_film` multiplies by scene_light again, so the lamp ends at full white
                // however dim the scene is. The floor avoids a division by 0. Returning here puts
                // lamps in front of the bands.
                const float white = 1.0f / std::max(l.scene_light, 1e-6f);
                return {white, white, white};
            }
        }
    }
    // `dark` and `clear` differ on a negative: a dark band is black scene that still gets the
    // flare and so a little density, while a clear one shows the bare film base.
    bool dark = false;
    // Flat bright scene: a white seamless, and a clear blue sky.
    constexpr Rgb3 backdrop{1.0f, 1.0f, 1.0f};
    constexpr Rgb3 sky{0.6f, 0.75f, 1.0f};
    // Half the band's width, since Across and Down bands are centred on `band_place` and reach
    // equally far to both sides.
    const float thin = 0.5f * l.band_share;
    bool clear = false;
    switch (l.band) {
        case Band::None:
            break;
        case Band::Top:
            dark = v < l.band_share;
            break;
        case Band::Left:
            dark = u < l.band_share;
            break;
        case Band::Ragged: {
            // The product of the sines stays within -1 and 1, so the edge wanders between 0.1 and
            // 1 times `band_share` and the band does not vanish in any column.
            const float skyline = l.band_share * (0.55f + 0.45f * std::sin(u * 23.0f) * std::sin(u * 7.0f + 1.0f));
            dark = v < skyline;
            break;
        }
        case Band::LowerThird:
            // Keeps 3 % of the photo's light instead of black, so faint detail remains. The share
            // is fixed at a third and `band_share` plays no part.
            if (v > 2.0f / 3.0f) return {c[0] * 0.03f, c[1] * 0.03f, c[2] * 0.03f};
            break;
        case Band::TopBottom:
            clear = v < l.band_share || v >= 1.0f - l.band_share;
            break;
        case Band::Across:
            clear = std::fabs(v - l.band_place) < thin;
            break;
        case Band::Down:
            clear = std::fabs(u - l.band_place) < thin;
            break;
        case Band::Backdrop:
            if (u < l.band_share || u >= 1.0f - l.band_share) return backdrop;
            break;
        case Band::Sky:
            if (v < l.band_share) return sky;
            break;
        case Band::Vignette: {
            // Distance from the centre, 1 at the corners; dark past
            // `band_share` of it, falling off over a tenth before.
            const float du = 2.0f * u - 1.0f, dv = 2.0f * v - 1.0f;
            const float r = std::sqrt(0.5f * (du * du + dv * dv));
            // With a `band_share` of 0.8 the photo is untouched up to r = 0.7, has half its light
            // at 0.75 and none from 0.8 on.
            const float k = std::clamp((l.band_share - r) / 0.1f, 0.0f, 1.0f);
            return {c[0] * k, c[1] * k, c[2] * k};
        }
        case Band::DarkRoom:
            dark = u < l.band_share || u >= 1.0f - l.band_share || v >= 1.0f - l.band_share;
            break;
        case Band::Horizon:
            // The clear strip at the bottom is tested before the sky, so it wins if the two
            // overlap; between them the photo itself shows.
            if (v >= 1.0f - l.band_share) return clear_film;
            if (v < 0.5f) return sky;
            break;
    }
    if (clear) return clear_film;
    return dark ? Rgb3{0.0f, 0.0f, 0.0f} : c;
}

// A grey-brown holder whose level varies in blotches about a tenth of the
// scan across, by `share` up and down.
Rgb3 mottled(const Rgb3& c, float share, std::uint32_t x, std::uint32_t y, std::uint32_t unit) {
    // Positions are scaled by `unit`, the photo's long edge in `make`, so the blotches keep their
    // size relative to the picture at different resolutions.
    const float u = 60.0f * static_cast<float>(x) / static_cast<float>(unit);
    const float v = 60.0f * static_cast<float>(y) / static_cast<float>(unit);
    const float blotch =
        0.5f * (std::sin(u * 0.9f + 1.3f) * std::sin(v * 0.7f + 0.4f) + std::sin(u * 0.37f + v * 0.53f));
    // `blotch` lies within -1 and 1, so k runs from 1 - share to 1 + share. Being a factor, it
    // leaves a holder at level 0 black.
    const float k = 1.0f + share * blotch;
    return {c[0] * k * 1.08f, c[1] * k, c[2] * k * 0.85f};
}

// Light falling off along a plane toward where `toward` points (by `share`
// at the far corner), and as the square of the distance from the scan's
// centre (by `radial` more at its corners).
void fall_off(std::vector<float>& flat, std::uint32_t w, std::uint32_t h, float share, std::array<float, 2> toward,
              float radial) {
    const float wx = std::fabs(toward[0]), wy = std::fabs(toward[1]);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // a and b run from 0 on the first pixel to exactly 1 on the last, which needs a scan
            // at least two pixels wide and high.
            float a = static_cast<float>(x) / static_cast<float>(w - 1);
            float b = static_cast<float>(y) / static_cast<float>(h - 1);
            const float ra = 2.0f * a - 1.0f, rb = 2.0f * b - 1.0f;
            // A negative component mirrors its axis, so the light then fades toward the left or
            // the top; wx and wy hold just the sizes.
            if (toward[0] < 0.0f) a = 1.0f - a;
            if (toward[1] < 0.0f) b = 1.0f - b;
            // Both forms mean the same sum and differ at most by rounding.
            const float d = wx == wy ? wx * (a + b) : wx * a + wy * b;
            // The loss reaches `share` at the far corner when the sizes in `toward` add up to 1.
            // With {0.5, 0.5} and a share of 0.2 the near corner keeps 1.0, the centre 0.9 and the
            // far corner 0.8.
            float k = 1.0f - share * d;
            // At a corner ra and rb are both 1 or -1, so the bracket is 2 and the factor 1 -
            // radial; at the centre it is 1.
            if (radial > 0.0f) k *= 1.0f - radial * 0.5f * (ra * ra + rb * rb);
            for (std::size_t c = 0; c < 3; ++c) flat[(std::size_t{y} * w + x) * 3 + c] *= k;
        }
    }
}

// Fog in a rebate: between 0.1 and 1 of `decades` in blotches about a
// tenth of the scan across.
float fog_at(float decades, std::uint32_t x, std::uint32_t y, std::uint32_t unit) {
    const float u = 40.0f * static_cast<float>(x) / static_cast<float>(unit);
    const float v = 40.0f * static_cast<float>(y) / static_cast<float>(unit);
    const float blotch =
        0.5f * (std::sin(u * 0.8f + 0.3f) * std::sin(v * 0.6f + 1.1f) + std::sin(u * 0.31f - v * 0.47f));
    // The result is a density for `make` to apply as a power of ten. With `decades` at 0.5 it lies
    // between 0.05 and 0.5, which lets about 89 % down to 32 % of the base through.
    return decades * (0.55f + 0.45f * blotch);
}

// An unsharp mask, as a scanner's sharpening or a bicubic scaling leaves
// it: every value moves away from the mean of the square of `radius` round
// it by `amount` of the difference, so bright rings run along dark edges.
void sharpen(std::vector<float>& flat, std::uint32_t w, std::uint32_t h, float amount, std::uint32_t radius) {
    // The means are read from an untouched copy; reading from `flat` would feed pixels already
    // sharpened into the ones after them.
    const std::vector<float> source = flat;
    const auto r = static_cast<int>(radius);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            for (std::size_t k = 0; k < 3; ++k) {
                float sum = 0.0f;
                int n = 0;
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        // Past the scan's edge the nearest edge pixel is repeated, so n is the
                        // full (2r + 1) squared there too.
                        const int sx = std::clamp(static_cast<int>(x) + dx, 0, static_cast<int>(w) - 1);
                        const int sy = std::clamp(static_cast<int>(y) + dy, 0, static_cast<int>(h) - 1);
                        sum += source[(static_cast<std::size_t>(sy) * w + static_cast<std::size_t>(sx)) * 3 + k];
                        ++n;
                    }
                }
                const float v = source[(std::size_t{y} * w + x) * 3 + k];
                // With amount 0.5, a value of 0.2 in surroundings of mean 0.5 drops to 0.05, and
                // one of 0.8 rises to 0.95. Results below 0 are cut here, while those above 1 stay
                // until `make` applies the exposure.
                flat[(std::size_t{y} * w + x) * 3 + k] = std::max(0.0f, v + amount * (v - sum / static_cast<float>(n)));
            }
        }
    }
}

// Layers of one axis, from the scan's start: where each begins.
struct Axis {
    // Widths are in pixels and 0 leaves a layer out. From the start they run light, holder, next
    // frame, rebate, picture, and from the picture to the end the same layers follow in reverse.
    std::uint32_t light0 = 0, holder0 = 0;  // outer light and holder widths at the start
    std::uint32_t light1 = 0, holder1 = 0;  // at the end
    std::uint32_t next0 = 0, next1 = 0;     // the next frame's width at each end (bar or gap included)
    std::uint32_t bar = 0;                  // the bar's or the gap's width before the next frame
    std::uint32_t next_rebate = 0;          // the next frame's own rebate
    bool touching = false;
    std::uint32_t rebate0 = 0, rebate1 = 0, picture = 0;
    // `bar` and `next_rebate` are already inside next0 and next1 and must not be added again. The
    // sum has to match the layers that `layer_at` walks through, because it becomes the scan's
    // width or height.
    std::uint32_t total() const {
        return light0 + holder0 + next0 + rebate0 + picture + rebate1 + next1 + holder1 + light1;
    }
    std::uint32_t picture_start() const { return light0 + holder0 + next0 + rebate0; }
};

// A small share can round to 0, as 0.002 of 200 does, which is why `axis_for` puts a minimum on
// gaps and neighbours.
std::uint32_t px(float share, std::uint32_t of) {
    return static_cast<std::uint32_t>(std::lround(share * static_cast<float>(of)));
}

// What lies at a position of an axis.
enum class Layer : std::uint8_t { Light, Holder, Bar, NextRebate, NextPicture, Gap, Rebate, Picture };

// p is the running end of the layers passed so far and moves inside the conditions, so the tests
// must stay in the axis's order. `offset` is written for the two picture layers alone, and the
// caller sets it beforehand. With a holder of 10, a rebate of 5 and a picture of 100, pixel 12 is
// Rebate and pixel 15 is Picture at offset 0.
Layer layer_at(const Axis& a, std::uint32_t i, std::uint32_t* offset) {
    std::uint32_t p = 0;
    if (i < (p += a.light0)) return Layer::Light;
    if (i < (p += a.holder0)) return Layer::Holder;
    // p is not moved in this condition because the distance to this frame is still worked out from
    // the layer's start.
    if (i < p + a.next0) {
        // Past the start: the next frame's picture, its rebate, then the bar
        // or gap next to this frame's rebate.
        const std::uint32_t from_frame = p + a.next0 - 1 - i;
        p += a.next0;
        if (from_frame < a.bar) return a.touching ? Layer::Gap : Layer::Bar;
        if (from_frame < a.bar + a.next_rebate) return Layer::NextRebate;
        *offset = a.next0 - 1 - (from_frame - a.bar - a.next_rebate);  // counts from the far side of its picture
        return Layer::NextPicture;
    }
    p += a.next0;
    if (i < (p += a.rebate0)) return Layer::Rebate;
    if (i < p + a.picture) {
        *offset = i - p;
        return Layer::Picture;
    }
    p += a.picture;
    if (i < (p += a.rebate1)) return Layer::Rebate;
    if (i < p + a.next1) {
        // At this end distance grows in the same direction as i, so the bar or gap comes first
        // without mirroring.
        const std::uint32_t from_frame = i - p;
        if (from_frame < a.bar) return a.touching ? Layer::Gap : Layer::Bar;
        if (from_frame < a.bar + a.next_rebate) return Layer::NextRebate;
        *offset = from_frame - a.bar - a.next_rebate;
        return Layer::NextPicture;
    }
    p += a.next1;
    if (i < (p += a.holder1)) return Layer::Holder;
    // What remains is the light at the end, so light1 needs no test of its own.
    return Layer::Light;
}

// Works out the widths along one axis: left to right, or top to bottom when `across` is set.
// `unit` is the photo's long edge for both axes, so holder and light are equally wide on them.
Axis axis_for(const Layout& l, std::uint32_t picture, bool across, std::uint32_t unit) {
    const Side start = across ? Side::Top : Side::Left;
    const Side end = across ? Side::Bottom : Side::Right;
    Axis a;
    a.picture = picture;
    // A negative level means there is no holder; 0 is a black holder, which does take up width.
    const bool held = l.holder >= 0.0f;
    const bool picture_only = !held && l.rebate_across <= 0.0f && l.rebate_along <= 0.0f;
    if (!picture_only) {
        // The share is of the whole frame, of which the picture is 1 - 2 * share. A picture of 800
        // pixels and a share of 0.1 give 800 * 0.1 / 0.8 = 100 on both ends, a tenth of the 1000
        // in total. The share has to stay below 0.5.
        const float share = across ? l.rebate_across : l.rebate_along;
        // The rebate as a share of the frame: picture + 2 rebates.
        const auto rebate =
            static_cast<std::uint32_t>(std::lround(share * static_cast<float>(picture) / (1.0f - 2.0f * share)));
        a.rebate0 = a.rebate1 = rebate;
    }
    // The minimums keep holder and light several pixels wide on very small photos. For a unit of
    // 1000 they are 40 and 62 pixels.
    const std::uint32_t holder = held ? std::max<std::uint32_t>(4, unit / 25) : 0;
    const std::uint32_t light = std::max<std::uint32_t>(6, unit / 16);
    a.holder0 = a.holder1 = holder;
    a.light0 = l.light[static_cast<std::size_t>(start)] ? light : 0;
    a.light1 = l.light[static_cast<std::size_t>(end)] ? light : 0;
    // A neighbour changes just the axis its side lies on; the other axis keeps its holder and
    // light.
    if (l.next != Next::None && (l.next_side == start || l.next_side == end)) {
        a.touching = l.next == Next::Touching;
        a.bar = a.touching ? std::max<std::uint32_t>(2, px(l.gap, picture)) : std::max<std::uint32_t>(3, unit / 35);
        // Touching frames have one strip of film base between them, the gap, so neither has a
        // rebate of its own on that side.
        a.next_rebate = a.touching ? 0 : a.rebate0;
        // `next_share` covers the neighbour's rebate as well as its picture, so a share no wider
        // than that rebate shows none of the picture.
        const std::uint32_t width = a.bar + std::max<std::uint32_t>(1, px(l.next_share, picture));
        // The next frame reaches the scan's edge: no holder or light past it.
        if (l.next_side == start) {
            a.next0 = width;
            a.light0 = a.holder0 = 0;
            if (a.touching) a.rebate0 = 0;
        } else {
            a.next1 = width;
            a.light1 = a.holder1 = 0;
            if (a.touching) a.rebate1 = 0;
        }
    }
    return a;
}

// What lies past the picture on one end of an axis, from the picture out.
std::vector<std::pair<Past, std::uint32_t>> outward_of(const Axis& a, bool start) {
    // The order matters: the first entry is what touches the picture, and `make` looks at it to
    // decide whether film base is seen there. Layers of width 0 are left out, so the list is empty
    // when the picture reaches the scan's edge.
    std::vector<std::pair<Past, std::uint32_t>> out;
    const auto add = [&](Past what, std::uint32_t width) {
        if (width > 0) out.emplace_back(what, width);
    };
    const std::uint32_t next = start ? a.next0 : a.next1;
    add(Past::Rebate, start ? a.rebate0 : a.rebate1);
    if (next > 0) {
        add(a.touching ? Past::Gap : Past::Bar, a.bar);
        // The neighbour's own rebate is counted as part of the neighbour.
        add(Past::Neighbour, next - a.bar);
    }
    add(Past::Holder, start ? a.holder0 : a.holder1);
    add(Past::Light, start ? a.light0 : a.light1);
    return out;
}

// What a point of a 35 mm rebate shows, `across` mm from the film's edge
// and `along` mm down the strip: its 5.5 mm hold 2 mm of film base, a row of
// holes 1.98 mm high, then film base to the picture. The holes are 2.8 mm
// long every 4.75 mm with corners rounded at 0.5 mm; edge print, when there
// is any, runs in groups of marks between the holes and the film's edge.
enum class OnRebate : std::uint8_t { Base, Hole, Print };

OnRebate on_rebate(float across, float along, bool printed) {
    constexpr float hole_from = 2.0f, hole_height = 1.98f, pitch = 4.75f, hole_length = 2.8f, corner = 0.5f;
    // The second fmod brings negative positions into 0 to pitch: -1 mm becomes 3.75 mm. That keeps
    // the row of holes even where it runs on beside a neighbour left of this frame.
    const float phase = std::fmod(std::fmod(along, pitch) + pitch, pitch);
    if (across >= hole_from && across < hole_from + hole_height && phase < hole_length) {
        // The rounded corners: past the corner's centre, within its radius.
        const float dx = std::max({corner - phase, phase - (hole_length - corner), 0.0f});
        const float dy = std::max({corner - (across - hole_from), (across - hole_from) - (hole_height - corner), 0.0f});
        // dx and dy are 0 along the straight sides. At phase 0.1 and across 2.1 both are 0.4, and
        // 0.32 is over 0.25, so the point is film; at across 3.0 dy is 0 and the point is in the
        // hole.
        return dx * dx + dy * dy <= corner * corner ? OnRebate::Hole : OnRebate::Base;
    }
    // Print ends at 1.6 mm and the holes begin at 2 mm, so the two do not meet. A group fills 7.8
    // mm of each 12 mm with six marks, 0.8 mm wide and 1.3 mm apart from start to start.
    if (printed && across >= 0.5f && across < 1.6f) {
        const float in_group = std::fmod(std::fmod(along, 12.0f) + 12.0f, 12.0f);
        if (in_group < 7.8f && std::fmod(in_group, 1.3f) < 0.8f) return OnRebate::Print;
    }
    return OnRebate::Base;
}

// The millimetres of a 35 mm rebate.
constexpr float rebate_mm = 5.5f;
// Edge print's density on the film base: it lets this share through.
constexpr float print_share = 0.08f;

}  // namespace

// The picture keeps the photo's own pixel count and the borders are added round it, so the scan is
// usually larger than the photo.
Made make(const img::Image& photo, const Layout& l, const FilmModel& m) {
    const std::uint32_t unit = std::max(photo.width, photo.height);
    const Axis ax = axis_for(l, photo.width, false, unit);
    const Axis ay = axis_for(l, photo.height, true, unit);
    const std::uint32_t w = ax.total();
    const std::uint32_t h = ay.total();
    const Rgb3 base = base_of(l, m);
    // A layout without a holder gets level 0 here. Its holder has no width then, but a bar before
    // the next frame still uses the level and is black.
    const float holder = std::max(l.holder, 0.0f) * light_level;

    // The scan as laid out, before any turn and exposure.
    std::vector<float> flat(std::size_t{w} * h * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint32_t oy = 0;
        const Layer ly = layer_at(ay, y, &oy);
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t ox = 0;
            const Layer lx = layer_at(ax, x, &ox);
            Rgb3 c{};
            // Row and column each have a layer, and the order of the tests settles which one wins:
            // light, then holder or bar, then film base. Outer layers thus run the full length of
            // the scan and own the corners, and a picture shows where neither direction has a
            // border.
            const auto is = [&](Layer which) { return lx == which || ly == which; };
            if (is(Layer::Light)) {
                c = {light_level, light_level, light_level};
            } else if (is(Layer::Holder) || is(Layer::Bar)) {
                c = {holder, holder, holder};
                if (l.mottle > 0.0f) c = mottled(c, l.mottle, x, y, unit);
            } else if (is(Layer::Rebate) || is(Layer::NextRebate) || is(Layer::Gap)) {
                c = base;
                // Fog falls on this frame's rebate; the neighbour's rebate and the gap stay clear.
                if (l.fog > 0.0f && (lx == Layer::Rebate || ly == Layer::Rebate)) {
                    // Sides 0 and 1 are told apart by x, 2 and 3 by y. In a corner one fogged side
                    // is enough, and the fog is applied once even when both are.
                    const bool fogged = (lx == Layer::Rebate && l.fog_sides[x < ax.picture_start() ? 0 : 1]) ||
                                        (ly == Layer::Rebate && l.fog_sides[y < ay.picture_start() ? 2 : 3]);
                    if (fogged) {
                        const float k = std::pow(10.0f, -fog_at(l.fog, x, y, unit));
                        c = {base[0] * k, base[1] * k, base[2] * k};
                    }
                }
                // Holes run along the top and bottom rebates. The test of rebate0 also keeps the
                // division further down from dividing by 0, since a touching neighbour at the top
                // removes that rebate.
                if (l.holes != Holes::None && ly == Layer::Rebate && ay.rebate0 > 0) {
                    const std::uint32_t top = ay.light0 + ay.holder0 + ay.next0;
                    const std::uint32_t bottom = top + ay.rebate0 + ay.picture + ay.rebate1;
                    const bool lower = y >= top + ay.rebate0;
                    // Distance from the film's outer edge to the pixel's centre, measured from the
                    // top edge for the upper rebate and from the bottom edge for the lower one.
                    const float across = static_cast<float>(lower ? bottom - 1 - y : y - top) + 0.5f;
                    const float along = static_cast<float>(x) - static_cast<float>(ax.light0 + ax.holder0 + ax.next0);
                    // Both distances become millimetres, by the rebate's height and by the
                    // picture's width. With a rebate of 55 rows, row 25 lies at 25.5 * 5.5 / 55 =
                    // 2.55 mm, in the row of holes.
                    const OnRebate what = on_rebate(across * rebate_mm / static_cast<float>(ay.rebate0),
                                                    along * l.frame_mm / static_cast<float>(photo.width),
                                                    lower && l.holes == Holes::EdgePrint);
                    // A hole lets the bare light through, so it replaces whatever fog was painted
                    // before.
                    if (what == OnRebate::Hole) c = {light_level, light_level, light_level};
                    if (what == OnRebate::Print)
                        c = {base[0] * print_share, base[1] * print_share, base[2] * print_share};
                }
            } else if (lx == Layer::Picture && ly == Layer::Picture) {
                c = on_film(scene(photo, l, (static_cast<float>(ox) + 0.5f) / static_cast<float>(photo.width),
                                  (static_cast<float>(oy) + 0.5f) / static_cast<float>(photo.height), false),
                            l, m);
            } else {
                // The next frame's picture: another part of the roll.
                c = on_film(scene(photo, l, (static_cast<float>(ox) + 0.5f) / static_cast<float>(photo.width),
                                  (static_cast<float>(oy) + 0.5f) / static_cast<float>(photo.height), true),
                            l, m);
            }
            // Grain comes last and covers light and holder as well. It can lift bare light above
            // 1, which is cut off after the exposure.
            const float g = grain(x, y, l.grain, l.grain_seed);
            float* p = flat.data() + (std::size_t{y} * w + x) * 3;
            for (std::size_t k = 0; k < 3; ++k) p[k] = c[k] * g;
        }
    }

    // Fall-off comes before sharpening, so the rings follow the unevenly lit scan. Both work in
    // the upright layout, before the turn.
    if (l.falloff > 0.0f || l.radial > 0.0f) fall_off(flat, w, h, l.falloff, l.falloff_toward, l.radial);
    if (l.halo > 0.0f) sharpen(flat, w, h, l.halo, std::max<std::uint32_t>(1, unit / 240));

    // The image has the size of the flat scan even when turned, so corners that swing outside are
    // lost.
    Made made{img::Image(w, h), {}, {}, false, {}, {}, {}};
    // The same condition as `picture_only` in `axis_for`; the two have to change together.
    made.picture_only = l.holder < 0.0f && l.rebate_across <= 0.0f && l.rebate_along <= 0.0f;
    made.outward = {outward_of(ax, true), outward_of(ax, false), outward_of(ay, true), outward_of(ay, false)};
    for (std::size_t side = 0; side < 4; ++side) {
        const auto& layers = made.outward[side];
        // A rebate counts when it touches the picture directly, which is why just the first layer
        // is looked at.
        const bool rebate = !layers.empty() && layers.front().first == Past::Rebate;
        const bool gap = std::any_of(layers.begin(), layers.end(), [](const auto& p) { return p.first == Past::Gap; });
        // A fogged rebate no longer has the plain film base's level and does not count as showing
        // it. A gap is not fogged, so it counts either way.
        made.base_shown[side] = (rebate && !(l.fog > 0.0f && l.fog_sides[side])) || gap;
        // The picture's outermost line on this side, against the film base.
        const bool across = side >= 2;
        // n is the number of pixels along the side, `along` the picture's size at right angles to
        // it.
        const std::uint32_t n = across ? photo.width : photo.height;
        const std::uint32_t along = across ? photo.height : photo.width;
        // The centre of the first or last line: 0.0025 or 0.9975 for a picture 200 pixels deep.
        const float at = (side % 2 == 0 ? 0.5f : static_cast<float>(along) - 0.5f) / static_cast<float>(along);
        std::uint32_t like = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            const Rgb3 c = on_film(scene(photo, l, across ? t : at, across ? at : t, false), l, m);
            bool near = true;
            // A pixel is like the base when its three channels, taken without grain, lie within
            // the grain's share of it. A clear band over the top of a negative, with no lamp in
            // it, gives a share of 1 for that side.
            for (std::size_t k = 0; k < 3; ++k) near = near && std::fabs(c[k] / base[k] - 1.0f) <= l.grain;
            like += near ? 1 : 0;
        }
        made.base_like[side] = static_cast<float>(like) / static_cast<float>(std::max<std::uint32_t>(n, 1));
    }
    const float theta = l.turn_degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(theta), sn = std::sin(theta);
    const float cx = 0.5f * static_cast<float>(w), cy = 0.5f * static_cast<float>(h);
    // Positions outside the scan read the nearest edge pixel, so the corners uncovered by a turn
    // are filled with stretched edges and not with black.
    const auto read = [&](int x, int y, std::size_t k) {
        x = std::clamp(x, 0, static_cast<int>(w) - 1);
        y = std::clamp(y, 0, static_cast<int>(h) - 1);
        return flat[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 3 + k];
    };
    for (std::uint32_t y = 0; y < h && l.turn_degrees == 0.0f; ++y) {
        // Not turned: each pixel its own (what the turn below gives then).
        for (std::size_t i = std::size_t{y} * w * 3; i < (std::size_t{y} + 1) * w * 3; ++i)
            made.image.data[i] = std::min(1.0f, flat[i] * l.exposure);
    }
    for (std::uint32_t y = 0; y < h && l.turn_degrees != 0.0f; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Where this pixel of the turned scan comes from.
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            // Goes backward from the turned scan to the flat one, so no output pixel is left
            // unfilled. The signs of sn are opposite to those used for the picture's centre below,
            // and must stay so or the boxes no longer fit the image. The 0.5 converts between
            // pixel centres and indices.
            const float sx = cs * dx + sn * dy + cx - 0.5f, sy = -sn * dx + cs * dy + cy - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            float* p = made.image.data.data() + (std::size_t{y} * w + x) * 3;
            for (std::size_t k = 0; k < 3; ++k) {
                const float v = (1.0f - fy) * ((1.0f - fx) * read(x0, y0, k) + fx * read(x0 + 1, y0, k)) +
                                fy * ((1.0f - fx) * read(x0, y0 + 1, k) + fx * read(x0 + 1, y0 + 1, k));
                // The exposure is applied after blending and then cut at 1, like a sensor that is
                // full, in the same order as for a scan that is not turned.
                p[k] = std::min(1.0f, v * l.exposure);
            }
        }
    }

    // The picture, turned with the scan: the boxes round it and inside it.
    const float px0 = static_cast<float>(ax.picture_start()), py0 = static_cast<float>(ay.picture_start());
    const float hx = 0.5f * static_cast<float>(photo.width), hy = 0.5f * static_cast<float>(photo.height);
    // The picture's centre moves with the turn (the scan turns about its own centre).
    const float pcx = px0 + hx - cx, pcy = py0 + hy - cy;
    const float tcx = cs * pcx - sn * pcy + cx, tcy = sn * pcx + cs * pcy + cy;
    const float as = std::fabs(sn), ac = std::fabs(cs);
    // Half sizes of the upright box round the turned picture. For half sides of 100 and 50 a turn
    // of 90 degrees swaps them.
    const float ox = hx * ac + hy * as, oy = hx * as + hy * ac;
    // An upright box inside the turned picture, for small turns. Half sides of 150 and 100 with sn
    // = 0.05 give about 145 and 92. Both stay above 0 while the tangent of the turn is below the
    // short side over the long side.
    const float ix = hx * ac - hy * as, iy = hy * ac - hx * as;
    // Rounds to whole pixels and limits the boxes to the scan, so a picture partly turned out of
    // it is cut at the edge.
    const auto at = [](float v, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, static_cast<long>(limit)));
    };
    made.picture_outer = {at(tcx - ox, w), at(tcy - oy, h), at(tcx + ox, w), at(tcy + oy, h)};
    made.picture_inner = {at(tcx - ix, w), at(tcy - iy, h), at(tcx + ix, w), at(tcy + iy, h)};
    return made;
}

// Gives for the four sides how many pixels the crop misses the picture by: above 0 when it takes
// in what lies outside, below 0 when it cuts into the picture.
std::array<float, 4> crop_offsets(const Made& m, const corvel_engine::settings::CropRect& r) {
    const auto w = static_cast<float>(m.image.width), h = static_cast<float>(m.image.height);
    // The crop comes in shares of the scan. It is put in the order start and end of x, then of y,
    // so that even indices are starts.
    const float crop[4] = {r.x0 * w, r.x1 * w, r.y0 * h, r.y1 * h};
    const auto& in = m.picture_inner;
    const auto& out = m.picture_outer;
    const std::uint32_t inner[4] = {in.x0, in.x1, in.y0, in.y1};
    const std::uint32_t outer[4] = {out.x0, out.x1, out.y0, out.y1};
    std::array<float, 4> offsets{};
    for (std::size_t side = 0; side < 4; ++side) {
        // Outward from the picture: toward 0 at the start of an axis.
        const float sign = side % 2 == 0 ? -1.0f : 1.0f;
        const float past = sign * (crop[side] - static_cast<float>(outer[side]));
        const float in_by = sign * (static_cast<float>(inner[side]) - crop[side]);
        // Between the outer and the inner box the offset is 0, since a tilted edge allows no exact
        // line. With outer x0 at 100 and inner at 105, a crop at 90 gives 10, at 102 gives 0 and
        // at 110 gives -5.
        offsets[side] = past > 0.0f ? past : in_by > 0.0f ? -in_by : 0.0f;
    }
    return offsets;
}

// The same offsets in percent of the outer box, so results compare across photo sizes: 10 pixels
// too wide on a picture of 500 gives 2. The minimum of 1 avoids dividing by 0 for an empty box.
std::array<float, 4> crop_error(const Made& m, const corvel_engine::settings::CropRect& crop) {
    const std::array<float, 4> offsets = crop_offsets(m, crop);
    const auto& out = m.picture_outer;
    const float width = static_cast<float>(std::max<std::uint32_t>(1, out.x1 - out.x0));
    const float height = static_cast<float>(std::max<std::uint32_t>(1, out.y1 - out.y0));
    return {100.0f * offsets[0] / width, 100.0f * offsets[1] / width, 100.0f * offsets[2] / height,
            100.0f * offsets[3] / height};
}

// Stores the scan as 16-bit samples, 0 to 65535, with values outside 0 to 1 cut off. An existing
// file is overwritten, and after a failure a partial file can remain, which the caller has to
// remove.
bool write_scan(const std::filesystem::path& path, const img::Image& scan) {
    std::vector<std::uint16_t> samples(scan.data.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(std::lround(std::clamp(scan.data[i], 0.0f, 1.0f) * 65535.0f));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = false;
    {
        // The inner block ends the sink's life before the descriptor is closed. The flush is
        // checked as well, because buffered data can still fail to reach the file.
        corvel_engine::export_::BufferedFile sink(fd);
        corvel_engine::export_::TiffImage tiff;
        tiff.width = scan.width;
        tiff.height = scan.height;
        tiff.samples = samples;
        written = corvel_engine::export_::write_tiff(sink, tiff).has_value() && sink.flush().has_value();
    }
    // close stands first so that it runs even when writing failed; an error from it also makes the
    // result false.
    return ::close(fd) == 0 && written;
}

std::optional<ReadBack> read_from_file(const img::Image& scan) {
    // Together with the process id, the counter keeps file names apart between calls, threads and
    // test processes running at once.
    static std::atomic<unsigned> serial{0};
    const auto path = std::filesystem::temp_directory_path() /
                      ("orvane-layout-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tif");
    std::error_code error;
    // The file is removed on both paths, and before the decoded result is looked at, so a failed
    // decode leaves nothing behind. Errors from the removal itself are ignored.
    if (!write_scan(path, scan)) {
        std::filesystem::remove(path, error);
        return std::nullopt;
    }
    auto decoded = corvel_engine::raw::decode(path.string(), false);
    std::filesystem::remove(path, error);
    if (!decoded) return std::nullopt;
    // The second value is true when the decoder had no note to add.
    return ReadBack{std::move(decoded->image), !decoded->note.has_value()};
}

// Describes a layout in one line for test messages. Most settings appear just when they differ
// from the value tested for here, which keeps the names short.
std::string name_of(const Layout& l) {
    std::ostringstream os;
    os << (l.film == Film::Colour ? "colour" : l.film == Film::Mono ? "mono" : "slide");
    if (l.holder >= 0.0f) os << " holder " << l.holder * 100.0f << "%";
    // Indexed by side for the light, the neighbour and the fog, so the letters must follow the
    // order of Side.
    const char* sides = "LRTB";
    std::string lit;
    for (std::size_t i = 0; i < 4; ++i)
        if (l.light[i]) lit += sides[i];
    if (!lit.empty()) os << " light " << lit;
    if (l.next != Next::None) {
        os << (l.next == Next::Bar ? " bar+next " : " touching ") << sides[static_cast<std::size_t>(l.next_side)] << " "
           << l.next_share * 100.0f << "%";
        if (l.next == Next::Touching) os << " gap " << l.gap * 100.0f << "%";
    }
    if (l.rebate_across > 0.0f || l.rebate_along > 0.0f)
        os << " rebate " << l.rebate_across * 100.0f << "/" << l.rebate_along * 100.0f << "%";
    const char* bands[] = {"",
                           " band top",
                           " band left",
                           " band ragged",
                           " dark lower third",
                           " bands top+bottom",
                           " band across",
                           " band down",
                           " backdrop",
                           " sky",
                           " vignette",
                           " dark room",
                           " horizon"};
    // The band's numeric value picks the text, so the table needs one entry for each Band in the
    // order of the enum; a new band without one would read past its end.
    os << bands[static_cast<std::size_t>(l.band)];
    // LowerThird is left out because its size is fixed and `band_share` has no effect on it.
    if (l.band != Band::None && l.band != Band::LowerThird) os << " " << l.band_share * 100.0f << "%";
    if (l.band == Band::Across || l.band == Band::Down) os << " at " << l.band_place * 100.0f << "%";
    if (l.holes != Holes::None) os << (l.holes == Holes::Plain ? " holes" : " holes+edge print");
    if (l.turn_degrees != 0.0f) os << " turned " << l.turn_degrees;
    if (l.exposure != 1.0f) os << " exposure x" << l.exposure;
    if (l.positive) os << " positive, border " << l.border * 100.0f << "%";
    if (l.scene_light != 1.0f) os << " scene light " << l.scene_light * 100.0f << "%";
    if (!l.lamps.empty()) os << " " << l.lamps.size() << " lamps " << l.lamp_size * 100.0f << "%";
    if (l.mottle > 0.0f) os << " mottle " << l.mottle * 100.0f << "%";
    if (l.halo > 0.0f) os << " halo " << l.halo * 100.0f << "%";
    if (l.falloff > 0.0f) os << " falloff " << l.falloff * 100.0f << "%";
    if (l.falloff_toward != std::array<float, 2>{0.5f, 0.5f})
        os << " toward " << l.falloff_toward[0] << "/" << l.falloff_toward[1];
    if (l.radial > 0.0f) os << " radial " << l.radial * 100.0f << "%";
    if (l.grain != 0.02f) os << " grain " << l.grain * 100.0f << "%";
    if (l.grain_seed != 0) os << " seed " << l.grain_seed;
    if (l.fog > 0.0f) {
        os << " fog " << l.fog << " on ";
        for (std::size_t i = 0; i < 4; ++i)
            if (l.fog_sides[i]) os << sides[i];
    }
    if (l.frame_mm != 36.0f) os << " frame " << l.frame_mm << " mm";
    return os.str();
}

}  // namespace scan_layouts
