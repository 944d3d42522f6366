// The application's fixed colours, its palette and its one font.
//
// The colours never follow the desktop's light or dark appearance. Every
// widget of the application is drawn with the Fusion style over the palette
// made from them, and its text in the bundled DejaVu Sans at pixel sizes, so
// that layouts and pictures of the window are the same on every machine.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QApplication;

namespace Theme {

// The darkest ground: the window and the centre (viewer, grid, filmstrip).
QColor window();
// Side panels and bars.
QColor panel();
// Surfaces raised above a panel: fields, tiles, thumbnail cells.
QColor raised();
// Hairlines, dividers and borders (white at 0.08).
QColor stroke();
// Primary text and section titles (white at 0.92).
QColor text();
// Labels, values, captions and secondary symbols (white at 0.55).
QColor secondary();
// Selection, active controls, slider tint.
QColor accent();
// Text and symbols on an accent fill.
QColor accentText();
// A good or finished state.
QColor good();
// Warnings and problems.
QColor warn();

// The dark palette of every widget, made from the colours above.
QPalette palette();

// The application font's family; "DejaVu Sans".
QString fontFamily();
// The application font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// Loads the DejaVu Sans faces that the setup installs into the application's
// font database; false when none could be loaded (the nearest installed sans
// face is then used). Safe to call more than once.
bool loadFont();

// The Fusion style, the palette, the font (13 px) and the icon theme, for
// the whole application.
void apply(QApplication& app);

}  // namespace Theme
