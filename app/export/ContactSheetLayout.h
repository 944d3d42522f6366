// The geometry of one contact-sheet page, in points, from the options:
// margins, the header band, cells of a 3:2 picture over a caption band, how
// many frames fit on a page and where each one goes. Pure and cheap; made
// for every preview and every write, never stored.
//
// Positions are measured down from the page's top edge, as Qt paints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <QRectF>
#include <QString>

#include "app/export/ContactSheetOptions.h"

namespace ContactSheet {

struct Layout {
    double pageWidth = 0;
    double pageHeight = 0;
    double margin = 36;
    double headerHeight = 0;
    double gutter = 12;
    double captionHeight = 16;
    std::int64_t columns = 2;  // 2…8
    std::int64_t rows = 1;     // at least 1
    double cellWidth = 0;
    double imageHeight = 0;

    explicit Layout(const Options& options);

    std::int64_t framesPerPage() const { return columns * rows; }
    // The picture area of the frame at `index` on its page (row by row, left
    // to right); its caption band lies directly below.
    QRectF pictureArea(std::int64_t index) const;
    // Pixels across and down of the page at `dotsPerInch`.
    int pixelWidth(double dotsPerInch) const;
    int pixelHeight(double dotsPerInch) const;
};

// The long edge, in pixels, a frame's picture is rendered at: the cell's
// width at 300 dots per inch.
std::uint32_t pictureEdge(const Layout& layout);

// Pages of `count` frames, `perPage` each: (first, end) index ranges, every
// page full but the last. None for no frames.
std::vector<std::pair<std::size_t, std::size_t>> pages(std::size_t count, std::int64_t perPage);

// The subtitle of page `page` (from 1) of `of`: with two or more pages it
// ends in " · page n of m".
QString pageSubtitle(const QString& subtitle, std::size_t page, std::size_t of);

}  // namespace ContactSheet
