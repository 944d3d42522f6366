/*
 * Turns a list of frames into a finished contact sheet on disk. ContactSheetWriter::make queues
 * one job that renders the pictures on a small thread pool, passes them to writePages and hands
 * the outcome to the caller's callback. writePages first encodes the whole sheet into byte arrays,
 * as one PDF or as a JPEG per page, and only then lets putAllInPlace touch the destination. One
 * StopFlag is polled between these stages and before each page, and errors travel back as finished
 * sentences in std::expected.
 */
#include "app/export/ContactSheetWriter.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThreadPool>

#include "app/camera/FileCopy.h"
#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetPage.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Trouble.h"

using namespace Qt::StringLiterals;

namespace ContactSheet {

namespace {

// Sets a page's pixel size and the painter's scale, while dotsPerMetre records the same density in
// the file: 300 / 0.0254 = 11811.02. The two must change together, or the JPEG states a print size
// its pixels don't match.
constexpr double jpegDotsPerInch = 300;
constexpr int jpegQuality = 92;
constexpr int dotsPerMetre = 11811;  // 300 dpi

// The endings passed in must be lower case and carry no dot, as only the text after the last dot
// is compared. "Roll.PDF" gives "pdf" and matches; "Roll" and "Roll." have no ending and fail.
bool endsWithAny(const QString& path, std::initializer_list<QStringView> endings) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!path.contains(u'.') || QFileInfo(path).fileName().endsWith(u'.'))
        return false;
    for (QStringView ending : endings)
        if (suffix == ending)
            return true;
    return false;
}

// "“Roll.pdf” couldn't be saved in “Exports”." and the system's reason.
QString couldNotSave(const QString& path, const QString& reason) {
    const QFileInfo file(path);
    QString why = Trouble::plainWriteError(reason);
    if (!why.isEmpty() && !why.endsWith(u'.'))
        why += u'.';
    return u"\u201c"_s + file.fileName() + u"\u201d couldn't be saved in \u201c"_s + file.absoluteDir().dirName() +
           u"\u201d. "_s + why;
}

// Pairs the items of the half-open range [first, second) with their pictures. Each cell points
// into `items`, so that vector must stay alive and unresized until the cells are drawn. An item
// without a picture gets a null image.
std::vector<Cell> cellsOf(const std::vector<ContactSheetItem>& items, const std::vector<QImage>& pictures,
                          std::pair<std::size_t, std::size_t> range) {
    std::vector<Cell> cells;
    for (std::size_t i = range.first; i < range.second; ++i)
        cells.push_back({&items[i], i < pictures.size() ? pictures[i] : QImage()});
    return cells;
}

// One finished file of the sheet, held in memory until every file of the
// save is ready.
struct PageFile {
    QString path;
    QByteArray bytes;
};

// What a sheet stopped before its files are put in place ends with.
QString stoppedSheet();

std::expected<PageFile, QString> writePdf(const std::vector<ContactSheetItem>& items,
                                          const std::vector<QImage>& pictures, const QString& title,
                                          const QString& subtitle, const Options& options, const QString& to,
                                          const StopFlag& stop) {
    const Layout layout(options);
    const auto cut = pages(items.size(), layout.framesPerPage());
    const QString path = pdfPath(to);
    PageFile file{path, {}};
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        // At 72 dots per inch one painter unit is one point, the unit of the layout, so draw needs
        // no scaling here as it does in writeJpegs.
        pdf.setResolution(72);
        pdf.setCreator(u"Orvane"_s);
        pdf.setTitle(title);
        // QPageSize takes the upright size and the orientation turns it, so the shorter side goes
        // first. A landscape layout of 792 by 612 points becomes a 612 by 792 page set to
        // Landscape.
        const QSizeF portrait(std::min(layout.pageWidth, layout.pageHeight),
                              std::max(layout.pageWidth, layout.pageHeight));
        pdf.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&pdf))
            return std::unexpected(couldNotSave(path, buffer.errorString()));
        for (std::size_t page = 0; page < cut.size(); ++page) {
            if (stop.raised())
                return std::unexpected(stoppedSheet());
            // begin() has already opened the first page, so three pages need only two calls.
            if (page > 0)
                pdf.newPage();
            const std::vector<Cell> cells = cellsOf(items, pictures, cut[page]);
            draw(painter, cells, layout, options, title, pageSubtitle(subtitle, page + 1, cut.size()));
        }
        painter.end();
    }
    return file;
}

