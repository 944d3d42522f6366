// Drawing one contact-sheet page: the background, the header with title and
// subtitle, and every cell's picture, caption and colour-label mark. The
// writer draws its pages with it at 300 dots per inch, the sheet its preview
// from thumbnails; both hand over a painter whose unit is one page point
// with the origin at the page's top-left corner.
#pragma once

#include <optional>
#include <span>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringView>

#include "app/document/ContactSheetMaker.h"
#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetOptions.h"

class QFontMetricsF;
class QPainter;

namespace ContactSheet {

// One frame on a page and its picture (null when there is none: the cell
// then shows only its caption and mark).
struct Cell {
    const ContactSheetItem* item = nullptr;
    QImage picture;
};

// The caption: the number with at least two digits, then with ratings on
// two spaces and the stars, then with file names on three spaces and the
// name.
QString caption(const ContactSheetItem& item, const Options& options);

// The caption as drawn in a cell: when it is wider than `room` (page
// points, as `metrics` measure), the file name gives way, shortened in its
// middle, or left out when not even its ellipsis fits; the number and the
// stars always stay.
QString fittedCaption(const ContactSheetItem& item, const Options& options, double room,
                      const QFontMetricsF& metrics);
// The room a cell's caption has: the cell's width, less the label mark's
// place when the cell shows a mark.
double captionRoom(const ContactSheetItem& item, const Options& options, const Layout& layout);

// The mark colour of a label name ("red", "yellow", "green", "blue",
// "purple"); none for any other name.
std::optional<QColor> labelColor(QStringView name);

// The families the page's texts are set in, first found first.
QFont pageFont(int pixelSize, bool bold = false);

// Where the caption's baseline starts and the label mark's square, for the
// picture area `area` of a cell (page points, top-down).
QPointF captionOrigin(const Layout& layout, const QRectF& area);
QRectF markSquare(const Layout& layout, const QRectF& area);
// The rectangle a picture of `size` is drawn in: the largest of its shape
// that fits `area`, centred.
QRectF fitted(const QRectF& area, QSizeF size);

// Draws one page of `cells` (at most a page's worth, in page order).
void draw(QPainter& painter, std::span<const Cell> cells, const Layout& layout, const Options& options,
          const QString& title, const QString& subtitle);

}  // namespace ContactSheet
