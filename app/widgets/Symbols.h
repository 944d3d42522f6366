// The symbols of the application's buttons and marks.
//
// Views name a symbol ("star.fill", "rotate.left", …); the registry maps each
// name to an icon of the installed icon theme (Adwaita's symbolic icons) and
// tints it with the colour the view draws in, as the symbols take the
// colour of their text. A symbol the theme lacks, or a name the registry
// does not know, is drawn by the registry itself, so that every platform,
// the offscreen one included, shows a symbol.
#pragma once

#include <optional>

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Symbols {

// The icon theme the application asks for first; "Adwaita".
QString iconTheme();
// Makes `iconTheme()` the application's icon theme. Called once at start.
void useIconTheme();

// The icon theme's name for a symbol; nothing for a symbol the registry does
// not map.
std::optional<QString> themeName(QStringView symbol);
// Whether the theme in use has the symbol's icon.
bool inTheme(QStringView symbol);

// The symbol in one colour at every size; disabled it is drawn at 0.4.
QIcon icon(QStringView symbol, const QColor& colour);
// The symbol in one colour on a transparent square of `pixelSize`.
QPixmap pixmap(QStringView symbol, int pixelSize, const QColor& colour, qreal devicePixelRatio = 1.0);
// Whether the symbol has a picture: the theme's icon or the registry's own
// drawing. One without is drawn as a framed dot, and the first time it is
// drawn a line on standard error names it.
bool hasPicture(QStringView symbol);

}  // namespace Symbols
