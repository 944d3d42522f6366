// The viewer's render path through the real store and the fake engine:
// coalescing, frames left during a render, crop mode, zoom tiles and the
// deferred whole picture, the before image's key, the tile edge and the
// road from opening a folder to the first picture.
#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include "RecordingStore.h"
#include "app/services/ThumbnailCache.h"

using namespace Qt::StringLiterals;

namespace {

// A store showing a roll of `count` frames whose first frame is decoded and
// rendered.
struct RenderShown {
    // Must stay declared before store: members are initialised in this order, and the reference is
    // taken from the fixture.
    StoreFixture fixture;
    RollStore& store = fixture.store();
    std::shared_ptr<Roll> roll;

    // The scan's width has to be set before select() starts the decoding. Once the jobs are idle
    // the first picture has been rendered, so a test starts from a view count of 1.
    explicit RenderShown(int count = 2, std::uint32_t width = 600) {
        FakeImageEngine::ScanSpec spec;
        spec.width = width;
        fixture.engine.setDefaultScan(spec);
        roll = rollOf(fixture.path(u"roll"_s), count);
        store.setRoll(roll);
        store.select(0);
        fixture.jobs.waitForIdle();
    }
    // A failed check returns from a test at once, perhaps with the render latch still held.
    // Releasing it here lets the waiting render finish, so the jobs can go idle before the members
    // are destroyed.
    ~RenderShown() {
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
    }
    std::shared_ptr<Frame> frame(int at) const { return roll->frames()[static_cast<std::size_t>(at)]; }
    // Writes the changed settings back to the frame and then tells the store, which is what asks
    // for the render. It does not wait, so a test can act while that render is still running.
    void setExposure(float exposure) {
        CorvelCore::ConversionSettings settings = store.frame()->settings();
        settings.exposure = exposure;
        store.frame()->setSettings(settings);
        store.settingsChanged(false);
    }
    // Counts renders of the converted picture, whole or tile. The before image is counted
    // separately, under renderViewUnhealed.
    int views() const { return fixture.engine.calls().renderView; }
};

}  // namespace

class RenderTest : public QObject {
    Q_OBJECT

  private slots:
    // The timing log is fixed at its first use.
    void initTestCase() { qputenv("CORVEL_TIMING", "1"); }

