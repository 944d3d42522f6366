/*
 * Translates colour labels to and from their stored names and gives their spoken names and display
 * colours, using two tables indexed by the enum's value.
 */
#include "app/document/ColorLabel.h"

#include <array>

namespace {

// The order must match ColorLabel, as must that of labelColors: blue has the value 3 and reads
// entry 3 of both.
constexpr std::array<QStringView, 5> labelNames{u"red", u"yellow", u"green", u"blue", u"purple"};

struct Rgb {
    float red, green, blue;
};
constexpr std::array<Rgb, 5> labelColors{Rgb{0.93F, 0.33F, 0.33F}, Rgb{0.95F, 0.80F, 0.30F},
                                         Rgb{0.36F, 0.78F, 0.47F}, Rgb{0.35F, 0.58F, 0.95F},
                                         Rgb{0.70F, 0.48F, 0.93F}};

}  // namespace

QString colorLabelName(ColorLabel label) {
    return labelNames.at(static_cast<std::size_t>(label)).toString();
}

// The match is exact, case included: "red" gives a label, "Red" and empty text give none.
std::optional<ColorLabel> colorLabelNamed(QStringView name) {
    for (std::size_t i = 0; i < labelNames.size(); ++i)
        if (name == labelNames.at(i))
            return static_cast<ColorLabel>(i);
    return std::nullopt;
}

QString colorLabelSpokenName(ColorLabel label) {
    QString name = colorLabelName(label);
    name[0] = name[0].toUpper();
    name += QStringView(u" label");
    return name;
}

QColor colorLabelColor(ColorLabel label) {
    const Rgb& rgb = labelColors.at(static_cast<std::size_t>(label));
    return QColor::fromRgbF(rgb.red, rgb.green, rgb.blue, 1.0F);
}