std::expected<std::vector<PageFile>, QString> writeJpegs(const std::vector<ContactSheetItem>& items,
                                                         const std::vector<QImage>& pictures, const QString& title,
                                                         const QString& subtitle, const Options& options,
                                                         const QString& to, const StopFlag& stop) {
    const Layout layout(options);
    const auto cut = pages(items.size(), layout.framesPerPage());
    std::vector<PageFile> files;
    for (std::size_t page = 0; page < cut.size(); ++page) {
        if (stop.raised())
            return std::unexpected(stoppedSheet());
        QImage image(layout.pixelWidth(jpegDotsPerInch), layout.pixelHeight(jpegDotsPerInch), QImage::Format_RGB32);
        if (image.isNull())
            continue;  // too large to make: the page is left out
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.setColorSpace(QColorSpace::SRgb);
        {
            // This block ends the painter before the image is encoded, since the image must not
            // still be painted on when the writer reads it.
            QPainter painter(&image);
            // draw works in points for both formats; 300 / 72 is about 4.17, so an inch of 72
            // points covers 300 pixels.
            painter.scale(jpegDotsPerInch / 72, jpegDotsPerInch / 72);
            const std::vector<Cell> cells = cellsOf(items, pictures, cut[page]);
            draw(painter, cells, layout, options, title, pageSubtitle(subtitle, page + 1, cut.size()));
        }
        PageFile file{jpegPath(to, page + 1, cut.size()), {}};
        QBuffer buffer(&file.bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(jpegQuality);
        if (!writer.write(image))
            return std::unexpected(couldNotSave(file.path, writer.errorString()));
        files.push_back(std::move(file));
    }
    return files;
}

// Puts one finished file in place. Only the file the user named in the save
// panel, whose replacing the panel asked about, may replace another; every
// other name (an ending added, a page number) is taken only while it is
// free.
std::expected<void, QString> putInPlace(const PageFile& file, const QString& to) {
    // Absolute paths are compared so that a relative and a full spelling of one file agree.
    // "Roll.pdf" saved as PDF keeps its name and takes this branch; "Roll" becomes "Roll.pdf" and
    // goes to writeNew.
    if (QFileInfo(file.path).absoluteFilePath() == QFileInfo(to).absoluteFilePath()) {
        QSaveFile saving(file.path);
        // QSaveFile writes a temporary file and renames it on commit, so a failed open, a short
        // write or a failed commit leaves the old file as it was.
        if (!saving.open(QIODevice::WriteOnly) || saving.write(file.bytes) != file.bytes.size() || !saving.commit())
            return std::unexpected(couldNotSave(file.path, saving.errorString()));
        return {};
    }
    const std::expected<void, FileCopy::Failure> written = FileCopy::writeNew(file.bytes, file.path);
    if (written)
        return {};
    if (written.error().taken)
        return std::unexpected(couldNotSave(file.path, u"A file of that name is already there."_s));
    return std::unexpected(couldNotSave(file.path, written.error().description));
}

// Puts every file of the save in place, or none: a failure takes back the
// files this save has already put there. A save stopped before it begins
// puts none; once it has begun it puts them all, and says so.
std::expected<QStringList, QString> putAllInPlace(const std::vector<PageFile>& files, const QString& to,
                                                  const StopFlag& stop) {
    // The last look at the flag: the loop below doesn't ask again, so a stop can't leave half the
    // pages behind.
    if (stop.raised())
        return std::unexpected(stoppedSheet());
    QStringList written;
    for (const PageFile& file : files) {
        if (const auto put = putInPlace(file, to); !put) {
            // A replaced file can't be among those removed. Several files occur only with page
            // numbers in their names, which never equal `to`, so putInPlace's replacing branch is
            // limited to saves of a single file.
            for (const QString& done : std::as_const(written))
                QFile::remove(done);
            return std::unexpected(put.error());
        }
        written << file.path;
    }
    return written;
}

QString stoppedSheet() { return ContactSheetWriter::cancelledText; }

}  // namespace

