// Find Likely Dust: the marks and their numbers, healing and unmarking them
// with their own undo, the status line, and the dust map and close-ups that
// wait for the last request.
#include <QTest>

#include "EditingSetup.h"

using namespace Qt::StringLiterals;

namespace {

// `count` specks spread over the scan, strongest first.
std::vector<CorvelCore::DustCandidate> specks(int count) {
    std::vector<CorvelCore::DustCandidate> found;
    // Twenty to a row: x runs from 0.05 to 0.905, and the 401 specks of the slide case end in row
    // 20 at y 0.85, so none lies off the scan. Strength falls by 0.001 a speck, from 2.0 to 1.6,
    // so no two are equal.
    for (int i = 0; i < count; ++i)
        found.push_back(CorvelCore::DustCandidate{0.05f + 0.045f * static_cast<float>(i % 20),
                                                  0.05f + 0.04f * static_cast<float>(i / 20), 0.005f,
                                                  2.0f - static_cast<float>(i) / 1000, std::nullopt});
    return found;
}

CorvelCore::DustCandidate speck(float x, float y) {
    return CorvelCore::DustCandidate{x, y, 0.01f, 1.5f,
                                     CorvelCore::SpotMask{x - 0.01f, y - 0.01f, x + 0.01f, y + 0.01f, 4, 4, "f00f"}};
}

// The Heal tab open on a frame whose search finds these specks.
struct DustSetup : EditingSetup {
    // The engine is given its answer before the tab opens, so any later search finds it. The
    // specks belong to frame 0's file; another frame needs a setDust call of its own. Without an
    // argument the search finds nothing, which is enough for the map tests.
    explicit DustSetup(std::vector<CorvelCore::DustCandidate> found = {}) {
        fixture.engine.setDust(frame(0)->file(), std::move(found));
        store.setInspectorTab(3);
    }
    void find() {
        store.findDust();
        fixture.jobs.waitForIdle();
    }
    // Lets the waits fall due and their work end.
    void settle(int ms) {
        advance(ms);
        fixture.jobs.waitForIdle();
    }
    int dustMaps() const { return fixture.engine.calls().renderDustView; }
    // Goes through the renders in order and keeps the edge of the last dust map, passing over
    // other kinds. The result is 0 if no map was rendered, so a missing map fails a comparison
    // with an expected edge.
    std::uint32_t lastMapEdge() const {
        std::uint32_t edge = 0;
        for (const FakeImageEngine::Render& render : fixture.engine.renders())
            if (render.kind == FakeImageEngine::RenderKind::dustView)
                edge = render.maxEdge;
        return edge;
    }
};

}  // namespace

