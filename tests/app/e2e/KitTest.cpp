// The end-to-end kit itself: the judge of a run's report (an injected FAIL,
// an allowed one, the platform's own messages, wrong first lines, counts and
// statuses, a run out of time), a real run stopped at its time limit, a
// crashed run's report brought back, and the roll tool's frames and truth
// file.
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "PictureMatch.h"
#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// QTest carries the cells of a table by their meta type, so this has to stand at global scope,
// ahead of the first addColumn<RunResult> and QFETCH.
Q_DECLARE_METATYPE(RunResult)

namespace {

// Stands in for a finished run without starting a process. The signal, the crash lines and the
// timed-out flag keep RunResult's own defaults; rows that need others set them on the returned
// value.
RunResult printed(const QStringList& out, const QStringList& err = {}, int status = 0) {
    RunResult run;
    run.status = status;
    run.out = out;
    run.err = err;
    return run;
}

Allowance allow(const QString& pattern, const QString& reason) { return {QRegularExpression(pattern), reason}; }

// A small colourful scene: a sky going from blue to pale, green ground, a
// red and a yellow patch and a dark doorway.
QImage scene() {
    // The size is 3:2. Both gradients and the patches vary lightness, red–green and yellow–blue,
    // because a channel that stays flat would give PictureMatch a correlation of 0 and nothing to
    // judge.
    QImage image(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c;
            if (y < 70)
                c = QColor::fromRgbF(0.25f + float(y) / 140.0f, 0.45f + float(y) / 200.0f, 0.9f);
            else
                c = QColor::fromRgbF(0.2f + float(x) / 1200.0f, 0.5f - float(y - 70) / 400.0f, 0.15f);
            if (x >= 30 && x < 80 && y >= 90 && y < 140)
                c = QColor::fromRgbF(0.85f, 0.15f, 0.1f);
            // This patch spans y 40 to 99 and so crosses the horizon at y 70. The patches are
            // tested after the sky or ground is chosen, since the last assignment wins.
            if (x >= 150 && x < 200 && y >= 40 && y < 100)
                c = QColor::fromRgbF(0.95f, 0.85f, 0.2f);
            if (x >= 110 && x < 130 && y >= 100 && y < 150)
                c = QColor::fromRgbF(0.05f, 0.04f, 0.04f);
            image.setPixelColor(x, y, c);
        }
    return image;
}

// Each pixel changed by `change`.
template <class Change>
QImage changed(const QImage& image, Change change) {
    // Works on a copy in a 32-bit format, in which setPixel() takes a QRgb as it is; the caller's
    // image stays untouched.
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, change(out.pixel(x, y)));
    return out;
}

// What a careful conversion might make of the scene: its own tone (a little
// brighter, a little more contrast, slightly cooler), a larger size and a
// JPEG's losses.
QImage converted(const QImage& image) {
    // The power below 1 lifts the middle tones and the gain then tilts each channel. A value of
    // 128 becomes 138 in red, 142 in green and 146 in blue. The clamp is needed because 255 in
    // blue would come out as 263.
    const auto tone = [](int v, double gain) {
        const double t = std::pow(v / 255.0, 0.85) * gain;
        return std::clamp(int(std::lround(t * 255)), 0, 255);
    };
    QImage out = changed(image, [&](QRgb p) {
        return qRgb(tone(qRed(p), 0.97), tone(qGreen(p), 1.0), tone(qBlue(p), 1.03));
    });
    // From 240x160 to 360x240 is 3:2 both times, so ignoring the aspect ratio distorts nothing
    // here.
    out = out.scaled(360, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Written to memory and decoded again, so that the picture has real JPEG losses without a file
    // on disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    out.save(&buffer, "JPG", 85);
    return QImage::fromData(bytes, "JPG");
}

// The scene as a colour negative on an orange base, scanned and shown as
// it is: what an export that never inverted shows.
QImage leftNegative(const QImage& image) {
    // The share of light the unexposed film lets through in red, green and blue; red passes most,
    // hence the orange.
    const std::array<double, 3> base{0.85, 0.34, 0.19};
    const auto channel = [&](int v, std::size_t c) {
        // The value goes from sRGB to linear light, gains film density with the logarithm of the
        // exposure, dims the base by that density and is encoded again. In red, 0 comes out as 237
        // and 255 as 73, so the order of tones is reversed.
        const double s = v / 255.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        const double t = base[c] * std::pow(10.0, -0.55 * std::log10(1 + linear / 0.01));
        const double e = t <= 0.0031308 ? 12.92 * t : 1.055 * std::pow(t, 1 / 2.4) - 0.055;
        return std::clamp(int(std::lround(e * 255)), 0, 255);
    };
    return changed(image, [&](QRgb p) { return qRgb(channel(qRed(p), 0), channel(qGreen(p), 1), channel(qBlue(p), 2)); });
}

// With all three channels equal, the a* and b* that PictureMatch works out are practically 0, and
// so is the chroma.
QImage grey(const QImage& image) {
    return changed(image, [](QRgb p) { return qRgb(qGray(p), qGray(p), qGray(p)); });
}

}  // namespace

