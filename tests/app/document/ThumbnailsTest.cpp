// Frame thumbnails through the real store, the fake engine, the real
// thumbnail cache (in the test catalogue's folder) and the manual clock: the
// order and number of renders, cache hits and what they bring back, failure
// markers, replaced runs, a roll left while its scans wait for memory, the
// roll vote at a run's end and the current frame's thumbnail following its
// renders.
#include <cstdio>

#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include "StoreTestAccess.h"
#include "app/services/Library.h"
#include "app/services/ThumbnailCache.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/CatalogSql.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// A store that records the roll votes the runs ask for instead of applying
// them.
class VoteRecordingStore final : public RollStore {
  public:
    using RollStore::RollStore;
    // One entry per vote, in order: the roll's name, then " 1" if the vote was to render and " 0"
    // if not, as in "again 1".
    QStringList votes;

  private:
    // The base method is not called, so the film types the tests check are not changed by a vote.
    // Runs reach this through the virtual call.
    void applyRollVote(const std::shared_ptr<Roll>& roll, bool render) override {
        votes << roll->name() + (render ? u" 1"_s : u" 0"_s);
    }
};

// Ties a fixture to a store and holds the helpers that build rolls and start runs. The fixture is
// declared first because the store is built from its services and must be gone before them.
struct ThumbnailSetup {
    StoreFixture fixture;
    std::unique_ptr<VoteRecordingStore> owned = std::make_unique<VoteRecordingStore>(fixture.services());
    // Bound to the object `owned` holds, so it has to be declared after it, and it must not be
    // used once the destructor has reset `owned`.
    VoteRecordingStore& store = *owned;

    ThumbnailSetup() = default;
    ThumbnailSetup(const ThumbnailSetup&) = delete;
    ThumbnailSetup& operator=(const ThumbnailSetup&) = delete;
    // A failed check returns from the test at once, perhaps with a latch still held. Both latches
    // are released first, since waiting for idle would otherwise hang on workers stuck in the
    // engine. The store goes last, while the engine and the jobs still exist.
    ~ThumbnailSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        owned.reset();
    }

    // A roll of `count` tiny TIFFs "f1.tif" … in a folder `name`; the frames
    // are unconfirmed with default settings.
    std::shared_ptr<Roll> roll(const QString& name, int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << u"f%1.tif"_s.arg(i);
        return framesOf(fixture.makeRoll(name, files), count);
    }
    // New frame objects for the same files.
    static std::shared_ptr<Roll> framesOf(const QString& folder, int count) {
        // New objects carry no thumbnail, guess or catalogue id. Whatever a later run shows on
        // them was therefore brought by that run, from the cache or from a render, and not left
        // over from an earlier one.
        auto roll = std::make_shared<Roll>(folder);
        FrameList frames;
        for (int i = 1; i <= count; ++i)
            frames.push_back(
                std::make_shared<Frame>(folder + u"/f%1.tif"_s.arg(i), i, CorvelCore::defaultSettings(), false));
        roll->setFrames(std::move(frames));
        return roll;
    }
    // Shows the roll with the frame at `index` current (no decode) and
    // starts its whole-roll run.
    void show(const std::shared_ptr<Roll>& roll, int index = 0) {
        // The order matters: the index counts within the roll on screen, and the run starts its
        // renders nearest the current frame, so both have to be set before the run begins.
        store.setRoll(roll);
        store.setSelected(index);
        StoreTestAccess::makeThumbnails(store, roll, std::nullopt);
    }
    void showAndWait(const std::shared_ptr<Roll>& roll, int index = 0) {
        show(roll, index);
        fixture.jobs.waitForIdle();
    }
    // Counts repeats of the full path, so a file rendered twice gives 2.
    int opens(const QString& file) const { return static_cast<int>(fixture.engine.opened().count(file)); }
    // `number` counts from 1 like the file names: 3 gives "f3.tif", stored at index 2. It must lie
    // between 1 and the roll's frame count, as nothing checks it.
    static std::shared_ptr<Frame> at(const std::shared_ptr<Roll>& roll, int number) {
        return roll->frames()[static_cast<std::size_t>(number - 1)];
    }
};

// Moves the file's modification time on by a minute.
bool touch(const QString& file) {
    // ReadWrite opens the file without emptying it, so the content stays the same and just the
    // time differs. A full minute also shows on file systems that keep coarse times.
    QFile handle(file);
    if (!handle.open(QIODevice::ReadWrite))
        return false;
    const QDateTime time = QFileInfo(file).lastModified().addSecs(60);
    return handle.setFileTime(time, QFileDevice::FileModificationTime);
}

