/*
 * Divides a page into equal cells, starting from the width: the column count gives the cell width,
 * the picture height follows from that, and the rows are as many as the remaining height holds.
 * The constructor fixes these numbers, and the placing and pixel functions only read them.
 */
#include "app/export/ContactSheetLayout.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ContactSheet {

Layout::Layout(const Options& options) {
    const auto paper = static_cast<std::size_t>(options.paper);
    pageWidth = paperWidths[paper];
    pageHeight = paperHeights[paper];
    if (options.landscape)
        std::swap(pageWidth, pageHeight);
    headerHeight = options.showHeader ? 44 : 0;
    columns = std::clamp<std::int64_t>(options.columns, 2, 8);
    // 72 is both margins, and n columns have n - 1 gutters. Portrait US Letter with 6 columns
    // gives (612 - 72 - 60) / 6 = 80 points.
    cellWidth = (pageWidth - 72 - 12 * double(columns - 1)) / double(columns);
    imageHeight = cellWidth / 1.5;
    // The last row needs no gutter below it, so one is added to the height before dividing. In the
    // same example with a header, 688 / 81.3 is about 8.46, hence 8 rows.
    const double fit = (pageHeight - 72 - headerHeight + 12) / (16 + imageHeight + 12);
    rows = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(fit)), 1);
}

QRectF Layout::pictureArea(std::int64_t index) const {
    const std::int64_t column = index % columns;
    const std::int64_t row = index / columns;
    const double left = margin + double(column) * (cellWidth + gutter);
    const double top = margin + headerHeight + double(row) * (imageHeight + captionHeight + gutter);
    return {left, top, cellWidth, imageHeight};
}

int Layout::pixelWidth(double dotsPerInch) const {
    return static_cast<int>(std::trunc(pageWidth * dotsPerInch / 72));
}

int Layout::pixelHeight(double dotsPerInch) const {
    return static_cast<int>(std::trunc(pageHeight * dotsPerInch / 72));
}

std::uint32_t pictureEdge(const Layout& layout) {
    return static_cast<std::uint32_t>(std::trunc(layout.cellWidth / 72 * 300));
}

std::vector<std::pair<std::size_t, std::size_t>> pages(std::size_t count, std::int64_t perPage) {
    std::vector<std::pair<std::size_t, std::size_t>> cut;
    // At least 1, or the loop below would never advance. 50 frames at 48 per page give (0, 48) and
    // (48, 50).
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(perPage, 1));
    for (std::size_t first = 0; first < count; first += size)
        cut.emplace_back(first, std::min(first + size, count));
    return cut;
}

QString pageSubtitle(const QString& subtitle, std::size_t page, std::size_t of) {
    if (of < 2)
        return subtitle;
    return subtitle + u" \u00b7 page "_s + QString::number(page) + u" of "_s + QString::number(of);
}

}  // namespace ContactSheet
