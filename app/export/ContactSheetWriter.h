// The contact-sheet maker the document store writes sheets with. One task
// on the utility lane renders every frame's picture from its scan (at most
// three at a time, each at the cell's width at 300 dpi), then draws the
// pages and writes one PDF or one JPEG per page at 300 dpi.
//
// Every file is made in memory and put in place only after every page of
// this save has been made; a failure takes back what this save already put
// in place. Only the file the user named, whose replacing the save panel
// asked about, may replace another file; every name the writer makes
// itself (an ending added, a page number) is taken only while it is free.
// An empty list of frames is refused. Cancelling ends the scans being opened
// at once, opens no further one and writes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/document/ContactSheetMaker.h"
#include "app/export/ContactSheetOptions.h"

class ImageEngine;
class Jobs;

namespace ContactSheet {

// The most frames rendered at once.
inline constexpr int rendersAtOnce = 3;

// One frame's picture from its scan, opened at half size and rendered in
// sRGB with its long edge at most `maxEdge`; null when the scan can't be
// opened, or `stop` was raised before it was.
QImage render(const ImageEngine& engine, const ContactSheetItem& item, std::uint32_t maxEdge,
              const StopFlag& stop = StopFlag());

// Every item's picture, in item order, rendered `atOnce` at a time.
// `progress` gets (finished, count) once per finished render, in rising
// order, from the rendering threads. Once `stop` is raised the pictures
// still to come are left null.
std::vector<QImage> renderPictures(const ImageEngine& engine, const std::vector<ContactSheetItem>& items,
                                   std::uint32_t maxEdge, const std::function<void(int, int)>& progress,
                                   int atOnce = rendersAtOnce, const StopFlag& stop = StopFlag());

// Draws the pages of `items` with their `pictures` and writes them to `to`;
// the files written, in page order, or the sentence why nothing was. Once
// `stop` is raised no further page is drawn and, unless the files are being
// put in place already, nothing is written (`ContactSheetWriter::
// cancelledText`).
std::expected<QStringList, QString> writePages(const std::vector<ContactSheetItem>& items,
                                               const std::vector<QImage>& pictures, const QString& title,
                                               const QString& subtitle, const Options& options, const QString& to,
                                               const StopFlag& stop = StopFlag());

// Where a PDF sheet for `to` is written: `to` when it ends in ".pdf" (any
// case), else `to` with ".pdf" appended.
QString pdfPath(const QString& to);
// Where JPEG page `page` (from 1) of `of` is written: with one page `to`
// when it ends in ".jpg" or ".jpeg" (any case), else `to` with ".jpg"; with
// more, "<base>-<page>.jpg" beside it, the base being `to` without such an
// ending.
QString jpegPath(const QString& to, std::size_t page, std::size_t of);
// A base (folder and name, no extension) under which `pages` JPEG pages
// replace no file: the name, else the name with " 2", " 3", …
QString freeBase(const QString& base, int pages);

}  // namespace ContactSheet

class ContactSheetWriter final : public QObject, public ContactSheetMaker {
    Q_OBJECT

  public:
    ContactSheetWriter(const ImageEngine& engine, Jobs& jobs, QObject* parent = nullptr);

    // A sheet cancelled before its files are put in place writes nothing
    // and ends with the description `cancelledText`; once they are being
    // put in place, they all are, and the files are given as ever.
    void make(std::vector<ContactSheetItem> items, const QString& title, const QString& subtitle,
              const ContactSheetOptions& options, const QString& to, const StopFlag& stop, Progress progress,
              Done done) override;
    static inline const QString cancelledText = QStringLiteral("The contact sheet was cancelled.");

  private:
    const ImageEngine& engine_;
    Jobs& jobs_;
};