    void aFitAndTileRenderIsTimed() {
        QTemporaryFile log;
        QVERIFY(log.open());
        // Text still buffered must reach the real stderr before descriptor 2 points at the log, or
        // it would end up in the file.
        std::fflush(stderr);
        // Keeps a second descriptor for the real stderr, from which it is restored below.
        const int saved = ::dup(2);
        QVERIFY(saved >= 0);
        ::dup2(log.handle(), 2);
        {
            // The inner block destroys the store and its fixture while stderr still goes to the
            // log.
            StoreFixture fixture;
            RollStore& store = fixture.store();
            // Zoomed in before there is a roll, so the very first render has to make both the
            // fitted picture and the tile.
            store.setZoom(1.0);
            store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
            store.select(0);
            fixture.jobs.waitForIdle();
            QVERIFY(store.zoomTile());
            QVERIFY(!store.after().isNull());
        }
        // Pushes the buffered log lines into the file before descriptor 2 is switched back.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        // Opened a second time by name, so reading starts at the beginning and not where the
        // writing ended.
        QFile read(log.fileName());
        QVERIFY(read.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(read.readAll());
        // Fit and tile must appear together in one timing line, followed by whole milliseconds.
        QVERIFY2(text.contains(QRegularExpression(u"\\] render fit tile  \\d+ ms\n"_s)), qPrintable(text));
    }

    // A render becomes the frame's thumbnail when it is at least the
    // thumbnail's size (the viewer's pictures have the edge asked for); one
    // reduced further, for a viewer too small to show more (once: the capture
    // view's collapsed viewer), is not. A scan smaller than the thumbnail
    // size is its own thumbnail whole.
    void aRenderAsLargeAsTheThumbnailRenderBecomesTheThumbnail_data() {
        // The rows at 340 and 360 pixels lie on either side of the limit. The last row has only
        // 200 pixels, far below it, but that is the whole scan, so no larger render could exist.
        QTest::addColumn<std::uint32_t>("scanWidth");
        QTest::addColumn<std::uint32_t>("edge");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a collapsed viewer's render") << 600u << 14u << false;
        QTest::newRow("a small viewer's render, under thumbnail size") << 600u << 300u << false;
        QTest::newRow("a laptop viewer's render, just under thumbnail size") << 1000u << 340u << false;
        QTest::newRow("a render of the thumbnail's size") << 1000u << 360u << true;
        QTest::newRow("a large viewer's render") << 2000u << 1000u << true;
        QTest::newRow("a small scan, whole") << 200u << 1600u << true;
    }
    void aRenderAsLargeAsTheThumbnailRenderBecomesTheThumbnail() {
        QFETCH(std::uint32_t, scanWidth);
        QFETCH(std::uint32_t, edge);
        QFETCH(bool, taken);
        RenderShown shown(1, scanWidth);
        const std::shared_ptr<Frame> frame = shown.frame(0);
        const QImage before = frame->thumbnail();
        // A null image here would let the "not taken" rows pass by comparing nothing with nothing.
        QVERIFY(!before.isNull());
        // The edge is set before the edit, so that the render caused by the edit already uses it.
        shown.store.setPreviewEdge(edge);
        shown.setExposure(0.5F);
        shown.fixture.jobs.waitForIdle();
        const QImage after = shown.store.after();
        QVERIFY(std::uint32_t(std::max(after.width(), after.height())) <= edge);
        if (taken) {
            QCOMPARE(frame->thumbnail(), ThumbnailCache::scaled(after));
            // The edit's look is what the next session finds in the cache.
            shown.fixture.clock.advance(1000);
            shown.fixture.jobs.waitForIdle();
            // The cache key also depends on whether the film type is settled, by confirmed
            // settings or by the roll's vote. The test must work this out as the store does, or
            // the lookup would miss the entry.
            const bool confirmed = frame->settingsConfirmed() || frame->rollVotedType().has_value();
            // A frame without a catalogue ID is stored under an ID made from its path.
            const auto cached =
                ThumbnailCache::load(frame->catalogID().value_or(ThumbnailCache::pathID(frame->file())),
                                     ThumbnailCache::key(frame->file(), frame->settings(), confirmed));
            QVERIFY(cached);
            // Only the size is compared, since an image read back from the cache need not match
            // pixel for pixel.
            QCOMPARE(cached->image.size(), ThumbnailCache::scaled(after).size());
        } else {
            QCOMPARE(frame->thumbnail(), before);
        }
    }

    // One call must lead through listing the folder, selecting a frame, decoding, analysis and
    // rendering; nothing is selected by hand here.
    void openingAFolderEndsWithThePicture() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"film"_s, {u"a.tif"_s, u"b.tif"_s});
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        QVERIFY(store.frame());
        QVERIFY(!store.after().isNull());
        QCOMPARE(store.histogram().empty(), false);
        QCOMPARE(store.loading(), false);
        QVERIFY(store.afterRendered());
        // The record of what was rendered must name the current frame, so the picture shown is not
        // one left from another file.
        QCOMPARE(store.afterRendered()->file, store.frame()->file());
        QVERIFY(store.frame()->analysis());
    }

    void editsDuringARenderGiveOneMoreRender() {
        RenderShown shown;
        const int before = shown.views();
        QCOMPARE(before, 1);
        // Held before the edit, so the render at 0.5 stops inside the engine and the later edits
        // are sure to arrive while it runs.
        shown.fixture.engine.renderLatch().hold();
        shown.setExposure(0.5f);
        // Without this wait the next edits could come before the render has started, and the count
        // below would depend on timing.
        QVERIFY(shown.fixture.engine.renderLatch().waitForWaiting(1));
        shown.setExposure(1.0f);
        shown.setExposure(1.5f);
        shown.setExposure(2.0f);
        QVERIFY(shown.store.renderAgain());
        shown.fixture.engine.renderLatch().release();
        shown.fixture.jobs.waitForIdle();
        // One render for 0.5 and one for the last of the three later edits: from 1 the count goes
        // to 3, not 5. The values 1.0 and 1.5 are never rendered.
        QCOMPARE(shown.views(), before + 2);
        QCOMPARE(shown.fixture.engine.renders().back().exposure, 2.0f);
        QCOMPARE(shown.store.renderTask(), nullptr);
        QCOMPARE(shown.store.renderAgain(), false);
        // The fake engine fills its picture with a shade worked out from the exposure, so one
        // pixel tells which render is on show.
        QCOMPARE(qRed(shown.store.after().pixel(0, 0)), int{FakeImageEngine::fillFor(2.0f)});
    }

    // A render the engine fails ends the loading state and shows why; the
    // next render that succeeds takes the sentence away.
    void aFailedRenderEndsLoadingWithItsError() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const std::shared_ptr<Roll> roll = rollOf(fixture.path(u"roll"_s), 1);
        fixture.engine.failRender(roll->frames()[0]->file(), u"the engine stopped: out of memory"_s);
        store.setRoll(roll);
        store.select(0);
        fixture.jobs.waitForIdle();
        // The scan did decode, so the error comes from rendering and not from opening the file.
        QVERIFY(store.scan());
        QCOMPARE(store.loading(), false);
        QCOMPARE(store.error(), std::optional(u"the engine stopped: out of memory"_s));
        QCOMPARE(store.renderTask(), nullptr);

        // Lifts the failure for the same file. The settings stay as they were; settingsChanged
        // alone is enough to ask for another render.
        fixture.engine.failRender(roll->frames()[0]->file(), QString());
        store.settingsChanged(false);
        fixture.jobs.waitForIdle();
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.after().isNull());
    }

    void theStoredAnalysisIsReusedUnderTheSameKey() {
        RenderShown shown;
        shown.setExposure(1.0f);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.views(), 2);
        // Two renders but one analysis: exposure is not part of the analysis key, so the second
        // render is handed the stored result.
        QCOMPARE(shown.fixture.engine.calls().analyze, 1);
        QVERIFY(shown.fixture.engine.renders().back().analysisGiven);
        QCOMPARE(shown.store.frame()->analysisFor(), shown.store.analysisKey());
    }

    void withoutAScanNothingIsRendered() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // Holding the decoder keeps the frame selected but without a scan, the state in which a
        // settings change must not start a render.
        fixture.engine.openLatch().hold();
        store.setRoll(rollOf(fixture.path(u"roll"_s), 1));
        store.select(0);
        store.settingsChanged(false);
        QCOMPARE(store.renderTask(), nullptr);
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
    }

    void aFrameLeftDuringARenderKeepsItsResultsOut() {
        RenderShown shown;
        const QImage after = shown.store.after();
        shown.fixture.engine.renderLatch().hold();
        shown.setExposure(1.0f);
        QVERIFY(shown.fixture.engine.renderLatch().waitForWaiting(1));
        // The second frame must not finish opening yet, or its own results would hide whatever the
        // old render does to the store.
        shown.fixture.engine.openLatch().hold();
        shown.store.select(1);
        const bool loading = shown.store.loading();
        const auto analysis = shown.frame(0)->analysis();
        shown.fixture.engine.renderLatch().release();
        // Polls for this one task instead of waiting for idle, because the held decoding of the
        // second frame keeps the jobs busy.
        QTRY_COMPARE(shown.store.renderTask(), nullptr);
        // The finished render belongs to the frame that was left, so it must not end the loading
        // state of the new one.
        QCOMPARE(shown.store.loading(), loading);
        QCOMPARE(shown.frame(0)->analysis().has_value(), analysis.has_value());
        shown.fixture.engine.openLatch().release();
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.fixture.engine.renders().back().path, shown.frame(1)->file());
        QCOMPARE(shown.store.loading(), false);
        QCOMPARE(shown.store.afterRendered()->file, shown.frame(1)->file());
        Q_UNUSED(after);
    }

    void cropModeRendersTheWholeScanAlone() {
        RenderShown shown;
        CorvelCore::ConversionSettings settings = shown.store.frame()->settings();
        settings.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
        shown.store.frame()->setSettings(settings);
        // Split view and zoom would normally call for a before image and a tile as well. They are
        // switched on so that the single render counted below means something.
        shown.store.setViewMode(ViewMode::split);
        shown.store.setZoom(1.0);
        shown.fixture.jobs.waitForIdle();
        const std::size_t earlier = shown.fixture.engine.renders().size();
        const int unhealed = shown.fixture.engine.calls().renderViewUnhealed;
        shown.store.setCropMode(true);
        shown.store.settingsChanged(false);
        shown.fixture.jobs.waitForIdle();
        const auto& rendered = shown.store.afterRendered();
        QVERIFY(rendered);
        // The frame itself still has its crop; only the settings used for this render go without
        // it, so the whole scan can be seen around the crop.
        QCOMPARE(rendered->settings.crop.has_value(), false);
        QCOMPARE(rendered->settings.autoCrop, false);
        const auto renders = shown.fixture.engine.renders();
        QCOMPARE(renders.size(), earlier + 1);
        QVERIFY(!renders.back().region);
        QCOMPARE(shown.fixture.engine.calls().renderViewUnhealed, unhealed);
    }

    void zoomedASliderRendersTheTileFirst() {
        RenderShown shown;
        shown.store.setZoom(1.0);
        shown.fixture.jobs.waitForIdle();
        QVERIFY(shown.store.zoomTile());
        const int views = shown.views();
        shown.setExposure(1.0f);
        shown.fixture.jobs.waitForIdle();
        // Only the tile is rendered at once; the whole picture behind it is put off.
        QCOMPARE(shown.views(), views + 1);
        QVERIFY(shown.fixture.engine.renders().back().region);
        // The second edit comes 200 ms after the first and starts the wait anew. The first edit's
        // 300 ms would run out 100 ms later, yet even 299 ms later there is no whole render; it
        // comes at 300.
        shown.fixture.clock.advance(200);
        shown.setExposure(1.5f);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.views(), views + 2);
        shown.fixture.clock.advance(299);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.views(), views + 2);
        shown.fixture.clock.advance(1);
        shown.fixture.jobs.waitForIdle();
        QCOMPARE(shown.views(), views + 3);
        const auto last = shown.fixture.engine.renders().back();
        QVERIFY(!last.region);
        QCOMPARE(last.exposure, 1.5f);
        QCOMPARE(shown.store.backdropDue(), false);
    }

    void theSplitViewKeepsItsBeforeImageForToneEdits_data() {
        // The number selects a case in the test's switch, so a new row needs a case of its own or
        // it falls into the default, the film type.
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("renders");
        QTest::newRow("exposure") << 0 << false;
        QTest::newRow("crop") << 1 << true;
        QTest::newRow("straighten") << 2 << true;
        QTest::newRow("orientation") << 3 << true;
        QTest::newRow("lens") << 4 << true;
        QTest::newRow("edge") << 5 << true;
        QTest::newRow("analysis key") << 6 << true;
    }
    void theSplitViewKeepsItsBeforeImageForToneEdits() {
        QFETCH(int, change);
        QFETCH(bool, renders);
        RenderShown shown;
        shown.store.chooseViewMode(ViewMode::split);
        shown.fixture.jobs.waitForIdle();
        QVERIFY(!shown.store.before().isNull());
        const int unhealed = shown.fixture.engine.calls().renderViewUnhealed;
        // Choosing the split view renders the before image once; the count after the change is
        // measured from here.
        QCOMPARE(unhealed, 1);
        CorvelCore::ConversionSettings settings = shown.store.frame()->settings();
        switch (change) {
            case 0: settings.exposure += 1; break;
            case 1: settings.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.9f}; break;
            case 2: settings.straighten += 2; break;
            case 3: settings.orientation.quarterTurns = 1; break;
            case 4: settings.lens.distortion += 0.5f; break;
            // The edge belongs to the store, not to the settings, which are written back unchanged
            // in this row.
            case 5: shown.store.setPreviewEdge(800); break;
            default: settings.filmType = CorvelCore::FilmType::positive == settings.filmType
                                             ? CorvelCore::FilmType::colorNegative
                                             : CorvelCore::FilmType::positive;
        }
        // If both film types gave the same analysis key, this row would test nothing, so it is
        // skipped and not failed.
        if (CorvelCore::analysisKey(settings) == CorvelCore::analysisKey(shown.store.frame()->settings()) &&
            change == 6)
            QSKIP("the film type does not move the analysis key");
        shown.store.frame()->setSettings(settings);
        shown.store.settingsChanged(false);
        shown.fixture.jobs.waitForIdle();
        // A tone edit such as exposure leaves the before image valid; a change to its geometry,
        // size or analysis calls for exactly one new one.
        QCOMPARE(shown.fixture.engine.calls().renderViewUnhealed, unhealed + (renders ? 1 : 0));
        QVERIFY(!shown.store.before().isNull());
    }

    void theTileEdgeFollowsTheMagnification_data() {
        QTest::addColumn<double>("magnification");
        QTest::addColumn<bool>("sized");
        QTest::addColumn<quint32>("edge");
        // With a long side of 6000, 0.5 gives 3000. At 0.3 the plain product would be 1800, but
        // the edge is 2250, so it may be larger than the product. The value in the last two rows
        // is the largest a quint32 holds, which in effect sets no limit.
        QTest::newRow("0.5") << 0.5 << true << quint32{3000};
        QTest::newRow("0.3") << 0.3 << true << quint32{2250};
        QTest::newRow("0.99") << 0.99 << true << quint32{4294967295u};
        QTest::newRow("no size") << 0.5 << false << quint32{4294967295u};
    }
    void theTileEdgeFollowsTheMagnification() {
        QFETCH(double, magnification);
        QFETCH(bool, sized);
        QFETCH(quint32, edge);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // Without a size there is no long side to scale, and the edge stays at that largest value
        // even at 0.5.
        if (sized) store.setZoomSize(QSize(6000, 4000));
        store.setZoomMagnification(magnification);
        QCOMPARE(store.tileEdge(), edge);
    }
};

#include "support/TestMain.h"
TEST_MAIN(RenderTest)
#include "RenderTest.moc"
