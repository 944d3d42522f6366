// The contact-sheet writer: file names, captions and marks, PDF pages, JPEG
// pages at 300 dpi, renders three at a time with their progress, and saves
// that fail without leaving anything behind.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetPage.h"
#include "app/export/ContactSheetWriter.h"
#include "app/services/Jobs.h"
#include "client/Engine.h"
#include "support/FakeImageEngine.h"
#include "support/as_user.hpp"

using namespace Qt::StringLiterals;
using namespace ContactSheet;

namespace {

// Builds count frames with no rating, no label and default settings, numbered from 1: a count of 3
// gives f1.tif, f2.tif and f3.tif. It makes paths but no files, so tests that list the folder
// afterwards see just what the writer put there and what they placed themselves.
std::vector<ContactSheetItem> itemsOf(const QString& folder, int count) {
    std::vector<ContactSheetItem> items;
    for (int i = 1; i <= count; ++i) {
        const QString name = u"f%1.tif"_s.arg(i);
        items.push_back({folder + u'/' + name, i, name, 0, std::nullopt, CorvelCore::defaultSettings(), std::nullopt});
    }
    return items;
}

// A file that can't be opened reads as empty bytes, the same as an empty file. Checks that compare
// against known text therefore also fail when the file is gone.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares the number of bytes accepted with the size of the text, so a short write counts as a
// failure as well as a failed open.
bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Hidden entries are listed too, so a leftover temporary file with a leading dot would show up in
// the comparisons. Sorting by name gives the lists a fixed order to compare with.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

int pageObjects(const QByteArray& pdf) {
    // The lookahead keeps the page tree out of the count: "/Type /Page" matches, "/Type /Pages"
    // doesn't, because a letter follows.
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    // Latin-1 turns each byte into one character, so the compressed binary parts of the PDF can't
    // upset the decoding and the searched ASCII keys stay intact.
    return int(QString::fromLatin1(pdf).count(page));
}

// The first page's media box, in points, rounded to hundredths.
QList<double> mediaBox(const QByteArray& pdf) {
    // Captures what stands between the brackets, for example "0 0 612 792", which is then split
    // into four numbers. Without a match the capture is empty and so is the returned list, which
    // fails a comparison with a real box.
    static const QRegularExpression box(u"/MediaBox\\s*\\[([^\\]]*)\\]"_s);
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    QList<double> numbers;
    for (const QString& number : match.captured(1).split(u' ', Qt::SkipEmptyParts))
        numbers << std::round(number.toDouble() * 100) / 100;
    return numbers;
}

// A finished make: what `done` got and every progress report.
struct Run {
    // Stays empty until the writer calls back, so tests check the optional first and then whether
    // the expected holds paths or an error text. This tells a callback that never came from a save
    // that failed.
    std::optional<std::expected<QStringList, QString>> result;
    std::vector<std::pair<int, int>> progress;
    // Guards progress against reports from different threads. A mutex can't be copied or assigned,
    // so a Run is handed on by reference and a test that makes several sheets needs a new Run for
    // each.
    std::mutex mutex;
};

// Starts a sheet, then waits for the jobs to finish, so callers can read run straight after the
// call. It blocks the calling thread: whatever should happen during the making, such as raising
// stop, has to come from another thread.
void make(ContactSheetWriter& writer, Jobs& jobs, Run& run, std::vector<ContactSheetItem> items, const Options& options,
          const QString& to, const QString& subtitle = u"36 frames \u00b7 Orvane"_s, const StopFlag& stop = {}) {
    writer.make(
        std::move(items), u"Portra 400 \u2014 Roll"_s, subtitle, toMaker(options), to, stop,
        [&run](int done, int total) {
            const std::lock_guard lock(run.mutex);
            run.progress.emplace_back(done, total);
        },
        [&run](std::expected<QStringList, QString> written) { run.result = std::move(written); });
    // Both callbacks hold a reference to run, so this wait has to end before the caller lets run
    // go out of scope.
    jobs.waitForIdle();
}

// The JFIF header's density: (unit, across, down).
std::tuple<int, int, int> jfifDensity(const QByteArray& jpeg) {
    const auto at = int(jpeg.indexOf("JFIF"));
    // The last byte read is at offset 11, so at least 12 bytes are needed from the marker on. The
    // -1 values can't come from real bytes, so a missing header never passes for a density.
    if (at < 0 || jpeg.size() < at + 12)
        return {-1, -1, -1};
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise come out
    // negative and spoil the sum.
    const auto byte = [&](int i) { return int(static_cast<unsigned char>(jpeg[at + i])); };
    // The densities are big-endian 16-bit numbers: 300 is stored as 1 and 44, since 1 * 256 + 44 =
    // 300. Unit 1 stands for dots per inch.
    return {byte(7), byte(8) * 256 + byte(9), byte(10) * 256 + byte(11)};
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once per row
// of its table. A failed QVERIFY or QCOMPARE returns from the slot at once. Where a writer is used
// it is declared after its engine and jobs, so it is destroyed before them.
class ContactSheetWriterTest : public QObject {
    Q_OBJECT

  private slots:
    void pdfNames_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << u"/x/Roll"_s << u"/x/Roll.pdf"_s;
        // A foreign ending is kept and the right one added after it, so "Roll.txt" isn't cut down
        // to "Roll.pdf". The two rows below show that .pdf is recognised in either case and left
        // as typed.
        QTest::newRow("another extension") << u"/x/Roll.txt"_s << u"/x/Roll.txt.pdf"_s;
        QTest::newRow("upper case") << u"/x/Roll.PDF"_s << u"/x/Roll.PDF"_s;
        QTest::newRow("lower case") << u"/x/Roll.pdf"_s << u"/x/Roll.pdf"_s;
    }
    void pdfNames() {
        QFETCH(QString, to);
        QFETCH(QString, written);
        QCOMPARE(pdfPath(to), written);
    }

    void jpegNames_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("of");
        QTest::addColumn<QString>("written");
        QTest::newRow("one page, no extension") << u"/x/Roll"_s << 1 << 1 << u"/x/Roll.jpg"_s;
        QTest::newRow("one page, JPEG") << u"/x/Roll.JPEG"_s << 1 << 1 << u"/x/Roll.JPEG"_s;
        QTest::newRow("one page, txt") << u"/x/Roll.txt"_s << 1 << 1 << u"/x/Roll.txt.jpg"_s;
        // With more than one page the JPEG ending is taken off before the number goes on, and the
        // result ends in .jpg even where .jpeg was typed. A single page keeps the typed ending, as
        // the second row shows.
        QTest::newRow("first of three") << u"/x/Roll.jpeg"_s << 1 << 3 << u"/x/Roll-1.jpg"_s;
        QTest::newRow("third of three") << u"/x/Roll.jpeg"_s << 3 << 3 << u"/x/Roll-3.jpg"_s;
        QTest::newRow("second of two, .jpg") << u"/x/Sheet.jpg"_s << 2 << 2 << u"/x/Sheet-2.jpg"_s;
        // The number is joined with a hyphen to whatever the base is, so a base that itself ends
        // in " 2" gives "Sheet 2-2.jpg" for its second page.
        QTest::newRow("second of two, base") << u"/x/Sheet 2"_s << 2 << 2 << u"/x/Sheet 2-2.jpg"_s;
    }
    void jpegNames() {
        QFETCH(QString, to);
        QFETCH(int, page);
        QFETCH(int, of);
        QFETCH(QString, written);
        // Pages are counted from 1 here, up to and including the number of pages.
        QCOMPARE(jpegPath(to, std::size_t(page), std::size_t(of)), written);
    }

