// The application's main job from one command line: a roll of scans opened,
// toned, analysed, exported and pictured. The export writes one JPEG a frame,
// named by roll and frame, in sRGB at quality 92 within 2048 pixels; into a
// folder that cannot be made it reports why and offers another folder, and
// leaves nothing behind in the roll.
#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include "PictureMatch.h"
#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// The quantisation tables of a JPEG file (its DQT segments, in order): what
// the quality decides; the rest carries the time of writing.
QByteArray quantisationTables(const QByteArray& jpeg) {
    QByteArray tables;
    qsizetype i = 2;  // after SOI
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xFF) {
        const uchar marker = uchar(jpeg[i + 1]);
        const qsizetype length = (qsizetype(uchar(jpeg[i + 2])) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDA || i + 2 + length > jpeg.size())
            break;
        if (marker == 0xDB)
            tables += jpeg.mid(i, 2 + length);
        i += 2 + length;
    }
    return tables;
}

// The tables libjpeg makes for quality 92, as any writer of it does.
QByteArray quality92Tables() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return quantisationTables(bytes);
}

// The lines of the run that match none of the patterns; the patterns'
// lines must come in the patterns' order.
QStringList unexpected(const QStringList& lines, const QList<QRegularExpression>& order) {
    QStringList left;
    qsizetype at = 0;
    for (const QString& line : lines) {
        qsizetype found = -1;
        for (qsizetype i = at; i < order.size() && found < 0; ++i)
            if (order[i].match(line).hasMatch())
                found = i;
        if (found < 0)
            left << line;
        else
            at = found;
    }
    return left;
}

