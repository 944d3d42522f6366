/*
 * Maps conversion settings, and the looks, adjustments, spots and masks inside them, between the
 * bridge's records and the engine's types. The two `ConversionSettings` functions at the end walk
 * a record field by field and hand nested parts to the smaller converters above them. Malformed
 * lists are dropped, padded or cut on the way to the engine, while plain numbers cross without
 * range checks. The directions are written out separately, so a field added to one must be added
 * to the other or its value is lost in a round trip.
 */
#include "ffi/convert/settings.hpp"

#include <algorithm>
#include <cstddef>
#include <variant>

namespace corvel_engine::ffi::convert {

namespace {

corvel_engine::Rgb engine_rgb(const Rgb& c) {
    return {c.r, c.g, c.b};
}
Rgb bridge_rgb(const corvel_engine::Rgb& c) {
    return {c.r, c.g, c.b};
}
corvel_engine::Point engine_point(const Point& p) {
    return {p.x, p.y};
}
Point bridge_point(const corvel_engine::Point& p) {
    return {p.x, p.y};
}

// `To` is named by the caller and the rest is deduced. `f` runs just when there is a value, so
// converters need no empty case. An overloaded name such as `to_bridge` cannot be deduced as `F`,
// so callers wrap it in a lambda.
template <class To, class From, class F>
std::optional<To> map(const std::optional<From>& v, F&& f) {
    if (!v) return std::nullopt;
    return f(*v);
}

// Missing values and a list of the wrong length both end as no matrix, so the engine cannot tell
// them apart.
std::optional<Mat3f> mat3_of(const std::optional<std::vector<float>>& values) {
    return values ? mat3(*values) : std::nullopt;
}

// Plain range tests take either letter case, do not depend on the locale and are defined for
// negative `char` values, unlike `std::isxdigit`.
bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

settings::BaseSetting to_engine(const BaseSetting& b) {
    // `get_if` gives null when the variant holds another alternative, so each test also picks the
    // mode; what is neither a rectangle nor values becomes `Auto`.
    if (const auto* rect = std::get_if<BaseSetting::Rect>(&b.mode)) {
        return {settings::BaseSetting::Rect{rect->x, rect->y, rect->w, rect->h}};
    }
    if (const auto* values = std::get_if<BaseSetting::Values>(&b.mode)) {
        return {settings::BaseSetting::Values{engine_rgb(values->rgb)}};
    }
    return {settings::BaseSetting::Auto{}};
}

BaseSetting to_bridge(const settings::BaseSetting& b) {
    if (const auto* rect = std::get_if<settings::BaseSetting::Rect>(&b.mode)) {
        return {BaseSetting::Rect{rect->x, rect->y, rect->w, rect->h}};
    }
    if (const auto* values = std::get_if<settings::BaseSetting::Values>(&b.mode)) {
        return {BaseSetting::Values{bridge_rgb(values->rgb)}};
    }
    return {BaseSetting::Auto{}};
}

}  // namespace

std::optional<Mat3f> mat3(std::span<const float> values) {
    if (values.size() != 9) return std::nullopt;
    Mat3f m{};
    // Row by row: value 5 lands in row 1, column 2, since 5 / 3 is 1 and 5 % 3 is 2. `flat3`
    // writes the same order back. The count test above keeps the index inside the list.
    for (std::size_t i = 0; i < 9; ++i) m[i / 3][i % 3] = values[i];
    return m;
}

std::vector<float> flat3(const Mat3f& m) {
    std::vector<float> out;
    out.reserve(9);
    for (const auto& row : m) out.insert(out.end(), row.begin(), row.end());
    return out;
}

std::array<float, 8> eight(std::span<const float> values) {
    // Starting from zeros pads a short list, and the `min` below cuts a long one: 5 values leave
    // the last 3 at zero, and 10 lose the last 2.
    std::array<float, 8> out{};
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 8), out.begin());
    return out;
}

std::vector<corvel_engine::Point> pairs(std::span<const Point> points) {
    std::vector<corvel_engine::Point> out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back(engine_point(p));
    return out;
}

std::vector<Point> points(std::span<const corvel_engine::Point> pairs) {
    std::vector<Point> out;
    out.reserve(pairs.size());
    for (const corvel_engine::Point& p : pairs) out.push_back(bridge_point(p));
    return out;
}

