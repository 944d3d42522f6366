// The Heal tab's brush and clone tools: spots from clicks and strokes, the
// clone source and its offset, the brush size keys, Escape, and the undo
// steps of the spot edits.
#include <QTest>

#include "EditingSetup.h"

using namespace Qt::StringLiterals;

// Makes Spot usable as a test data column, as keys_data needs. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(CorvelCore::Spot)

namespace {

const std::vector<CorvelCore::Spot>& spotsOf(EditingSetup& setup) {
    return setup.frame(0)->settings().spots;
}

// The fake scan is 600 × 400 and shown whole: displayed and scan
// coordinates are the same.
constexpr float scanLongEdge = 600;

}  // namespace

class DustToolsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void aHealClickAddsOneSpot() {
        EditingSetup setup;
        // The two brush settings end up differently on a heal spot: 80 percent opacity is stored
        // as 0.8, while the feather is left unset.
        setup.store.setBrushOpacity(80);
        setup.store.setBrushFeather(80);
        setup.store.addSpot(0.5, 0.5);
        QCOMPARE(spotsOf(setup).size(), 1u);
        const CorvelCore::Spot spot = spotsOf(setup).front();
        QVERIFY(spot.fill);
        QVERIFY(!spot.exact);
        QCOMPARE(spot.x, 0.5f);
        QCOMPARE(spot.y, 0.5f);
        // The default brush of 12 pixels is stored as a fraction of the long edge: 12 / 600 =
        // 0.02. The suggested source three radii away is then at 0.5 + 0.06 = 0.56.
        QCOMPARE(spot.radius, 12 / scanLongEdge);
        // The fake engine suggests the patch three radii to the right.
        QVERIFY(spot.source.has_value());
        QCOMPARE(spot.source->x, 0.5f + 3 * spot.radius);
        QCOMPARE(spot.source->y, 0.5f);
        QVERIFY(!spot.feather.has_value());
        QCOMPARE(spot.opacity, 0.8f);
        QVERIFY(spot.path.empty());
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Heal"_s);

