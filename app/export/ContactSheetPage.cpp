/*
 * Draws a page from the data handed in and keeps no state between calls. The work runs in layers:
 * the background, the optional header, then the cells, each placed by its index in the span. For a
 * cell the layout gives the picture area, and fitted, captionOrigin and markSquare derive their
 * positions from it. captionRoom, labelColor and fittedCaption settle whether a mark takes part of
 * the width and how much text then fits.
 */
#include "app/export/ContactSheetPage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ContactSheet {

namespace {

// The page's geometry is reckoned as a printed page is measured, from its
// bottom-left corner upwards; this is the one place where it is turned
// into Qt's coordinates, whose origin is the top-left corner.
struct FromBottom {
    double pageHeight;
    QPointF point(double x, double y) const { return {x, pageHeight - y}; }
    // x and y name the bottom-left corner while QRectF wants the top-left one, so the height comes
    // off too: on a page 800 high, rect(0, 700, 50, 20) begins at y = 80.
    QRectF rect(double x, double y, double width, double height) const {
        return {x, pageHeight - y - height, width, height};
    }
    // A distance down from the top edge, as the layout places its cells.
    double fromTop(double distance) const { return pageHeight - distance; }
};

QColor grey(double level) {
    return QColor::fromRgbF(float(level), float(level), float(level));
}

}  // namespace

QString caption(const ContactSheetItem& item, const Options& options) {
    QString text = QString::asprintf("%02d", item.number);
    // Frame 7 with three stars and the name a.jpg reads "07  ★★★   a.jpg"; a rating of 0 adds
    // neither stars nor their two spaces.
    if (options.showRatings && item.rating > 0)
        text += u"  "_s + QString(item.rating, QChar(0x2605));
    if (options.showFileNames)
        text += u"   "_s + item.name;
    return text;
}

QString fittedCaption(const ContactSheetItem& item, const Options& options, double room,
                      const QFontMetricsF& metrics) {
    const QString whole = caption(item, options);
    // Only the name can give way, so without file names the text is returned whole even when it is
    // wider than the room.
    if (!options.showFileNames || metrics.horizontalAdvance(whole) <= room)
        return whole;
    Options withoutName = options;
    withoutName.showFileNames = false;
    const QString start = caption(item, withoutName);
    const QString gap = u"   "_s;
    // The gap is measured together with the start: with a room of 100 and 30 taken by both, the
    // name gets 70.
    const double left = room - metrics.horizontalAdvance(start + gap);
    const QString name = metrics.elidedText(item.name, Qt::ElideMiddle, left);
    // A lone ellipsis tells nothing about the name, so it is dropped together with the gap before
    // it.
    if (name.isEmpty() || name == u"\u2026"_s)
        return start;
    return start + gap + name;
}

double captionRoom(const ContactSheetItem& item, const Options& options, const Layout& layout) {
    // This must stay the condition under which draw paints the mark; a label without a colour
    // takes no room.
    const bool marked = options.showRatings && item.label && labelColor(*item.label);
    // The mark starts 7 points before the cell's right edge; a point clear of it.
    return marked ? layout.cellWidth - 8 : layout.cellWidth;
}

std::optional<QColor> labelColor(QStringView name) {
    if (name == u"red")
        return QColor::fromRgbF(0.93f, 0.33f, 0.33f);
    if (name == u"yellow")
        return QColor::fromRgbF(0.95f, 0.8f, 0.3f);
    if (name == u"green")
        return QColor::fromRgbF(0.36f, 0.78f, 0.47f);
    if (name == u"blue")
        return QColor::fromRgbF(0.35f, 0.58f, 0.95f);
    if (name == u"purple")
        return QColor::fromRgbF(0.7f, 0.48f, 0.93f);
    return std::nullopt;
}

QFont pageFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({u"Helvetica"_s, u"Nimbus Sans"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels follows the painter's unit, here one page point, so text keeps its
    // proportion to the page at each resolution. A size in points would also be scaled by the
    // device's dpi.
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QPointF captionOrigin(const Layout& layout, const QRectF& area) {
    const FromBottom page{layout.pageHeight};
    const double t = area.top();
    // In top-down terms the baseline lies 13 points below the picture's place: 3 of gap and 10 for
    // the text.
    return page.point(area.left(), page.fromTop(t + layout.imageHeight + 3) - 10);
}

QRectF markSquare(const Layout& layout, const QRectF& area) {
    const FromBottom page{layout.pageHeight};
    const double t = area.top();
    // The square spans 4 to 10 points below the picture's place and ends one point before the
    // cell's right edge. captionRoom's 8 depends on the 7 here.
    return page.rect(area.left() + layout.cellWidth - 7, page.fromTop(t + layout.imageHeight + 4) - 6, 6, 6);
}

QRectF fitted(const QRectF& area, QSizeF size) {
    // An empty size would make the divisions below meaningless; the null rectangle stands for
    // nothing to draw.
    if (size.isEmpty())
        return {};
    const double aspect = size.width() / size.height();
    // A picture wider in shape than the area fills its width, any other its height: 300 by 200 in
    // a square of 100 becomes 100 by 66.7, with 16.7 left above and below.
    QSizeF drawn = aspect > area.width() / area.height() ? QSizeF(area.width(), area.width() / aspect)
                                                          : QSizeF(area.height() * aspect, area.height());
    QRectF rect({}, drawn);
    rect.moveCenter(area.center());
    return rect;
}

void draw(QPainter& painter, std::span<const Cell> cells, const Layout& layout, const Options& options,
          const QString& title, const QString& subtitle) {
    const FromBottom page{layout.pageHeight};
    const QColor background = grey(options.dark ? 0.06 : 1.0);
    const QColor titleGrey = grey(options.dark ? 0.92 : 0.08);
    const QColor textGrey = grey(options.dark ? 0.6 : 0.45);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(page.rect(0, 0, layout.pageWidth, layout.pageHeight), background);

    if (options.showHeader) {
        painter.setFont(pageFont(15, true));
        painter.setPen(titleGrey);
        // The baselines of title and subtitle lie 18 and 32 points below the top margin.
        painter.drawText(page.point(layout.margin, layout.pageHeight - layout.margin - 18), title);
        painter.setFont(pageFont(9));
        painter.setPen(textGrey);
        painter.drawText(page.point(layout.margin, layout.pageHeight - layout.margin - 20 - 12), subtitle);
    }

    const QFont captionFont = pageFont(8);
    const QFontMetricsF captionMetrics(captionFont);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        // A cell without an item still uses up its index, so the cells after it keep their places.
        if (cell.item == nullptr)
            continue;
        const QRectF area = layout.pictureArea(static_cast<std::int64_t>(i));
        if (!cell.picture.isNull())
            painter.drawImage(fitted(area, cell.picture.size()), cell.picture);
        painter.setFont(captionFont);
        // The pen is set anew for each cell because a mark leaves it at NoPen, and the next
        // caption would not show.
        painter.setPen(textGrey);
        // A caption never runs into the next cell's: a long file name is shortened.
        painter.drawText(captionOrigin(layout, area),
                         fittedCaption(*cell.item, options, captionRoom(*cell.item, options, layout), captionMetrics));
        if (options.showRatings && cell.item->label) {
            if (const std::optional<QColor> colour = labelColor(*cell.item->label)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(*colour);
                painter.drawEllipse(markSquare(layout, area));
                painter.setBrush(Qt::NoBrush);
            }
        }
    }
    painter.restore();
}

}  // namespace ContactSheet
