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

// Why an export is not its picture cut to itself: larger than the picture
// by more than `slack` pixels, or under 97 % of it, on a side; empty when it
// is.
QString sizeProblem(const QString& name, const QImage& image, const QRect& picture, int slack) {
    const bool within = image.width() <= picture.width() + slack && image.height() <= picture.height() + slack;
    const bool most = image.width() >= 0.97 * picture.width() && image.height() >= 0.97 * picture.height();
    if (within && most)
        return {};
    return u"%1: %2 × %3 of a %4 × %5 picture"_s.arg(name)
        .arg(image.width())
        .arg(image.height())
        .arg(picture.width())
        .arg(picture.height());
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

    // Each frame of a roll exports as its picture cut to itself:
    // - a roll without a holder, the film's rebate reaching the scans' edges
    //   (a scanner cropped to the strip), with a black-and-white landscape
    //   whose bright sky is dense on the negative, sky and all, with no
    //   rebate round it;
    // - a holder that lets some light through, on a light table, and a strip
    //   whose next frame touches this one past the film gap, their film
    //   types left to the guess: the photo as a positive, with neither the
    //   holder, the bare light nor the next frame;
    // - 35 mm strips showing their sprocket holes and a picture with a black
    //   band across it in a holder, left to the guess: the photo, without the
    //   holes, rebates or holder; a grey print with its white border: the
    //   photo, not inverted.
    void rollsAreCutToTheirPictures_data() {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("typed");     // the true film types given, not guessed
        QTest::addColumn<int>("slack");      // pixels an export may be larger than its picture
        QTest::addColumn<bool>("positives"); // each export checked against its photo
        QTest::newRow("a strip without a holder") << u"c,b,b,s"_s << true << 0 << false;
        QTest::newRow("colour negatives held and touching") << u"c+light,c+touching"_s << false << 2 << true;
        QTest::newRow("black-and-white negatives held and touching") << u"b+light,b+touching"_s << false << 2 << true;
        QTest::newRow("strips showing their sprocket holes") << u"c+holes,b+holes"_s << false << 2 << true;
        QTest::newRow("a black band across the picture, in a holder") << u"c+band"_s << false << 2 << true;
        // A black-and-white negative's clear band prints black and sets the
        // print's black point, lifting the rest of it away from the photo's
        // tones: only its cut is checked (left a positive, it keeps its
        // holder).
        QTest::newRow("a black band across a black-and-white picture") << u"b+band,b+band"_s << false << 2 << false;
        // A print's white border may stay (it is cropped by hand); the
        // picture must not be inverted.
        QTest::newRow("grey prints with their white border") << u"p,p"_s << false << 120 << true;
    }
    void rollsAreCutToTheirPictures() {
        QFETCH(QString, kinds);
        QFETCH(bool, typed);
        QFETCH(int, slack);
        QFETCH(bool, positives);
        ScriptedRun run;
        const QString roll = run.path(u"Strip"_s);
        REQUIRE_TEST_ROLL(kinds, roll);
        if (typed)
            QCOMPARE(TestRoll::writeFilmTypes(roll), QString());
        const QString out = run.path(u"out"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--select-all"_s, u"1"_s, u"--export-to"_s, out,
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        const QList<TestRoll::Frame> made = TestRoll::frames(roll);
        const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written.size(), made.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QString path = QDir(out).filePath(written[i]);
            const QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(written[i]));
            const QString size = sizeProblem(written[i], image, made[i].picture, slack);
            QVERIFY2(size.isEmpty(), qPrintable(size));
            if (!positives)
                continue;
            const bool colour = made[i].film == u"colorNegative"_s || made[i].film == u"slide"_s;
            const QString problem =
                PictureMatch::exportProblem(path, made[i].photo, made[i].size, made[i].picture, colour);
            QVERIFY2(problem.isEmpty(), qPrintable(written[i] + u": "_s + problem));
        }
    }

    // The same colour negative in a plain holder and in a holder on a light
    // table, its film type left to the guess: the bare light round it moves
    // no colour, so the two exports of its picture match within 1 CIEDE2000.
    void aLightTableMovesNoColour() {
        bool skip = false;
        QString problem;
        const auto exported = [&skip, &problem](const QString& kinds) -> QImage {
            ScriptedRun run;
            const QString roll = run.path(u"Roll"_s);
            problem = TestRoll::make(kinds, roll, &skip);
            if (!problem.isEmpty())
                return {};
            const QString out = run.path(u"out"_s);
            const RunResult result = run.run({u"--open"_s, roll, u"--select-all"_s, u"1"_s, u"--export-to"_s, out});
            ReportParser::verifyPasses(result, Expectations{});
            const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
            return written.size() == 1 ? QImage(QDir(out).filePath(written.first())) : QImage();
        };
        const QImage held = exported(u"c+holder"_s);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QImage lit = exported(u"c+light"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!held.isNull() && !lit.isNull());
        const PictureMatch::Score score = PictureMatch::compare(lit, held);
        qInfo().noquote() << u"light table against plain holder:"_s << PictureMatch::describe(score);
        QVERIFY2(score.meanDeltaE < 1.0, qPrintable(PictureMatch::describe(score)));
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
