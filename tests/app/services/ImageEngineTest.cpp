// The image engine seen by the document model: the real engine through the
// bridge client and the fake give pictures of the same sizes; work handed to
// the background lanes comes back on the GUI thread, unless its context
// went; and the delays of the store fire on the injected clock.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

#include "app/services/Delay.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "client/Engine.h"
#include "client/Errors.h"
#include "support/FakeImageEngine.h"
#include "support/ManualClock.h"
#include "support/StoreFixture.h"
#include "support/TestData.h"

using namespace Qt::StringLiterals;
using namespace CorvelCore;

namespace {

// Adjacent literals are joined at compile time, so the macro must expand to a string literal. The
// file may be missing, in which case the comparison with the real engine is skipped.
const QString tiff = QStringLiteral(ORVANE_TESTDATA_DIR "/tiff/kodim07-lzw.tif");

// The sizes a call gives: width, height, the whole picture's width and
// height, and the number of histogram counts (or of pictures).
struct Shape {
    std::uint32_t width = 0, height = 0, fullWidth = 0, fullHeight = 0;
    std::size_t counts = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
};

Shape shapeOf(const PreviewImage& image) {
    return Shape{image.width, image.height, image.fullWidth, image.fullHeight, image.histogram.size()};
}

// QCOMPARE finds this through the namespace of Shape and prints its text when two shapes differ.
// The returned string is allocated by QTest::toString and released by Qt Test.
char* toString(const Shape& s) {
    return QTest::toString(QStringLiteral("%1x%2 of %3x%4, %5 counts")
                               .arg(s.width)
                               .arg(s.height)
                               .arg(s.fullWidth)
                               .arg(s.fullHeight)
                               .arg(s.counts));
}

// Settings whose picture is the whole scan: no crop, no turn.
ConversionSettings plainSettings() {
    ConversionSettings settings = defaultSettings();
    // Both have to go: with the automatic crop on or a crop still set, the picture could be
    // smaller than the scan.
    settings.autoCrop = false;
    settings.crop.reset();
    return settings;
}

// One engine call reduced to the sizes it gives. It takes the common OpenedScan type, so the same
// function runs on the real scan and on the fake.
struct Call {
    const char* name;
    std::function<Shape(const OpenedScan&)> run;
};

// Built on first use and then kept, so a position in the table means the same call in
// sameSizes_data and in sameSizes. The lambdas copy the settings they capture because the local
// ones are gone once the table is built.
const std::vector<Call>& calls() {
    static const std::vector<Call> table = [] {
        const ConversionSettings plain = plainSettings();
        ConversionSettings turned = plain;
        // One quarter turn swaps the sides, so a fake that ignored the turn would give the wrong
        // shape for a scan that is not square.
        turned.orientation.quarterTurns = 1;
        ConversionSettings cropped = plain;
        // Keeps 0.8 of the width, from 0.1 to 0.9, and 0.6 of the height, from 0.2 to 0.8. The two
        // shares differ so that a mix-up of the sides shows.
        cropped.crop = CropRect{0.1f, 0.2f, 0.9f, 0.8f};
        const OutputSpace p3 = OutputSpace::displayP3;
        return std::vector<Call>{
            {"info", [](const OpenedScan& s) { return Shape{s.info().width, s.info().height, 0, 0, 0}; }},
            {"preview 360",
             [=](const OpenedScan& s) { return shapeOf(s.renderPreview(plain, std::nullopt, 360, p3)); }},
            {"preview 100",
             [=](const OpenedScan& s) { return shapeOf(s.renderPreview(plain, std::nullopt, 100, p3)); }},
            {"preview turned",
             [=](const OpenedScan& s) { return shapeOf(s.renderPreview(turned, std::nullopt, 360, p3)); }},
            {"preview cropped",
             [=](const OpenedScan& s) { return shapeOf(s.renderPreview(cropped, std::nullopt, 360, p3)); }},
            {"view whole",
             [=](const OpenedScan& s) { return shapeOf(s.renderView(plain, std::nullopt, 360, std::nullopt, p3)); }},
            {"view region",
             [=](const OpenedScan& s) {
                 return shapeOf(s.renderView(plain, std::nullopt, 360, CropRect{0.25f, 0.1f, 0.6f, 0.7f}, p3));
             }},
            {"view full resolution",
             [=](const OpenedScan& s) {
                 return shapeOf(s.renderView(plain, std::nullopt, OpenedScan::fullResolution, std::nullopt, p3));
             }},
            {"view unhealed",
             [=](const OpenedScan& s) { return shapeOf(s.renderViewUnhealed(plain, std::nullopt, 360, p3)); }},
            {"dust view", [=](const OpenedScan& s) { return shapeOf(s.renderDustView(plain, std::nullopt, 360, 50)); }},
            {"view size",
             [=](const OpenedScan& s) {
                 // The analysis is made from the same settings that it is passed along with; the
                 // calls below keep to this too.
                 const Size size = s.viewSize(turned, s.analyze(turned), 360);
                 return Shape{size.width, size.height, 0, 0, 0};
             }},
            {"close-ups",
             [=](const OpenedScan& s) {
                 // The second spot lies close to a corner, where a close-up has hardly any picture
                 // on two of its sides. The fake has to treat that edge as the real engine does.
                 const std::vector<Spot> spots{Spot{0.5f, 0.5f, 0.02f, std::nullopt}, Spot{0.02f, 0.03f, 0.01f, std::nullopt}};
                 const std::vector<PreviewImage> closeups = s.spotCloseups(plain, s.analyze(plain), spots, 72, p3);
                 // Starts with just the number of close-ups. The sizes are read only when there
                 // are exactly two, so a wrong number shows up as a mismatch and not as a read
                 // past the end.
                 Shape shape{0, 0, 0, 0, closeups.size()};
                 if (closeups.size() == 2)
                     shape = Shape{closeups[0].width, closeups[0].height, closeups[1].width, closeups[1].height, 2};
                 return shape;
             }},
            {"effective crop",
             [=](const OpenedScan& s) {
                 const std::optional<CropRect> crop = s.effectiveCrop(cropped, s.analyze(cropped));
                 // Here the fields hold the crop edges in hundredths, rounded by adding a half
                 // before the cast: 0.1 gives 10.5 and then 10. The crop above therefore becomes
                 // 10, 20, 90, 80, which hides tiny float differences. The last 1 says a crop
                 // exists; without one the shape is all zeros.
                 return crop ? Shape{static_cast<std::uint32_t>(crop->x0 * 100 + 0.5f),
                                     static_cast<std::uint32_t>(crop->y0 * 100 + 0.5f),
                                     static_cast<std::uint32_t>(crop->x1 * 100 + 0.5f),
                                     static_cast<std::uint32_t>(crop->y1 * 100 + 0.5f), 1}
                             : Shape{};
             }},
        };
    }();
    return table;
}

}  // namespace

