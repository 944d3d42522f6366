/*
 * Carries the settings records over the bridge and, separately, looks for numbers in them that are
 * not finite. Each codec writes its fields in a fixed order and reads them back in that order,
 * handing nested records to their own codecs, so one ConversionSettings goes out as a whole tree.
 * No codec here runs the number check; callers ask for it through non_finite. That starts a
 * FiniteCheck, which walks the record, keeps the first bad number with its path, and has it turned
 * into a sentence, or into no value when nothing was found.
 */
#include "ffi/records/settings.hpp"

#include <cmath>

namespace corvel_engine::ffi {

// Points also travel inside spots and settings, so a change to this layout changes those records
// too.
void Codec<Point>::write(Writer& w, const Point& v) {
    put(w, v.x);
    put(w, v.y);
}
Point Codec<Point>::read(Reader& r) {
    Point v;
    get(r, v.x);
    get(r, v.y);
    return v;
}

void Codec<Rgb>::write(Writer& w, const Rgb& v) {
    put(w, v.r);
    put(w, v.g);
    put(w, v.b);
}
Rgb Codec<Rgb>::read(Reader& r) {
    Rgb v;
    get(r, v.r);
    get(r, v.g);
    get(r, v.b);
    return v;
}

// Writes which alternative is held and then only that one's fields: nothing more for Auto, four
// numbers for Rect, one Rgb for Values.
void Codec<BaseSetting>::write(Writer& w, const BaseSetting& v) {
    // The index follows the order of alternatives in the variant's declaration, and the case
    // numbers in read rely on it. Reordering the alternatives would make Rect's numbers be read as
    // something else.
    w.variant(v.mode.index());
    if (const auto* rect = std::get_if<BaseSetting::Rect>(&v.mode)) {
        put(w, rect->x);
        put(w, rect->y);
        put(w, rect->w);
        put(w, rect->h);
    } else if (const auto* values = std::get_if<BaseSetting::Values>(&v.mode)) {
        put(w, values->rgb);
    }
}
BaseSetting Codec<BaseSetting>::read(Reader& r) {
    // The 3 is the number of alternatives and must grow with the variant. The result counts from
    // 0, like index() in write.
    switch (r.variant(name, 3)) {
        case 0:
            // Auto has no fields, so the reader already stands at whatever follows the setting.
            return {BaseSetting::Auto{}};
        case 1: {
            BaseSetting::Rect rect;
            get(r, rect.x);
            get(r, rect.y);
            get(r, rect.w);
            get(r, rect.h);
            return {rect};
        }
        // Index 2, Values. Being the default, it makes every path return, but a fourth alternative
        // without its own case would be read as Values.
        default: {
            BaseSetting::Values values;
            get(r, values.rgb);
            return {values};
        }
    }
}

void Codec<ScanProfile>::write(Writer& w, const ScanProfile& v) {
    put(w, v.enabled);
    put(w, v.light);
    // The constant goes out in place of v.dyes, so the field read expects is still there. A second
    // dye set would be lost here until this line sends the member.
    put(w, DyeSet::GenericC41);  // the only dye set
}
ScanProfile Codec<ScanProfile>::read(Reader& r) {
    ScanProfile v;
    get(r, v.enabled);
    get(r, v.light);
    get(r, v.dyes);
    return v;
}

// Sends x0, y0, x1, y1, where BaseSetting::Rect sends x, y, w, h. Both are four numbers, but they
// are not interchangeable.
void Codec<CropRect>::write(Writer& w, const CropRect& v) {
    put(w, v.x0);
    put(w, v.y0);
    put(w, v.x1);
    put(w, v.y1);
}
CropRect Codec<CropRect>::read(Reader& r) {
    CropRect v;
    get(r, v.x0);
    get(r, v.y0);
    get(r, v.x1);
    get(r, v.y1);
    return v;
}

void Codec<Orientation>::write(Writer& w, const Orientation& v) {
    put(w, v.quarter_turns);
    put(w, v.flip_horizontal);
    put(w, v.flip_vertical);
}
Orientation Codec<Orientation>::read(Reader& r) {
    Orientation v;
    get(r, v.quarter_turns);
    get(r, v.flip_horizontal);
    get(r, v.flip_vertical);
    return v;
}

void Codec<Sharpening>::write(Writer& w, const Sharpening& v) {
    put(w, v.amount);
    put(w, v.radius);
    put(w, v.masking);
}
Sharpening Codec<Sharpening>::read(Reader& r) {
    Sharpening v;
    get(r, v.amount);
    get(r, v.radius);
    get(r, v.masking);
    return v;
}

void Codec<LensCorrection>::write(Writer& w, const LensCorrection& v) {
    put(w, v.flat_field);
    put(w, v.vignetting);
    put(w, v.vignetting_midpoint);
    put(w, v.distortion);
    put(w, v.red_cyan);
    put(w, v.blue_yellow);
}
LensCorrection Codec<LensCorrection>::read(Reader& r) {
    LensCorrection v;
    get(r, v.flat_field);
    get(r, v.vignetting);
    get(r, v.vignetting_midpoint);
    get(r, v.distortion);
    get(r, v.red_cyan);
    get(r, v.blue_yellow);
    return v;
}

void Codec<Vignette>::write(Writer& w, const Vignette& v) {
    put(w, v.amount);
    put(w, v.midpoint);
    put(w, v.roundness);
    put(w, v.feather);
    put(w, v.highlights);
}
Vignette Codec<Vignette>::read(Reader& r) {
    Vignette v;
    get(r, v.amount);
    get(r, v.midpoint);
    get(r, v.roundness);
    get(r, v.feather);
    get(r, v.highlights);
    return v;
}

void Codec<Grain>::write(Writer& w, const Grain& v) {
    put(w, v.amount);
    put(w, v.size);
    put(w, v.roughness);
}
Grain Codec<Grain>::read(Reader& r) {
    Grain v;
    get(r, v.amount);
    get(r, v.size);
    get(r, v.roughness);
    return v;
}

void Codec<Levels>::write(Writer& w, const Levels& v) {
    put(w, v.in_black);
    put(w, v.in_white);
    put(w, v.gamma);
    put(w, v.out_black);
    put(w, v.out_white);
}
Levels Codec<Levels>::read(Reader& r) {
    Levels v;
    get(r, v.in_black);
    get(r, v.in_white);
    get(r, v.gamma);
    get(r, v.out_black);
    get(r, v.out_white);
    return v;
}

// Four Levels of five values each make twenty in a row, told apart only by position. The gamma of
// green is the thirteenth: five for rgb, five for red, then the third of green.
void Codec<LevelsSet>::write(Writer& w, const LevelsSet& v) {
    put(w, v.rgb);
    put(w, v.red);
    put(w, v.green);
    put(w, v.blue);
}
LevelsSet Codec<LevelsSet>::read(Reader& r) {
    LevelsSet v;
    get(r, v.rgb);
    get(r, v.red);
    get(r, v.green);
    get(r, v.blue);
    return v;
}

// Uses the same channel order as LevelsSet, but each channel is a list of points, so its length
// varies.
void Codec<Curves>::write(Writer& w, const Curves& v) {
    put(w, v.rgb);
    put(w, v.red);
    put(w, v.green);
    put(w, v.blue);
}
Curves Codec<Curves>::read(Reader& r) {
    Curves v;
    get(r, v.rgb);
    get(r, v.red);
    get(r, v.green);
    get(r, v.blue);
    return v;
}

// Shares its field names with Wheel, but each field here is a list of numbers where Wheel has a
// single one, so the two codecs cannot stand in for each other.
void Codec<Hsl>::write(Writer& w, const Hsl& v) {
    put(w, v.hue);
    put(w, v.saturation);
    put(w, v.luminance);
}
Hsl Codec<Hsl>::read(Reader& r) {
    Hsl v;
    get(r, v.hue);
    get(r, v.saturation);
    get(r, v.luminance);
    return v;
}

void Codec<Wheel>::write(Writer& w, const Wheel& v) {
    put(w, v.hue);
    put(w, v.saturation);
    put(w, v.luminance);
}
Wheel Codec<Wheel>::read(Reader& r) {
    Wheel v;
    get(r, v.hue);
    get(r, v.saturation);
    get(r, v.luminance);
    return v;
}

// Four wheels of three values and then two single ones, fourteen in all. A change to Wheel
// therefore shifts blending and balance.
void Codec<ColorGrading>::write(Writer& w, const ColorGrading& v) {
    put(w, v.shadows);
    put(w, v.midtones);
    put(w, v.highlights);
    put(w, v.global);
    put(w, v.blending);
    put(w, v.balance);
}
ColorGrading Codec<ColorGrading>::read(Reader& r) {
    ColorGrading v;
    get(r, v.shadows);
    get(r, v.midtones);
    get(r, v.highlights);
    get(r, v.global);
    get(r, v.blending);
    get(r, v.balance);
    return v;
}

void Codec<Adjustments>::write(Writer& w, const Adjustments& v) {
    put(w, v.levels);
    put(w, v.curves);
    put(w, v.hsl);
    put(w, v.grading);
}
Adjustments Codec<Adjustments>::read(Reader& r) {
    Adjustments v;
    get(r, v.levels);
    get(r, v.curves);
    get(r, v.hsl);
    get(r, v.grading);
    return v;
}

void Codec<SpotMask>::write(Writer& w, const SpotMask& v) {
    put(w, v.x0);
    put(w, v.y0);
    put(w, v.x1);
    put(w, v.y1);
    put(w, v.width);
    put(w, v.height);
    put(w, v.bits);
}
SpotMask Codec<SpotMask>::read(Reader& r) {
    SpotMask v;
    get(r, v.x0);
    get(r, v.y0);
    get(r, v.x1);
    get(r, v.y1);
    get(r, v.width);
    get(r, v.height);
    get(r, v.bits);
    return v;
}

// source and mask may be absent, yet they are still passed to put, which keeps the fields after
// them at the same step of the sequence for read.
void Codec<Spot>::write(Writer& w, const Spot& v) {
    put(w, v.x);
    put(w, v.y);
    put(w, v.radius);
    put(w, v.source);
    put(w, v.fill);
    put(w, v.mask);
    put(w, v.path);
    put(w, v.exact);
    put(w, v.feather);
    put(w, v.opacity);
    put(w, v.hidden);
}
Spot Codec<Spot>::read(Reader& r) {
    Spot v;
    get(r, v.x);
    get(r, v.y);
    get(r, v.radius);
    get(r, v.source);
    get(r, v.fill);
    get(r, v.mask);
    get(r, v.path);
    get(r, v.exact);
    get(r, v.feather);
    get(r, v.opacity);
    get(r, v.hidden);
    return v;
}

void Codec<Look>::write(Writer& w, const Look& v) {
    put(w, v.id);
    put(w, v.name);
    put(w, v.description);
    put(w, v.creator);
    put(w, v.format_version);
    put(w, v.monochrome);
    put(w, v.curve_rgb);
    put(w, v.curve_r);
    put(w, v.curve_g);
    put(w, v.curve_b);
    put(w, v.matrix);
    put(w, v.saturation);
}
Look Codec<Look>::read(Reader& r) {
    Look v;
    get(r, v.id);
    get(r, v.name);
    get(r, v.description);
    get(r, v.creator);
    get(r, v.format_version);
    get(r, v.monochrome);
    get(r, v.curve_rgb);
    get(r, v.curve_r);
    get(r, v.curve_g);
    get(r, v.curve_b);
    get(r, v.matrix);
    get(r, v.saturation);
    return v;
}

// Thirty-eight fields, in an order that read must repeat exactly. Many neighbours are plain
// numbers, so swapping, say, highlights and shadows in one half compiles and silently exchanges
// the two. crop_ratio comes last, well apart from crop, although the finite check below visits
// them together.
void Codec<ConversionSettings>::write(Writer& w, const ConversionSettings& v) {
    put(w, v.process_version);
    put(w, v.film_type);
    put(w, v.base);
    put(w, v.balance);
    put(w, v.analysis_margin);
    put(w, v.black_percentile);
    put(w, v.white_percentile);
    put(w, v.exposure);
    put(w, v.auto_exposure);
    put(w, v.auto_color);
    put(w, v.contrast);
    put(w, v.highlights);
    put(w, v.shadows);
    put(w, v.whites);
    put(w, v.blacks);
    put(w, v.cyan_red);
    put(w, v.magenta_green);
    put(w, v.yellow_blue);
    put(w, v.saturation);
    put(w, v.neutral_point);
    put(w, v.slopes);
    put(w, v.roll_range);
    put(w, v.film_stock);
    put(w, v.density_matrix);
    put(w, v.profile);
    put(w, v.auto_crop);
    put(w, v.crop);
    put(w, v.straighten);
    put(w, v.spots);
    put(w, v.look);
    put(w, v.look_amount);
    put(w, v.adjustments);
    put(w, v.sharpening);
    put(w, v.lens);
    put(w, v.vignette);
    put(w, v.grain);
    put(w, v.orientation);
    put(w, v.crop_ratio);
}
ConversionSettings Codec<ConversionSettings>::read(Reader& r) {
    ConversionSettings v;
    get(r, v.process_version);
    get(r, v.film_type);
    get(r, v.base);
    get(r, v.balance);
    get(r, v.analysis_margin);
    get(r, v.black_percentile);
    get(r, v.white_percentile);
    get(r, v.exposure);
    get(r, v.auto_exposure);
    get(r, v.auto_color);
    get(r, v.contrast);
    get(r, v.highlights);
    get(r, v.shadows);
    get(r, v.whites);
    get(r, v.blacks);
    get(r, v.cyan_red);
    get(r, v.magenta_green);
    get(r, v.yellow_blue);
    get(r, v.saturation);
    get(r, v.neutral_point);
    get(r, v.slopes);
    get(r, v.roll_range);
    get(r, v.film_stock);
    get(r, v.density_matrix);
    get(r, v.profile);
    get(r, v.auto_crop);
    get(r, v.crop);
    get(r, v.straighten);
    get(r, v.spots);
    get(r, v.look);
    get(r, v.look_amount);
    get(r, v.adjustments);
    get(r, v.sharpening);
    get(r, v.lens);
    get(r, v.vignette);
    get(r, v.grain);
    get(r, v.orientation);
    get(r, v.crop_ratio);
    return v;
}

// json is carried as text and is not parsed here, so numbers inside it are not examined by this
// codec.
void Codec<Preset>::write(Writer& w, const Preset& v) {
    put(w, v.id);
    put(w, v.name);
    put(w, v.groups);
    put(w, v.json);
}
Preset Codec<Preset>::read(Reader& r) {
    Preset v;
    get(r, v.id);
    get(r, v.name);
    get(r, v.groups);
    get(r, v.json);
    return v;
}

namespace {

// Walks the numbers of a record and keeps the first that is not finite,
// named by its path ("adjustments.curves.rgb[2].x").
class FiniteCheck {
  public:
    // Empty until a bad number turns up and never replaced after that. Nothing resets it, so use a
    // fresh object for each walk.
    std::optional<std::string> fault;