QImage render(const ImageEngine& engine, const ContactSheetItem& item, std::uint32_t maxEdge, const StopFlag& stop) {
    std::shared_ptr<const OpenedScan> scan;
    // An exception from open becomes a null picture, so one unreadable scan doesn't end the whole
    // sheet.
    try {
        if (stop.raised())
            return {};
        scan = engine.open(item.url, true, OpenWatch{stop.get(), false});
    } catch (...) {
        return {};
    }
    if (!scan)
        return {};
    // The engine shrinks a preview in whole steps, so asked for the edge
    // itself it may give little more than two thirds of it. Asked for twice
    // the edge, any step it takes leaves at least the edge (or the whole
    // scan, when that is smaller), which is then scaled down to it.
    const std::uint32_t asked = maxEdge > UINT32_MAX / 2 ? maxEdge : maxEdge * 2;
    // `asked` stays undoubled above UINT32_MAX / 2, where doubling would wrap: a maxEdge of 600
    // asks for 1200, one of 3000000000 for itself.
    const CorvelCore::PreviewImage preview =
        scan->renderPreview(item.settings, item.analysis, asked, CorvelCore::OutputSpace::srgb);
    const auto width = static_cast<int>(preview.width);
    const auto height = static_cast<int>(preview.height);
    const std::optional<std::span<const std::uint8_t>> pixels = preview.pixels();
    if (width <= 0 || height <= 0 || !pixels)
        return {};
    QImage picture(width, height, QImage::Format_RGBX8888);
    if (picture.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        // Source rows are read as tightly packed, four bytes a pixel, while scanLine finds
        // QImage's own row start. The casts keep y * width * 4 from overflowing int.
        const std::uint8_t* from = pixels->data() + std::size_t(y) * std::size_t(width) * 4;
        uchar* to = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            to[4 * x] = from[4 * x];
            to[4 * x + 1] = from[4 * x + 1];
            to[4 * x + 2] = from[4 * x + 2];
            to[4 * x + 3] = 0xff;  // the fourth byte carries nothing
        }
    }
    // Fits the picture into a square of the edge: 1200 by 800 with maxEdge 600 becomes 600 by 400.
    // A smaller picture is not enlarged, and a maxEdge of 0 skips the scaling. The clamp is there
    // because QImage takes int sizes.
    if (maxEdge > 0 && std::uint32_t(std::max(width, height)) > maxEdge) {
        const int edge = int(std::min<std::uint32_t>(maxEdge, INT_MAX));
        picture = picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Only labels the pixels, which were already requested in sRGB; no values are converted.
    picture.setColorSpace(QColorSpace::SRgb);
    return picture;
}

std::vector<QImage> renderPictures(const ImageEngine& engine, const std::vector<ContactSheetItem>& items,
                                   std::uint32_t maxEdge, const std::function<void(int, int)>& progress, int atOnce,
                                   const StopFlag& stop) {
    // Sized up front so each task fills the slot of its own index, which keeps item order however
    // the renders finish.
    std::vector<QImage> pictures(items.size());
    std::mutex finishing;
    int finished = 0;
    const int total = static_cast<int>(items.size());
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(atOnce, 1));
    // The pool starts its work in the order it was given.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Capturing by reference works only because waitForDone runs before the locals go out of
        // scope; `i` must be a copy since the loop moves on.
        pool.start([&, i] {
            QImage picture = render(engine, items[i], maxEdge, stop);
            // Rendering stays outside the lock so it runs in parallel. `progress` is called inside
            // it to keep its counts rising, so a slow callback holds up the other threads and one
            // that waits for them would deadlock.
            const std::lock_guard lock(finishing);
            pictures[i] = std::move(picture);
            ++finished;
            if (progress)
                progress(finished, total);
        });
    }
    pool.waitForDone();
    return pictures;
}