class ImageEngineTest : public QObject {
    Q_OBJECT

    std::shared_ptr<const OpenedScan> real_;

  private slots:
    void initTestCase() {
        // Returning here fails nothing: real_ stays null, sameSizes skips its rows, and the tests
        // that need no image file still run.
        if (!QFileInfo::exists(tiff))
            return;
        real_ = ClientImageEngine().open(tiff, false);
        QVERIFY(real_ != nullptr);
    }

    // The fake, set to the TIFF's size, answers every call with what the
    // real engine gives.
    void sameSizes_data() {
        QTest::addColumn<int>("call");
        for (std::size_t i = 0; i < calls().size(); ++i)
            QTest::newRow(calls()[i].name) << static_cast<int>(i);
    }
    void sameSizes() {
        if (!real_)
            SKIP_WITHOUT_TESTDATA("The test images are not available (kodim07-lzw.tif in the test data folder).");
        QFETCH(int, call);
        const ScanInfo info = real_->info();
        FakeImageEngine fake;
        // The fake knows nothing about the file itself. It gets the real width and height here,
        // and the sizes it reports must follow from those two numbers.
        fake.setScan(tiff, FakeImageEngine::ScanSpec{info.width, info.height});
        const auto fakeScan = fake.open(tiff, false);
        const Call& one = calls()[static_cast<std::size_t>(call)];
        QCOMPARE(one.run(*fakeScan), one.run(*real_));
    }

    void realOpenFailsWithSentence() {
        // QFAIL records the failure and returns, so it cannot end up in the catch below. What is
        // required is an error of the decoding kind with a text that is not empty.
        try {
            ClientImageEngine().open(QStringLiteral(ORVANE_TESTDATA_DIR "/no such scan.tif"), false);
            QFAIL("a missing file opened");
        } catch (const CorvelError& error) {
            QCOMPARE(error.kind(), CorvelError::Kind::Decode);
            QVERIFY(!error.message().empty());
        }
    }