// What standard error received while `body` ran.
template <class Body>
QString stderrOf(Body body) {
    // Redirects descriptor 2 itself, not a stream object, so output from worker threads is caught
    // as well. The body has to wait for its own background work, as showAndWait does, or late
    // lines go to the real standard error.
    QTemporaryFile log;
    if (!log.open())
        return {};
    // Text already buffered must leave before the switch, or it would land in the log.
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(log.handle(), 2);
    body();
    // The same the other way round: what the body left in the buffer has to reach the log before
    // descriptor 2 is put back.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // A second handle reads from the start of the file; the descriptor used for writing stands at
    // the end.
    QFile read(log.fileName());
    if (!read.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(read.readAll());
}

}  // namespace

class ThumbnailsTest : public QObject {
    Q_OBJECT

  private slots:
    // The timing log reads its switch once per process, so the variable has to be set before any
    // test writes a timing line. Without it the texts checked through stderrOf would be missing.
    void initTestCase() { qputenv("CORVEL_TIMING", "1"); }

    void rendersStartNearestTheCurrentFrame() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(4);
        const std::shared_ptr<Roll> roll = setup.roll(u"order"_s, 36);
        QStringList expected;
        // Walks outwards from frame 10, the lower neighbour before the upper. Distance 0 names f10
        // twice and `contains` drops the repeat; distance 1 gives f9 and f11. Once f1 is reached,
        // the higher numbers alone fill the list up to f36.
        for (int distance = 0; expected.size() < 36; ++distance)
            for (const int number : {10 - distance, 10 + distance})
                if (number >= 1 && number <= 36 && !expected.contains(u"f%1.tif"_s.arg(number)))
                    expected << u"f%1.tif"_s.arg(number);
        QCOMPARE(expected.mid(0, 7), (QStringList{u"f10.tif"_s, u"f9.tif"_s, u"f11.tif"_s, u"f8.tif"_s,
                                                  u"f12.tif"_s, u"f7.tif"_s, u"f13.tif"_s}));