    // freeBase looks for the numbered page files of a base and moves on to "Sheet 2", "Sheet 3"
    // and so on while one of them exists. The steps build on each other: the files made or removed
    // earlier decide the later answers.
    void freeBases() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.filePath(u"Sheet"_s);
        QCOMPARE(freeBase(base, 3), base);
        QVERIFY(writeText(dir.filePath(u"Sheet-3.jpg"_s), "x"));
        QCOMPARE(freeBase(base, 2), base);  // only pages 1 and 2 are looked at
        QCOMPARE(freeBase(base, 3), base + u" 2"_s);
        QVERIFY(QFile::remove(dir.filePath(u"Sheet-3.jpg"_s)));
        QVERIFY(writeText(dir.filePath(u"Sheet-1.jpg"_s), "x"));
        QCOMPARE(freeBase(base, 3), base + u" 2"_s);
        // A count of 0 still looks at page 1: Sheet-1.jpg is there, so the plain base is refused.
        QCOMPARE(freeBase(base, 0), base + u" 2"_s);
        QVERIFY(writeText(dir.filePath(u"Sheet 2-2.jpg"_s), "x"));
        // "Sheet" is taken by its page 1 and "Sheet 2" by its page 2, which leaves "Sheet 3". For
        // a single page, "Sheet 2-2.jpg" is out of range, so the next line gets "Sheet 2" again.
        QCOMPARE(freeBase(base, 3), base + u" 3"_s);
        QCOMPARE(freeBase(base, 1), base + u" 2"_s);
    }

    void captions_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("ratings");
        QTest::addColumn<bool>("names");
        QTest::addColumn<QString>("text");
        const QString name = u"f7.tif"_s;
        // The number is padded to two digits, the stars follow after two spaces and the name after
        // three. A part that is switched off or empty takes its spaces with it, so no caption ends
        // in blanks.
        QTest::newRow("rated 3") << 7 << 3 << true << true << u"07  \u2605\u2605\u2605   f7.tif"_s;
        QTest::newRow("rated 0") << 7 << 0 << true << true << u"07   f7.tif"_s;
        QTest::newRow("ratings off") << 7 << 3 << false << true << u"07   f7.tif"_s;
        QTest::newRow("names off") << 7 << 2 << true << false << u"07  \u2605\u2605"_s;
        QTest::newRow("number only") << 7 << 0 << true << false << u"07"_s;
        QTest::newRow("three digits") << 123 << 0 << false << false << u"123"_s;
    }
    void captions() {
        QFETCH(int, number);
        QFETCH(int, rating);
        QFETCH(bool, ratings);
        QFETCH(bool, names);
        QFETCH(QString, text);
        ContactSheetItem item{u"/x/f7.tif"_s, number, u"f7.tif"_s, rating, std::nullopt, {}, std::nullopt};
        Options options;
        options.showRatings = ratings;
        options.showFileNames = names;
        QCOMPARE(caption(item, options), text);
    }

    // With file names on, a caption stays inside its own cell, so that no
    // two captions print over each other: a long name is shortened in its
    // middle, a short one is kept whole, and the label mark keeps its place.
    void captionsStayInTheirCell_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        const QString longName = u"Portra400_Roll12_frame_036_final.tif"_s;
        // At 2 columns the cell is wide enough for the whole long name; at 6 and 8 it has to be
        // shortened. The last value of the row states which is expected.
        for (int columns : {2, 6, 8})
            QTest::addRow("%d columns, long name", columns) << columns << longName << (columns == 2);
        QTest::newRow("6 columns, short name") << 6 << u"f7.tif"_s << true;
    }
    void captionsStayInTheirCell() {
        QFETCH(int, columns);
        QFETCH(QString, name);
        QFETCH(bool, whole);
        Options options;
        options.columns = columns;
        options.showFileNames = true;
        const Layout layout(options);
        // Measures with the 8-point page font, because the room is in points and the shortened
        // text depends on the widths of its letters.
        const QFontMetricsF metrics(pageFont(8));
        std::vector<ContactSheetItem> items;
        // One full row of frames, each second one with a label, so captions with and without a
        // mark stand side by side on the same page.
        for (int i = 1; i <= columns; ++i)
            items.push_back({u"/x/"_s + name, 36, name, 2, i % 2 == 0 ? std::optional(u"purple"_s) : std::nullopt,
                             {}, std::nullopt});
        for (const ContactSheetItem& item : items) {
            const double room = captionRoom(item, options, layout);
            // A mark takes 8 points off the text's room. It is 6 points wide and starts 7 points
            // before the cell's right edge, which leaves 1 point between text and mark.
            QCOMPARE(room, item.label ? layout.cellWidth - 8 : layout.cellWidth);
            const QString shown = fittedCaption(item, options, room, metrics);
            QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
            // Shortening may only touch the name: the frame number and the stars have to survive
            // it.
            QVERIFY(shown.startsWith(u"36  \u2605\u2605"_s));
            QCOMPARE(shown == caption(item, options), whole);
        }
        // On the drawn page the gutters beside the caption band stay blank.
        QImage page(layout.pixelWidth(300), layout.pixelHeight(300), QImage::Format_RGB32);
        {
            // The block ends the painter before the pixels are read. The scale turns points into
            // dots, 300 / 72 or about 4.17 for each point, so draw can work in points.
            QPainter painter(&page);
            painter.scale(300.0 / 72, 300.0 / 72);
            std::vector<Cell> cells;
            // A Cell points to its item rather than holding it, so items must stay alive and
            // unchanged in size until the drawing is done. The null image stands for a frame
            // without a picture.
            for (const ContactSheetItem& item : items)
                cells.push_back({&item, QImage()});
            draw(painter, cells, layout, options, u"T"_s, u"S"_s);
        }
        const double dots = 300.0 / 72;
        const QRectF first = layout.pictureArea(0);
        for (int column = 0; column + 1 < columns; ++column) {
            // The gutter after column c starts c + 1 cells and c gutters from the left edge: after
            // column 1 that is two cell widths and one gutter.
            const double gutterLeft = first.left() + (column + 1) * layout.cellWidth + column * layout.gutter;
            // Goes over the caption band alone, from 1 point below the picture to the band's end.
            // The loop inside it leaves out 1 point at either side of the gutter, about 4 dots, so
            // pixels on a cell's very edge aren't judged.
            for (int y = int((first.bottom() + 1) * dots); y < int((first.bottom() + layout.captionHeight) * dots); ++y)
                for (int x = int((gutterLeft + 1) * dots); x < int((gutterLeft + layout.gutter - 1) * dots); ++x)
                    QVERIFY2(page.pixel(x, y) == qRgb(255, 255, 255),
                             qPrintable(u"ink in the gutter after column %1"_s.arg(column + 1)));
        }
    }

    // The label mark at the right end of the caption line, drawn whatever
    // the rating while ratings are on; none for names without a colour.
    void labelMarks_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("ratings");
        QTest::addColumn<bool>("marked");
        QTest::newRow("purple, ratings on") << u"purple"_s << true << true;
        QTest::newRow("purple, ratings off") << u"purple"_s << false << false;
        QTest::newRow("red") << u"red"_s << true << true;
        // A label name without a colour: labelColor gives nothing for it, so no mark is drawn even
        // with ratings on.
        QTest::newRow("orange") << u"orange"_s << true << false;
    }
    void labelMarks() {
        QFETCH(QString, label);
        QFETCH(bool, ratings);
        QFETCH(bool, marked);
        Options options;
        options.showRatings = ratings;
        const Layout layout(options);
        // The rating is 0 on purpose of the rule above: the mark must not depend on there being
        // stars.
        ContactSheetItem item{u"/x/f1.tif"_s, 1, u"f1.tif"_s, 0, label, {}, std::nullopt};
        // Four pixels to the point, which is the same as asking the layout for 72 * 4 = 288 dpi.
        const double scale = 4;
        QImage page(layout.pixelWidth(72 * scale), layout.pixelHeight(72 * scale), QImage::Format_RGB32);
        {
            QPainter painter(&page);
            painter.scale(scale, scale);
            const Cell cell{&item, QImage()};
            draw(painter, std::span(&cell, 1), layout, options, u"T"_s, u"S"_s);
        }
        const QRectF square = markSquare(layout, layout.pictureArea(0));
        // The first picture starts at 36, 80 and is 80 wide and 53.33 high. The mark begins 7
        // points before its right edge, at 109, and 4 points below it, at 137.33.
        QCOMPARE(square, QRectF(36 + 80 - 7, 80 + 53.333333333333336 + 4, 6, 6));
        // The centre is at 112, 140.33 in points; times 4 and rounded, that reads pixel 448, 561,
        // well away from the square's edges.
        const QColor seen = page.pixelColor((square.center() * scale).toPoint());
        const QColor expected = labelColor(label).value_or(Qt::white);
        QCOMPARE(labelColor(label).has_value(), label != u"orange");
        const QColor want = marked ? expected : QColor(Qt::white);
        // Two steps of 255 are allowed per channel, since the colours are given as fractions: 0.7
        // * 255 is 178.5, which can land on either neighbour.
        QVERIFY2(std::abs(seen.red() - want.red()) <= 2 && std::abs(seen.green() - want.green()) <= 2 &&
                     std::abs(seen.blue() - want.blue()) <= 2,
                 qPrintable(seen.name() + u" against "_s + want.name()));
        QCOMPARE(labelColor(u"purple"), QColor::fromRgbF(0.7f, 0.48f, 0.93f));
    }

    void picturesFitTheirArea() {
        const QRectF area(10, 20, 90, 60);
        // The smaller of the two ratios sets the scale. Here both are 0.3 and the area is filled;
        // for 200 × 300 they are 0.45 and 0.2, which gives 40 × 60, and for 900 × 200 they are 0.1
        // and 0.3, which gives 90 × 20.
        QCOMPARE(fitted(area, QSizeF(300, 200)), area);
        const QRectF portrait = fitted(area, QSizeF(200, 300));
        QCOMPARE(portrait.height(), 60.0);
        QCOMPARE(portrait.width(), 40.0);
        QCOMPARE(portrait.center(), area.center());
        const QRectF panorama = fitted(area, QSizeF(900, 200));
        QCOMPARE(panorama.width(), 90.0);
        QCOMPARE(panorama.height(), 20.0);
        QCOMPARE(panorama.center(), area.center());
    }

    // 100 frames on the default layout: one PDF of 3 pages with Orvane as
    // its creator; every picture rendered at half size, asked for at twice
    // the 333 pixels it is drawn with.
    void pdfOfThreePages() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        make(writer, jobs, run, itemsOf(dir.path(), 100), Options{}, dir.filePath(u"Roll"_s));
        QVERIFY(run.result && run.result->has_value());
        QCOMPARE(**run.result, QStringList{dir.filePath(u"Roll.pdf"_s)});
        const QByteArray pdf = contents(dir.filePath(u"Roll.pdf"_s));
        QVERIFY(pdf.startsWith("%PDF"));
        // A default page holds 48 frames, so 100 frames fill two pages and leave four for a third.
        QCOMPARE(pageObjects(pdf), 3);
        QCOMPARE(mediaBox(pdf), (QList<double>{0, 0, 612, 792}));
        // The finished file stands alone in the folder: no temporary file has stayed behind.
        QCOMPARE(entries(dir.path()), QStringList{u"Roll.pdf"_s});
        QCOMPARE(engine.calls().open, 100);
        for (const FakeImageEngine::Render& render : engine.renders())
            QCOMPARE(render.maxEdge, 666u);
        QCOMPARE(run.progress.back(), (std::pair(100, 100)));
    }

    // A picture has the cell's width at 300 dpi on its long edge (333 pixels
    // on the default layout) whatever step the engine shrinks the scan by,
    // but never more pixels than the scan has.
    void picturesAtThreeHundredDpi_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("768 wide") << 768 << 512 << QSize(333, 222);
        QTest::newRow("600 wide") << 600 << 400 << QSize(333, 222);
        QTest::newRow("1000 high") << 800 << 1000 << QSize(266, 333);
        // The long edge gets 333 pixels and the short one 333 * 2000 / 4000 = 166.5, which is
        // expected as 166. In the same way 800 × 1000 gives 266.4 and so 266.
        QTest::newRow("4000 wide") << 4000 << 2000 << QSize(333, 166);
        QTest::newRow("smaller than the cell") << 300 << 200 << QSize(300, 200);
    }
    void picturesAtThreeHundredDpi() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, picture);
        FakeImageEngine engine;
        engine.setDefaultScan({.width = std::uint32_t(width), .height = std::uint32_t(height)});
        const std::vector<ContactSheetItem> items = itemsOf(u"/scans"_s, 1);
        // Calls render directly, without a writer or jobs. The edge comes from the layout: a cell
        // 80 points wide at 300 dpi is 80 * 300 / 72 = 333.3 pixels.
        const QImage rendered = render(engine, items[0], pictureEdge(Layout(Options{})));
        QCOMPARE(rendered.size(), picture);
    }

    void landscapePdfPage() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        Options options;
        options.landscape = true;
        options.paper = Paper::a4;
        make(writer, jobs, run, itemsOf(dir.path(), 5), options, dir.filePath(u"Roll.PDF"_s));
        QVERIFY(run.result && run.result->has_value());
        const QByteArray pdf = contents(dir.filePath(u"Roll.PDF"_s));
        QCOMPARE(pageObjects(pdf), 1);
        // Landscape swaps the sides of the A4 page itself, so the longer one, 842 points, comes
        // first in the box.
        QCOMPARE(mediaBox(pdf), (QList<double>{0, 0, 842, 595}));
    }

    // Three JPEG pages of 2550 × 3300 at 300 dpi; the last page's four
    // frames sit in its first row.
    void jpegPages() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        Options options;
        options.format = Format::jpeg;
        make(writer, jobs, run, itemsOf(dir.path(), 100), options, dir.filePath(u"Roll.jpeg"_s));
        QVERIFY(run.result && run.result->has_value());
        const QStringList names{u"Roll-1.jpg"_s, u"Roll-2.jpg"_s, u"Roll-3.jpg"_s};
        QStringList paths;
        for (const QString& name : names)
            paths << dir.filePath(name);
        QCOMPARE(**run.result, paths);
        QCOMPARE(entries(dir.path()), names);
        for (const QString& path : paths) {
            // The size is Letter paper at 300 dpi: 612 / 72 = 8.5 inches gives 2550 and 792 / 72 =
            // 11 inches gives 3300. The reader asks for the size without decoding the picture.
            QCOMPARE(QImageReader(path).size(), QSize(2550, 3300));
            QCOMPARE(jfifDensity(contents(path)), std::make_tuple(1, 300, 300));
        }
        const QImage last(paths.last());
        const Layout layout{options};
        const auto grey = [&](int index) {
            // The layout works in points and the file in dots, so the centre of a cell is scaled
            // by 300 / 72 before its pixel is read.
            const QPointF centre = layout.pictureArea(index).center() * (300.0 / 72);
            return qGray(last.pixel(centre.toPoint()));
        };
        const int fill = FakeImageEngine::fillFor(0);
        // JPEG is lossy, so the grey may be off by up to 6, and the blank cells below need 250
        // rather than a full 255.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(grey(i) - fill) <= 6, qPrintable(QString::number(grey(i))));
        // Looks at the rest of the first row just after the last frame and at 47, the last of the
        // page's 48 cells.
        for (int i : {4, 5, 6, 47})
            QVERIFY2(grey(i) >= 250, qPrintable(QString::number(grey(i))));
    }

    void oneJpegPage() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Options options;
        options.format = Format::jpeg;
        // Three frames fit on one page, so neither name gets a page number; the second also keeps
        // its ending as typed.
        for (const auto& [to, written] : {std::pair(u"Roll"_s, u"Roll.jpg"_s), std::pair(u"Other.JPEG"_s, u"Other.JPEG"_s)}) {
            Run run;
            make(writer, jobs, run, itemsOf(dir.path(), 3), options, dir.filePath(to));
            QVERIFY(run.result && run.result->has_value());
            QCOMPARE(**run.result, QStringList{dir.filePath(written)});
            QCOMPARE(QImageReader(dir.filePath(written)).size(), QSize(2550, 3300));
        }
    }

    // Frames that can't be opened leave empty cells; the sheet is still
    // written and the progress still reaches the count.
    void progressWhenEveryRenderFails() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        const std::vector<ContactSheetItem> items = itemsOf(dir.path(), 7);
        for (const ContactSheetItem& item : items)
            engine.failOpen(item.url, u"The file is damaged."_s);
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        make(writer, jobs, run, items, Options{}, dir.filePath(u"Roll.pdf"_s));
        QVERIFY(run.result && run.result->has_value());
        std::vector<std::pair<int, int>> expected;
        for (int i = 1; i <= 7; ++i)
            expected.emplace_back(i, 7);
        // The whole sequence is compared, not just its end: each count from 1 to 7 must be
        // reported once and in order, though several frames are worked on at once.
        QCOMPARE(run.progress, expected);
        QCOMPARE(engine.calls().open, 7);
        QCOMPARE(engine.calls().renderPreview, 0);
        QCOMPARE(pageObjects(contents(dir.filePath(u"Roll.pdf"_s))), 1);
    }

    void atMostThreeRendersAtOnce() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        // Must be held before the worker starts, or renders could pass before the test gets to
        // count them.
        engine.renderLatch().hold();
        const std::vector<ContactSheetItem> items = itemsOf(dir.path(), 9);
        std::atomic<int> reports{0};
        std::thread worker;
        std::vector<QImage> pictures;
        // renderPictures returns when its pictures are done, and these wait at the latch, so it
        // needs a thread of its own while the test looks on.
        worker = std::thread([&] {
            pictures = renderPictures(engine, items, 333, [&](int, int) { ++reports; });
        });
        QVERIFY(engine.renderLatch().waitForWaiting(3));
        // With three held, no fourth has been opened.
        QCOMPARE(engine.calls().open, 3);
        // The release has to come before the join: the worker can't end while its renders are
        // still held.
        engine.renderLatch().release();
        worker.join();
        QCOMPARE(engine.mostPreviewsAtOnce(), 3);
        QCOMPARE(reports.load(), 9);
        QCOMPARE(int(pictures.size()), 9);
        for (const QImage& picture : pictures)
            QCOMPARE(picture.size(), QSize(333, 222));
    }

    // A stopped sheet ends its scans' opening at once, also those waiting
    // for memory (held at the fake's latch), opens no further one and writes
    // nothing.
    void aStoppedSheetWritesNothing() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        engine.openLatch().hold();
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        StopFlag stop;
        std::thread stopper([&] {
            // Stops the sheet only once the full number of scans is waiting to open. Raised
            // earlier, fewer might have been opened and the count checked below would vary.
            engine.openLatch().waitForWaiting(rendersAtOnce);
            stop.raise();
        });
        make(writer, jobs, run, itemsOf(dir.path(), 9), Options{}, dir.filePath(u"Roll.pdf"_s),
             u"9 frames \u00b7 Orvane"_s, stop);
        stopper.join();
        QVERIFY(run.result && !run.result->has_value());
        QCOMPARE(run.result->error(), ContactSheetWriter::cancelledText);
        QCOMPARE(engine.calls().open, rendersAtOnce);
        QCOMPARE(engine.calls().renderPreview, 0);
        QVERIFY(entries(dir.path()).isEmpty());
        // Released only after the checks, so the sheet has ended with the latch still held: the
        // stop itself got the waiting scans out.
        engine.openLatch().release();
    }

    // Nothing to put on a sheet is refused, and no file is made.
    void emptyListRefused() {
        QTemporaryDir dir;
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        for (Format format : allFormats) {
            Options options;
            options.format = format;
            Run run;
            make(writer, jobs, run, {}, options, dir.filePath(u"Roll"_s));
            QVERIFY(run.result && !run.result->has_value());
            QVERIFY(!run.result->error().isEmpty());
        }
        QVERIFY(entries(dir.path()).isEmpty());
    }

    // A page that can't be put in place ends the save: the pages already
    // put there are taken back, so nothing of it is left.
    void failedPageLeavesNothing() {
        QTemporaryDir dir;
        // A folder of the second page's name stands in the way, so page 1 can be put in place and
        // page 2 can't. The folder itself must still be there at the end.
        QVERIFY(QDir(dir.path()).mkdir(u"Roll-2.jpg"_s));
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        Options options;
        options.format = Format::jpeg;
        make(writer, jobs, run, itemsOf(dir.path(), 100), options, dir.filePath(u"Roll.jpg"_s));
        QVERIFY(run.result && !run.result->has_value());
        QVERIFY2(run.result->error().contains(u"\u201cRoll-2.jpg\u201d"_s), qPrintable(run.result->error()));
        QCOMPARE(entries(dir.path()), QStringList{u"Roll-2.jpg"_s});
    }

    // Only the file named in the save panel, which asked before it was
    // chosen, may be replaced; a name the writer makes (an ending added, a
    // page number) never replaces a file.
    void replacesOnlyTheNamedFile_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("replaced");
        // The last column is true just where the chosen name and the file already there are the
        // same. In the other rows the writer arrives at the existing name by itself and has to
        // refuse.
        QTest::newRow("PDF named") << Format::pdf << 5 << u"Roll.pdf"_s << u"Roll.pdf"_s << true;
        QTest::newRow("PDF, ending added") << Format::pdf << 5 << u"Roll"_s << u"Roll.pdf"_s << false;
        QTest::newRow("PDF, ending added to another") << Format::pdf << 5 << u"Roll.txt"_s << u"Roll.txt.pdf"_s << false;
        QTest::newRow("JPEG named") << Format::jpeg << 5 << u"Roll.JPG"_s << u"Roll.JPG"_s << true;
        QTest::newRow("JPEG, ending added") << Format::jpeg << 5 << u"Roll"_s << u"Roll.jpg"_s << false;
        QTest::newRow("JPEG pages") << Format::jpeg << 100 << u"Roll.jpg"_s << u"Roll-1.jpg"_s << false;
    }
    void replacesOnlyTheNamedFile() {
        QFETCH(Format, format);
        QFETCH(int, frames);
        QFETCH(QString, to);
        QFETCH(QString, earlier);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        QVERIFY(writeText(dir.filePath(earlier), "earlier"));
        FakeImageEngine engine;
        Jobs jobs;
        ContactSheetWriter writer(engine, jobs);
        Run run;
        Options options;
        options.format = format;
        make(writer, jobs, run, itemsOf(dir.path(), frames), options, dir.filePath(to));
        QVERIFY(run.result);
        if (replaced) {
            // A failed save becomes an empty list here, so it shows up as a failed comparison
            // instead of a read of a value that isn't there.
            QCOMPARE(run.result->value_or(QStringList()), QStringList{dir.filePath(earlier)});
            QVERIFY(contents(dir.filePath(earlier)) != QByteArray("earlier"));
        } else {
            QVERIFY(!run.result->has_value());
            QCOMPARE(run.result->error(), u"\u201c"_s + earlier + u"\u201d couldn't be saved in \u201c"_s +
                                              QDir(dir.path()).dirName() +
                                              u"\u201d. A file of that name is already there."_s);
            QCOMPARE(contents(dir.filePath(earlier)), QByteArray("earlier"));
        }
        // One entry is left in either case. For the 100 frames this also means that pages 2 and 3
        // weren't left beside the earlier Roll-1.jpg.
        QCOMPARE(entries(dir.path()), QStringList{earlier});
    }

    // Writing into a folder the user may not write: nothing is made and the
    // file already there stays. Root may write anywhere, so as root the
    // save is made as the user "nobody".
    void readOnlyFolder_data() {
        QTest::addColumn<Format>("format");
        QTest::newRow("PDF") << Format::pdf;
        QTest::newRow("JPEG") << Format::jpeg;
    }
    // Stop raised while the pages are drawn: nothing is put in place, and a
    // file the sheet would have replaced is left as it was.
    void aSheetStoppedWhileItsPagesAreWrittenPutsNothingInPlace_data() {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("PDF") << Format::pdf << u"Roll.pdf"_s;
        QTest::newRow("JPEG pages") << Format::jpeg << u"Roll.jpg"_s;
    }
    void aSheetStoppedWhileItsPagesAreWrittenPutsNothingInPlace() {
        QFETCH(Format, format);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString earlier = dir.filePath(name);
        QVERIFY(writeText(earlier, "earlier"));
        Options options;
        options.format = format;
        StopFlag stop;
        // Raised before the call, and writePages is used directly, so the rendering stage and its
        // own handling of a stop play no part here.
        stop.raise();
        // 40 frames fit on one page of 48, so the JPEG case also aims at Roll.jpg itself, the
        // named file that could otherwise be replaced. The empty list of pictures leaves the cells
        // blank.
        const auto written = writePages(itemsOf(dir.path(), 40), {}, u"T"_s, u"S"_s, options, earlier, stop);
        QVERIFY(!written.has_value());
        QCOMPARE(written.error(), ContactSheetWriter::cancelledText);
        QCOMPARE(entries(dir.path()), QStringList{name});
        QCOMPARE(contents(earlier), QByteArray("earlier"));
    }

    void readOnlyFolder() {
        QFETCH(Format, format);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // QTemporaryDir makes its folder for the owner alone. Without this another user couldn't
        // even reach the closed folder, and the save would fail for the wrong reason.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.filePath(u"closed"_s);
        QVERIFY(QDir().mkdir(folder));
        const QString earlier = QDir(folder).filePath(format == Format::pdf ? u"Roll.pdf"_s : u"Roll.jpg"_s);
        QVERIFY(writeText(earlier, "earlier"));
        QVERIFY(::chmod(QFile::encodeName(earlier).constData(), 0644) == 0);
        // Comes after the earlier file is written, since nothing can be added once the folder's
        // write permission is gone.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const std::vector<ContactSheetItem> items = itemsOf(folder, 5);
        Options options;
        options.format = format;
        // Loads the fonts before the child is made.
        QVERIFY(writePages(items, {}, u"T"_s, u"S"_s, options, dir.filePath(u"warm"_s)).has_value());
        // The child's checks can't report to Qt Test themselves; they come back through the
        // result, where code 0 means that the function ran to its end.
        const test_support::ChildResult child = test_support::as_unprivileged([&] {
            const auto written = writePages(items, {}, u"T"_s, u"S"_s, options, earlier);
            CHILD_CHECK(!written.has_value());
            CHILD_CHECK(written.error().contains(u"couldn't be saved"_s));
            return 0;
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // These checks follow the chmod that opens the folder again. A failed one returns at once,
        // and QTemporaryDir couldn't delete the file from a folder that is still closed.
        QVERIFY2(child.ran, child.why.c_str());
        QCOMPARE(child.code, 0);
        QCOMPARE(entries(folder), QStringList{QFileInfo(earlier).fileName()});
        QCOMPARE(contents(earlier), QByteArray("earlier"));
    }
};

#include "support/TestMain.h"
// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included below, after the class is complete.
TEST_MAIN(ContactSheetWriterTest)
#include "ContactSheetWriterTest.moc"