    // The roll folders the store tests open hold TIFFs the real engine reads.
    void fixtureScansOpen() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"tiny.tif"_s);
        // Unequal sides let the checks below notice swapped width and height.
        QVERIFY(StoreFixture::writeTinyTiff(file, 5, 3));
        const auto scan = ClientImageEngine().open(file, false);
        QCOMPARE(scan->info().width, 5u);
        QCOMPARE(scan->info().height, 3u);
    }

    void fakeRendersFollowExposure() {
        FakeImageEngine fake;
        fake.setScan(u"a.tif"_s, {300, 200});
        const auto scan = fake.open(u"a.tif"_s, false);
        ConversionSettings brighter = plainSettings();
        brighter.exposure = 1;
        const PreviewImage dark = scan->renderPreview(plainSettings(), std::nullopt, 360, OutputSpace::displayP3);
        const PreviewImage light = scan->renderPreview(brighter, std::nullopt, 360, OutputSpace::displayP3);
        // The scan is 300 wide and the limit is 360, so the picture keeps its size and is not
        // enlarged.
        QCOMPARE(dark.width, 300u);
        QVERIFY(light.rgba[0] > dark.rgba[0]);
        // The histogram keeps 256 counts per channel, one channel after the other, so 256 plus the
        // green value is the green bin of the first pixel. That bin holds 300 x 200 = 60000, the
        // whole picture, which means the fake paints a single flat colour.
        QCOMPARE(light.histogram[256 + light.rgba[1]], 300u * 200u);
        QCOMPARE(fake.calls().renderPreview, 2);
        QCOMPARE(fake.renders().back().exposure, 1.0f);
    }

    void fakeScriptsAndFailures() {
        FakeImageEngine fake;
        fake.setScan(u"raw.nef"_s, {6000, 4000, true});
        fake.failOpen(u"bad.tif"_s, u"This file is damaged."_s);
        fake.setGuess(u"raw.nef"_s, FilmGuess{FilmType::slide, false});
        fake.setDust(u"raw.nef"_s, {DustCandidate{0.2f, 0.2f, 0.01f, 2, std::nullopt},
                                    DustCandidate{0.5f, 0.5f, 0.01f, 1.5f, std::nullopt},
                                    DustCandidate{0.7f, 0.7f, 0.01f, 1.2f, std::nullopt}});
        // The white share is a function of the settings, so a test can make it react to them: 0.05
        // once rollRange is set and 0.01 before that.
        fake.setWhiteShare(u"raw.nef"_s, [](const ConversionSettings& s) { return s.rollRange ? 0.05f : 0.01f; });

        // Opening with true gives the half-size scan, 3000 wide from the scripted 6000.
        const auto half = fake.open(u"raw.nef"_s, true);
        QCOMPARE(half->info().width, 3000u);
        QCOMPARE(half->guessFilm().filmType, FilmType::slide);
        ConversionSettings healed = plainSettings();
        healed.spots.push_back(Spot{0.5f, 0.5f, 0.02f, std::nullopt});
        // The spot at 0.5, 0.5 covers the second candidate, which is left out. Those at 0.2 and
        // 0.7 remain, so the second result has x at 0.7.
        const auto found = half->findDust(healed, std::nullopt, 50, 5);
        QCOMPARE(found.size(), std::size_t{2});
        QCOMPARE(found[1].x, 0.7f);
        // Without spots three candidates are available, and the last argument cuts the list to
        // one.
        QCOMPARE(half->findDust(plainSettings(), std::nullopt, 50, 1).size(), std::size_t{1});
        const auto probe = half->clipProbe(plainSettings());
        ConversionSettings shared = plainSettings();
        shared.rollRange = 2.0f;
        QCOMPARE(probe->whiteShare(shared), 0.05f);

        try {
            fake.open(u"bad.tif"_s, false);
            QFAIL("a scripted failure opened");
        } catch (const CorvelError& error) {
            QCOMPARE(error.kind(), CorvelError::Kind::Decode);
            QCOMPARE(QString::fromStdString(error.message()), u"This file is damaged."_s);
        }
        // A failed attempt is logged and counted like a successful one, in the order of the calls.
        QCOMPARE(fake.opened(), (QStringList{u"raw.nef"_s, u"bad.tif"_s}));
        QCOMPARE(fake.calls().open, 2);
    }

    // An open held at the latch delivers only once released, on the GUI
    // thread.
    void latchedOpenWaitsForRelease() {
        FakeImageEngine fake;
        fake.setScan(u"a.tif"_s, {40, 30});
        // The latch is closed before the job starts; otherwise the worker could get through the
        // open before the test looks.
        fake.openLatch().hold();
        Jobs jobs;
        QObject context;
        // The outer optional tells whether anything was delivered at all, the inner expected
        // whether that was a scan or an error text.
        std::optional<std::expected<std::shared_ptr<const OpenedScan>, QString>> delivered;
        QThread* workedOn = nullptr;
        QThread* deliveredOn = nullptr;
        jobs.run(
            Lane::viewer, &context,
            [&fake, &workedOn] {
                workedOn = QThread::currentThread();
                return fake.open(u"a.tif"_s, false);
            },
            [&](std::expected<std::shared_ptr<const OpenedScan>, QString> result) {
                deliveredOn = QThread::currentThread();
                delivered = std::move(result);
            });
        // Once the worker is known to stand at the latch, handling the pending events proves that
        // nothing is delivered early. The held job still counts as pending.
        QVERIFY(fake.openLatch().waitForWaiting(1));
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QCOMPARE(jobs.pending(), 1);

        fake.openLatch().release();
        // Waiting for idle also runs the delivery on this thread, so the result can be checked
        // straight after it.
        jobs.waitForIdle();
        QVERIFY(delivered && delivered->has_value());
        QCOMPARE((**delivered)->info().width, 40u);
        QCOMPARE(deliveredOn, QThread::currentThread());
        // The worker wrote this pointer before its result was delivered, so reading it after the
        // wait needs no lock.
        QVERIFY(workedOn != QThread::currentThread());
        QCOMPARE(jobs.pending(), 0);
    }

    void deletedContextDeliversNothing() {
        FakeImageEngine fake;
        // Holding the render fixes the order of events: the work has begun, then its context is
        // deleted, and only then can the work finish.
        fake.renderLatch().hold();
        const auto scan = fake.open(u"a.tif"_s, false);
        Jobs jobs;
        auto* context = new QObject;
        bool delivered = false;
        jobs.run(
            Lane::thumbnails, context,
            [scan] { return scan->renderPreview(plainSettings(), std::nullopt, 360, OutputSpace::displayP3); },
            [&delivered](std::expected<PreviewImage, QString>) { delivered = true; });
        QVERIFY(fake.renderLatch().waitForWaiting(1));
        delete context;
        fake.renderLatch().release();
        jobs.waitForIdle();
        QVERIFY(!delivered);
        QCOMPARE(jobs.pending(), 0);
        // The render did run to its end; it was the delivery that was dropped.
        QCOMPARE(fake.calls().renderPreview, 1);
    }

    // Destroying the lanes waits for running work and drops its result.
    void destroyedJobsDropResults() {
        // These are declared outside the block because the job refers to them until the lanes are
        // gone.
        FakeImageEngine fake;
        QObject context;
        bool delivered = false;
        bool worked = false;
        {
            Jobs jobs;
            jobs.run(
                Lane::utility, &context, [&worked] { worked = true; }, [&delivered](std::expected<void, QString>) {
                    delivered = true;
                });
        }
        // A delivery left in the event queue would run here and set the flag.
        QCoreApplication::processEvents();
        QVERIFY(worked);
        QVERIFY(!delivered);
    }

    void thrownErrorsArriveAsSentences_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The text thrown for this row is "catalog: database is locked". The prefix is dropped,
        // the first letter becomes a capital and a full stop is added.
        QTest::newRow("catalogue error") << 0 << u"Database is locked."_s;
        // An exception of another type arrives with its own text unchanged.
        QTest::newRow("other error") << 1 << u"out of range"_s;
        QTest::newRow("scripted open failure") << 2 << u"This file is damaged."_s;
    }
    void thrownErrorsArriveAsSentences() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        FakeImageEngine fake;
        fake.failOpen(u"bad.tif"_s, u"This file is damaged."_s);
        Jobs jobs;
        QObject context;
        std::optional<QString> error;
        // The work runs on a lane, where the exception is caught and turned into the error side of
        // the expected. The int it would return is never used here, since the three kinds all
        // throw.
        jobs.run(
            Lane::background, &context,
            [kind, &fake]() -> int {
                if (kind == 0)
                    throw CorvelError(CorvelError::Kind::Catalog, "catalog: database is locked");
                if (kind == 1)
                    throw std::out_of_range("out of range");
                fake.open(u"bad.tif"_s, false);
                return 1;
            },
            [&error](std::expected<int, QString> result) {
                // A failure here leaves only this lambda. The error then stays empty, and the
                // check after the wait fails as well.
                QVERIFY(!result);
                error = result.error();
            });
        jobs.waitForIdle();
        QVERIFY(error);
        QCOMPARE(*error, text);
    }

    // A delivery may start further work; waiting for idle waits for that too.
    void chainedWorkIsWaitedFor() {
        Jobs jobs;
        QObject context;
        QStringList steps;
        jobs.run(
            Lane::viewer, &context, [] { return 1; },
            [&](std::expected<int, QString> first) {
                steps << u"first %1"_s.arg(*first);
                // The second job is started from inside the first delivery, at a moment when no
                // other work is queued. The lambdas refer to local variables, which is sound
                // because the wait below does not return before the second delivery.
                jobs.run(
                    Lane::background, &context, [] { return 2; },
                    [&](std::expected<int, QString> second) { steps << u"second %1"_s.arg(*second); });
            });
        jobs.waitForIdle();
        QCOMPARE(steps, (QStringList{u"first 1"_s, u"second 2"_s}));
    }

    // The render lanes get half the cores, rounded down, but no fewer than 3 and no more than 6: 7
    // cores give 3, 10 give 5, and 32 would give 16 but stop at 6. The utility and background
    // lanes stay at 3 and 1 whatever the number of cores.
    void workers_data() {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("render");
        QTest::newRow("1") << 1 << 3;
        QTest::newRow("4") << 4 << 3;
        QTest::newRow("7") << 7 << 3;
        QTest::newRow("8") << 8 << 4;
        QTest::newRow("10") << 10 << 5;
        QTest::newRow("12") << 12 << 6;
        QTest::newRow("32") << 32 << 6;
    }
    void workers() {
        QFETCH(int, cores);
        QFETCH(int, render);
        QCOMPARE(Jobs::renderWorkers(cores), render);
        QCOMPARE(Jobs::workers(Lane::viewer, cores), render);
        QCOMPARE(Jobs::workers(Lane::thumbnails, cores), render);
        QCOMPARE(Jobs::workers(Lane::utility, cores), 3);
        QCOMPARE(Jobs::workers(Lane::background, cores), 1);
    }

    // Restarting moves the deadline, cancelling drops it, and due waits fire
    // in deadline order, each at its own time.
    void delaysOnTheManualClock() {
        ManualClock clock;
        QStringList fired;
        // The callbacks note the time the clock shows as they fire. This proves that the clock
        // stops at each deadline on its way and does not jump straight to the end of the advance.
        Delay notice(clock, Clock::Duration{3500}, [&] { fired << u"notice at %1"_s.arg(clock.now().count()); });
        Delay save(clock, Clock::Duration{400}, [&] { fired << u"save at %1"_s.arg(clock.now().count()); });
        Delay merge(clock, Clock::Duration{600}, [&] { fired << u"merge at %1"_s.arg(clock.now().count()); });

        notice.start();
        clock.advance(2000);
        notice.start();  // restarted: now due at 5500
        save.start();    // due at 2400
        merge.start();   // due at 2600
        merge.cancel();
        QVERIFY(!merge.pending());
        // Moves from 2000 to 5000. The save reports 2400, the merge due at 2600 was cancelled, and
        // the notice stays silent although its first deadline of 3500 has passed.
        clock.advance(3000);
        QCOMPARE(fired, (QStringList{u"save at 2400"_s}));
        QVERIFY(notice.pending());
        // Lands exactly on 5500, which is enough: a wait fires when its deadline is reached, not
        // just after it.
        clock.advance(500);
        QCOMPARE(fired, (QStringList{u"save at 2400"_s, u"notice at 5500"_s}));
        QVERIFY(!notice.pending());

        // Two waits due at once fire in the order they were started.
        fired.clear();
        // A duration given to start replaces the usual one for this wait. The clock stands at
        // 5500, so merge and save are both due at 5600, and the notice, though started last, is
        // due first at 5550.
        merge.start(Clock::Duration{100});
        save.start(Clock::Duration{100});
        notice.start(Clock::Duration{50});
        clock.advance(1000);
        QCOMPARE(fired, (QStringList{u"notice at 5550"_s, u"merge at 5600"_s, u"save at 5600"_s}));
        // Nothing is left on the clock: a wait that has fired does not come round again.
        QCOMPARE(clock.pending(), std::size_t{0});
    }

    // A delay that goes away takes its wait with it.
    void destroyedDelayNeverFires() {
        ManualClock clock;
        bool fired = false;
        {
            Delay delay(clock, Clock::Duration{100}, [&fired] { fired = true; });
            delay.start();
        }
        // Moves well past the deadline of 100. The pending count of zero shows that the wait was
        // taken off the clock and did not fire unseen.
        clock.advance(200);
        QVERIFY(!fired);
        QCOMPARE(clock.pending(), std::size_t{0});
    }
};

#include "support/TestMain.h"
// The class is declared in a source file, so its generated moc code is included below, after the
// full class definition that it needs.
TEST_GUILESS_MAIN(ImageEngineTest)
#include "ImageEngineTest.moc"