        Latch& opens = setup.fixture.engine.openLatch();
        // The latch is closed before the run starts, so that no open can slip through before the
        // first three are counted.
        opens.hold();
        setup.show(roll, 9);
        QTRY_COMPARE(opens.waiting(), 3);
        const auto names = [&] {
            QStringList out;
            for (const QString& path : setup.fixture.engine.opened())
                out << QFileInfo(path).fileName();
            return out;
        };
        // The first three start together; after that one starts as one ends.
        const QStringList first = names();
        // The first three open on different workers at the same time, so their order among
        // themselves is open and they are compared as sets.
        QCOMPARE(QSet<QString>(first.begin(), first.end()), QSet<QString>(expected.begin(), expected.begin() + 3));
        for (int started = 3; started < 12; ++started) {
            // Letting one open through frees one worker, so exactly one new name appears and its
            // place is certain. With `started` at 3, the fourth open must be expected[3],
            // "f8.tif".
            opens.allow(1);
            QTRY_COMPARE(names().size(), started + 1);
            QCOMPARE(names().at(started), expected.at(started));
        }
        opens.release();
        setup.fixture.jobs.waitForIdle();
        // The total shows that each of the 36 frames was opened once, with no repeats after the
        // latch was released.
        QCOMPARE(names().size(), 36);
    }

    void theWorkersFollowTheProcessorCount_data() {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("workers");
        // Four processors give three workers, more than half of them. In the other rows the number
        // is half the processors, for example 10 giving 5.
        QTest::newRow("4") << 4 << 3;
        QTest::newRow("8") << 8 << 4;
        QTest::newRow("10") << 10 << 5;
        QTest::newRow("12") << 12 << 6;
    }
    void theWorkersFollowTheProcessorCount() {
        QFETCH(int, processors);
        QFETCH(int, workers);
        ThumbnailSetup setup;
        setup.store.setProcessorCount(processors);
        // Fourteen frames are more than the largest worker count here, 6, so it is the limit and
        // not a lack of frames that stops further renders.
        const std::shared_ptr<Roll> roll = setup.roll(u"workers"_s, 14);
        Latch& renders = setup.fixture.engine.renderLatch();
        renders.hold();
        setup.show(roll);
        QTRY_COMPARE(renders.waiting(), workers);
        // Nothing more is handed to the lane until a render comes back.
        QCOMPARE(setup.fixture.jobs.pending(), workers);
        renders.release();
        setup.fixture.jobs.waitForIdle();
        // This is the peak over the whole run, so it also covers the time after the release, when
        // finished renders are replaced by new ones.
        QCOMPARE(setup.fixture.engine.mostPreviewsAtOnce(), workers);
        QCOMPARE(setup.fixture.engine.calls().renderPreview, 14);
    }

    // Quitting while thumbnails render: what runs finishes, nothing further
    // starts and no result reaches a frame, so the store and the engine can
    // go right after.
    void quittingDuringARunEndsCleanly() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(8);
        const std::shared_ptr<Roll> roll = setup.roll(u"quit"_s, 14);
        Latch& renders = setup.fixture.engine.renderLatch();
        renders.hold();
        setup.show(roll);
        // Eight processors give four workers. These four renders are under way when the store is
        // told to stop, and they are the only ones allowed to finish.
        QTRY_COMPARE(renders.waiting(), 4);
        renders.release();
        // The store is stopped before the lanes shut down, so results that come back during the
        // shutdown no longer lead it to start another of the ten frames left.
        setup.store.stopForQuit();
        setup.fixture.jobs.shutdown();
        QCOMPARE(setup.fixture.jobs.pending(), 0);
        QCOMPARE(setup.fixture.engine.calls().renderPreview, 4);
        // Results may still be queued for this thread. Running the event loop delivers them, and
        // the checks after it show that they neither start a render nor put a thumbnail on a
        // frame.
        QCoreApplication::processEvents();
        QCOMPARE(setup.fixture.engine.calls().renderPreview, 4);
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            QVERIFY(frame->thumbnail().isNull());
    }

    void aRollShownAgainComesFromTheCache() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"again"_s, 36);
        const QString first = stderrOf([&] { setup.showAndWait(roll, 0); });
        QVERIFY2(first.contains(u"] thumbnail run for again: 36 frames\n"_s), qPrintable(first));
        QVERIFY2(first.contains(u"] thumbnails: 0 from cache, 36 to render\n"_s), qPrintable(first));
        QVERIFY2(first.contains(u"] thumbnails rendered: 36\n"_s), qPrintable(first));
        QCOMPARE(setup.fixture.engine.calls().open, 36);
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            QVERIFY(!frame->thumbnail().isNull());

        // The same files with new frame objects, default settings and unconfirmed as before, so
        // the cache keys match those of the first run.
        const std::shared_ptr<Roll> again = ThumbnailSetup::framesOf(roll->folder(), 36);
        const QString second = stderrOf([&] { setup.showAndWait(again, 0); });
        QVERIFY2(second.contains(u"] thumbnails: 36 from cache, 0 to render\n"_s), qPrintable(second));
        QVERIFY2(!second.contains(u"thumbnails rendered"_s), qPrintable(second));
        QCOMPARE(setup.fixture.engine.calls().open, 36);
        for (const std::shared_ptr<Frame>& frame : again->frames())
            QVERIFY(!frame->thumbnail().isNull());
        // A run served wholly from the cache ends in a vote just as a rendered one does, so two
        // runs leave two entries.
        QCOMPARE(setup.store.votes, (QStringList{u"again 1"_s, u"again 1"_s}));
    }

    void aChangedKeyRendersThatFrameAgain() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"keys"_s, 8);
        setup.showAndWait(roll);
        QCOMPARE(setup.fixture.engine.calls().open, 8);

        // Each changed frame alters one part of the cache key: frame 3 the settings, frame 5 the
        // file's modification time, frame 7 the confirmed flag. The other five keep their keys and
        // are not opened.
        CorvelCore::ConversionSettings settings = ThumbnailSetup::at(roll, 3)->settings();
        settings.exposure = 1.5f;
        ThumbnailSetup::at(roll, 3)->setSettings(settings);
        QVERIFY(touch(ThumbnailSetup::at(roll, 5)->file()));
        ThumbnailSetup::at(roll, 7)->setSettingsConfirmed(true);
        setup.showAndWait(roll);
        // The first eight entries belong to the first run and are skipped. The rest are compared
        // as a set, since several workers open them in no fixed order.
        const QStringList opened = setup.fixture.engine.opened().mid(8);
        QCOMPARE(QSet<QString>(opened.begin(), opened.end()),
                 (QSet<QString>{ThumbnailSetup::at(roll, 3)->file(), ThumbnailSetup::at(roll, 5)->file(), ThumbnailSetup::at(roll, 7)->file()}));
    }

    void confirmedFramesKeepTheirTypeAndTurnedFilesTurn() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"turns"_s, 2);
        const std::shared_ptr<Frame> confirmed = ThumbnailSetup::at(roll, 1);
        const std::shared_ptr<Frame> guessed = ThumbnailSetup::at(roll, 2);
        // Frame 1 is confirmed as a slide while its scan claims a quarter turn and its guess says
        // black and white. Frame 2 gets the same scan and guess without being confirmed, so any
        // difference between them comes from the confirmation.
        CorvelCore::ConversionSettings slide = confirmed->settings();
        slide.filmType = FilmType::slide;
        confirmed->setSettings(slide);
        confirmed->setSettingsConfirmed(true);
        FakeImageEngine::ScanSpec turned;
        turned.orientation = CorvelCore::Orientation{1, false, false};
        for (const std::shared_ptr<Frame>& frame : roll->frames()) {
            setup.fixture.engine.setScan(frame->file(), turned);
            setup.fixture.engine.setGuess(frame->file(), CorvelCore::FilmGuess{FilmType::blackAndWhite, true});
        }
        setup.showAndWait(roll);

        QCOMPARE(confirmed->settings().filmType, FilmType::slide);
        QCOMPARE(int{confirmed->settings().orientation.quarterTurns}, 0);
        QVERIFY(!confirmed->guess());
        // Loading succeeds just with the key made from the slide settings and the confirmed flag.
        // The entry holds the frame's own type in place of the engine's guess, and no orientation,
        // so reading it back can't turn the frame.
        const std::optional<ThumbnailCache::Thumbnail> cached = ThumbnailCache::load(
            ThumbnailCache::pathID(confirmed->file()),
            ThumbnailCache::key(confirmed->file(), CorvelCore::settingsToJson(slide), true));
        QVERIFY(cached);
        QCOMPARE(cached->guess.filmType, FilmType::slide);
        QVERIFY(!cached->orientation);

        QCOMPARE(int{guessed->settings().orientation.quarterTurns}, 1);
        QCOMPARE(guessed->settings().filmType, FilmType::blackAndWhite);
        QVERIFY(guessed->guess());

        // Shown again from the cache, the unconfirmed frame turns again.
        const int opensBefore = setup.fixture.engine.calls().open;
        // Both new frames are unconfirmed with default settings. Frame 2 finds its entry from the
        // first run; frame 1 was stored under a confirmed key and misses, which is the one extra
        // open.
        const std::shared_ptr<Roll> again = ThumbnailSetup::framesOf(roll->folder(), 2);
        setup.showAndWait(again);
        QCOMPARE(setup.fixture.engine.calls().open, opensBefore + 1);  // the confirmed frame's key differs
        // Frame 2 was not opened this time, so its turn and film type come from what the cache
        // entry keeps beside the image.
        QCOMPARE(int{ThumbnailSetup::at(again, 2)->settings().orientation.quarterTurns}, 1);
        QCOMPARE(ThumbnailSetup::at(again, 2)->settings().filmType, FilmType::blackAndWhite);
        QVERIFY(!ThumbnailSetup::at(again, 2)->thumbnail().isNull());
    }

    void showingAnotherRollCancelsTheRun() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(4);
        const std::shared_ptr<Roll> a = setup.roll(u"a"_s, 12);
        const std::shared_ptr<Roll> b = setup.roll(u"b"_s, 4);
        Latch& renders = setup.fixture.engine.renderLatch();
        renders.hold();
        setup.show(a);
        QTRY_COMPARE(renders.waiting(), 3);
        // The handle is kept so that the run can still be asked for its state after the store has
        // replaced it with the one for the second roll.
        const TaskHandle runOfA = setup.store.thumbnailRun();
        QVERIFY(runOfA);
        QCOMPARE(setup.store.guessingRoll(), a);
        setup.show(b);
        QVERIFY(runOfA->cancelled());
        QVERIFY(setup.store.thumbnailRun() != runOfA);
        QCOMPARE(setup.store.guessingRoll(), b);
        renders.release();
        setup.fixture.jobs.waitForIdle();

        int renderedOfA = 0;
        for (const std::shared_ptr<Frame>& frame : a->frames()) {
            // No frame of this roll was finished and shown again, so adding up the opens gives the
            // number of frames that had started: the three held at the latch. The other nine were
            // dropped with the run.
            renderedOfA += setup.opens(frame->file());
            QVERIFY(frame->thumbnail().isNull());  // not on screen any more
        }
        QCOMPARE(renderedOfA, 3);
        for (const std::shared_ptr<Frame>& frame : b->frames())
            QVERIFY(!frame->thumbnail().isNull());
        // The cancelled run casts no vote. Its roll would otherwise appear here beside "b 1".
        QCOMPARE(setup.store.votes, QStringList{u"b 1"_s});
        QCOMPARE(setup.store.guessingRoll(), nullptr);
    }

    // Leaving a roll ends the scan openings of its thumbnails at once, also
    // those waiting for memory, and leaves no failure marker behind; the
    // next roll's run goes on.
    void leavingTheRollEndsItsThumbnailsWaitForMemory() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(4);
        const std::shared_ptr<Roll> a = setup.roll(u"a"_s, 6);
        const std::shared_ptr<Roll> b = setup.roll(u"b"_s, 3);
        Latch& opens = setup.fixture.engine.openLatch();
        // Holding at the open rather than the render keeps the three workers inside the opening of
        // a scan, the step that leaving the roll has to break off.
        opens.hold();
        setup.show(a);
        QTRY_COMPARE_WITH_TIMEOUT(opens.waiting(), 3, 60000);
        setup.show(b);
        // Only the three of the roll on screen wait now.
        QTRY_VERIFY_WITH_TIMEOUT(setup.fixture.engine.seenOpens().size() == 6 && opens.waiting() == 3, 60000);
        const std::vector<FakeImageEngine::SeenOpen> opened = setup.fixture.engine.seenOpens();
        QCOMPARE(opened.size(), 6u);
        for (std::size_t i = 0; i < opened.size(); ++i) {
            QVERIFY(opened[i].watched);
            // The opens are listed in the order they began: the first three belong to the roll
            // that was left and must be stopped, the next three to the roll on screen and must not
            // be.
            QCOMPARE(opened[i].stopped, i < 3);
        }
        opens.release();
        setup.fixture.jobs.waitForIdle();
        for (const std::shared_ptr<Frame>& frame : a->frames()) {
            // A stopped open ends without an image, just as a damaged file does, but it must not
            // be taken for a failure: neither the frame nor the cache may keep a sign of one, or
            // the frame would not render when the roll is shown again.
            QVERIFY(!frame->unreadable());
            // A marker is filed under the frame's catalogue id, or under an id made from its path
            // when it has none. These frames were given no catalogue id, so the path id is the one
            // looked up.
            QVERIFY(!ThumbnailCache::failure(*frame->catalogID().or_else([&] {
                return std::optional(ThumbnailCache::pathID(frame->file()));
            }), frame->file()));
        }
        for (const std::shared_ptr<Frame>& frame : b->frames())
            QVERIFY(!frame->thumbnail().isNull());
    }

    // The frame asked for goes first: while it opens no thumbnail render
    // starts, and once its open waits for memory the thumbnail scans still
    // opening stop; they are the first to render again after it.
    void theFrameAskedForGoesBeforeThumbnails() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(4);
        const std::shared_ptr<Roll> roll = setup.roll(u"first"_s, 6);
        FakeImageEngine& engine = setup.fixture.engine;
        Latch& opens = engine.openLatch();
        opens.hold();
        setup.show(roll);
        QTRY_COMPARE_WITH_TIMEOUT(opens.waiting(), 3, 60000);
        // The three files being opened are noted now, because the opens stopped below must come
        // back later as the first thumbnails to render.
        const QStringList rendering = engine.opened();

        // Set before the selection so that the frame's own open is already treated as one that
        // waits for memory when it starts.
        engine.setFrameWaitsForMemory(true);
        setup.store.select(5);
        // Three thumbnail opens and the frame's own make four. The thumbnails go on until the
        // frame is known to be waiting, which takes the step of the manual clock below.
        QTRY_COMPARE_WITH_TIMEOUT(opens.waiting(), 4, 60000);
        setup.fixture.clock.advance(std::chrono::milliseconds(250));
        QVERIFY(setup.store.waitingForMemory());
        // Only the frame's own open is left, and nothing else started.
        QTRY_COMPARE_WITH_TIMEOUT(opens.waiting(), 1, 60000);
        std::vector<FakeImageEngine::SeenOpen> seen = engine.seenOpens();
        // Entries 0 to 2 are the thumbnail opens, which were stopped. Entry 3 is the open for the
        // selected frame, which runs in the foreground and goes on.
        QCOMPARE(seen.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY(seen[i].stopped && !seen[i].foreground);
        QVERIFY(seen[3].foreground && !seen[3].stopped);

        engine.setFrameWaitsForMemory(false);
        opens.release();
        setup.fixture.jobs.waitForIdle();
        const QStringList opened = engine.opened();
        // Three stopped thumbnail opens, one for the selected frame, then one for each of the six
        // thumbnails. The stopped scans are opened a second time instead of being lost.
        QCOMPARE(opened.size(), 3 + 1 + 6);
        QCOMPARE(opened.at(3), ThumbnailSetup::at(roll, 6)->file());
        // Entries 4 to 6 follow the frame's own open. They must be the three files that were
        // interrupted, in whatever order the workers took them.
        const QStringList again = opened.mid(4, 3);
        QCOMPARE(QSet<QString>(again.begin(), again.end()), QSet<QString>(rendering.begin(), rendering.end()));
        for (const std::shared_ptr<Frame>& frame : roll->frames()) {
            QVERIFY(!frame->thumbnail().isNull());
            QVERIFY(!frame->unreadable());
        }
    }

    void aPartialRunLeavesTheVoteToTheWholeRollRun() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(4);
        const std::shared_ptr<Roll> roll = setup.roll(u"partial"_s, 6);
        Latch& renders = setup.fixture.engine.renderLatch();
        renders.hold();
        setup.show(roll);
        QTRY_COMPARE(renders.waiting(), 3);
        // The list is empty, so this partial run has nothing to render. It ends while the
        // whole-roll run is still held at three renders, and must neither cancel that run nor vote
        // in its place.
        StoreTestAccess::makeThumbnails(setup.store, roll, FrameList{});
        QTRY_COMPARE(setup.fixture.jobs.pending(), 3);
        QVERIFY(setup.store.votes.isEmpty());
        renders.release();
        setup.fixture.jobs.waitForIdle();
        // One vote for two runs: the whole-roll run gives it at its end, when the guesses of all
        // six frames are in.
        QCOMPARE(setup.store.votes, QStringList{u"partial 1"_s});

        // Without a whole-roll run going, even an empty run applies it.
        StoreTestAccess::makeThumbnails(setup.store, roll, FrameList{});
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.store.votes, (QStringList{u"partial 1"_s, u"partial 1"_s}));
    }

    void anUnchangedFailureMarkerIsNotRenderedAgain() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"broken"_s, 3);
        const QString broken = ThumbnailSetup::at(roll, 2)->file();
        setup.fixture.engine.failOpen(broken, u"the file is damaged"_s);
        setup.showAndWait(roll);
        // The engine's text is turned into a sentence for the user: a capital first letter and a
        // full stop are added.
        QCOMPARE(ThumbnailSetup::at(roll, 2)->unreadable(), std::optional(u"The file is damaged."_s));
        QVERIFY(ThumbnailSetup::at(roll, 2)->thumbnail().isNull());
        QCOMPARE(setup.opens(broken), 1);

        const std::shared_ptr<Roll> again = ThumbnailSetup::framesOf(roll->folder(), 3);
        setup.showAndWait(again);
        // The new frame object gets its message from the stored marker, so the count of opens
        // stays at 1.
        QCOMPARE(setup.opens(broken), 1);
        QCOMPARE(ThumbnailSetup::at(again, 2)->unreadable(), std::optional(u"The file is damaged."_s));

        // A marker holds for the file as it was when it failed. The later modification time makes
        // it stale, so the file is tried a second time.
        QVERIFY(touch(broken));
        setup.showAndWait(again);
        QCOMPARE(setup.opens(broken), 2);
    }

    // At the end of a run the film types of the frames whose settings are
    // not confirmed reach the catalogue; confirmed and unreadable frames
    // and frames outside the catalogue record nothing.
    void theRunRecordsGuessedFilmTypes() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"recorded"_s, 5);
        const CorvelCore::Catalog& catalog = *Library::catalog();
        // The roll needs its record first, because syncing the images takes the record's id. The
        // images come back in the order of the file names, which lets frames and records be
        // matched by index.
        const CorvelCore::RollRecord record = catalog.openRoll(roll->folder().toStdString(), std::nullopt);
        std::vector<std::string> files;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            files.push_back(frame->fileName().toStdString());
        const std::vector<CorvelCore::ImageRecord> images = catalog.syncImages(record.id, files, {});
        QCOMPARE(images.size(), files.size());
        // The loop stops one short on purpose: the fifth frame gets no catalogue id and stands for
        // a frame outside the catalogue.
        for (std::size_t i = 0; i + 1 < images.size(); ++i)
            roll->frames()[i]->setCatalogID(QString::fromStdString(images[i].id));
        const std::shared_ptr<Frame> confirmed = ThumbnailSetup::at(roll, 3);
        CorvelCore::ConversionSettings slide = confirmed->settings();
        slide.filmType = FilmType::slide;
        confirmed->setSettings(slide);
        confirmed->setSettingsConfirmed(true);
        setup.fixture.engine.failOpen(ThumbnailSetup::at(roll, 4)->file(), u"the file is damaged"_s);
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            setup.fixture.engine.setGuess(frame->file(), CorvelCore::FilmGuess{FilmType::blackAndWhite, true});
        // Comes after the loop because it replaces the black-and-white guess the loop gave to
        // frame 2.
        setup.fixture.engine.setGuess(ThumbnailSetup::at(roll, 2)->file(), CorvelCore::FilmGuess{FilmType::positive, true});

        setup.showAndWait(roll);
        // By frame: 1 and 2 record their guesses, 3 is confirmed, 4 can't be opened and 5 has no
        // catalogue id, so the last three stay without a recorded type.
        const std::vector<std::optional<std::string>> expected{"black_and_white", "positive", std::nullopt, std::nullopt,
                                                               std::nullopt};
        for (std::size_t i = 0; i < images.size(); ++i)
            QCOMPARE(test_support::guessedFilmType(images[i].id), expected[i]);

        // The film-type smart folders count by the recorded guesses at once;
        // a scan whose type is not known yet is in none of them.
        setup.fixture.clock.advance(300);
        setup.fixture.jobs.waitForIdle();
        const CountMap counts = setup.store.collectionCounts();
        QCOMPARE(counts.value(u"builtin.bw"_s), 1u);
        // The guessed positive only: the three frames without a recorded
        // guess are of no type known to the catalogue.
        QCOMPARE(counts.value(u"builtin.slides"_s), 1u);
        // Frames without a recorded guess must not be counted as colour for want of anything
        // better; none was guessed as colour, so the folder is empty.
        QCOMPARE(counts.value(u"builtin.color"_s), 0u);
    }

    // A roll closed while its thumbnails wait for their scans keeps the film
    // types the catalogue holds for it: the renders stopped guessed nothing,
    // so the run records nothing and votes for nothing.
    void aRollClosedMidRunKeepsItsRecordedGuesses() {
        ThumbnailSetup setup;
        setup.store.setProcessorCount(4);
        const std::shared_ptr<Roll> roll = setup.roll(u"closed"_s, 6);
        const CorvelCore::Catalog& catalog = *Library::catalog();
        const CorvelCore::RollRecord record = catalog.openRoll(roll->folder().toStdString(), std::nullopt);
        std::vector<std::string> files;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            files.push_back(frame->fileName().toStdString());
        const std::vector<CorvelCore::ImageRecord> images = catalog.syncImages(record.id, files, {});
        QCOMPARE(images.size(), files.size());
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < images.size(); ++i) {
            roll->frames()[i]->setCatalogID(QString::fromStdString(images[i].id));
            setup.fixture.engine.setGuess(roll->frames()[i]->file(), CorvelCore::FilmGuess{FilmType::slide, true});
            ids.push_back(images[i].id);
        }
        // Gives the catalogue a type for each id before the run starts. The two lists run
        // parallel, one type per id. These values have to survive the closing of the roll.
        catalog.setGuessedFilmTypes(ids, std::vector<FilmType>(ids.size(), FilmType::slide));

        Latch& opens = setup.fixture.engine.openLatch();
        opens.hold();
        setup.show(roll);
        QTRY_COMPARE_WITH_TIMEOUT(opens.waiting(), 3, 60000);
        // Closes the roll while three scans are still held at the latch. The release comes
        // afterwards, so no scan gets as far as a guess while the roll is on screen.
        setup.store.setRoll(nullptr);
        opens.release();
        setup.fixture.jobs.waitForIdle();
        // Work put off on the manual clock comes due here, and the second wait lets it finish, so
        // a late write to the catalogue would show in the checks below.
        setup.fixture.clock.advance(1000);
        setup.fixture.jobs.waitForIdle();

        for (const std::string& id : ids)
            QCOMPARE(test_support::guessedFilmType(id), std::optional<std::string>("slide"));
        QVERIFY(setup.store.votes.isEmpty());
    }

    void theCurrentFramesThumbnailFollowsItsRenders() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"follow"_s, 1);
        // The roll is shown without a thumbnail run, so the signals counted below come from the
        // two renders handed over by the test.
        setup.store.setRoll(roll);
        const std::shared_ptr<Frame> frame = ThumbnailSetup::at(roll, 1);
        QSignalSpy changed(frame.get(), &Frame::thumbnailChanged);
        const QString id = ThumbnailCache::pathID(frame->file());
        // The key is worked out from the settings as they are now, unconfirmed. The settings must
        // stay unchanged until the load below, or it would look under another key.
        const QString key =
            ThumbnailCache::key(frame->file(), CorvelCore::settingsToJson(frame->settings()), false);

        QImage red(720, 480, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage blue(720, 480, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        StoreTestAccess::thumbnailFromRender(setup.store, frame, red);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(changed.count(), 1);
        // The 720 by 480 render is scaled down to 360 wide. The frame gets the new picture at
        // once, while writing it to the cache is put off.
        QCOMPARE(frame->thumbnail().width(), 360);
        setup.fixture.clock.advance(500);
        StoreTestAccess::thumbnailFromRender(setup.store, frame, blue);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(changed.count(), 2);

        // Blue arrived 500 ms after red, so this is 1299 ms after red and 799 ms after blue. That
        // nothing is stored yet shows that a new render starts the 800 ms wait afresh.
        setup.fixture.clock.advance(799);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!ThumbnailCache::load(id, key));
        setup.fixture.clock.advance(1);
        setup.fixture.jobs.waitForIdle();
        const std::optional<ThumbnailCache::Thumbnail> cached = ThumbnailCache::load(id, key);
        QVERIFY(cached);
        const QRgb pixel = cached->image.pixel(10, 10);
        // The bounds just tell blue from red and leave room for small shifts in colour. Blue must
        // be the one stored, since it was the last render.
        QVERIFY(qBlue(pixel) > 200 && qRed(pixel) < 60);
        // With no timer left, red's write was replaced by blue's and is not still waiting to
        // overwrite it.
        QCOMPARE(setup.fixture.clock.pending(), std::size_t{0});
    }

    void aSearchHitIsLookedUpOnce() {
        ThumbnailSetup setup;
        const QString folder = setup.fixture.makeRoll(u"hits"_s, {u"cached.tif"_s, u"broken.tif"_s, u"new.tif"_s});
        const auto hitFor = [&](const QString& inFolder, const QString& name) {
            // The braces set the fields not filled in below to their empty values, so the image
            // has no id. The hit goes by an id made from its path, the same one the cache entries
            // below are stored under.
            CorvelCore::FoundImage found{};
            found.folderPath = inFolder.toStdString();
            found.fileName = name.toStdString();
            auto frame = std::make_shared<Frame>(inFolder + u'/' + name, 1, CorvelCore::defaultSettings(), false);
            return std::make_shared<SearchHit>(found, frame, ThumbnailCache::pathID(inFolder + u'/' + name));
        };
        const std::shared_ptr<SearchHit> cached = hitFor(folder, u"cached.tif"_s);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        // The key is built from the hit's own file, settings and unconfirmed state, which is what
        // the lookup has to arrive at for this hit to be found without a render.
        ThumbnailCache::store(image, FilmType::colorNegative, true, std::nullopt, cached->id(),
                              ThumbnailCache::key(cached->frame()->file(),
                                                  CorvelCore::settingsToJson(cached->frame()->settings()), false));
        const std::shared_ptr<SearchHit> broken = hitFor(folder, u"broken.tif"_s);
        ThumbnailCache::storeFailure(u"The file is damaged."_s, broken->id(), broken->frame()->file());
        const std::shared_ptr<SearchHit> fresh = hitFor(folder, u"new.tif"_s);
        // No folder of this name was made, so the hit stands for a roll on a drive that isn't
        // connected.
        const std::shared_ptr<SearchHit> away = hitFor(setup.fixture.path(u"gone"_s), u"x.tif"_s);

        for (const auto& hit : {cached, broken, fresh, away})
            StoreTestAccess::loadThumbnail(setup.store, hit);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!cached->frame()->thumbnail().isNull());
        QCOMPARE(broken->problem(), std::optional(u"The file is damaged."_s));
        QCOMPARE(away->offline(), true);
        QCOMPARE(away->problem(),
                 std::optional(u"Its roll\u2019s folder isn\u2019t available. Connect the drive it\u2019s on, or "
                               u"locate the folder from Film Rolls."_s));
        // The one hit the cache knows nothing about is rendered.
        QVERIFY(!fresh->frame()->thumbnail().isNull());
        QCOMPARE(fresh->problem(), std::nullopt);
        // Four hits, one open: "cached" has an image, "broken" has a failure marker and "away" has
        // no folder, which leaves "new.tif" to render.
        QCOMPARE(setup.fixture.engine.calls().open, 1);

        // Asked again: nothing is looked up a second time.
        away->setProblem(std::nullopt);
        // The problem was cleared just above. A second lookup would find the folder missing again
        // and set it anew, so its absence shows that the hit was not looked at.
        StoreTestAccess::loadThumbnail(setup.store, away);
        StoreTestAccess::loadThumbnail(setup.store, fresh);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(away->problem(), std::nullopt);
        QVERIFY(setup.store.thumbQueue().empty());
        QCOMPARE(setup.fixture.engine.calls().open, 1);
    }

    void aRenderNeverReplacesAStoredAnalysis() {
        ThumbnailSetup setup;
        const std::shared_ptr<Roll> roll = setup.roll(u"analysis"_s, 2);
        CorvelCore::Analysis stored = FakeImageEngine::defaultAnalysis();
        // A value set by hand on frame 1, so that the check after the run can tell the stored
        // analysis from the one a render brings. Frame 2 has none and takes the render's.
        stored.autoExposure = 0.7f;
        ThumbnailSetup::at(roll, 1)->setAnalysis(stored);
        setup.showAndWait(roll);
        QCOMPARE(ThumbnailSetup::at(roll, 1)->analysis()->autoExposure, 0.7f);
        QVERIFY(ThumbnailSetup::at(roll, 2)->analysis());
        CorvelCore::ConversionSettings measured = CorvelCore::defaultSettings();
        // The analysis is filed under the settings it was measured with. For an unconfirmed frame
        // these carry the guessed film type, so the key expected is that of the defaults with the
        // guess put in.
        measured.filmType = FakeImageEngine::defaultGuess().filmType;
        QCOMPARE(ThumbnailSetup::at(roll, 2)->analysisFor(), std::optional(CorvelCore::analysisKey(measured)));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ThumbnailsTest)
#include "ThumbnailsTest.moc"