// Qt Test calls the private slots one by one, and a slot ending in _data supplies the rows for the
// one it is named after. The tests build a setup of their own, so marks, undo steps and counted
// engine calls don't carry over.
class DustMarksTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // The engine is asked for one speck more than may be marked. If 121 come back for a negative,
    // there are more than 120, so 120 are marked and the cap is reported; with 50 back all are
    // marked and there is no cap. A slide has the higher limit, 400, and is asked for 401.
    void theSearchLimit_data() {
        QTest::addColumn<bool>("slide");
        QTest::addColumn<int>("returned");
        QTest::addColumn<std::uint32_t>("asked");
        QTest::addColumn<int>("marks");
        QTest::addColumn<std::optional<int>>("cap");
        QTest::newRow("negative, full") << false << 121 << 121u << 120 << std::optional<int>(120);
        QTest::newRow("negative, fewer") << false << 50 << 121u << 50 << std::optional<int>();
        QTest::newRow("slide, full") << true << 401 << 401u << 400 << std::optional<int>(400);
    }

    void theSearchLimit() {
        QFETCH(bool, slide);
        QFETCH(int, returned);
        QFETCH(std::uint32_t, asked);
        QFETCH(int, marks);
        QFETCH(std::optional<int>, cap);
        DustSetup setup(specks(returned));
        if (slide)
            setup.store.setFilmType(CorvelCore::FilmType::slide);
        // Called without find(), so that findingDust can be seen true before the job is waited
        // for.
        setup.store.findDust();
        QVERIFY(setup.store.findingDust());
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.findingDust());
        QCOMPARE(setup.fixture.engine.dustLimits().back(), asked);
        QCOMPARE(static_cast<int>(setup.store.dustCandidates().size()), marks);
        QCOMPARE(setup.store.dustCap(), cap);
        QCOMPARE(setup.store.dustFound(), marks);
        QCOMPARE(setup.store.dustHealed(), 0);
        QVERIFY(setup.store.dustSearched());
        QCOMPARE(setup.store.dustMarkedAt(), std::optional<float>(50));
        QCOMPARE(setup.store.dustNumber(setup.store.dustCandidates().back()), std::optional<int>(marks));
    }

    // A speck outside the crop is neither marked nor numbered.
    void marksOnlyWhatIsShown() {
        const CorvelCore::DustCandidate a = speck(0.25f, 0.5f), b = speck(0.75f, 0.5f), c = speck(0.4f, 0.5f);
        DustSetup setup({a, b, c});
        // The crop keeps the left half: a at 0.25 and c at 0.4 are inside, b at 0.75 is not.
        // Numbers are given after b is left out, so c becomes 2, not 3.
        setup.store.update([](CorvelCore::ConversionSettings& settings) {
            settings.crop = CorvelCore::CropRect{0.0f, 0.0f, 0.5f, 1.0f};
        });
        setup.fixture.jobs.waitForIdle();
        setup.find();
        QCOMPARE(setup.store.dustCandidates(), (std::vector<CorvelCore::DustCandidate>{a, c}));
        QCOMPARE(setup.store.dustNumber(a), std::optional<int>(1));
        QCOMPARE(setup.store.dustNumber(c), std::optional<int>(2));
        QVERIFY(!setup.store.dustNumber(b).has_value());
        QCOMPARE(setup.store.dustFound(), 2);
    }

    // Healing keeps the other marks' numbers; undo brings the mark and its
    // number back in one step, redo heals it again.
    void healingOneMark() {
        const CorvelCore::DustCandidate one = speck(0.2f, 0.5f), two = speck(0.5f, 0.5f), three = speck(0.8f, 0.5f);
        DustSetup setup({one, two, three});
        setup.find();
        setup.store.setSelectedSpot(0);
        setup.store.healCandidate(two);
        QCOMPARE(setup.store.dustCandidates(), (std::vector<CorvelCore::DustCandidate>{one, three}));
        QCOMPARE(setup.store.dustNumber(one), std::optional<int>(1));
        // The gap stays: with 2 healed the marks read 1 and 3, so a number already seen on the
        // picture doesn't pass to another speck.
        QCOMPARE(setup.store.dustNumber(three), std::optional<int>(3));
        QCOMPARE(setup.store.dustHealed(), 1);
        QVERIFY(!setup.store.selectedSpot().has_value());
        const std::vector<CorvelCore::Spot>& spots = setup.frame(0)->settings().spots;
        QCOMPARE(spots.size(), 1u);
        // A healed mark becomes a fill spot without a source, whereas a click with the brush gets
        // a suggested one. Its shape comes from the mark: mask and radius are taken over
        // unchanged.
        QVERIFY(spots.front().fill);
        QVERIFY(!spots.front().source.has_value());
        QCOMPARE(spots.front().mask, two.mask);
        QCOMPARE(spots.front().radius, two.radius);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Heal Speck"_s);

        // One undo has to restore two things, the frame's spot list and the store's marks. That
        // canUndo() is false afterwards shows the heal was a single step.
        setup.undo.undo();
        QCOMPARE(setup.store.dustCandidates().size(), 3u);
        QCOMPARE(setup.store.dustNumber(two), std::optional<int>(2));
        QCOMPARE(setup.store.dustHealed(), 0);
        QVERIFY(setup.frame(0)->settings().spots.empty());
        QVERIFY(!setup.undo.canUndo());

        setup.undo.redo();
        QCOMPARE(setup.store.dustCandidates(), (std::vector<CorvelCore::DustCandidate>{one, three}));
        QCOMPARE(setup.store.dustHealed(), 1);
        QCOMPARE(setup.frame(0)->settings().spots.size(), 1u);
    }

    // The marks of the frame on screen are its own: undoing a heal of
    // another frame brings back only that frame's settings.
    void undoOnAnotherFrameLeavesItsMarks() {
        DustSetup setup({speck(0.3f, 0.3f)});
        setup.find();
        setup.store.healCandidate(setup.store.dustCandidates().front());
        setup.fixture.engine.setDust(setup.frame(1)->file(), {speck(0.6f, 0.6f), speck(0.7f, 0.7f)});
        setup.select(1);
        QVERIFY(setup.store.dustCandidates().empty());
        setup.find();
        setup.store.healCandidate(setup.store.dustCandidates().front());
        setup.undo.undo();
        QCOMPARE(setup.store.dustCandidates().size(), 2u);
        QCOMPARE(setup.store.dustHealed(), 0);
        // The undo stack spans both frames, so this reaches frame 0's heal while frame 1 is shown.
        // Frame 0 loses its spot, but the count here must stay 2: a third mark would be a speck of
        // the wrong picture.
        setup.undo.undo();
        QVERIFY(setup.frame(0)->settings().spots.empty());
        QCOMPARE(setup.store.dustCandidates().size(), 2u);
        QCOMPARE(setup.store.dustHealed(), 0);
    }

    void healingAll() {
        DustSetup setup(specks(3));
        // Before a search there are no marks, and healing all of them must not leave an empty undo
        // step.
        setup.store.healAllCandidates();
        QVERIFY(!setup.undo.canUndo());
        setup.find();
        setup.store.healAllCandidates();
        QVERIFY(setup.store.dustCandidates().empty());
        QCOMPARE(setup.store.dustHealed(), 3);
        QCOMPARE(setup.frame(0)->settings().spots.size(), 3u);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Heal Dust"_s);
        QCOMPARE(setup.store.likelyDustNote(), u"3 marked specks healed. Click Find Likely Dust again to look for more."_s);
        setup.undo.undo();
        QCOMPARE(setup.store.dustCandidates().size(), 3u);
        QCOMPARE(setup.store.dustHealed(), 0);
        QVERIFY(setup.frame(0)->settings().spots.empty());
    }

    void theNote() {
        const CorvelCore::DustCandidate only = speck(0.5f, 0.5f);
        DustSetup setup({only});
        QCOMPARE(setup.store.likelyDustNote(),
                 u"Marks specks that look like dust on the film. You choose which to heal."_s);
        setup.find();
        setup.store.dismissCandidate(only);
        QVERIFY(setup.store.dustCandidates().empty());
        QCOMPARE(setup.undo.undoActionName(), u"Unmark Speck"_s);
        QCOMPARE(setup.store.likelyDustNote(), u"1 unmarked. Click Find Likely Dust again to look for more."_s);
        setup.undo.undo();
        QCOMPARE(setup.store.dustCandidates().size(), 1u);

        // One of three healed and two unmarked.
        setup.fixture.engine.setDust(setup.frame(0)->file(), specks(3));
        setup.find();
        // Copied, because each heal or unmark below takes an entry out of the store's list and so
        // shifts the indexes.
        const std::vector<CorvelCore::DustCandidate> marks = setup.store.dustCandidates();
        setup.store.healCandidate(marks[0]);
        setup.store.dismissCandidate(marks[1]);
        setup.store.dismissCandidate(marks[2]);
        QCOMPARE(setup.store.likelyDustNote(),
                 u"1 marked speck healed, 2 unmarked. Click Find Likely Dust again to look for more."_s);

        // A search that finds nothing (the healed speck is covered now).
        setup.fixture.engine.setDust(setup.frame(0)->file(), {marks[0]});
        setup.find();
        // The engine did return a speck, but the spot from the heal above covers it, so it is
        // neither marked nor counted. The note now speaks of this search and no longer of the
        // earlier heal and unmarks.
        QCOMPARE(setup.store.dustFound(), 0);
        QCOMPARE(setup.store.likelyDustNote(),
                 u"No likely dust found at this sensitivity. Raise Sensitivity to look for fainter specks."_s);
    }

    // The marks are made at 50, and half a step either way counts as moved: 50.4 is 0.4 away and
    // doesn't, 50.5 and 49.5 are 0.5 away and do. Rounding to whole steps would miss 49.5, which
    // rounds up to 50.
    void findAgainAfterHalfAStep_data() {
        QTest::addColumn<float>("sensitivity");
        QTest::addColumn<bool>("moved");
        QTest::newRow("50.4") << 50.4f << false;
        QTest::newRow("50.5") << 50.5f << true;
        QTest::newRow("49.5") << 49.5f << true;
    }

    void findAgainAfterHalfAStep() {
        QFETCH(float, sensitivity);
        QFETCH(bool, moved);
        const CorvelCore::DustCandidate only = speck(0.5f, 0.5f);
        DustSetup setup({only});
        setup.find();
        setup.store.setDustSensitivity(sensitivity);
        QCOMPARE(setup.store.dustSensitivityMoved(), moved);
        // The slider stays where the row put it, but with the last mark gone there is nothing left
        // for it to be out of step with.
        setup.store.dismissCandidate(only);
        QVERIFY(!setup.store.dustSensitivityMoved());
    }

    // Ten slider steps 0.04 s apart: one map, 0.06 s after the last.
    void aSliderDragRendersOneMap() {
        DustSetup setup;
        setup.store.setDustVisualize(true);
        for (int i = 1; i <= 10; ++i) {
            // Each pass waits 40 ms, less than the 60 ms a map request waits, and the next value
            // starts the wait afresh. So nothing falls due during the 400 ms of the drag, not even
            // the map asked for by switching the view on.
            setup.settle(40);
            setup.store.setDustSensitivity(50.0f + static_cast<float>(i));
        }
        setup.settle(59);
        QCOMPARE(setup.dustMaps(), 0);
        setup.settle(1);
        QCOMPARE(setup.dustMaps(), 1);
        QVERIFY(!setup.store.dustView().isNull());
        QCOMPARE(setup.lastMapEdge(), setup.store.previewEdge());
        // The same value again asks for nothing.
        setup.store.setDustSensitivity(60.0f);
        setup.settle(1000);
        QCOMPARE(setup.dustMaps(), 1);

        setup.store.setDustVisualize(false);
        QVERIFY(setup.store.dustView().isNull());
        // Switching on asks for a map, and leaving the tab at once must cancel it: a second later
        // the count is still 1.
        setup.store.setDustVisualize(true);
        setup.store.setInspectorTab(0);
        QVERIFY(setup.store.dustView().isNull());
        setup.settle(1000);
        QCOMPARE(setup.dustMaps(), 1);
    }

    // Zoomed in, the map follows the scan's size up to 6144 pixels.
    void theZoomedMapEdge_data() {
        QTest::addColumn<std::uint32_t>("width");
        QTest::addColumn<std::uint32_t>("height");
        QTest::addColumn<std::uint32_t>("edge");
        // The longer side counts. 6000 is below the limit and is used as it is, 8256 is cut to
        // 6144, and 600 is raised to 1600, so the edge has a lower bound too.
        QTest::newRow("6000 × 4000") << 6000u << 4000u << 6000u;
        QTest::newRow("8256 × 5504") << 8256u << 5504u << 6144u;
        QTest::newRow("600 × 400") << 600u << 400u << 1600u;
    }

    void theZoomedMapEdge() {
        QFETCH(std::uint32_t, width);
        QFETCH(std::uint32_t, height);
        QFETCH(std::uint32_t, edge);
        DustSetup setup;
        setup.fixture.engine.setDefaultScan(FakeImageEngine::ScanSpec{.width = width, .height = height});
        setup.open();
        setup.store.setDustVisualize(true);
        setup.settle(60);
        QCOMPARE(setup.lastMapEdge(), setup.store.previewEdge());
        setup.store.setZoom(1.0);
        setup.settle(60);
        QCOMPARE(setup.lastMapEdge(), edge);
    }

    // A map asked for on one frame is dropped once another is shown (still
    // decoding here, so it has no map of its own yet).
    void aMapForALeftFrameIsDropped() {
        DustSetup setup;
        setup.store.setDustVisualize(true);
        // Half of the 60 ms wait: the map is asked for but not yet due when the frame changes.
        setup.settle(30);
        setup.fixture.engine.openLatch().hold();
        setup.store.select(1);
        // This is advance() and not settle(), because waiting for idle jobs can't end while the
        // latch holds the decoding back.
        setup.advance(1000);
        setup.fixture.engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();
        // A map was rendered once, yet no view is set: the result was thrown away because its
        // frame is no longer shown.
        QCOMPARE(setup.dustMaps(), 1);
        QVERIFY(setup.store.dustView().isNull());
    }

    // Close-ups are made only for what lacks one; another exposure makes
    // them all again.
    void closeUps() {
        DustSetup setup({speck(0.7f, 0.7f)});
        setup.store.addSpot(0.3, 0.3);
        setup.store.requestSpotThumbs();
        // The wait is 250 ms: nothing at 249, one engine call at 250. closeupSpots() has an entry
        // for each call, holding the spots asked for in it.
        setup.settle(249);
        QVERIFY(setup.fixture.engine.closeupSpots().empty());
        setup.settle(1);
        QCOMPARE(setup.fixture.engine.closeupSpots().size(), 1u);
        QCOMPARE(setup.fixture.engine.closeupSpots().back().size(), 1u);
        QCOMPARE(setup.store.spotThumbs().size(), 1);
        QVERIFY(setup.store.spotThumbs().contains(RollStore::thumbKey(setup.frame(0)->settings().spots.front())));

        setup.store.addSpot(0.5, 0.5);
        setup.store.requestSpotThumbs();
        setup.settle(250);
        // The second call carries one spot, not two: the first spot already has its close-up under
        // its key, so it is not made again.
        QCOMPARE(setup.fixture.engine.closeupSpots().size(), 2u);
        QCOMPARE(setup.fixture.engine.closeupSpots().back().size(), 1u);
        QCOMPARE(setup.store.spotThumbs().size(), 2);

        // Nothing missing: nothing asked.
        setup.store.requestSpotThumbs();
        setup.settle(1000);
        QCOMPARE(setup.fixture.engine.closeupSpots().size(), 2u);

        // Marks need close-ups too, so one mark and two spots make the last call ask for three.
        setup.find();
        setup.expose(0.5f);
        setup.fixture.jobs.waitForIdle();
        setup.store.requestSpotThumbs();
        QVERIFY(setup.store.spotThumbs().isEmpty());
        setup.settle(250);
        QCOMPARE(setup.fixture.engine.closeupSpots().back().size(), 3u);
        QCOMPARE(setup.store.spotThumbs().size(), 3);
    }

    // A search that ends before the first render after the roll opens
    // marks its specks once the picture is there.
    void aSearchBeforeTheFirstRender() {
        // The render latch must be held before the roll opens, and DustSetup has a frame open from
        // the start, so this test builds the store itself.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"first"_s, {u"f1.tif"_s});
        Latch& renders = fixture.engine.renderLatch();
        renders.hold();
        store.openFolder(folder);
        store.setInspectorTab(3);
        QTRY_VERIFY(store.scan() != nullptr);
        QVERIFY(store.after().isNull());
        fixture.engine.setDust(store.frame()->file(), specks(5));
        store.findDust();
        QTRY_COMPARE(fixture.engine.calls().findDust, 1);
        // When as many jobs are pending as renders wait at the latch, only held renders are left
        // and the search job has ended. Releasing earlier could let a render finish first, and the
        // test would miss its case.
        QTRY_COMPARE(fixture.jobs.pending(), renders.waiting());
        renders.release();
        fixture.jobs.waitForIdle();
        QVERIFY(!store.after().isNull());
        QVERIFY(!store.findingDust());
        QVERIFY(store.dustSearched());
        QCOMPARE(store.dustCandidates().size(), 5u);
        QCOMPARE(store.dustFound(), 5);
    }

    // A search whose frame is left stores nothing but ends `findingDust`.
    void leavingTheFrameDuringASearch() {
        DustSetup setup(specks(5));
        setup.store.findDust();
        // The search hasn't been waited for, so its result arrives with frame 1 shown. It must not
        // appear as frame 1's marks, nor make that frame count as searched.
        setup.store.select(1);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.store.findingDust());
        QVERIFY(setup.store.dustCandidates().empty());
        QVERIFY(!setup.store.dustSearched());
        QCOMPARE(setup.fixture.engine.calls().findDust, 1);
    }

    // Leaving the Heal tab forgets the marks; its undo steps no longer act.
    void leavingTheTabClearsTheMarks() {
        DustSetup setup(specks(2));
        setup.find();
        setup.store.setSelectedSpot(0);
        setup.store.dismissCandidate(setup.store.dustCandidates().front());
        setup.store.setInspectorTab(0);
        QVERIFY(setup.store.dustCandidates().empty());
        QVERIFY(!setup.store.dustSearched());
        QVERIFY(!setup.store.selectedSpot().has_value());
        // The unmark's step is still there but its marks are forgotten. Undoing it must not bring
        // a mark back, and as it did nothing it offers no redo.
        setup.undo.undo();
        QVERIFY(setup.store.dustCandidates().empty());
        QVERIFY(!setup.undo.canRedo());
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustMarksTest)
#include "DustMarksTest.moc"
