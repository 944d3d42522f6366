// The colour label of a frame. The catalogue and exported metadata keep a
// label by its stored name; text that names no label reads as no label.
#pragma once

#include <optional>

#include <QString>
#include <QStringView>

enum class ColorLabel { red, yellow, green, blue, purple };

// The name a label travels to the catalogue by: "red", "yellow", "green",
// "blue", "purple".
QString colorLabelName(ColorLabel label);
std::optional<ColorLabel> colorLabelNamed(QStringView name);