// QTest runs the private slots one after another; a slot ending in _data fills the table of the
// slot it is named after, which then runs once per row. The tables work on made-up results and
// pictures, while the slots that hold a ScriptedRun start real processes.
class KitTest : public QObject {
    Q_OBJECT

  private slots:
    void verdictLinesAreRead() {
        const QList<Verdict> found = ReportParser::verdicts(
            {u"SELFTEST PASS menus"_s, u"DUSTTEST FAIL heal spot"_s, u"SETTINGS appearance dark"_s,
             u"selftest PASS lower"_s, u"PANELSTEST PASS"_s, u"FILMTYPETEST FAIL roll vote 2"_s});
        // Three of the six lines must drop out: one with no PASS or FAIL, one with its tag in
        // small letters and one with no name after PASS. The rest keep their order, and a name may
        // hold spaces and digits.
        QCOMPARE(found, (QList<Verdict>{{u"SELFTEST"_s, true, u"menus"_s},
                                        {u"DUSTTEST"_s, false, u"heal spot"_s},
                                        {u"FILMTYPETEST"_s, false, u"roll vote 2"_s}}));
    }

    void aRunIsJudged_data() {
        QTest::addColumn<RunResult>("run");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("count");
        // Fits the expected first line and a count of 2 by itself, so each row below departs from
        // it in the respect it is about.
        const QStringList good{u"SELFTEST PASS one"_s, u"SELFTEST PASS two"_s};
        QTest::newRow("all pass") << printed(good) << true << 2;
        QTest::newRow("an injected FAIL") << printed(good + QStringList{u"SELFTEST FAIL three"_s}) << false << 3;
        // An allowed FAIL is accepted together with status 1. The next row has the same lines with
        // status 0 and must be a problem: a run that printed a FAIL yet reports success
        // contradicts itself.
        QTest::newRow("the allowed FAIL, status 1")
            << printed(good + QStringList{u"SELFTEST FAIL needs a camera"_s}, {}, 1) << true << 3;
        QTest::newRow("the allowed FAIL, yet status 0")
            << printed(good + QStringList{u"SELFTEST FAIL needs a camera"_s}) << false << 3;
        // First line, count and standard error all fit, so it has to be the FAIL that is noticed,
        // though its tag doesn't end in TEST.
        QTest::newRow("another step's FAIL, status 0")
            << printed(good + QStringList{u"THEN-OPEN FAIL every thumbnail"_s}) << false << 3;
        // The expectations in aRunIsJudged() don't list these two messages, so the parser has to
        // let them through by itself.
        QTest::newRow("the platform's messages")
            << printed(good, {u"This plugin does not support propagateSizeHints()"_s,
                              u"This plugin does not support raise()"_s})
            << true << 2;
        QTest::newRow("a line on standard error") << printed(good, {u"QPainter::begin: failed"_s}) << false << 2;
        QTest::newRow("an allowed line on standard error") << printed(good, {u"note: known"_s}) << true << 2;
        QTest::newRow("another status") << printed(good, {}, 1) << false << 2;
        // The count of 3 fits the three lines, which leaves the first line as the one thing wrong.
        QTest::newRow("a wrong first line") << printed(QStringList{u"SELFTEST PASS two"_s} + good) << false << 3;
        // Four lines against an expected two; each line is fine taken alone.
        QTest::newRow("another count") << printed(good + good) << false << 2;
        // The lines are those of a good run, so this row shows that complete output doesn't excuse
        // a run that was stopped.
        RunResult late = printed(good);
        late.timedOut = true;
        late.status = -1;
        QTest::newRow("out of time") << late << false << 2;
    }
    void aRunIsJudged() {
        QFETCH(RunResult, run);
        QFETCH(bool, passes);
        QFETCH(int, count);
        Expectations expect;
        // The same expectations serve every row. "all pass" uses neither allowance and must still
        // pass, so an allowance that goes unused is no problem in itself.
        expect.firstLine = QRegularExpression(u"SELFTEST PASS one"_s);
        expect.lineCount = count;
        expect.fails << allow(u"SELFTEST FAIL needs a camera"_s, u"no camera on the test machine"_s);
        expect.err << allow(u"note: .*"_s, u"the test's own note"_s);
        QStringList used;
        const QStringList problems = ReportParser::problems(run, expect, &used);
        for (const QString& line : used)
            qInfo().noquote() << line;
        QVERIFY2(problems.isEmpty() == passes, qPrintable(problems.join(u"; "_s)));
    }

