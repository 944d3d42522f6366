// The Adjust tab's Look tiles: one tile a Look plus one without, a quarter
// of a second after the last render, only on the Adjust tab and only for the
// frame still shown.
#include <QTest>

#include "RecordingStore.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the store with a fake clock and a recording engine and counts preview renders to tell
// when Look tiles are made. Most cases start from Shown: twelve Looks, a two-frame roll and its
// first frame selected. They then step the clock short of or past 250 ms and compare the running
// count with the map of thumbnails the store publishes. Two engine latches can stop renders or
// opens midway, for the case where the frame changes under a running pass.
std::vector<CorvelCore::Look> looks(int count) {
    std::vector<CorvelCore::Look> list;
    for (int i = 0; i < count; ++i) {
        CorvelCore::Look look{};
        look.id = "look" + std::to_string(i);
        look.name = "Look " + std::to_string(i);
        list.push_back(look);
    }
    return list;
}

// A store whose Look tiles can be asked for directly.
class TileStore : public RollStore {
  public:
    using RollStore::RollStore;
    // Forwards to an inherited method, so a case can ask for tiles without causing a render first.
    void refresh() { refreshLookThumbs(); }
};

struct Shown {
    StoreFixture fixture;
    // Bound from fixture, so fixture has to stay declared above it: members are initialised in
    // declaration order.
    RollStore& store = fixture.store();
    std::shared_ptr<Roll> roll;

    explicit Shown(int tab = 0) {
        store.setLooks(looks(12));
        store.setInspectorTab(tab);
        roll = rollOf(fixture.path(u"roll"_s), 2);
        store.setRoll(roll);
        store.select(0);
        fixture.jobs.waitForIdle();
    }
    ~Shown() {
        // A failed check returns from the case early, perhaps with a latch still held. Both are
        // let go before the wait, which a blocked job would otherwise keep from ending.
        fixture.engine.renderLatch().release();
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
    }
    int tiles() const { return fixture.engine.calls().renderPreview; }
    void advance(int ms) {
        fixture.clock.advance(ms);
        fixture.jobs.waitForIdle();
    }
    void setExposure(float exposure) {
        CorvelCore::ConversionSettings settings = store.frame()->settings();
        settings.exposure = exposure;
        store.frame()->setSettings(settings);
        store.settingsChanged(false);
        fixture.jobs.waitForIdle();
    }
};

}  // namespace

class LookTilesTest : public QObject {
    Q_OBJECT

  private slots:
    void everyLookGetsATileAndOneHasNone() {
        Shown shown;
        shown.advance(250);
        // Twelve Looks, look0 to look11, and the tile without a Look make 13.
        QCOMPARE(shown.tiles(), 13);
        const ImageMap& tiles = shown.store.lookThumbs();
        QCOMPARE(tiles.size(), 13);
        QCOMPARE(tiles.firstKey(), QString());
        QVERIFY(tiles.contains(u"look11"_s));
        for (const auto& render : shown.fixture.engine.renders())
            if (render.kind == FakeImageEngine::RenderKind::preview) QCOMPARE(render.maxEdge, 220u);
    }

    void rendersInQuickSuccessionGiveOnePass() {
        Shown shown;
        shown.setExposure(0.5f);
        shown.advance(100);
        shown.setExposure(1.0f);
        shown.advance(100);
        shown.setExposure(1.5f);
        // The changes came at 0, 100 and 200 ms, so this stops at 449, one short of 200 + 250. A
        // delay counted from the first change would have fired at 250 already.
        shown.advance(249);
        QCOMPARE(shown.tiles(), 0);
        shown.advance(1);
        QCOMPARE(shown.tiles(), 13);
        shown.advance(1000);
        QCOMPARE(shown.tiles(), 13);
    }

    void noTilesOffTheAdjustTab() {
        Shown shown(1);
        shown.advance(1000);
        QCOMPARE(shown.tiles(), 0);
        QVERIFY(shown.store.lookThumbs().isEmpty());
    }

    // Tiles are rendered at Look amount 100, whatever the frame's amount.
    void aLookAtFortyStillTilesAtAHundred() {
        Shown shown;
        const std::size_t earlier = shown.fixture.engine.renders().size();
        CorvelCore::ConversionSettings settings = shown.store.frame()->settings();
        settings.look = looks(1).front();
        settings.lookAmount = 40;
        shown.store.frame()->setSettings(settings);
        shown.store.settingsChanged(false);
        shown.fixture.jobs.waitForIdle();
        shown.advance(250);
        QCOMPARE(shown.tiles(), 13);
        const auto renders = shown.fixture.engine.renders();
        // More than 13 new renders means at least one was not a tile, so both branches of the loop
        // below are really tested.
        QVERIFY(renders.size() > earlier + 13);
        for (std::size_t i = earlier; i < renders.size(); ++i) {
            const auto& render = renders[i];
            if (render.kind == FakeImageEngine::RenderKind::preview)
                QCOMPARE(render.lookAmount, 100.0f);
            else
                QCOMPARE(render.lookAmount, 40.0f);
        }
    }

    // A frame without a measurement gets no tiles.
    void noTilesWithoutAnAnalysis() {
        StoreFixture fixture;
        TileStore store(fixture.services());
        store.setLooks(looks(3));
        store.setRoll(rollOf(fixture.path(u"bare"_s), 1));
        store.select(0);
        fixture.jobs.waitForIdle();
        fixture.clock.advance(250);
        fixture.jobs.waitForIdle();
        const int before = fixture.engine.calls().renderPreview;
        // Shows that this frame does get tiles while it has an analysis. Otherwise the equal
        // counts at the end could both be zero and prove nothing.
        QVERIFY(before > 0);
        store.frame()->setAnalysis(std::nullopt);
        store.refresh();
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();
        QCOMPARE(fixture.engine.calls().renderPreview, before);
    }

    void aFrameLeftBeforeItsTilesPublishesNothing() {
        Shown shown;
        shown.fixture.engine.renderLatch().hold();
        // Moves the clock directly, because advance() would also wait for the jobs, and the held
        // latch keeps them from finishing.
        shown.fixture.clock.advance(250);
        QVERIFY(shown.fixture.engine.renderLatch().waitForWaiting(1));
        // Keeps the second frame from opening, so the renders counted next are those of the frame
        // just left.
        shown.fixture.engine.openLatch().hold();
        shown.store.select(1);
        shown.fixture.engine.renderLatch().release();
        // All 13 renders run to their end, so the empty map below means the results were dropped,
        // not that they were never made.
        QTRY_COMPARE(shown.tiles(), 13);
        shown.fixture.engine.openLatch().release();
        shown.fixture.jobs.waitForIdle();
        QVERIFY(shown.store.lookThumbs().isEmpty());
    }
};

#include "support/TestMain.h"
TEST_MAIN(LookTilesTest)
#include "LookTilesTest.moc"