std::expected<QStringList, QString> writePages(const std::vector<ContactSheetItem>& items,
                                               const std::vector<QImage>& pictures, const QString& title,
                                               const QString& subtitle, const Options& options, const QString& to,
                                               const StopFlag& stop) {
    if (items.empty())
        return std::unexpected(u"There are no frames to put on the sheet."_s);
    if (options.format == Format::pdf) {
        auto pdf = writePdf(items, pictures, title, subtitle, options, to, stop);
        if (!pdf)
            return std::unexpected(pdf.error());
        return putAllInPlace({std::move(*pdf)}, to, stop);
    }
    const auto jpegs = writeJpegs(items, pictures, title, subtitle, options, to, stop);
    if (!jpegs)
        return std::unexpected(jpegs.error());
    return putAllInPlace(*jpegs, to, stop);
}

QString pdfPath(const QString& to) {
    return endsWithAny(to, {u"pdf"}) ? to : to + u".pdf"_s;
}

QString jpegPath(const QString& to, std::size_t page, std::size_t of) {
    const bool named = endsWithAny(to, {u"jpg", u"jpeg"});
    if (of < 2)
        return named ? to : to + u".jpg"_s;
    // The ending is cut together with its dot: "Roll.jpeg" has 9 characters, less 4 and 1 leaves
    // "Roll", so page 2 becomes "Roll-2.jpg".
    const QString base = named ? to.left(to.size() - QFileInfo(to).suffix().size() - 1) : to;
    return base + u'-' + QString::number(page) + u".jpg"_s;
}

QString freeBase(const QString& base, int pages) {
    const QFileInfo info(base);
    const QDir folder = info.dir();
    const QString name = info.fileName();
    const int count = std::max(pages, 1);
    for (int attempt = 1;; ++attempt) {
        const QString candidate = attempt == 1 ? name : name + u' ' + QString::number(attempt);
        bool free = true;
        // Tests the numbered names jpegPath builds, stopping at the first one in use. With 3 pages
        // and "Roll-2.jpg" present, "Roll" fails at k = 2 and "Roll 2" is tried next, from "Roll
        // 2-1.jpg" on. Nothing is reserved, so a name can still be taken before the save.
        for (int k = 1; k <= count && free; ++k)
            free = !QFileInfo::exists(folder.filePath(candidate + u'-' + QString::number(k) + u".jpg"_s));
        if (free)
            return folder.filePath(candidate);
    }
}

}  // namespace ContactSheet

ContactSheetWriter::ContactSheetWriter(const ImageEngine& engine, Jobs& jobs, QObject* parent)
    : QObject(parent), engine_(engine), jobs_(jobs) {}

void ContactSheetWriter::make(std::vector<ContactSheetItem> items, const QString& title, const QString& subtitle,
                              const ContactSheetOptions& options, const QString& to, const StopFlag& stop,
                              Progress progress, Done done) {
    // The job captures the engine's address instead of `this`, so the rendering work doesn't touch
    // the writer; the engine has to stay alive until the job ends.
    const ImageEngine* engine = &engine_;
    jobs_.run(
        Lane::utility, this,
        [engine, items = std::move(items), title, subtitle, options = ContactSheet::fromMaker(options), to, stop,
         progress = std::move(progress)]() -> std::expected<QStringList, QString> {
            if (items.empty())
                return ContactSheet::writePages(items, {}, title, subtitle, options, to);
            const ContactSheet::Layout layout(options);
            const std::vector<QImage> pictures = ContactSheet::renderPictures(
                *engine, items, ContactSheet::pictureEdge(layout), progress, ContactSheet::rendersAtOnce, stop);
            // A raised flag leaves null pictures behind, so the sheet is given up here instead of
            // being drawn with gaps.
            if (stop.raised())
                return std::unexpected(cancelledText);
            return ContactSheet::writePages(items, pictures, title, subtitle, options, to, stop);
        },
        [done = std::move(done)](std::expected<std::expected<QStringList, QString>, QString> result) {
            if (!done)
                return;
            // Two layers arrive: the outer error means the job itself gave no result, the inner
            // value is what writePages or the cancel check returned. The caller sees them as one.
            if (!result)
                done(std::unexpected(result.error()));
            else
                done(std::move(*result));
        });
}