        setup.undo.undo();
        QVERIFY(spotsOf(setup).empty());
    }

    // Cloning needs a source first; the first clone spot copies from it, the
    // next ones keep its offset.
    void cloneSpotsKeepTheSourceOffset() {
        EditingSetup setup;
        setup.store.setDustTool(DustTool::clone);
        setup.store.addSpot(0.5, 0.5);
        QVERIFY(spotsOf(setup).empty());
        QVERIFY(!setup.undo.canUndo());
        QCOMPARE(setup.store.notice(), u"Clone: first Ctrl-click (or Alt-click) where to copy from"_s);

        // Back to heal, so that the check below can show pickCloneSource() switching to the clone
        // tool by itself.
        setup.store.setDustTool(DustTool::heal);
        setup.store.pickCloneSource(0.2, 0.3);
        QCOMPARE(setup.store.dustTool(), DustTool::clone);
        setup.store.addSpot(0.5, 0.5);
        // The first spot fixed the offset as source minus spot, (0.2 - 0.5, 0.3 - 0.5) = (-0.3,
        // -0.2). At 0.6 the source is therefore 0.3 and not 0.2 again.
        setup.store.addSpot(0.6, 0.5);
        QCOMPARE(spotsOf(setup).size(), 2u);
        const CorvelCore::Spot first = spotsOf(setup)[0];
        const CorvelCore::Spot second = spotsOf(setup)[1];
        QCOMPARE(first.source->x, 0.2f);
        QCOMPARE(first.source->y, 0.3f);
        QVERIFY(first.exact);
        QVERIFY(!first.fill);
        QCOMPARE(second.source->x, first.source->x + 0.1f);
        QCOMPARE(second.source->y, first.source->y);
        // The first spot used up the waiting source; from then on the offset is what the tool
        // remembers.
        QVERIFY(!setup.store.cloneSource().has_value());
        QVERIFY(setup.store.cloneOffset().has_value());
        QCOMPARE(setup.undo.undoActionName(), u"Clone"_s);
    }

    void aSourcePastTheEdgeIsClamped_data() {
        QTest::addColumn<double>("source");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<float>("clamped");
        // The first spot sets the offset to 0.9 - 0.5 = 0.4, which leads from the second at 0.8 to
        // 1.2, clamped to 1. The left row mirrors this: -0.4 from 0.2 gives -0.2, clamped to 0.
        QTest::newRow("right") << 0.9 << 0.5 << 0.8 << 1.0f;
        QTest::newRow("left") << 0.1 << 0.5 << 0.2 << 0.0f;
    }

    void aSourcePastTheEdgeIsClamped() {
        QFETCH(double, source);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(float, clamped);
        EditingSetup setup;
        setup.store.pickCloneSource(source, 0.5);
        // While the source waits the overlay shows it wherever the pointer is.
        const std::optional<QPointF> pending = setup.store.clonePoint(0.3, 0.3);
        QVERIFY(pending.has_value());
        QCOMPARE(static_cast<float>(pending->x()), static_cast<float>(source));
        setup.store.addSpot(first, 0.5);
        setup.store.addSpot(second, 0.5);
        QCOMPARE(spotsOf(setup).back().source->x, clamped);
        // The overlay is shown where the offset leads, not the clamped
        // source: here off the picture, so nowhere.
        QVERIFY(!setup.store.clonePoint(second, 0.5).has_value());
        // Clamping the second spot's source didn't alter the offset: from 0.5 it still leads to
        // the picked source. Source and first spot share y 0.5, so y stays as the pointer has it,
        // 0.4.
        const std::optional<QPointF> inside = setup.store.clonePoint(first, 0.4);
        QVERIFY(inside.has_value());
        QCOMPARE(static_cast<float>(inside->x()), static_cast<float>(source));
        QCOMPARE(static_cast<float>(inside->y()), 0.4f);
    }

    void theFeatherOfCloneSpots_data() {
        QTest::addColumn<float>("feather");
        QTest::addColumn<std::optional<float>>("expected");
        // A feather of 50 is stored as no value, which is different from a stored 0, so the first
        // two rows keep those cases apart. Other values become fractions, 80 as 0.8.
        QTest::newRow("50 is the engine's own") << 50.0f << std::optional<float>();
        QTest::newRow("0") << 0.0f << std::optional<float>(0.0f);
        QTest::newRow("80") << 80.0f << std::optional<float>(0.8f);
    }

    void theFeatherOfCloneSpots() {
        QFETCH(float, feather);
        QFETCH(std::optional<float>, expected);
        EditingSetup setup;
        setup.store.setBrushFeather(feather);
        setup.store.pickCloneSource(0.2, 0.2);
        setup.store.addSpot(0.5, 0.5);
        QCOMPARE(spotsOf(setup).back().feather, expected);
        // Heal spots never get one.
        setup.store.setDustTool(DustTool::heal);
        setup.store.addSpot(0.7, 0.5);
        QVERIFY(!spotsOf(setup).back().feather.has_value());
    }

    // The brush of 12 pixels keeps stroke points 3 pixels (0.005 of the
    // 600-pixel width) apart.
    void strokesAreThinned() {
        EditingSetup setup;
        // Points come every 0.002, or 1.2 pixels. Two steps make 0.004 and are too close, three
        // make 0.006, so the points at 0.1, 0.106, 0.112 and 0.118 are kept. The last one at 0.12
        // lies 0.002 after a kept point and is dropped, so a stroke may end slightly before the
        // drag does.
        std::vector<QPointF> drag;
        for (int i = 0; i <= 10; ++i)
            drag.emplace_back(0.1 + 0.002 * i, 0.5);
        setup.store.addStroke(drag);
        QCOMPARE(spotsOf(setup).size(), 1u);
        const CorvelCore::Spot stroke = spotsOf(setup).front();
        QCOMPARE(stroke.path.size(), 4u);
        QCOMPARE(stroke.x, 0.1f);
        QCOMPARE(stroke.path[1].x, 0.106f);
        QVERIFY(stroke.fill);
        QVERIFY(!stroke.source.has_value());
        QCOMPARE(setup.undo.undoActionName(), u"Heal"_s);
    }

    void shortOrOffScanDrags_data() {
        QTest::addColumn<QList<QPointF>>("drag");
        QTest::addColumn<int>("spots");
        // The farthest point is about 2.4 pixels from the first, less than the 3 pixels kept
        // between stroke points, so the drag thins to one point and is treated as a click.
        QTest::newRow("within a quarter radius") << QList<QPointF>{{0.5, 0.5}, {0.502, 0.5}, {0.504, 0.501}} << 1;
        QTest::newRow("off the scan") << QList<QPointF>{{1.2, 0.5}, {1.3, 0.5}, {1.4, -0.2}} << 0;
        // A single point passed in is no drag and adds nothing, unlike the first row, where
        // several points shrink to one.
        QTest::newRow("a single point") << QList<QPointF>{{0.5, 0.5}} << 0;
    }

    void shortOrOffScanDrags() {
        QFETCH(QList<QPointF>, drag);
        QFETCH(int, spots);
        EditingSetup setup;
        setup.store.addStroke(std::vector<QPointF>(drag.begin(), drag.end()));
        QCOMPARE(static_cast<int>(spotsOf(setup).size()), spots);
        QCOMPARE(setup.undo.undoCount(), spots);
        if (spots == 1) {
            // A click at the first point: a dot with a suggested source.
            const CorvelCore::Spot dot = spotsOf(setup).front();
            QVERIFY(dot.path.empty());
            QCOMPARE(dot.x, 0.5f);
            QVERIFY(dot.source.has_value());
        }
    }

    void theBrushSteps_data() {
        QTest::addColumn<float>("from");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<float>("to");
        // The values fit a factor of 1.2 rounded to whole pixels: 12 gives 14.4, so 14, and from
        // there 16.8, so 17. One step down from 12 gives 10.
        QTest::newRow("up") << 12.0f << QList<int>{1} << 14.0f;
        QTest::newRow("up twice") << 12.0f << QList<int>{1, 1} << 17.0f;
        QTest::newRow("down") << 12.0f << QList<int>{-1} << 10.0f;
        QTest::newRow("not below 4") << 4.0f << QList<int>{-1} << 4.0f;
        QTest::newRow("not above 300") << 290.0f << QList<int>{1} << 300.0f;
        // A step has to be positive to grow the brush; 0 has the same effect as -1.
        QTest::newRow("zero shrinks") << 12.0f << QList<int>{0} << 10.0f;
    }

    void theBrushSteps() {
        QFETCH(float, from);
        QFETCH(QList<int>, steps);
        QFETCH(float, to);
        EditingSetup setup;
        setup.store.setBrushPixels(from);
        for (int step : steps)
            setup.store.stepBrush(step);
        QCOMPARE(setup.store.brushPixels(), to);
    }

    // With a spot selected the keys resize the spot, within 2 to 600 pixels.
    void theKeysResizeTheSelectedSpot() {
        EditingSetup setup;
        setup.store.addSpot(0.5, 0.5);
        setup.store.setSelectedSpot(0);
        setup.store.stepBrush(1);
        // The same factor as for the brush, but without rounding: 12 × 1.2 = 14.4.
        QCOMPARE(spotsOf(setup).front().radius * scanLongEdge, 14.4f);
        // resizeSpot() takes pixels of the scan as well. From 590 a step up would reach 708 and
        // stops at 600; from 2.2 a step down would give about 1.8 and stops at 2. A spot's limits
        // are thus wider than the brush's 4 to 300.
        setup.store.resizeSpot(0, 590);
        setup.store.stepBrush(1);
        QCOMPARE(spotsOf(setup).front().radius * scanLongEdge, 600.0f);
        setup.store.resizeSpot(0, 2.2f);
        setup.store.stepBrush(-1);
        QCOMPARE(spotsOf(setup).front().radius * scanLongEdge, 2.0f);
        QCOMPARE(setup.store.brushPixels(), 12.0f);
    }

    void movingKeepsTheSourceAndDropsTheMask() {
        EditingSetup setup;
        setup.store.addStroke({{0.2, 0.2}, {0.3, 0.2}});
        setup.store.update([](CorvelCore::ConversionSettings& settings) {
            settings.spots.front().source = CorvelCore::Point{0.6f, 0.6f};
            settings.spots.front().mask = CorvelCore::SpotMask{0.1f, 0.1f, 0.3f, 0.3f, 8, 8, "ff"};
        });
        // The move is a shift, added to the spot's position and to its path points: 0.2 + 0.1 =
        // 0.3 and 0.3 + 0.1 = 0.4. The source stays at 0.6, as moveSource() is there for that. The
        // mask describes the old place and would no longer fit the spot, so it has to go.
        setup.store.moveSpot(0, 0.1, 0.05);
        const CorvelCore::Spot moved = spotsOf(setup).front();
        QCOMPARE(moved.x, 0.3f);
        QCOMPARE(moved.y, 0.25f);
        QCOMPARE(moved.path.size(), 2u);
        QCOMPARE(moved.path[1].x, 0.4f);
        QCOMPARE(moved.path[1].y, 0.25f);
        QCOMPARE(moved.source->x, 0.6f);
        QVERIFY(!moved.mask.has_value());
    }

    void removingASpotKeepsTheSelection() {
        EditingSetup setup;
        for (double x : {0.2, 0.4, 0.6})
            setup.store.addSpot(x, 0.5);
        const CorvelCore::Spot third = spotsOf(setup)[2];
        setup.store.setSelectedSpot(2);
        // Removing an earlier spot shifts the list, so the selected index has to drop from 2 to 1
        // to mean the same spot.
        setup.store.removeSpot(0);
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(1));
        QVERIFY(spotsOf(setup)[1] == third);
        QCOMPARE(setup.undo.undoActionName(), u"Remove Spot"_s);

        // One spot is left after this, so a selection kept at index 1 would point past the end of
        // the list.
        setup.store.removeSelectedSpot();
        QVERIFY(!setup.store.selectedSpot().has_value());
        QCOMPARE(spotsOf(setup).size(), 1u);
    }

    // A removal or clearing that changes nothing adds no step and leaves the
    // name of the last one alone.
    void removingNothingNamesNoStep() {
        EditingSetup setup;
        setup.store.addSpot(0.5, 0.5);
        setup.store.removeSpot(5);
        setup.store.removeSpot(-1);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Heal"_s);
        setup.store.clearSpots();
        QCOMPARE(setup.undo.undoActionName(), u"Clear All Spots"_s);
        // The list is already empty, so the count stays at 2: one step for the heal and one for
        // the first clearing.
        setup.store.clearSpots();
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Clear All Spots"_s);
        setup.undo.undo();
        QCOMPARE(spotsOf(setup).size(), 1u);
        QCOMPARE(setup.undo.undoActionName(), u"Heal"_s);
    }

    void escapeCancelsStepByStep() {
        EditingSetup setup;
        setup.store.pickCloneSource(0.2, 0.2);
        setup.store.addSpot(0.5, 0.5);
        setup.store.setSelectedSpot(0);
        // The selection goes first and the clone offset second, one for each call. The returned
        // bool says whether anything was cancelled, so the third call gives false.
        QVERIFY(setup.store.cancelDustTool());
        QVERIFY(!setup.store.selectedSpot().has_value());
        QVERIFY(setup.store.cloneOffset().has_value());
        QVERIFY(setup.store.cancelDustTool());
        QVERIFY(!setup.store.cloneOffset().has_value());
        QVERIFY(!setup.store.cloneSource().has_value());
        QVERIFY(!setup.store.cancelDustTool());
    }

    void switchingBetweenHealAndClone() {
        EditingSetup setup;
        setup.store.addStroke({{0.2, 0.2}, {0.3, 0.2}});
        setup.store.addSpot(0.5, 0.5);
        // Takes the suggested source away from the click, so neither spot has one when it is
        // turned into a clone, and the difference below comes from one being a stroke and the
        // other a dot.
        setup.store.update([](CorvelCore::ConversionSettings& settings) { settings.spots[1].source.reset(); });
        setup.store.setSpotClone(0, true);
        setup.store.setSpotClone(1, true);
        // Turned into a clone, the stroke becomes exact but gets no source; the dot is given one
        // and its fill is switched off.
        QVERIFY(!spotsOf(setup)[0].source.has_value());
        QVERIFY(spotsOf(setup)[0].exact);
        QVERIFY(spotsOf(setup)[1].source.has_value());
        QVERIFY(!spotsOf(setup)[1].fill);
        setup.store.setSpotClone(1, false);
        QVERIFY(spotsOf(setup)[1].source.has_value());
        QVERIFY(spotsOf(setup)[1].fill);
    }

    // Resizes in quick succession are one step; a move right after them is a
    // step of its own.
    void quickResizesUndoTogether() {
        EditingSetup setup;
        setup.store.addSpot(0.5, 0.5);
        setup.advance(1000);
        for (float pixels : {20.0f, 30.0f, 40.0f}) {
            setup.store.resizeSpot(0, pixels);
            setup.advance(100);
        }
        setup.store.moveSpot(0, 0.1, 0);
        // Spot, resizes and move make three steps. The move comes 100 ms after the last resize, as
        // close as the resizes are to each other, so what parts them is the kind of edit and not
        // the time.
        QCOMPARE(setup.undo.undoCount(), 3);
        // Takes back the move alone: x returns to 0.5 and the radius stays at 40 pixels. The next
        // undo passes over 30 and 20 at once, back to 12.
        setup.undo.undo();
        QCOMPARE(spotsOf(setup).front().x, 0.5f);
        QCOMPARE(spotsOf(setup).front().radius * scanLongEdge, 40.0f);
        setup.undo.undo();
        QCOMPARE(spotsOf(setup).front().radius, 12 / scanLongEdge);
    }

    // The new spot's step stays open like a slider's; a move closes its step.
    void aSliderEditJoinsTheHealStep() {
        EditingSetup setup;
        const float exposure = setup.frame(0)->settings().exposure;
        setup.store.addSpot(0.5, 0.5);
        // A pause of 300 ms is still within the time in which a slider edit joins the step, so
        // spot and exposure become one step under the heal's name.
        setup.advance(300);
        setup.expose(0.5f);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Heal"_s);

        setup.store.moveSpot(0, 0.1, 0);
        setup.advance(100);
        setup.expose(0.7f);
        // The slider comes even sooner after the move, 100 ms, and yet gets its own step: heal
        // with exposure, move, exposure.
        QCOMPARE(setup.undo.undoCount(), 3);

        setup.undo.undo();
        setup.undo.undo();
        setup.undo.undo();
        QVERIFY(spotsOf(setup).empty());
        QCOMPARE(setup.frame(0)->settings().exposure, exposure);
    }

    // These edits close their step: the next slider edit is a step of its
    // own.
    void editsThatCloseTheirStep_data() {
        QTest::addColumn<QString>("edit");
        // The row name is also the edit to make: the test branches on it, and a name it doesn't
        // know would run the removal.
        for (const char* edit : {"move", "move source", "hide", "clone", "remove selected"})
            QTest::newRow(edit) << QString::fromLatin1(edit);
    }

    void editsThatCloseTheirStep() {
        QFETCH(QString, edit);
        EditingSetup setup;
        setup.store.addSpot(0.5, 0.5);
        setup.advance(1000);
        if (edit == u"move"_s)
            setup.store.moveSpot(0, 0.1, 0.1);
        else if (edit == u"move source"_s)
            setup.store.moveSource(0, 0.2, 0.2);
        else if (edit == u"hide"_s)
            setup.store.toggleSpotHidden(0);
        else if (edit == u"clone"_s)
            setup.store.setSpotClone(0, true);
        else {
            setup.store.setSelectedSpot(0);
            setup.store.removeSelectedSpot();
        }
        QCOMPARE(setup.undo.undoCount(), 2);
        // Short enough for joining, as the 300 ms in aSliderEditJoinsTheHealStep show, so a third
        // step means that the edit had closed its own.
        setup.advance(100);
        setup.expose(0.5f);
        QCOMPARE(setup.undo.undoCount(), 3);
    }

    void spotEditsOffTheScanOrListChangeNothing() {
        EditingSetup setup;
        setup.store.addSpot(0.5, 0.5);
        const CorvelCore::Spot spot = spotsOf(setup).front();
        // A point off the scan is refused outright here, not clamped as a source reached by the
        // clone offset is.
        setup.store.moveSource(0, 1.5, 0.5);
        setup.store.pickCloneSource(-0.1, 0.5);
        setup.store.toggleSpotHidden(3);
        setup.store.moveSpot(1, 0.1, 0.1);
        setup.store.resizeSpot(-1, 20);
        QVERIFY(spotsOf(setup).front() == spot);
        QVERIFY(!setup.store.cloneSource().has_value());
        QCOMPARE(setup.store.dustTool(), DustTool::heal);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Heal"_s);

        setup.store.toggleSpotHidden(0);
        QVERIFY(spotsOf(setup).front().hidden);
        setup.store.moveSource(0, 0.2, 0.3);
        QCOMPARE(spotsOf(setup).front().source->x, 0.2f);
        QCOMPARE(spotsOf(setup).front().source->y, 0.3f);
    }

    // Without a decoded scan nothing is painted and nothing is shown.
    void nothingWithoutAScan() {
        EditingSetup setup;
        // Held so that frame 1 is selected but stays undecoded until the checks are done; the
        // release at the end lets the decoding finish before the setup goes away.
        setup.fixture.engine.openLatch().hold();
        setup.store.select(1);
        setup.store.addSpot(0.5, 0.5);
        setup.store.addStroke({{0.2, 0.2}, {0.3, 0.2}});
        QVERIFY(setup.frame(1)->settings().spots.empty());
        QVERIFY(!setup.store.displayedPoint(CorvelCore::Point{0.5f, 0.5f}).has_value());
        QVERIFY(!setup.store.displayedSpot(CorvelCore::Spot{.x = 0.5f, .y = 0.5f, .radius = 0.1f, .source = {}}));
        setup.fixture.engine.openLatch().release();
    }

    void displayedSpots() {
        EditingSetup setup;
        const auto shown =
            setup.store.displayedSpot(CorvelCore::Spot{.x = 0.5f, .y = 0.25f, .radius = 0.05f, .source = {}});
        QVERIFY(shown.has_value());
        QCOMPARE(shown->x, 0.5);
        QCOMPARE(shown->y, 0.25);
        QCOMPARE(static_cast<float>(shown->r), 0.05f);
        // Near the right edge the left side gives the radius.
        const auto edge =
            setup.store.displayedSpot(CorvelCore::Spot{.x = 0.99f, .y = 0.5f, .radius = 0.05f, .source = {}});
        // The right side would be at 0.99 + 0.05 = 1.04, off the scan; the left one at 0.94 is on
        // it and still gives 0.05.
        QVERIFY(edge.has_value());
        QCOMPARE(static_cast<float>(edge->r), 0.05f);
        QVERIFY(!setup.store.displayedSpot(CorvelCore::Spot{.x = 1.2f, .y = 0.5f, .radius = 0.05f, .source = {}}));
    }

    void keys_data() {
        QTest::addColumn<CorvelCore::Spot>("spot");
        QTest::addColumn<QString>("key");
        // A spot without a path ends in a bare bar, since the path field is there but empty.
        QTest::newRow("dot") << CorvelCore::Spot{.x = 0.25f, .y = 0.5f, .radius = 0.01f, .source = {}}
                             << u"0.25|0.5|0.01|"_s;
        CorvelCore::Spot stroke{.x = 0.1f, .y = 0.2f, .radius = 0.05f, .source = {}};
        stroke.path = {{0.1f, 0.2f}, {0.3f, 0.4f}};
        QTest::newRow("stroke") << stroke << u"0.1|0.2|0.05|0.1,0.2;0.3,0.4"_s;
    }

    void keys() {
        QFETCH(CorvelCore::Spot, spot);
        QFETCH(QString, key);
        QCOMPARE(RollStore::thumbKey(spot), key);
        // A mark's key is the first two fields of the spot's key, the position alone: 0.25|0.5 for
        // the dot. Radius and strength don't enter into it.
        QCOMPARE(RollStore::dustKey(CorvelCore::DustCandidate{spot.x, spot.y, spot.radius, 1, std::nullopt}),
                 key.section(u'|', 0, 1));
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustToolsTest)
#include "DustToolsTest.moc"