QRegularExpression whole(const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

QStringList withPrefix(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

const QString number3 = u"-?\\d+\\.\\d{3}"_s;
const QString slopes = u"(-|"_s + number3 + u" "_s + number3 + u" "_s + number3 + u")"_s;
const QString range = u"(-|"_s + number3 + u")"_s;

}  // namespace

class ScriptedMainJobTest : public QObject {
    Q_OBJECT

  private slots:
    void aRollIsConvertedAnalysedAndExported() {
        ScriptedRun run;
        const QString roll = run.path(u"Trip"_s);
        REQUIRE_TEST_ROLL(u"c,c,b,s"_s, roll);
        const QString out = run.path(u"out/jpegs"_s);
        const QString picture = run.path(u"s.png"_s);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--auto-tone"_s, u"1"_s, u"--analyze-roll"_s, u"1"_s, u"--export-to"_s, out,
                     u"--contact-sheet"_s, run.path(u"S.pdf"_s), u"--screenshot"_s, picture});
        ReportParser::verifyPasses(result, Expectations{});

        // Every line in its place: the tone and contact-sheet lines, then
        // the export and the roll's analysis.
        const QString tag = u"frame_\\d\\d\\.tif=[0-3]h?\\??"_s;
        const QList<QRegularExpression> order{
            whole(u"AUTOTONE exposure [-+]\\d+\\.\\d\\d contrast [-+]\\d+ highlights [-+]\\d+ shadows [-+]\\d+ "
                  u"whites [-+]\\d+ blacks [-+]\\d+"_s),
            whole(u"CONTACT SHEET \\[.*\\]( PROBLEM .*)?"_s),
            whole(u"EXPORT orientations: "_s + tag + u" "_s + tag + u" "_s + tag + u" "_s + tag),
            whole(u"ROLL mixed bases: Frames? .+ differ; locking"_s),
            whole(u"ROLL contrast clips \\[(\\d+: \\d+\\.\\d\\d% \u2192 \\d+\\.\\d\\d%(, )?)*\\]; analyzed in "
                  u"\\d+\\.\\d+(e[-+]?\\d+)? seconds"_s),
            whole(u"ROLL slopes "_s + slopes + u" range "_s + range +
                  u" color locked (true|false) contrast locked (true|false)"_s),
            whole(u"ROLL measures slopes "_s + slopes + u" range "_s + range +
                  u"; color locked (true|false), contrast locked (true|false)"_s),
        };
        QCOMPARE(unexpected(result.out, order), QStringList());
        QCOMPARE(withPrefix(result.out, u"AUTOTONE "_s).size(), 1);
        QCOMPARE(withPrefix(result.out, u"CONTACT SHEET ["_s).size(), 1);
        QCOMPARE(withPrefix(result.out, u"CONTACT SHEET [] PROBLEM"_s).size(), 0);
        QCOMPARE(withPrefix(result.out, u"EXPORT orientations: "_s).size(), 1);
        QCOMPARE(withPrefix(result.out, u"EXPORT REPORT"_s).size(), 0);
        QCOMPARE(withPrefix(result.out, u"ROLL contrast clips "_s).size(), 1);
        QCOMPARE(withPrefix(result.out, u"ROLL slopes "_s).size(), 1);
        // The analysis measured the colour negatives' slopes and range, and
        // the measures repeat them.
        const QString slopesLine = withPrefix(result.out, u"ROLL slopes "_s).value(0);
        QVERIFY2(whole(u"ROLL slopes "_s + number3 + u" "_s + number3 + u" "_s + number3 + u" range "_s + number3 +
                       u" .*"_s)
                     .match(slopesLine)
                     .hasMatch(),
                 qPrintable(slopesLine));
        QCOMPARE(withPrefix(result.out, u"ROLL measures "_s).size(), 1);
        QVERIFY(!QImage(picture).isNull());

        // One JPEG a frame, by roll name and frame number.
        const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written, (QStringList{u"Trip_01.jpg"_s, u"Trip_02.jpg"_s, u"Trip_03.jpg"_s, u"Trip_04.jpg"_s}));
        const QByteArray tables = quality92Tables();
        QVERIFY(!tables.isEmpty());
        for (const QString& name : written) {
            QFile file(QDir(out).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QCOMPARE(quantisationTables(bytes), tables);
            const QImage image = QImage::fromData(bytes, "JPG");
            QVERIFY2(!image.isNull(), qPrintable(name));
            QVERIFY(std::max(image.width(), image.height()) <= 2048);
            QVERIFY2(image.colorSpace().isValid(), qPrintable(name + u": no ICC profile"_s));
            QCOMPARE(image.colorSpace().primaries(), QColorSpace::Primaries::SRgb);
        }

        // Each JPEG shows the photo its scan was made from, as a positive:
        // in colour from the colour negatives and the slide, in grey from
        // the black-and-white negative.
        const QList<TestRoll::Frame> made = TestRoll::frames(roll);
        QCOMPARE(made.size(), written.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QString problem =
                PictureMatch::exportProblem(QDir(out).filePath(written[i]), made[i].photo, made[i].size,
                                            made[i].picture, made[i].film != u"blackAndWhite"_s);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }

    // A straightened frame is cut to its picture turned level: neither the
    // film rebate round the picture nor the holder's edge shows in any of
    // the export's corners, and the export is smaller than the picture.
    void aStraightenedFrameKeepsItsBorderOut_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("angle");
        QTest::newRow("colour negative 5 degrees") << u"c+holder"_s << u"5"_s;
        QTest::newRow("colour negative -8 degrees") << u"c+holder"_s << u"-8"_s;
        QTest::newRow("black-and-white negative -8 degrees") << u"b+holder"_s << u"-8"_s;
    }
    void aStraightenedFrameKeepsItsBorderOut() {
        QFETCH(QString, kind);
        QFETCH(QString, angle);
        ScriptedRun run;
        const QString roll = run.path(u"Turned"_s);
        REQUIRE_TEST_ROLL(kind, roll);
        const QString out = run.path(u"out"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--straighten"_s, angle, u"--export-to"_s, out,
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        const QImage image(QDir(out).filePath(u"Turned_01.jpg"_s));
        QVERIFY(!image.isNull());
        const QList<TestRoll::Frame> made = TestRoll::frames(roll);
        QCOMPARE(made.size(), 1);
        const QRect picture = made[0].picture;
        QVERIFY2(std::max(image.width(), image.height()) < 0.95 * std::max(picture.width(), picture.height()),
                 qPrintable(u"%1 × %2 of a %3 × %4 picture"_s.arg(image.width())
                                .arg(image.height())
                                .arg(picture.width())
                                .arg(picture.height())));
        // The photo's corners are pale concrete. Once inverted, the clear
        // rebate is a flat black and the dark holder edge a flat white.
        constexpr int patch = 8;
        const QList<QPoint> corners{{0, 0},
                                    {image.width() - patch, 0},
                                    {0, image.height() - patch},
                                    {image.width() - patch, image.height() - patch}};
        for (const QPoint& corner : corners) {
            int border = 0;
            for (int y = 0; y < patch; ++y)
                for (int x = 0; x < patch; ++x) {
                    const int grey = qGray(image.pixel(corner.x() + x, corner.y() + y));
                    border += grey <= 30 || grey >= 252 ? 1 : 0;
                }
            QVERIFY2(border == 0, qPrintable(u"%1 border pixels in the corner at %2, %3"_s.arg(border)
                                                 .arg(corner.x())
                                                 .arg(corner.y())));
        }
    }

    // A camera RAW file opened as a roll of one frame and exported: one JPEG
    // of the photo's shape within 2048 pixels, showing a picture.
    void aCameraRawRollIsExported() {
        ScriptedRun run;
        const QString raw = TestRoll::sharedData(u"raw/IMG_5952.CR2"_s);
        if (!QFile::exists(raw))
            QSKIP(qPrintable(u"no "_s + raw));
        const QString roll = run.makeFolder(u"Raw"_s);
        QVERIFY(QFile::copy(raw, roll + u"/IMG_5952.CR2"_s));
        const QString out = run.path(u"out"_s);
        const RunResult result =
            run.run({u"--open"_s, roll, u"--export-to"_s, out, u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        QCOMPARE(result.out.size(), 1);
        QVERIFY2(whole(u"EXPORT orientations: IMG_5952\\.CR2=0\\??"_s).match(result.out.first()).hasMatch(),
                 qPrintable(result.out.first()));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{u"Raw_01.jpg"_s});
        const QImage image(QDir(out).filePath(u"Raw_01.jpg"_s));
        QVERIFY(!image.isNull());
        QCOMPARE(std::max(image.width(), image.height()), 2048);
        // The camera's 3504 × 2336 picture, give or take the crop's pixels.
        QVERIFY2(std::fabs(double(image.width()) / image.height() - 3504.0 / 2336.0) < 0.02,
                 qPrintable(u"%1 × %2"_s.arg(image.width()).arg(image.height())));
        // A picture, not a flat field: its lightness varies across the frame.
        const QImage small = image.scaled(64, 43, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int darkest = 255, lightest = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                darkest = std::min(darkest, qGray(small.pixel(x, y)));
                lightest = std::max(lightest, qGray(small.pixel(x, y)));
            }
        QVERIFY2(lightest - darkest >= 64, qPrintable(u"lightness %1 to %2"_s.arg(darkest).arg(lightest)));
    }

    // With the decode memory of a small machine the frame on screen keeps
    // more than half of it for its image, as a 196-megapixel scan does on an
    // 8 GiB machine: the export of the roll, that frame included, still
    // ends with every file written, and so does the run.
    void theFrameOnScreenIsExportedWithTheMemoryOfASmallMachine() {
        ScriptedRun run;
        const QString roll = run.path(u"Small"_s);
        REQUIRE_TEST_ROLL(u"c,b"_s, roll);
        const QList<TestRoll::Frame> frames = TestRoll::frames(roll);
        QCOMPARE(frames.size(), 2);
        const qint64 imageBytes = qint64{frames[0].size.width()} * frames[0].size.height() * 3 * 4;
        const qint64 budgetMegabytes = imageBytes * 3 / 2 / 1'000'000 + 1;
        QVERIFY2(budgetMegabytes * 1'000'000 < 2 * imageBytes, "the test roll's first frame is too small");
        run.setVariable(u"CORVEL_DECODE_BUDGET_MB"_s, QString::number(budgetMegabytes));
        const QString out = run.path(u"out"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--select"_s, u"1"_s, u"--export-to"_s, out,
                                          u"--screenshot"_s, run.path(u"s.png"_s)},
                                         std::chrono::minutes(3));
        QVERIFY2(!result.timedOut, "the run never ended");
        ReportParser::verifyPasses(result, Expectations{});
        QCOMPARE(result.status, 0);
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{u"Small_01.jpg"_s, u"Small_02.jpg"_s}));
    }

    // A folder that cannot be made: the report, another folder offered, the
    // report again at the end, and the roll folder as it was.
    void anUnwritableFolderIsReported() {
        ScriptedRun run;
        const QString roll = run.path(u"Trip"_s);
        REQUIRE_TEST_ROLL(u"c,b"_s, roll);
        const QString locked = run.makeFolder(u"locked"_s);
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QStringList before = QDir(roll).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const RunResult result = run.run({u"--open"_s, roll, u"--export-to"_s, locked + u"/out"_s, u"--screenshot"_s,
                                          run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        const QList<QRegularExpression> order{
            whole(u"EXPORT orientations: frame_01\\.tif=0\\?? frame_02\\.tif=0\\??"_s),
            whole(u"EXPORT REPORT: Nothing was exported: the folder \u201cout\u201d couldn't be made .*"_s),
            whole(u"EXPORT buttons: Choose Another Folder\u2026 OK"_s),
            whole(u"EXPORT REPORT: Nothing was exported: .*"_s),
        };
        QCOMPARE(unexpected(result.out, order), QStringList());
        QCOMPARE(withPrefix(result.out, u"EXPORT REPORT: "_s).size(), 2);
        QCOMPARE(withPrefix(result.out, u"EXPORT buttons: "_s).size(), 1);
        QVERIFY(!QFile::exists(locked + u"/out"_s));
        QCOMPARE(QDir(roll).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedMainJobTest)
#include "ScriptedMainJobTest.moc"