    // The picture check on doctored pictures: a fair conversion passes; one
    // left negative, turned round, with red and blue swapped, grey where it
    // should have colour, or with a colour cast where it should be grey fails.
    void aPictureIsComparedWithItsPhoto_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("passes");
        // Most rows doctor the converted picture rather than the photo, so that they fail for the
        // doctoring while the tone, size and JPEG changes are known to pass.
        const QImage photo = scene();
        const QImage good = converted(photo);
        QTest::newRow("converted") << good << true << true;
        QTest::newRow("the photo itself") << photo << true << true;
        QTest::newRow("left negative") << leftNegative(photo) << true << false;
        QTest::newRow("turned round") << changed(good, [](QRgb p) {
            return qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p));
        }) << true << false;
        QTest::newRow("red and blue swapped")
            << changed(good, [](QRgb p) { return qRgb(qBlue(p), qGreen(p), qRed(p)); }) << true << false;
        QTest::newRow("red and green swapped")
            << changed(good, [](QRgb p) { return qRgb(qGreen(p), qRed(p), qBlue(p)); }) << true << false;
        // The same grey picture appears in this row and the next. Judged as colour it must fail,
        // judged as black and white it must pass, so the verdict hangs on the kind of film asked
        // for.
        QTest::newRow("grey for colour") << grey(good) << true << false;
        QTest::newRow("grey") << grey(good) << false << true;
        QTest::newRow("grey turned round")
            << changed(grey(good), [](QRgb p) { return qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)); })
            << false << false;
        // A grey of 200 becomes 200, 180, 140. Lighter stays lighter, so the lightness still
        // follows the photo and the bound on chroma has to catch it.
        QTest::newRow("a cast on grey")
            << changed(grey(good), [](QRgb p) { return qRgb(qRed(p), qGreen(p) * 9 / 10, qBlue(p) * 7 / 10); })
            << false << false;
        QTest::newRow("colour for grey") << good << false << false;
    }
    void aPictureIsComparedWithItsPhoto() {
        QFETCH(QImage, picture);
        QFETCH(bool, colour);
        QFETCH(bool, passes);
        // scene() gives the same pixels at each call, so this is the very photo the rows were made
        // from.
        const PictureMatch::Score score = PictureMatch::compare(picture, scene());
        const QString problem = colour ? PictureMatch::colourProblem(score) : PictureMatch::greyProblem(score);
        qInfo().noquote() << PictureMatch::describe(score);
        QVERIFY2(problem.isEmpty() == passes, qPrintable(problem.isEmpty() ? u"passed"_s : problem));
    }

    // An export that keeps the scan's border is cut to the photo; one cut
    // to the photo's shape, or turned, is taken whole.
    void thePhotoIsCutFromAnExportWithItsBorder() {
        const QSize scan(1000, 800);
        const QRect area(60, 50, 900, 650);
        // The pixels are never filled in, since only the sizes of the results are compared.
        QImage whole(500, 400, QImage::Format_RGB32);
        // 500x400 has the scan's shape, 1.25, and not the photo's, 1.38. It is half the scan's
        // size, so the area of 900x650 becomes 450x325.
        QCOMPARE(PictureMatch::photoPart(whole, scan, area).size(), QSize(450, 325));
        QImage cut(450, 325, QImage::Format_RGB32);
        // 450x325 already has the area's shape, so a second cut would take away part of the photo.
        QCOMPARE(PictureMatch::photoPart(cut, scan, area).size(), QSize(450, 325));
        QImage turned(400, 500, QImage::Format_RGB32);
        QCOMPARE(PictureMatch::photoPart(turned, scan, area).size(), QSize(400, 500));
    }

    void aBrokenRunIsTold_data() {
        QTest::addColumn<RunResult>("result");
        QTest::addColumn<bool>("broken");
        // A plain failure: status 1 and a line on standard error, but no signal. It is for the
        // report's judge to complain about, not for brokenBy().
        RunResult sound = printed({u"BROWSING after rating: 4"_s}, {u"Quit that program"_s}, 1);
        QTest::newRow("a failed run that ended by itself") << sound << false;
        RunResult aborted = printed({}, {u"corrupted double-linked list"_s});
        aborted.status = -1;
        aborted.signal = 6;
        QTest::newRow("the heap's abort") << aborted << true;
        RunResult killed = printed({});
        killed.status = -1;
        killed.signal = 11;
        QTest::newRow("a signal and nothing said") << killed << true;
        // It ended by signal 9, but because its time was up; the timed-out flag has to outweigh
        // the signal, or each slow run would be told as a crash.
        RunResult late = printed({});
        late.status = -1;
        late.signal = 9;
        late.timedOut = true;
        QTest::newRow("stopped at the time limit") << late << false;
        // This row and the three after it set no signal, so the text on standard error alone must
        // give the break away, whether the status is 1 or 0.
        QTest::newRow("a use after free reported, status 1")
            << printed({}, {u"==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020"_s}, 1) << true;
        QTest::newRow("undefined behaviour reported, status 0")
            << printed({}, {u"app/x.cpp:12:5: runtime error: signed integer overflow"_s}) << true;
        QTest::newRow("a leak's summary")
            << printed({}, {u"SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s)."_s}) << true;
        QTest::newRow("the heap's abort for a bad free")
            << printed({}, {u"free(): invalid pointer"_s}) << true;
        // Holds the word "free" without the heap's "free():" form, and guards against a search
        // that is too loose.
        QTest::newRow("a note naming a free tool")
            << printed({}, {u"note: the catalog is free again"_s}) << false;
    }
    void aBrokenRunIsTold() {
        QFETCH(RunResult, result);
        QFETCH(bool, broken);
        // brokenBy() returns a text; whether it is empty is what counts here, not its wording.
        QCOMPARE(!ScriptedRun::brokenBy(result).isEmpty(), broken);
    }

    void aRunOutOfTimeIsStopped() {
        ScriptedRun run;
        QVERIFY(run.ready());
        run.program = u"/bin/sh"_s;
        // exec puts sleep in the shell's place, so the process that is stopped is the sleeping
        // one. A child of the shell could live on for the 30 seconds and hold the output open.
        const RunResult result = run.run({u"-c"_s, u"echo started; exec sleep 30"_s}, 300ms);
        QVERIFY(result.timedOut);
        // Even with default expectations a run out of time must be reported as a problem.
        QVERIFY(!ReportParser::problems(result, {}).isEmpty());
        // The same ScriptedRun has to work again after a stopped run. The shell prints two
        // variables it finds in its environment, which shows what the runner sets: CORVEL_DEV to 1
        // and LC_ALL to C.UTF-8. The two streams must also arrive apart.
        const RunResult quick = run.run({u"-c"_s, u"echo \"$CORVEL_DEV $LC_ALL\"; echo oops >&2; exit 3"_s});
        QVERIFY(!quick.timedOut);
        QCOMPARE(quick.status, 3);
        QCOMPARE(quick.out, QStringList{u"1 C.UTF-8"_s});
        QCOMPARE(quick.err, QStringList{u"oops"_s});
    }

    void aCrashBringsItsReport() {
        ScriptedRun run;
        QVERIFY(run.ready());
        run.program = u"/bin/sh"_s;
        // The script plays a crashing program: it leaves a report under the state folder given in
        // its environment, and does so before the signal, as nothing after the signal would run.
        const QString crashes = u"crashes=\"$XDG_STATE_HOME/Orvane/crashes\"; mkdir -p \"$crashes\"; "
                                "printf 'Orvane crashed: SEGV\\n\\nBacktrace:\\n./orvane(+0x1234)\\n' > "
                                "\"$crashes/Orvane-2026-12-18T14-00-00.crash\"; "_s;
        // Applies to the next check made, which is meant to be the one inside run.run() that
        // objects to the crash. Continue lets the test go on to the checks below. If the run
        // raised no objection, the mark would fall on the signal's comparison, whose success would
        // then count as an unexpected pass and fail the test.
        QEXPECT_FAIL("", "the run is made to crash", Continue);
        // $$ is the shell's own process number, so the very process that was started dies by the
        // signal.
        const RunResult crashed = run.run({u"-c"_s, crashes + u"kill -SEGV $$"_s});
        QCOMPARE(crashed.signal, SIGSEGV);
        // The report comes back line by line: the blank line is kept, and the newline at the end
        // adds no fifth entry.
        QCOMPARE(crashed.crash,
                 (QStringList{u"Orvane crashed: SEGV"_s, u""_s, u"Backtrace:"_s, u"./orvane(+0x1234)"_s}));
        // A report from the earlier crash must not be handed to a later run that ended well.
        const RunResult ended = run.run({u"-c"_s, u"exit 0"_s});
        QVERIFY(ended.crash.isEmpty());
    }

    void theRollToolWritesFramesAndTheirTruth() {
        ScriptedRun run;
        const QString folder = run.path(u"roll"_s);
        // Five frames, parted by commas, each a film letter with its options after plus signs. The
        // checks below go by this order: index 0 has the holder, 1 the specks, 3 is the slide and
        // 4 has the other base and the clipping.
        REQUIRE_TEST_ROLL(u"c+holder,c+specks=6,b,s,c+base2+clip"_s, folder);
        QFile truthFile(folder + u"/truth.json"_s);
        QVERIFY(truthFile.open(QIODevice::ReadOnly));
        const QJsonArray frames = QJsonDocument::fromJson(truthFile.readAll()).object()[u"frames"_s].toArray();
        QCOMPARE(frames.size(), 5);
        const QStringList films{u"colorNegative"_s, u"colorNegative"_s, u"blackAndWhite"_s, u"slide"_s,
                                u"colorNegative"_s};
        for (int i = 0; i < 5; ++i) {
            const QJsonObject frame = frames[i].toObject();
            QCOMPARE(frame[u"film"_s].toString(), films[i]);
            // QImage is null when Qt can't decode the file's format, so the width is compared only
            // for a scan that could be read; that the file exists is checked either way.
            const QImage scan(folder + u"/"_s + frame[u"file"_s].toString());
            if (!scan.isNull())
                QCOMPARE(scan.width(), frame[u"size"_s].toArray()[0].toInt());
            QVERIFY(QFile::exists(folder + u"/"_s + frame[u"file"_s].toString()));
        }
        QVERIFY(frames[0].toObject()[u"holder"_s].toInt() > 0);
        QCOMPARE(frames[1].toObject()[u"specks"_s].toArray().size(), 6);
        QCOMPARE(frames[1].toObject()[u"specks"_s].toArray()[0].toObject()[u"radius"_s].toInt(), 4);
        QVERIFY(frames[4].toObject().contains(u"clip"_s));
        // Frames 0 and 4 are both colour negatives, so the difference has to come from base2.
        QVERIFY(frames[4].toObject()[u"base"_s].toArray() != frames[0].toObject()[u"base"_s].toArray());
        QVERIFY(frames[3].toObject()[u"base"_s].isNull());
    }
};

#include "support/TestMain.h"
// The .moc file is included after the class because Q_OBJECT is used in a .cpp file; without it
// the meta object's code would be missing at link time.
TEST_MAIN(KitTest)
#include "KitTest.moc"
