// The slider benchmark over the fixture's store: its two lines, the frame
// put back as it was, and the runs that cannot measure.
#include <chrono>

#include <QRegularExpression>
#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/harness/Bench.h"
#include "app/scripted/ReportLines.h"
#include "support/StoreFixture.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A store showing the first frame of a roll of two tiny scans.
struct Shown {
    StoreFixture fixture;
    // A reference into fixture, so fixture must stay declared above it: members are initialised in
    // that order.
    RollStore& store = fixture.store();

    Shown() {
        store.openFolder(fixture.makeRoll(u"roll"_s, {u"f1.tif"_s, u"f2.tif"_s}));
        fixture.jobs.waitForIdle();
    }
    ~Shown() {
        // A failed check returns from its test early, perhaps with the renders still held.
        // Releasing the latch comes first so that the wait below can end.
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
    }
    // A copy's store would still refer to the fixture of the original.
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
};

// Runs the benchmark to its end, the background work finishing before each
// step of the clock.
QStringList bench(StoreFixture& fixture, RollStore& store, bool waitForWork = true) {
    ReportLines::Capture lines;
    RunContext context(fixture.clock);
    RunTask<> task = Bench::run(context, store);
    task.start();
    // The bound turns a stuck run into a failed test instead of a hang: 20000 steps are 20 s of
    // the fixture's clock at 1 ms each.
    for (int step = 0; step < 20000 && !task.done(); ++step) {
        if (waitForWork)
            fixture.jobs.waitForIdle();
        else
            QCoreApplication::processEvents();
        // Without the wait, steps of 500 ms bring the run to its time limit in few turns of the
        // loop.
        fixture.clock.advance(waitForWork ? 1ms : 500ms);
    }
    // This one line matches no caller's expected output, so the caller's comparison fails and
    // names the cause.
    if (!task.done())
        return {u"the run did not end"_s};
    return lines.lines();
}

}  // namespace

class BenchTest : public QObject {
    Q_OBJECT

private slots:
    void exposuresNeverRepeatBackToBack() {
        // The values repeat after four, so index 4 gives 0.05 again, and neighbours always differ.
        const QList<float> expected{0.05f, 0.15f, 0.25f, 0.35f, 0.05f, 0.15f};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(Bench::exposureOf(i), expected[i]);
    }

    void figuresLeaveOutTheFirstTwo() {
        // Without 500 and 400 the other ten add up to 400, an average of 40; with them it would be
        // about 108.
        const std::optional<Bench::Figures> figures =
            Bench::figures({500, 400, 30, 40, 50, 20, 60, 30, 40, 50, 30, 50});
        QVERIFY(figures);
        QCOMPARE(figures->average, 40.0);
        QCOMPARE(figures->min, 20.0);
        QCOMPARE(figures->max, 60.0);
        // Two times leave nothing to measure, so there are no figures.
        QVERIFY(!Bench::figures({500, 400}));
        // Each figure is rounded to a whole number: 33.6 to 34, 29.5 up to 30, 41.2 down to 41.
        QCOMPARE(Bench::line(u"fit"_s, u"1200x800"_s, Bench::Figures{33.6, 29.5, 41.2}),
                 u"BENCH fit 1200x800: 34 ms per slider change (min 30, max 41)"_s);
    }

    void twoLinesFitFirstAndTheFrameIsPutBack_data() {
        QTest::addColumn<bool>("editedBefore");
        QTest::newRow("a frame never edited") << false;
        QTest::newRow("a frame edited before") << true;
    }
    void twoLinesFitFirstAndTheFrameIsPutBack() {
        QFETCH(bool, editedBefore);
        Shown shown;
        RollStore& store = shown.store;
        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(frame && !store.after().isNull());
        if (editedBefore) {
            QVERIFY(store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 0.7f; }));
            // Lets anything the edit left waiting on the clock finish before the state is noted
            // below.
            shown.fixture.clock.advance(2000ms);
            shown.fixture.jobs.waitForIdle();
        }
        // A copy, not a reference, so changes made during the run cannot reach it.
        const CorvelCore::ConversionSettings settings = frame->settings();
        const bool edited = frame->userEdited();
        const bool confirmed = frame->settingsConfirmed();
        // Guards the setup: update() must have marked the frame, or both rows would test the same
        // case.
        QCOMPARE(edited, editedBefore);

        const QStringList lines = bench(shown.fixture, store);
        QCOMPARE(lines.size(), 2);
        const QRegularExpression form(
            u"^BENCH (fit \\d+x\\d+|100% \\d+x\\d+ tile): \\d+ ms per slider change \\(min \\d+, max \\d+\\)$"_s);
        for (const QString& line : lines)
            QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
        QVERIFY(lines[0].startsWith(u"BENCH fit "_s));
        QVERIFY(lines[1].startsWith(u"BENCH 100% "_s));
        // The colon ends the height, so 800 cannot match the start of 8000.
        QVERIFY(lines[0].contains(u"%1x%2:"_s.arg(store.after().width()).arg(store.after().height())));

        QVERIFY(!store.zoom());
        QVERIFY(frame->settings() == settings);
        QCOMPARE(frame->userEdited(), edited);
        QCOMPARE(frame->settingsConfirmed(), confirmed);
        // Nothing later marks it again.
        shown.fixture.clock.advance(2000ms);
        shown.fixture.jobs.waitForIdle();
        QVERIFY(frame->settings() == settings);
        QCOMPARE(frame->userEdited(), edited);
    }

    void withoutAFrameOneFailLine() {
        StoreFixture fixture;
        QCOMPARE(bench(fixture, fixture.store()), QStringList{u"BENCH FAIL no frame"_s});
    }

    void aStoreThatNeverSettlesEndsTheRun() {
        Shown shown;
        RollStore& store = shown.store;
        const std::shared_ptr<Frame> frame = store.frame();
        const CorvelCore::ConversionSettings settings = frame->settings();
        // Held only after Shown has loaded the frame, so it is the run's own renders that hang.
        shown.fixture.engine.renderLatch().hold();
        const QStringList lines = bench(shown.fixture, store, false);
        // The run stops at the fit stage, with no line for 100%.
        QCOMPARE(lines, QStringList{u"BENCH FAIL the store did not become idle (fit)"_s});
        shown.fixture.engine.renderLatch().release();
        shown.fixture.jobs.waitForIdle();
        QVERIFY(frame->settings() == settings);
        QVERIFY(!frame->userEdited());
        QVERIFY(!store.zoom());
    }
};

#include "support/TestMain.h"
TEST_MAIN(BenchTest)
#include "BenchTest.moc"
