// The symbols the registry draws itself, where the icon theme has no icon
// for them: thin strokes in black on a transparent square, which the
// registry then tints. Some cut their marks out of a filled shape, so they
// are drawn on a square of their own.
#pragma once

#include <QStringView>

class QPainter;
class QRectF;

namespace SymbolDrawings {

// Draws the symbol into the square; false, drawing nothing, for a symbol
// without a drawing of its own.
bool draw(QPainter& painter, const QRectF& square, QStringView symbol);

// What a symbol with no picture at all shows: a framed dot, never nothing.
void placeholder(QPainter& painter, const QRectF& square);

}  // namespace SymbolDrawings
