// The colour label of a frame. The catalogue and exported metadata keep a
// label by its stored name; text that names no label reads as no label.
#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QStringView>

enum class ColorLabel { red, yellow, green, blue, purple };

// The name a label travels to the catalogue by: "red", "yellow", "green",
// "blue", "purple".
QString colorLabelName(ColorLabel label);
std::optional<ColorLabel> colorLabelNamed(QStringView name);
// The label's spoken name: "Red label", "Green label" …
QString colorLabelSpokenName(ColorLabel label);

// The label's display colour, opaque sRGB: red .93/.33/.33, yellow
// .95/.80/.30, green .36/.78/.47, blue .35/.58/.95, purple .70/.48/.93.
QColor colorLabelColor(ColorLabel label);
