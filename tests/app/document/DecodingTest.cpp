// Decoding the current frame's scan: one decode at a time with the latest
// selection next, results for frames no longer current dropped, failures
// marked on the frame and in the thumbnail cache, what a decoded frame
// takes from its scan, the crop box after the first render, and finding the
// open roll's frame for a frame object.
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "RecordingStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/Library.h"
#include "app/services/ThumbnailCache.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmGuess;
using CorvelCore::FilmType;

namespace {

FakeImageEngine::ScanSpec sized(std::uint32_t width) {
    FakeImageEngine::ScanSpec spec;
    spec.width = width;
    return spec;
}

QString markerOf(const QString& id) {
    return ThumbnailCache::folder() + u'/' + id + u".failed"_s;
}

}  // namespace

class DecodingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A, B and C selected while A opens: A is opened and dropped, B never
    // opened, C opened next and applied.
    void theLatestSelectionWins() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        FakeImageEngine& engine = setup.fixture.engine;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 3);
        const FrameList& frames = roll->frames();
        for (std::uint32_t i = 0; i < 3; ++i) engine.setScan(frames[i]->file(), sized(100 + i));
        store.setRoll(roll);

        engine.openLatch().hold();
        store.select(0);
        QVERIFY(engine.openLatch().waitForWaiting(1));
        store.select(1);
        QCOMPARE(store.decoding(), frames[0]);
        QCOMPARE(store.wantedDecode(), frames[1]);
        store.select(2);
        QCOMPARE(store.decoding(), frames[0]);
        QCOMPARE(store.wantedDecode(), frames[2]);
        engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();

        QCOMPARE(engine.opened(), (QStringList{frames[0]->file(), frames[2]->file()}));
        QCOMPARE(store.decoding(), nullptr);
        QCOMPARE(store.wantedDecode(), nullptr);
        QVERIFY(store.scan() != nullptr);
        QVERIFY(store.info());
        QCOMPARE(store.info()->width, 102u);
        QCOMPARE(store.renders, 1);
        QCOMPARE(store.count(u"finishLook f3.tif"_s), 1);
        QCOMPARE(store.count(u"finishLook f1.tif"_s), 0);
    }

    // A, B, then A again while A opens: A opens once and is applied.
    void backToTheFrameInWork() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        FakeImageEngine& engine = setup.fixture.engine;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 2);
        const FrameList& frames = roll->frames();
        engine.setScan(frames[0]->file(), sized(321));
        store.setRoll(roll);

        engine.openLatch().hold();
        store.select(0);
        QVERIFY(engine.openLatch().waitForWaiting(1));
        store.select(1);
        store.select(0);
        QCOMPARE(store.wantedDecode(), frames[0]);
        engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();

        QCOMPARE(engine.opened(), QStringList{frames[0]->file()});
        QCOMPARE(store.wantedDecode(), nullptr);
        QCOMPARE(store.decoding(), nullptr);
        QVERIFY(store.info());
        QCOMPARE(store.info()->width, 321u);
        QCOMPARE(store.renders, 1);
    }

    // A decode whose frame is no longer current (another frame current, or
    // another roll open) leaves the viewer, the frame and the failure
    // markers as they are, whether the scan opened or not.
    void aStaleDecodeChangesNothing_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("otherRoll");
        QTest::newRow("opened, other frame") << false << false;
        QTest::newRow("failed, other frame") << true << false;
        QTest::newRow("opened, other roll") << false << true;
        QTest::newRow("failed, other roll") << true << true;
    }
    void aStaleDecodeChangesNothing() {
        QFETCH(bool, fails);
        QFETCH(bool, otherRoll);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        FakeImageEngine& engine = setup.fixture.engine;
        const QString folder = setup.fixture.makeRoll(u"stale"_s, {u"f1.tif"_s, u"f2.tif"_s});
        const auto roll = rollOf(folder, 2);
        const std::shared_ptr<Frame> first = roll->frames()[0];
        if (fails) engine.failOpen(first->file(), u"The file is damaged."_s);
        store.setRoll(roll);

        engine.openLatch().hold();
        store.select(0);
        QVERIFY(engine.openLatch().waitForWaiting(1));
        // The current frame moves on without a selection of its own, so
        // nothing else is decoded meanwhile.
        if (otherRoll)
            store.setRoll(rollOf(setup.fixture.path(u"other"_s), 1));
        else
            store.setSelected(1);
        const QImage picture(8, 8, QImage::Format_RGB32);
        const CorvelCore::ScanInfo info{7, 5, false, "Make", "Model", std::nullopt, {0, false, false}};
        store.setAfter(picture);
        store.setBefore(picture);
        store.setInfo(info);
        store.setLoading(true);
        store.forget();

        engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(engine.opened(), QStringList{first->file()});
        QCOMPARE(store.decoding(), nullptr);
        QCOMPARE(store.scan(), nullptr);
        QVERIFY(store.info() == std::optional(info));
        QVERIFY(store.loading());
        QCOMPARE(store.after(), picture);
        QCOMPARE(store.before(), picture);
        QVERIFY(!first->unreadable());
        QVERIFY(!QFile::exists(markerOf(ThumbnailCache::pathID(first->file()))));
        QVERIFY2(store.calls.isEmpty(), qPrintable(store.calls.join(u", ")));
    }

    // A scan that can't be opened marks its frame with the engine's
    // sentence, ends loading, drops the pictures and leaves a failure marker
    // under the frame's catalogue id, or its path's id for a browsed frame.
    // Nothing is rendered and the viewer shows no error.
    void aFailureIsMarked_data() {
        QTest::addColumn<QString>("catalogID");
        QTest::newRow("browsed") << QString();
        QTest::newRow("catalogue") << u"img-failed-1"_s;
    }
    void aFailureIsMarked() {
        QFETCH(QString, catalogID);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        FakeImageEngine& engine = setup.fixture.engine;
        const QString folder = setup.fixture.makeRoll(u"failing"_s, {u"f1.tif"_s});
        const auto roll = rollOf(folder, 1);
        const std::shared_ptr<Frame> frame = roll->frames()[0];
        if (!catalogID.isNull()) frame->setCatalogID(catalogID);
        const QString id = catalogID.isNull() ? ThumbnailCache::pathID(frame->file()) : catalogID;
        QFile::remove(markerOf(id));
        engine.failOpen(frame->file(), u"this file is damaged"_s);
        store.setRoll(roll);
        store.setAfter(QImage(8, 8, QImage::Format_RGB32));
        store.setBefore(QImage(8, 8, QImage::Format_RGB32));
        store.setHistogram(std::vector<std::uint32_t>(768, 1));  // the frame shown before

        store.select(0);
        setup.fixture.jobs.waitForIdle();
        const QString sentence = u"This file is damaged."_s;
        QVERIFY(store.histogram().empty());
        QCOMPARE(frame->unreadable().value_or(QString()), sentence);
        QVERIFY(!store.loading());
        QVERIFY(store.after().isNull());
        QVERIFY(store.before().isNull());
        QCOMPARE(store.scan(), nullptr);
        QVERIFY(!store.info());
        QVERIFY(!store.error());
        QCOMPARE(store.renders, 0);
        QVERIFY(QFile::exists(markerOf(id)));
        QCOMPARE(ThumbnailCache::failure(id, frame->file()).value_or(QString()), sentence);
    }

    // A frame marked unreadable that now opens loses the mark and its
    // marker.
    void anOpenedScanClearsTheMark() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const QString folder = setup.fixture.makeRoll(u"mended"_s, {u"f1.tif"_s});
        const auto roll = rollOf(folder, 1);
        const std::shared_ptr<Frame> frame = roll->frames()[0];
        const QString id = ThumbnailCache::pathID(frame->file());
        ThumbnailCache::storeFailure(u"Broken."_s, id, frame->file());
        QVERIFY(QFile::exists(markerOf(id)));
        frame->setUnreadable(u"Broken."_s);
        store.show(roll, 0);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!frame->unreadable());
        QVERIFY(!QFile::exists(markerOf(id)));
        QVERIFY(store.scan() != nullptr);
    }

    // What a decoded frame takes from its scan: the file's orientation, the
    // engine's guess and the roll's vote while its settings aren't
    // confirmed, the vote left to a roll that is guessing its film types;
    // then its pending Look, and the first render.
    void whatADecodedFrameTakes_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("guessing");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("unconfirmed") << false << false
                                     << QStringList{u"takeOrientation 3 f1.tif"_s, u"takeGuess 2? f1.tif"_s,
                                                    u"applyRollVote roll 0"_s,     u"disarmEyedropper"_s,
                                                    u"finishLook f1.tif"_s,        u"render"_s};
        QTest::newRow("guessing roll") << false << true
                                       << QStringList{u"takeOrientation 3 f1.tif"_s, u"takeGuess 2? f1.tif"_s,
                                                      u"disarmEyedropper"_s, u"finishLook f1.tif"_s, u"render"_s};
        QTest::newRow("confirmed") << true << false << QStringList{u"finishLook f1.tif"_s, u"render"_s};
    }
    void whatADecodedFrameTakes() {
        QFETCH(bool, confirmed);
        QFETCH(bool, guessing);
        QFETCH(QStringList, calls);
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        FakeImageEngine& engine = setup.fixture.engine;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 1, confirmed);
        const QString file = roll->frames()[0]->file();
        FakeImageEngine::ScanSpec spec;
        spec.orientation = {3, false, false};
        engine.setScan(file, spec);
        engine.setGuess(file, {CorvelCore::FilmType::slide, false});
        if (guessing) store.setGuessingRoll(roll);
        store.setRoll(roll);
        store.select(0);
        store.forget();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(store.calls, calls);
        QCOMPARE(int(store.info()->orientation.quarterTurns), 3);
    }

    // In crop mode the crop box is loaded once the first render has ended,
    // looked at every 20 ms; outside crop mode it is not loaded here.
    void theCropBoxWaitsForTheRender() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 1);
        store.onRender = [&store] { store.setRenderTask(newTask()); };
        store.setRoll(roll);
        store.select(0);
        setup.fixture.jobs.waitForIdle();
        setup.fixture.clock.advance(100);
        QCOMPARE(store.cropBoxLoads, 0);

        store.setCropMode(true);
        store.setRenderTask(nullptr);
        store.select(0);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(store.cropBoxLoads, 0);
        setup.fixture.clock.advance(20);
        setup.fixture.clock.advance(20);
        QCOMPARE(store.cropBoxLoads, 0);
        store.setRenderTask(nullptr);
        setup.fixture.clock.advance(19);
        QCOMPARE(store.cropBoxLoads, 0);
        setup.fixture.clock.advance(1);
        QCOMPARE(store.cropBoxLoads, 1);
        setup.fixture.clock.advance(100);
        QCOMPARE(store.cropBoxLoads, 1);
        QCOMPARE(setup.fixture.clock.pending(), 0u);

        // Nothing rendering: at once.
        store.onRender = nullptr;
        store.select(0);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(store.cropBoxLoads, 2);
    }

    // The open roll's frame for a frame object: the same object; after the
    // frames were rebuilt the one with its catalogue id; none for a frame
    // without one that the roll doesn't hold, or with no roll open.
    void openFrameFor() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 3);
        roll->frames()[1]->setCatalogID(u"img-2"_s);
        const std::shared_ptr<Frame> held = roll->frames()[1];
        const std::shared_ptr<Frame> browsed = roll->frames()[2];
        QCOMPARE(store.openFrame(*held), nullptr);

        store.setRoll(roll);
        QCOMPARE(store.openFrame(*held), held);
        QCOMPARE(store.openFrame(*browsed), browsed);

        const auto rebuilt = rollOf(roll->folder(), 3);
        rebuilt->frames()[0]->setCatalogID(u"img-1"_s);
        rebuilt->frames()[1]->setCatalogID(u"img-2"_s);
        roll->setFrames(rebuilt->frames());
        QCOMPARE(store.openFrame(*held), rebuilt->frames()[1]);
        QCOMPARE(store.openFrame(*browsed), nullptr);
        const Frame stranger(u"/elsewhere/x.tif"_s, CorvelCore::defaultSettings());
        QCOMPARE(store.openFrame(stranger), nullptr);

        store.setRoll(nullptr);
        QCOMPARE(store.openFrame(*held), nullptr);
    }

    // Writing the scan information it already holds notifies nothing; a
    // decode of the same frame again clears it and sets it.
    void anEqualInfoNotifiesNothing() {
        RecordingSetup setup;
        RecordingStore& store = setup.store;
        QSignalSpy changed(&store, &RollStore::infoChanged);
        const CorvelCore::ScanInfo info{600, 400, false, "", "", std::nullopt, {0, false, false}};
        store.setInfo(info);
        QCOMPARE(changed.count(), 1);
        store.setInfo(CorvelCore::ScanInfo(info));
        QCOMPARE(changed.count(), 1);
        CorvelCore::ScanInfo noted = info;
        noted.note = "half size";
        store.setInfo(noted);
        QCOMPARE(changed.count(), 2);

        const auto roll = rollOf(setup.fixture.path(u"roll"_s), 1);
        store.show(roll, 0);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(store.info() == std::optional(info));
        QCOMPARE(changed.count(), 4);
    }

    // Edits made after the roll is read but before the selected frame's scan
    // has opened (a turn, a rating, a settings change) are kept, on top of
    // the file's own orientation and film type once the scan gives them: the
    // picture turns from the way it is shown. Undo goes back to the file's
    // own orientation, and redo to the edits, also when made before the
    // scan opened.
    void editsBeforeTheScanOpensAreKept_data() {
        QTest::addColumn<bool>("undoFirst");
        QTest::newRow("kept") << false;
        QTest::newRow("undone before the scan opens, redone after") << true;
    }

    void editsBeforeTheScanOpensAreKept() {
        QFETCH(bool, undoFirst);
        StoreFixture fixture;
        UndoManager undo;
        const QString folder = fixture.makeRoll(u"early"_s, {u"a.tif"_s, u"b.tif"_s});
        FakeImageEngine::ScanSpec turned;
        turned.orientation = CorvelCore::Orientation{2, false, false};
        fixture.engine.setScan(folder + u"/b.tif"_s, turned);
        fixture.engine.setGuess(folder + u"/b.tif"_s, FilmGuess{FilmType::blackAndWhite, true});
        RollStore& store = fixture.store();
        store.setUndoManager(&undo);
        fixture.engine.openLatch().hold();
        store.openFolder(folder);
        store.select(1);
        QVERIFY(store.scan() == nullptr);
        store.orientSelected(1, false, false);
        store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 0.5f; });
        store.setRating(4);
        if (undoFirst)
            undo.undo();
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();
        if (undoFirst)
            undo.redo();
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();

        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(store.scan() != nullptr);
        QCOMPARE(frame->fileName(), u"b.tif"_s);
        QCOMPARE(frame->settings().orientation.quarterTurns, 3);
        QCOMPARE(frame->settings().filmType, FilmType::blackAndWhite);
        QCOMPARE(frame->settings().exposure, 0.5f);
        QCOMPARE(frame->rating(), 4);
        QVERIFY(!frame->unsaved());
        const auto stored = Library::catalog()->rollImages(store.roll()->catalogID()->toStdString());
        QCOMPARE(stored.size(), std::size_t{2});
        const CorvelCore::ImageRecord& record = stored.at(1);
        QCOMPARE(record.rating, 4);
        QVERIFY(record.settingsJson);
        const std::optional<CorvelCore::ConversionSettings> saved = CorvelCore::settingsFromJson(*record.settingsJson);
        QVERIFY(saved);
        QCOMPARE(saved->orientation.quarterTurns, 3);
        QCOMPARE(saved->filmType, FilmType::blackAndWhite);
        QCOMPARE(saved->exposure, 0.5f);

        // Back to the file's own orientation and film type, unconfirmed.
        while (undo.canUndo() && frame->settingsConfirmed())
            undo.undo();
        QVERIFY(!frame->settingsConfirmed());
        QCOMPARE(frame->settings().orientation.quarterTurns, 2);
        QCOMPARE(frame->settings().filmType, FilmType::blackAndWhite);
        QCOMPARE(frame->settings().exposure, 0.0f);
    }

    // A frame turned before its own values arrive takes the film type a
    // frame left alone would: over an unsure guess the roll's vote, in the
    // window and in the catalogue; a sure guess stands.
    void aFrameEditedEarlyTakesTheRollsVote_data() {
        QTest::addColumn<bool>("sure");
        QTest::addColumn<FilmType>("expected");
        QTest::newRow("an unsure guess gives way") << false << FilmType::colorNegative;
        QTest::newRow("a sure guess stands") << true << FilmType::slide;
    }

    void aFrameEditedEarlyTakesTheRollsVote() {
        QFETCH(bool, sure);
        QFETCH(FilmType, expected);
        StoreFixture fixture;
        const QString folder = fixture.makeRoll(u"early"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s, u"d.tif"_s});
        for (const QString& name : {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s})
            fixture.engine.setGuess(folder + u'/' + name, FilmGuess{FilmType::colorNegative, false});
        fixture.engine.setGuess(folder + u"/d.tif"_s, FilmGuess{FilmType::slide, sure});
        RollStore& store = fixture.store();
        fixture.engine.openLatch().hold();
        store.openFolder(folder);
        store.select(3);
        QVERIFY(store.scan() == nullptr);
        store.orientSelected(1, false, false);
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();

        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(store.scan() != nullptr);
        QCOMPARE(frame->fileName(), u"d.tif"_s);
        QCOMPARE(frame->settings().orientation.quarterTurns, 1);
        QCOMPARE(frame->settings().filmType, expected);
        QVERIFY(!frame->unsaved());
        const auto stored = Library::catalog()->rollImages(store.roll()->catalogID()->toStdString());
        const std::optional<CorvelCore::ConversionSettings> saved =
            CorvelCore::settingsFromJson(*stored.at(3).settingsJson);
        QVERIFY(saved);
        QCOMPARE(saved->orientation.quarterTurns, 1);
        QCOMPARE(saved->filmType, expected);
    }

    // Frames turned together before their thumbnails have given their own
    // orientation are turned from it once they do, with their thumbnails
    // made again; the one on screen from its scan.
    void framesTurnedBeforeTheirThumbnailsTurnFromTheirOwnOrientation() {
        StoreFixture fixture;
        const QString folder = fixture.makeRoll(u"early"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        FakeImageEngine::ScanSpec upright;
        upright.orientation = CorvelCore::Orientation{1, false, false};
        fixture.engine.setScan(folder + u"/c.tif"_s, upright);
        RollStore& store = fixture.store();
        fixture.engine.openLatch().hold();
        store.openFolder(folder);
        store.selectAll();
        store.orientSelected(1, false, false);
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();

        const FrameList& frames = store.roll()->frames();
        QCOMPARE(frames.at(0)->settings().orientation.quarterTurns, 1);
        QCOMPARE(frames.at(1)->settings().orientation.quarterTurns, 1);
        QCOMPARE(frames.at(2)->settings().orientation.quarterTurns, 2);
        // The thumbnail is drawn with the frame's settings: a 600 x 400 scan
        // turned once stands upright, turned twice lies down.
        QVERIFY(frames.at(1)->thumbnail().height() > frames.at(1)->thumbnail().width());
        QVERIFY(frames.at(2)->thumbnail().width() > frames.at(2)->thumbnail().height());
        const auto stored = Library::catalog()->rollImages(store.roll()->catalogID()->toStdString());
        const std::optional<CorvelCore::ConversionSettings> saved = CorvelCore::settingsFromJson(*stored.at(2).settingsJson);
        QVERIFY(saved);
        QCOMPARE(saved->orientation.quarterTurns, 2);
    }
};

#include "support/TestMain.h"
TEST_MAIN(DecodingTest)
#include "DecodingTest.moc"
