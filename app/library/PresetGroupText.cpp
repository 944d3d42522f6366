#include "app/library/PresetGroupText.h"

#include <array>

using namespace Qt::StringLiterals;
using CorvelCore::PresetGroup;

namespace PresetGroupText {

namespace {

struct Words {
    PresetGroup group;
    QStringView stored;
    QStringView label;
    QStringView help;
};

constexpr std::array words{
    Words{PresetGroup::conversion, u"conversion", u"Conversion",
          u"Balance method (same film type only), black and white points, auto exposure"},
    Words{PresetGroup::tone, u"tone", u"Tone", u"Exposure, contrast, highlights, shadows, whites, blacks"},
    Words{PresetGroup::color, u"color", u"Color", u"Color filtration, saturation and Auto Color"},
    Words{PresetGroup::look, u"look", u"Vane Look", u"The Vane Look and its amount"},
    Words{PresetGroup::levels, u"levels", u"Levels", u"Black, midtone and white levels, all channels and each one"},
    Words{PresetGroup::curves, u"curves", u"Curves", u"Tone curves, RGB and each channel"},
    Words{PresetGroup::hsl, u"hsl", u"HSL", u"Hue, saturation and luminance per color"},
    Words{PresetGroup::grading, u"grading", u"Color Grading", u"Shadows, midtones and highlights color wheels"},
    Words{PresetGroup::sharpening, u"sharpening", u"Sharpening", u"Sharpening amount, radius and masking"},
    Words{PresetGroup::lens, u"lens", u"Lens Corrections",
          u"Lens vignetting, distortion, chromatic aberration (not the flat field)"},
    Words{PresetGroup::effects, u"effects", u"Effects", u"Vignette and grain"},
};

const Words& of(PresetGroup group) { return words[static_cast<std::size_t>(group)]; }

}  // namespace

QString storedName(PresetGroup group) { return of(group).stored.toString(); }
QString label(PresetGroup group) { return of(group).label.toString(); }
QString help(PresetGroup group) { return of(group).help.toString(); }

std::optional<PresetGroup> fromStoredName(QStringView name) {
    for (const Words& entry : words)
        if (entry.stored == name)
            return entry.group;
    return std::nullopt;
}

QString labels(const std::vector<PresetGroup>& groups) {
    QStringList parts;
    for (PresetGroup group : groups)
        parts << label(group);
    return parts.join(u", "_s);
}

QStringList storedNames(const std::vector<PresetGroup>& groups) {
    QStringList names;
    for (PresetGroup group : groups)
        names << storedName(group);
    return names;
}

}  // namespace PresetGroupText
