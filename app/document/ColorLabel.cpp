#include "app/document/ColorLabel.h"

#include <array>

namespace {

constexpr std::array<QStringView, 5> labelNames{u"red", u"yellow", u"green", u"blue", u"purple"};

}  // namespace

QString colorLabelName(ColorLabel label) {
    return labelNames.at(static_cast<std::size_t>(label)).toString();
}

std::optional<ColorLabel> colorLabelNamed(QStringView name) {
    for (std::size_t i = 0; i < labelNames.size(); ++i)
        if (name == labelNames.at(i))
            return static_cast<ColorLabel>(i);
    return std::nullopt;
}
