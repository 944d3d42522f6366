// One cell of the filmstrip, drawn from a frame's values: the picture box
// (128 × 96) with the thumbnail fitted inside, or a placeholder, the
// file-type badge and the selection border, and under it the frame number,
// its stars and its colour label. The cell only shows pictures that are
// already in memory; it never reads a file.
#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include "app/document/Frame.h"

class QModelIndex;
class QPainter;

namespace Thumb {

struct Cell {
    int number = 0;
    QString name;
    QString filePath;
    QImage thumbnail;
    std::optional<QString> unreadable;
    int rating = 0;
    std::optional<ColorLabel> label;
    bool selected = false;     // the current frame
    bool inSelection = false;  // one of the frames selected together
    bool showFormat = false;   // draw the file-type badge
};

// The cell's values from a model index with the filmstrip's roles.
Cell fromIndex(const QModelIndex& index, bool showFormat);

// The cell's whole size and, inside a cell at `cell`, its picture box.
QSize size();
QRect pictureBox(const QRect& cell);
// Where a thumbnail of `imageSize` lands in a picture box: fitted inside the
// box less 4 px a side, keeping its shape, centred.
QRectF fittedPicture(const QRect& box, const QSize& imageSize);

void paint(QPainter& painter, const QRect& cell, const Cell& values);

// A thumbnail as the screen shows it: converted from its colour space
// (Display P3 when it carries none, as every thumbnail is rendered) to sRGB.
// Each image is converted once and kept while it is in use.
QImage forScreen(const QImage& thumbnail);

// The cell's tooltip: the file name, a line break and the selection hint.
QString toolTip(const QString& fileName);
// "Red label", "Green label" …
QString labelAccessibleName(ColorLabel label);

}  // namespace Thumb