bool mask_fits(const SpotMask& mask) {
    const std::size_t cells = std::size_t{mask.width} * mask.height;
    // One bit per cell, rounded up to whole bytes, two hex digits per byte: 10 by 3 is 30 cells, 4
    // bytes, 8 digits. A mask with no cells fits just an empty string.
    return mask.bits.size() == 2 * ((cells + 7) / 8) && std::all_of(mask.bits.begin(), mask.bits.end(), is_hex);
}

settings::FilmType to_engine(FilmType t) {
    switch (t) {
        case FilmType::BlackAndWhite:
            return settings::FilmType::BlackAndWhite;
        case FilmType::Slide:
            return settings::FilmType::Slide;
        case FilmType::Positive:
            return settings::FilmType::Positive;
        case FilmType::ColorNegative:
            // Leaving the switch here also gives an out-of-range number a defined result,
            // `ColorNegative`. With no `default`, a compiler that checks switches can point out a
            // film type added later.
            break;
    }
    return settings::FilmType::ColorNegative;
}

FilmType to_bridge(settings::FilmType t) {
    switch (t) {
        case settings::FilmType::BlackAndWhite:
            return FilmType::BlackAndWhite;
        case settings::FilmType::Slide:
            return FilmType::Slide;
        case settings::FilmType::Positive:
            return FilmType::Positive;
        case settings::FilmType::ColorNegative:
            break;
    }
    return FilmType::ColorNegative;
}

// `at` throws `std::out_of_range` for a number past the table instead of reading beyond it.
presets::PresetGroup to_engine(PresetGroup g) {
    // The eleven groups are declared in the same order on both sides.
    return presets::all_groups.at(static_cast<std::size_t>(g));
}

std::optional<PresetGroup> to_bridge(presets::PresetGroup g) {
    const auto it = std::find(presets::all_groups.begin(), presets::all_groups.end(), g);
    if (it == presets::all_groups.end()) return std::nullopt;
    // The position in the table is the bridge's number, so the fourth entry becomes value 3. This
    // holds while the bridge's enum counts from 0 without gaps.
    return static_cast<PresetGroup>(it - presets::all_groups.begin());
}

// Does not test the bits itself; the spot converter runs `mask_fits` first.
dust::SpotMask to_engine(const SpotMask& m) {
    return {{m.x0, m.y0, m.x1, m.y1}, m.width, m.height, m.bits};
}

SpotMask to_bridge(const dust::SpotMask& m) {
    return {m.rect[0], m.rect[1], m.rect[2], m.rect[3], m.width, m.height, m.bits};
}

dust::Spot to_engine(const Spot& s) {
    dust::Spot out;
    out.x = s.x;
    out.y = s.y;
    out.radius = s.radius;
    out.source = map<corvel_engine::Point>(s.source, engine_point);
    out.fill = s.fill;
    // A mask whose text does not match its size is left out and the spot keeps its other fields,
    // so one bad mask does not cost the whole spot.
    if (s.mask && mask_fits(*s.mask)) out.mask = to_engine(*s.mask);
    out.path = pairs(s.path);
    out.exact = s.exact;
    out.feather = s.feather;
    out.opacity = s.opacity;
    out.hidden = s.hidden;
    return out;
}

Spot to_bridge(const dust::Spot& s) {
    Spot out;
    out.x = s.x;
    out.y = s.y;
    out.radius = s.radius;
    out.source = map<Point>(s.source, bridge_point);
    out.fill = s.fill;
    // Going out, the mask is copied as it stands, without `mask_fits`.
    out.mask = map<SpotMask>(s.mask, [](const dust::SpotMask& m) { return to_bridge(m); });
    out.path = points(s.path);
    out.exact = s.exact;
    out.feather = s.feather;
    out.opacity = s.opacity;
    out.hidden = s.hidden;
    return out;
}

looks::Look to_engine(const Look& look) {
    looks::Look out;
    out.id = look.id;
    out.name = look.name;
    out.description = look.description;
    out.creator = look.creator;
    out.format_version = look.format_version;
    out.monochrome = look.monochrome;
    out.curve_rgb = pairs(look.curve_rgb);
    out.curve_r = pairs(look.curve_r);
    out.curve_g = pairs(look.curve_g);
    out.curve_b = pairs(look.curve_b);
    // A matrix of the wrong length is dropped and the rest of the look is kept.
    out.matrix = mat3_of(look.matrix);
    out.saturation = look.saturation;
    return out;
}