    void num(float v, const std::string& path) {
        // An earlier fault wins, so the order of the calls decides which of several bad numbers is
        // reported.
        if (fault || std::isfinite(v)) return;
        // The nan test has to come first: nan > 0 is false, so without it a nan would be reported
        // as -inf.
        fault = path + " is " + (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf");
    }
    // An absent number counts as fine. With this overload, callers can pass plain and optional
    // fields in the same way.
    void num(const std::optional<float>& v, const std::string& path) {
        if (v) num(*v, path);
    }
    void point(const Point& p, const std::string& path) {
        num(p.x, path + ".x");
        num(p.y, path + ".y");
    }
    void rgb(const Rgb& c, const std::string& path) {
        num(c.r, path + ".r");
        num(c.g, path + ".g");
        num(c.b, path + ".b");
    }
    void points(const std::vector<Point>& pts, const std::string& path) {
        // Indexes count from 0, so a bad x in the third point of rgb is named rgb[2].x. Stopping
        // at a fault only saves building more paths; num would ignore later ones anyway.
        for (std::size_t i = 0; i < pts.size() && !fault; ++i) point(pts[i], path + "[" + std::to_string(i) + "]");
    }
    void floats(const std::vector<float>& values, const std::string& path) {
        for (std::size_t i = 0; i < values.size() && !fault; ++i) num(values[i], path + "[" + std::to_string(i) + "]");
    }
    void levels(const Levels& l, const std::string& path) {
        num(l.in_black, path + ".in_black");
        num(l.in_white, path + ".in_white");
        num(l.gamma, path + ".gamma");
        num(l.out_black, path + ".out_black");
        num(l.out_white, path + ".out_white");
    }
    void wheel(const Wheel& w, const std::string& path) {
        num(w.hue, path + ".hue");
        num(w.saturation, path + ".saturation");
        num(w.luminance, path + ".luminance");
    }
    // Visits the position and radius first, then the optional parts if present, then the path and
    // the remaining numbers. A spot with both a bad radius and a bad opacity is therefore reported
    // for its radius.
    void spot(const Spot& s, const std::string& path) {
        num(s.x, path + ".x");
        num(s.y, path + ".y");
        num(s.radius, path + ".radius");
        if (s.source) point(*s.source, path + ".source");
        // Only the four corner numbers of the mask are walked; its width, height and bits are not
        // part of this check.
        if (s.mask) {
            num(s.mask->x0, path + ".mask.x0");
            num(s.mask->y0, path + ".mask.y0");
            num(s.mask->x1, path + ".mask.x1");
            num(s.mask->y1, path + ".mask.y1");
        }
        points(s.path, path + ".path");
        num(s.feather, path + ".feather");
        num(s.opacity, path + ".opacity");
    }
    void spots(const std::vector<Spot>& list, const std::string& path) {
        for (std::size_t i = 0; i < list.size() && !fault; ++i) spot(list[i], path + "[" + std::to_string(i) + "]");
    }
    // Here path is a prefix put directly before each field name, so it must bring its own dot,
    // unlike in the other methods, which add one.
    void look(const Look& l, const std::string& path) {
        points(l.curve_rgb, path + "curve_rgb");
        points(l.curve_r, path + "curve_r");
        points(l.curve_g, path + "curve_g");
        points(l.curve_b, path + "curve_b");
        if (l.matrix) floats(*l.matrix, path + "matrix");
        num(l.saturation, path + "saturation");
    }
    // A list kept by hand: a float field added to ConversionSettings or to a record inside it is
    // not checked until it is named here or in the helper for its type. The path strings are also
    // typed by hand, so renaming a field does not update the message.
    void settings(const ConversionSettings& s) {
        // Auto carries no numbers, so it matches neither branch and the walk goes on to
        // analysis_margin.
        if (const auto* rect = std::get_if<BaseSetting::Rect>(&s.base.mode)) {
            num(rect->x, "base.x");
            num(rect->y, "base.y");
            num(rect->w, "base.w");
            num(rect->h, "base.h");
        } else if (const auto* values = std::get_if<BaseSetting::Values>(&s.base.mode)) {
            rgb(values->rgb, "base.rgb");
        }
        num(s.analysis_margin, "analysis_margin");
        num(s.black_percentile, "black_percentile");
        num(s.white_percentile, "white_percentile");
        num(s.exposure, "exposure");
        num(s.auto_exposure, "auto_exposure");
        num(s.auto_color, "auto_color");
        num(s.contrast, "contrast");
        num(s.highlights, "highlights");
        num(s.shadows, "shadows");
        num(s.whites, "whites");
        num(s.blacks, "blacks");
        num(s.cyan_red, "cyan_red");
        num(s.magenta_green, "magenta_green");
        num(s.yellow_blue, "yellow_blue");
        num(s.saturation, "saturation");
        if (s.neutral_point) point(*s.neutral_point, "neutral_point");
        if (s.slopes) rgb(*s.slopes, "slopes");
        num(s.roll_range, "roll_range");
        // Checks each element but not how many there are; the length of the matrix is no concern
        // of this walk.
        if (s.density_matrix) floats(*s.density_matrix, "density_matrix");
        if (s.crop) {
            num(s.crop->x0, "crop.x0");
            num(s.crop->y0, "crop.y0");
            num(s.crop->x1, "crop.x1");
            num(s.crop->y1, "crop.y1");
        }
        // Visited before straighten, though it is the last field on the wire. If both are nan, the
        // message names crop_ratio.
        num(s.crop_ratio, "crop_ratio");
        num(s.straighten, "straighten");
        spots(s.spots, "spots");
        // The trailing dot is needed: with "look" alone, a fault would be named
        // lookcurve_rgb[0].x.
        if (s.look) look(*s.look, "look.");
        num(s.look_amount, "look_amount");
        const Adjustments& a = s.adjustments;
        levels(a.levels.rgb, "adjustments.levels.rgb");
        levels(a.levels.red, "adjustments.levels.red");
        levels(a.levels.green, "adjustments.levels.green");
        levels(a.levels.blue, "adjustments.levels.blue");
        points(a.curves.rgb, "adjustments.curves.rgb");
        points(a.curves.red, "adjustments.curves.red");
        points(a.curves.green, "adjustments.curves.green");
        points(a.curves.blue, "adjustments.curves.blue");
        // The hsl fields are lists, so a fault carries an index, as in adjustments.hsl.hue[3],
        // while the wheels below end in a plain field name.
        floats(a.hsl.hue, "adjustments.hsl.hue");
        floats(a.hsl.saturation, "adjustments.hsl.saturation");
        floats(a.hsl.luminance, "adjustments.hsl.luminance");
        wheel(a.grading.shadows, "adjustments.grading.shadows");
        wheel(a.grading.midtones, "adjustments.grading.midtones");
        wheel(a.grading.highlights, "adjustments.grading.highlights");
        wheel(a.grading.global, "adjustments.grading.global");
        num(a.grading.blending, "adjustments.grading.blending");
        num(a.grading.balance, "adjustments.grading.balance");
        num(s.sharpening.amount, "sharpening.amount");
        num(s.sharpening.radius, "sharpening.radius");
        num(s.sharpening.masking, "sharpening.masking");
        num(s.lens.vignetting, "lens.vignetting");
        num(s.lens.vignetting_midpoint, "lens.vignetting_midpoint");
        num(s.lens.distortion, "lens.distortion");
        num(s.lens.red_cyan, "lens.red_cyan");
        num(s.lens.blue_yellow, "lens.blue_yellow");
        num(s.vignette.amount, "vignette.amount");
        num(s.vignette.midpoint, "vignette.midpoint");
        num(s.vignette.roundness, "vignette.roundness");
        num(s.vignette.feather, "vignette.feather");
        num(s.vignette.highlights, "vignette.highlights");
        num(s.grain.amount, "grain.amount");
        num(s.grain.size, "grain.size");
        num(s.grain.roughness, "grain.roughness");
    }
};

// Puts the subject before the stored fault, which already holds both path and value. For
// "settings" and "exposure is nan" the result is: settings must hold finite numbers, but exposure
// is nan.
std::optional<std::string> sentence(std::optional<std::string> fault, std::string_view what) {
    // No fault stays no value, so callers can tell success from failure without looking at any
    // text.
    if (!fault) return std::nullopt;
    return std::string(what) + " must hold finite numbers, but " + *fault;
}

}  // namespace

// A returned value means failure: used as a condition, the result is true when a bad number was
// found. Only the first one is described, so a corrected record can fail again on the next.
std::optional<std::string> non_finite(const ConversionSettings& s) {
    FiniteCheck c;
    c.settings(s);
    // The text is moved out because c is not used again after this.
    return sentence(std::move(c.fault), "settings");
}

std::optional<std::string> non_finite(const Look& look) {
    FiniteCheck c;
    // With an empty prefix the path starts at the field: a Look checked alone reports
    // curve_rgb[0].y, where the same fault inside settings reads look.curve_rgb[0].y.
    c.look(look, "");
    return sentence(std::move(c.fault), "a Look");
}

std::optional<std::string> non_finite(const std::vector<Spot>& spots) {
    FiniteCheck c;
    // The word serves as path here and as subject in the next line, giving for example: spots must
    // hold finite numbers, but spots[1].source.y is nan. An empty list has nothing to visit and
    // yields no value.
    c.spots(spots, "spots");
    return sentence(std::move(c.fault), "spots");
}

}  // namespace corvel_engine::ffi
