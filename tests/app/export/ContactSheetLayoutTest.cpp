// Contact-sheet options as stored and the page geometry they give: sizes,
// cells, rows, pagination and page subtitles.
#include <QTest>

#include "app/export/ContactSheetLayout.h"
#include "app/export/ContactSheetOptions.h"

using namespace Qt::StringLiterals;
using namespace ContactSheet;

// Lets the paper be used as a column of test data.
Q_DECLARE_METATYPE(ContactSheet::Paper)

namespace {

// Builds the JSON of all eight options, with some values replaced and at most one key left out.
// Replacements are raw JSON, so a text value brings its own quotes, and a value can smuggle in a
// further key: "JPEG", "zoom": 3 as the format gives an object of nine.
QString stored(std::initializer_list<std::pair<const char*, QString>> replace, const char* without = nullptr) {
    QStringList parts;
    const std::vector<std::pair<QString, QString>> base{
        {u"paper"_s, u"\"A3\""_s},          {u"landscape"_s, u"true"_s},   {u"columns"_s, u"4"_s},
        {u"dark"_s, u"true"_s},             {u"showHeader"_s, u"false"_s}, {u"showRatings"_s, u"false"_s},
        {u"showFileNames"_s, u"true"_s},    {u"format"_s, u"\"JPEG\""_s},
    };
    for (const auto& [key, value] : base) {
        if (without != nullptr && key == QLatin1String(without))
            continue;
        QString shown = value;
        for (const auto& [name, other] : replace)
            if (key == QLatin1String(name))
                shown = other;
        parts << u"\""_s + key + u"\": "_s + shown;
    }
    return u"{"_s + parts.join(u", "_s) + u"}"_s;
}

// The same values as in the base list above, so the two must be changed together. Each field
// differs from its default, so one that gets lost on the way shows up in a comparison.
const Options fromStored{Paper::a3, true, 4, true, false, false, true, Format::jpeg};

}  // namespace

class ContactSheetLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    // Lengths are in points. For US Letter portrait with 6 columns: 612 - 72 for the margins - 5
    // gaps of 12 leaves 480, so a cell is 80 wide and its picture 80 * 2 / 3 = 53.33 high. Of the
    // height, 792 - 72 - 44 for the header leaves 676; a row takes 53.33 + 28 and the last needs
    // no gap, so (676 + 12) / 81.33 = 8.46 gives 8 rows and 48 frames.
    void layouts_data() {
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("header");
        QTest::addColumn<double>("cellWidth");
        QTest::addColumn<double>("imageHeight");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::newRow("US Letter portrait 6") << Paper::letter << false << 6 << true << 80.0 << 53.33 << 8 << 48;
        QTest::newRow("US Letter portrait 8") << Paper::letter << false << 8 << true << 57.0 << 38.0 << 10 << 80;
        QTest::newRow("US Letter portrait 2") << Paper::letter << false << 2 << true << 264.0 << 176.0 << 3 << 6;
        QTest::newRow("A4 portrait 6") << Paper::a4 << false << 6 << true << 77.17 << 51.44 << 9 << 54;
        QTest::newRow("A4 landscape 8 no header") << Paper::a4 << true << 8 << false << 85.75 << 57.17 << 6 << 48;
        QTest::newRow("A3 portrait 8") << Paper::a3 << false << 8 << true << 85.75 << 57.17 << 12 << 96;
        // The smallest page count: a row is 380 + 28 high, so (720 + 12) / 408 = 1.79 leaves room
        // for one row of two.
        QTest::newRow("Tabloid landscape 2 no header") << Paper::tabloid << true << 2 << false << 570.0 << 380.0 << 1 << 2;
        QTest::newRow("US Letter landscape 6") << Paper::letter << true << 6 << true << 110.0 << 73.33 << 5 << 30;
        // Column counts out of range are laid out with the nearest of 2 to 8, so these rows repeat
        // the results for 2 and for 8 columns.
        QTest::newRow("stored 0 columns") << Paper::letter << false << 0 << true << 264.0 << 176.0 << 3 << 6;
        QTest::newRow("stored -3 columns") << Paper::letter << false << -3 << true << 264.0 << 176.0 << 3 << 6;
        QTest::newRow("stored 9 columns") << Paper::letter << false << 9 << true << 57.0 << 38.0 << 10 << 80;
    }
    void layouts() {
        QFETCH(Paper, paper);
        QFETCH(bool, landscape);
        QFETCH(int, columns);
        QFETCH(bool, header);
        QFETCH(double, cellWidth);
        QFETCH(double, imageHeight);
        QFETCH(int, rows);
        QFETCH(int, perPage);
        Options options;
        options.paper = paper;
        options.landscape = landscape;
        options.columns = columns;
        options.showHeader = header;
        const Layout layout(options);
        // The table gives two decimals, so 53.333 has to pass for 53.33.
        QVERIFY2(std::abs(layout.cellWidth - cellWidth) < 0.01, qPrintable(QString::number(layout.cellWidth)));
        QVERIFY2(std::abs(layout.imageHeight - imageHeight) < 0.01, qPrintable(QString::number(layout.imageHeight)));
        QCOMPARE(int(layout.rows), rows);
        QCOMPARE(int(layout.framesPerPage()), perPage);
        QCOMPARE(int(layout.columns), std::clamp(columns, 2, 8));
        // The last row ends inside the bottom margin, and another would not.
        const double usable = layout.pageHeight - 72 - layout.headerHeight;
        // A row is the picture, 16 for the text below it and a gap of 12 that the last row does
        // without. A lone row is checked only if the page is high enough for one at all.
        if (rows > 1 || usable >= layout.imageHeight + 16)
            QVERIFY(double(rows) * (layout.imageHeight + 28) - 12 <= usable + 1e-9);
        // For US Letter with 6 columns, 8 rows end at 638.67 of 676, and a ninth would end at 720.
        QVERIFY(double(rows + 1) * (layout.imageHeight + 28) - 12 > usable);
    }

    void pageSizes() {
        Options options;
        for (Paper paper : allPapers) {
            options.paper = paper;
            options.landscape = false;
            const Layout portrait(options);
            options.landscape = true;
            const Layout turned(options);
            QCOMPARE(turned.pageWidth, portrait.pageHeight);
            QCOMPARE(turned.pageHeight, portrait.pageWidth);
        }
        // Points become pixels at 300 to the inch: 612 / 72 * 300 = 2550.
        QCOMPARE(Layout(Options{}).pixelWidth(300), 2550);
        QCOMPARE(Layout(Options{}).pixelHeight(300), 3300);
        options = Options{};
        options.paper = Paper::a4;
        // A4 is 595 by 842 points here, which gives 2479.17 by 3508.33 pixels; the fractions are
        // dropped.
        QCOMPARE(Layout(options).pixelWidth(300), 2479);
        QCOMPARE(Layout(options).pixelHeight(300), 3508);
        // The cell of 80 points at the same 300 to the inch is 333.3 pixels wide.
        QCOMPARE(pictureEdge(Layout(Options{})), 333u);
    }

    void cellsFillRowsLeftToRight() {
        const Layout layout{Options{}};
        // The margin of 36 on both sides, plus the header of 44 from the top.
        QCOMPARE(layout.pictureArea(0).topLeft(), QPointF(36, 36 + 44));
        QCOMPARE(layout.pictureArea(1).left(), 36 + 80 + 12.0);
        // With six columns the cell at index 6 opens the second row, back at the left margin.
        QCOMPARE(layout.pictureArea(6).left(), 36.0);
        // The top of the first row, then its picture, its text and the gap between rows.
        QVERIFY(std::abs(layout.pictureArea(6).top() - (80 + 53.333333 + 16 + 12)) < 1e-4);
        // The last of 48 cells ends exactly at the right margin: 36 + 5 * 92 + 80 = 576 = 612 -
        // 36.
        QCOMPARE(layout.pictureArea(47).right(), layout.pageWidth - 36);
    }

    void pagination() {
        const Layout layout{Options{}};
        // Each pair is the first frame of a page and the one after its last, so the end of one
        // page is the start of the next and the last is cut at 100.
        const auto cut = pages(100, layout.framesPerPage());
        QCOMPARE(cut.size(), 3u);
        QCOMPARE(cut[0], (std::pair<std::size_t, std::size_t>(0, 48)));
        QCOMPARE(cut[1], (std::pair<std::size_t, std::size_t>(48, 96)));
        QCOMPARE(cut[2], (std::pair<std::size_t, std::size_t>(96, 100)));
        // The four of the last page sit in its first row, left to right.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(layout.pictureArea(i).top(), layout.pictureArea(0).top());
        // No frames give no pages, and exactly 48 fill one page without an empty one after it; the
        // 49th opens the second.
        QVERIFY(pages(0, 48).empty());
        QCOMPARE(pages(48, 48).size(), 1u);
        QCOMPARE(pages(49, 48).size(), 2u);
    }

    void pageSubtitles() {
        // A single page gets no page number, so the subtitle stays as given.
        QCOMPARE(pageSubtitle(u"36 frames \u00b7 Orvane"_s, 1, 1), u"36 frames \u00b7 Orvane"_s);
        QCOMPARE(pageSubtitle(u"S"_s, 1, 2), u"S \u00b7 page 1 of 2"_s);
        QCOMPARE(pageSubtitle(u"S"_s, 2, 2), u"S \u00b7 page 2 of 2"_s);
        QCOMPARE(pageSubtitle(u"S"_s, 2, 3), u"S \u00b7 page 2 of 3"_s);
    }

    // Reading is all or nothing: if a key is missing or a value has the wrong type or is unknown,
    // the whole text counts as unread and no part of it is used.
    void storedOptions_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("read");  // else the defaults
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("all eight") << std::optional(stored({})) << true;
        // A key that is not known is ignored, so text with more options in it can still be read.
        QTest::newRow("extra key") << std::optional(stored({{"format", u"\"JPEG\", \"zoom\": 3"_s}})) << true;
        QTest::newRow("not JSON") << std::optional(u"{paper"_s) << false;
        QTest::newRow("an array") << std::optional(u"[1, 2]"_s) << false;
        QTest::newRow("no showFileNames") << std::optional(stored({}, "showFileNames")) << false;
        QTest::newRow("no columns") << std::optional(stored({}, "columns")) << false;
        QTest::newRow("unknown paper") << std::optional(stored({{"paper", u"\"Legal\""_s}})) << false;
        QTest::newRow("unknown format") << std::optional(stored({{"format", u"\"PNG\""_s}})) << false;
        QTest::newRow("paper of wrong type") << std::optional(stored({{"paper", u"2"_s}})) << false;
        QTest::newRow("columns as text") << std::optional(stored({{"columns", u"\"4\""_s}})) << false;
        // A fraction is refused, not cut down to 4.
        QTest::newRow("columns as fraction") << std::optional(stored({{"columns", u"4.5"_s}})) << false;
        QTest::newRow("flag as number") << std::optional(stored({{"dark", u"1"_s}})) << false;
    }
    void storedOptions() {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, read);
        QCOMPARE(decode(text), read ? fromStored : Options{});
    }

    // The number of columns is stored and read back as it is; the limit of 2 to 8 is applied by
    // the layout alone. So 40 comes back as 40 and is laid out as 8.
    void storedColumnsAreKept() {
        for (int columns : {0, 1, -4, 9, 40}) {
            Options options;
            options.columns = columns;
            const Options back = decode(encode(options));
            QCOMPARE(int(back.columns), columns);
            QCOMPARE(int(Layout(back).columns), std::clamp(columns, 2, 8));
        }
    }

    void roundTrips() {
        const Options defaults;
        // Spells out the defaults, which are also what unreadable text falls back to.
        QCOMPARE(defaults, (Options{Paper::letter, false, 6, false, true, true, false, Format::pdf}));
        for (Paper paper : allPapers)
            for (Format format : allFormats) {
                Options options = fromStored;
                options.paper = paper;
                options.format = format;
                QCOMPARE(decode(encode(options)), options);
                // The options also go to the contact-sheet maker in a form of its own, and nothing
                // may be lost on the way there and back.
                QCOMPARE(fromMaker(toMaker(options)), options);
            }
        QCOMPARE(toMaker(fromStored).paper, u"A3"_s);
        QCOMPARE(paperName(Paper::letter), u"US Letter"_s);
        QCOMPARE(paperName(Paper::tabloid), u"Tabloid"_s);
        QCOMPARE(formatName(Format::jpeg), u"JPEG"_s);
        // The key names are part of the stored format: as a missing key makes the text unreadable,
        // renaming one would drop the options people have saved.
        const QString text = encode(Options{});
        for (const char* key :
             {"paper", "landscape", "columns", "dark", "showHeader", "showRatings", "showFileNames", "format"})
            QVERIFY2(text.contains(u"\""_s + QLatin1String(key) + u"\""_s), key);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(ContactSheetLayoutTest)
#include "ContactSheetLayoutTest.moc"