Look to_bridge(const looks::Look& look) {
    Look out;
    out.id = look.id;
    out.name = look.name;
    out.description = look.description;
    out.creator = look.creator;
    out.format_version = look.format_version;
    out.monochrome = look.monochrome;
    out.curve_rgb = points(look.curve_rgb);
    out.curve_r = points(look.curve_r);
    out.curve_g = points(look.curve_g);
    out.curve_b = points(look.curve_b);
    out.matrix = map<std::vector<float>>(look.matrix, flat3);
    out.saturation = look.saturation;
    return out;
}

adjust::Adjustments to_engine(const Adjustments& a) {
    adjust::Adjustments out;
    const auto levels = [](const Levels& l) {
        return adjust::Levels{l.in_black, l.in_white, l.gamma, l.out_black, l.out_white};
    };
    const auto wheel = [](const Wheel& w) { return adjust::Wheel{w.hue, w.saturation, w.luminance}; };
    // Listed as rgb, red, green, blue. The four share one type, so a changed order would compile
    // and swap channels.
    out.levels = {levels(a.levels.rgb), levels(a.levels.red), levels(a.levels.green), levels(a.levels.blue)};
    out.curves = {pairs(a.curves.rgb), pairs(a.curves.red), pairs(a.curves.green), pairs(a.curves.blue)};
    // Each list is brought to 8 bands on its own, so the three may differ in length on the bridge
    // side.
    out.hsl = {eight(a.hsl.hue), eight(a.hsl.saturation), eight(a.hsl.luminance)};
    out.grading = {wheel(a.grading.shadows), wheel(a.grading.midtones), wheel(a.grading.highlights),
                   wheel(a.grading.global),  a.grading.blending,        a.grading.balance};
    return out;
}

Adjustments to_bridge(const adjust::Adjustments& a) {
    Adjustments out;
    const auto levels = [](const adjust::Levels& l) {
        return Levels{l.in_black, l.in_white, l.gamma, l.out_black, l.out_white};
    };
    const auto wheel = [](const adjust::Wheel& w) { return Wheel{w.hue, w.saturation, w.luminance}; };
    // Copies the whole fixed array, so these lists come back through `eight` unchanged.
    const auto bands = [](const std::array<float, adjust::hsl_bands>& b) {
        return std::vector<float>(b.begin(), b.end());
    };
    out.levels = {levels(a.levels.rgb), levels(a.levels.red), levels(a.levels.green), levels(a.levels.blue)};
    out.curves = {points(a.curves.rgb), points(a.curves.red), points(a.curves.green), points(a.curves.blue)};
    out.hsl = {bands(a.hsl.hue), bands(a.hsl.saturation), bands(a.hsl.luminance)};
    out.grading = {wheel(a.grading.shadows), wheel(a.grading.midtones), wheel(a.grading.highlights),
                   wheel(a.grading.global),  a.grading.blending,        a.grading.balance};
    return out;
}

settings::ConversionSettings to_engine(const ConversionSettings& s) {
    settings::ConversionSettings out;
    out.process_version = s.process_version;
    out.film_type = to_engine(s.film_type);
    out.base = to_engine(s.base);
    // A value other than `AutoLevels` reads as `FilmBorder`.
    out.balance =
        s.balance == BalanceMode::AutoLevels ? settings::BalanceMode::AutoLevels : settings::BalanceMode::FilmBorder;
    out.analysis_margin = s.analysis_margin;
    out.black_percentile = s.black_percentile;
    out.white_percentile = s.white_percentile;
    out.exposure = s.exposure;
    out.auto_exposure = s.auto_exposure;
    out.auto_color = s.auto_color;
    out.contrast = s.contrast;
    out.highlights = s.highlights;
    out.shadows = s.shadows;
    out.whites = s.whites;
    out.blacks = s.blacks;
    out.cyan_red = s.cyan_red;
    out.magenta_green = s.magenta_green;
    out.yellow_blue = s.yellow_blue;
    out.saturation = s.saturation;
    out.neutral_point = map<corvel_engine::Point>(s.neutral_point, engine_point);
    out.slopes = map<corvel_engine::Rgb>(s.slopes, engine_rgb);
    out.roll_range = s.roll_range;
    out.film_stock = s.film_stock;
    out.density_matrix = mat3_of(s.density_matrix);
    // The light crosses by its number, so `ScanLight` and `spectral::Light` must number their
    // values alike. The dye set is written as `GenericC41` here and not read from the record.
    out.profile = {s.profile.enabled, static_cast<spectral::Light>(s.profile.light), spectral::DyeSet::GenericC41};
    out.auto_crop = s.auto_crop;
    out.crop = map<settings::CropRect>(s.crop, [](const CropRect& c) {
        return settings::CropRect{c.x0, c.y0, c.x1, c.y1};
    });
    out.crop_ratio = s.crop_ratio;
    out.straighten = s.straighten;
    out.spots.reserve(s.spots.size());
    // Spots keep their order, and one whose mask is dropped still takes its place, so positions
    // match the bridge's list.
    for (const Spot& spot : s.spots) out.spots.push_back(to_engine(spot));
    out.look = map<looks::Look>(s.look, [](const Look& l) { return to_engine(l); });
    out.look_amount = s.look_amount;
    out.adjustments = to_engine(s.adjustments);
    // This group and those below are filled by position, so the order here must follow the
    // engine's declarations.
    out.sharpening = {s.sharpening.amount, s.sharpening.radius, s.sharpening.masking};
    out.lens = {s.lens.flat_field, s.lens.vignetting, s.lens.vignetting_midpoint,
                s.lens.distortion, s.lens.red_cyan,   s.lens.blue_yellow};
    out.vignette = {s.vignette.amount, s.vignette.midpoint, s.vignette.roundness, s.vignette.feather,
                    s.vignette.highlights};
    out.grain = {s.grain.amount, s.grain.size, s.grain.roughness};
    out.orientation = {s.orientation.quarter_turns, s.orientation.flip_horizontal, s.orientation.flip_vertical};
    return out;
}

// A setting left out here would reach the bridge at its default value, with no error to show it.
ConversionSettings to_bridge(const settings::ConversionSettings& s) {
    ConversionSettings out;
    out.process_version = s.process_version;
    out.film_type = to_bridge(s.film_type);
    out.base = to_bridge(s.base);
    out.balance = s.balance == settings::BalanceMode::AutoLevels ? BalanceMode::AutoLevels : BalanceMode::FilmBorder;
    out.analysis_margin = s.analysis_margin;
    out.black_percentile = s.black_percentile;
    out.white_percentile = s.white_percentile;
    out.exposure = s.exposure;
    out.auto_exposure = s.auto_exposure;
    out.auto_color = s.auto_color;
    out.contrast = s.contrast;
    out.highlights = s.highlights;
    out.shadows = s.shadows;
    out.whites = s.whites;
    out.blacks = s.blacks;
    out.cyan_red = s.cyan_red;
    out.magenta_green = s.magenta_green;
    out.yellow_blue = s.yellow_blue;
    out.saturation = s.saturation;
    out.neutral_point = map<Point>(s.neutral_point, bridge_point);
    out.slopes = map<Rgb>(s.slopes, bridge_rgb);
    out.roll_range = s.roll_range;
    out.film_stock = s.film_stock;
    // An unset matrix stays unset; a set one becomes 9 values, the count `mat3` requires on the
    // way back.
    out.density_matrix = map<std::vector<float>>(s.density_matrix, flat3);
    // Paired by number as on the way in, with the dye set again fixed.
    out.profile = {s.profile.enabled, static_cast<ScanLight>(s.profile.light), DyeSet::GenericC41};
    out.auto_crop = s.auto_crop;
    out.crop = map<CropRect>(s.crop, [](const settings::CropRect& c) { return CropRect{c.x0, c.y0, c.x1, c.y1}; });
    out.crop_ratio = s.crop_ratio;
    out.straighten = s.straighten;
    out.spots.reserve(s.spots.size());
    for (const dust::Spot& spot : s.spots) out.spots.push_back(to_bridge(spot));
    out.look = map<Look>(s.look, [](const looks::Look& l) { return to_bridge(l); });
    out.look_amount = s.look_amount;
    out.adjustments = to_bridge(s.adjustments);
    out.sharpening = {s.sharpening.amount, s.sharpening.radius, s.sharpening.masking};
    out.lens = {s.lens.flat_field, s.lens.vignetting, s.lens.vignetting_midpoint,
                s.lens.distortion, s.lens.red_cyan,   s.lens.blue_yellow};
    out.vignette = {s.vignette.amount, s.vignette.midpoint, s.vignette.roundness, s.vignette.feather,
                    s.vignette.highlights};
    out.grain = {s.grain.amount, s.grain.size, s.grain.roughness};
    out.orientation = {s.orientation.quarter_turns, s.orientation.flip_horizontal, s.orientation.flip_vertical};
    return out;
}

}  // namespace corvel_engine::ffi::convert
