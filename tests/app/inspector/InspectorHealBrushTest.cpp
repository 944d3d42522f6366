// The Heal tab's tool and brush: the Heal or Clone choice with its texts,
// the brush rows, and the selected spot's editor with its units (radius in
// scan pixels, feather and opacity on 0–100 scales).
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "HealSetup.h"
#include "app/inspector/HealText.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Spot;

namespace {

// The user's move of a row's slider to `value`.
void move(SliderRow* row, float value) {
    // Emitting the slider's own signal skips mouse geometry and runs whatever the row has
    // connected to it. The value is on the row's shown scale, so an opacity row takes 70 and not
    // 0.7.
    emit row->slider()->valueEdited(value);
}

// `at` counts from 0 while titles count from 1, so spot(setup, 1) is the one titled "Spot 2". The
// index isn't checked: the test must have put in at least at + 1 spots first.
const Spot& spot(const HealSetup& setup, std::size_t at) {
    return setup.settings().spots[at];
}

}  // namespace

// Each slot that needs a panel builds its own HealSetup, so store, undo stack and engine counts
// start fresh and the slots don't depend on each other's order. Checks run both ways: a widget is
// used and the store or settings are read, or the store is changed and the widgets are read.
class InspectorHealBrushTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the other slots and skips them all if it fails, so a missing
    // catalog shows up as one failure.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void spotUnits() {
        // A spot without a feather of its own shows 50, and storing 50 gives no value again, so
        // the default has a single stored form. Other values are divided by 100: 49 becomes 0.49.
        QCOMPARE(HealText::shownFeather(std::nullopt), 50.0F);
        QCOMPARE(HealText::shownFeather(0.3F), 30.0F);
        QCOMPARE(HealText::storedFeather(50), std::optional<float>());
        QCOMPARE(HealText::storedFeather(49), std::optional<float>(0.49F));
        QCOMPARE(HealText::longEdge(std::nullopt), 1.0F);
        // The radius is stored as a fraction of the scan's long edge: 0.004 × 6000 = 24 px.
        QCOMPARE(HealText::spotDetail(heal(0.5F, 0.5F, 0.004F), 6000), u"Heal · 24 px"_s);
        Spot stroke = clone(0.5F, 0.5F, 0.0015F);
        // A path is what turns the wording from "Clone" to "Clone stroke". The size still comes
        // from the radius alone: 0.0015 × 6000 = 9 px, whatever the path's length.
        stroke.path = {{0.4F, 0.5F}, {0.6F, 0.5F}};
        QCOMPARE(HealText::spotDetail(stroke, 6000), u"Clone stroke · 9 px"_s);
        // With a long edge of 1, which is what longEdge gives for an unknown scan, 0.004 × 1
        // rounds to 0 px.
        QCOMPARE(HealText::spotDetail(heal(0.5F, 0.5F, 0.004F), 1), u"Heal · 0 px"_s);
    }

    // Heal shows Brush Radius and Opacity; Clone adds Feather between them
    // and changes the radius help and the instruction.
    void theToolAndTheBrush() {
        HealSetup setup;
        DustPanel* panel = setup.panel();
        QVERIFY(panel);
        BrushSettings* brush = panel->brushSettings();
        QCOMPARE(panel->brushArea()->currentWidget(), brush);
        QVERIFY(!panel->spotEditor());
        // isHidden() asks only whether the row itself was hidden. isVisible() would also be false
        // whenever a parent isn't on screen, and so couldn't tell the rows apart here.
        QVERIFY(brush->featherRow()->isHidden());
        QVERIFY(!brush->radiusRow()->isHidden());
        QVERIFY(!brush->opacityRow()->isHidden());
        QCOMPARE(brush->radiusRow()->valuePart()->text(), u"12 px"_s);
        QVERIFY(brush->radiusRow()->toolTip().contains(u"Heal finds the speck's own outline"_s));
        QCOMPARE(panel->instruction()->text(),
                 u"Click a speck, or drag along a hair or scratch. It's filled to match what's around it."_s);

        // Segment 1 is Clone. `brush` is deliberately not fetched again: the same widget has to
        // change its rows and texts in place when the store's tool changes.
        QTest::mouseClick(panel->toolChoice()->segments()[1], Qt::LeftButton);
        QCOMPARE(setup.store.dustTool(), DustTool::clone);
        QVERIFY(!brush->featherRow()->isHidden());
        QVERIFY(brush->radiusRow()->toolTip().contains(u"each click copies the whole circle"_s));
        QCOMPARE(panel->instruction()->text(),
                 u"First Ctrl-click (or Alt-click) where to copy from, then click or drag. Later spots keep the same "
                 "offset."_s);

        // The brush keeps the shown units in the store: 40 is pixels, 20 and 70 are out of 100. A
        // placed spot differs, as it stores fractions.
        move(brush->radiusRow(), 40);
        move(brush->featherRow(), 20);
        move(brush->opacityRow(), 70);
        QCOMPARE(setup.store.brushPixels(), 40.0F);
        QCOMPARE(setup.store.brushFeather(), 20.0F);
        QCOMPARE(setup.store.brushOpacity(), 70.0F);
        // End takes the slider to its maximum, which pins the upper limit of the radius at 300 px.
        QTest::keyClick(brush->radiusRow()->slider(), Qt::Key_End);
        QCOMPARE(setup.store.brushPixels(), 300.0F);
        // The tool and brush are settings for work to come and don't edit the frame, so none of
        // the changes above may leave an undo step.
        QCOMPARE(setup.undo.undoCount(), 0);

        // The brush lives in the store: another panel shows the same.
        setup.store.setInspectorTab(0);
        setup.store.setInspectorTab(3);
        // The panel is asked for again, since the earlier pointers belong to the one from before
        // the tab change. 300 px is what End set above, and the visible feather row shows that the
        // Clone tool was kept too.
        QCOMPARE(setup.panel()->brushSettings()->radiusRow()->valuePart()->text(), u"300 px"_s);
        QVERIFY(!setup.panel()->brushSettings()->featherRow()->isHidden());
    }

    // Radius 0.004 on a 6000 × 4000 scan is 24 px; 300 px stores 0.05.
    void theSpotRadius() {
        HealSetup setup;
        // The sides differ so that the test can tell which one counts: 0.004 of the long side is
        // 24 px, while the short side would give 16.
        setup.scanSize(6000, 4000);
        setup.spots({heal(0.3F, 0.3F, 0.004F)});
        setup.store.setSelectedSpot(0);
        SpotEditor* editor = setup.panel()->spotEditor();
        QVERIFY(editor);
        QCOMPARE(setup.panel()->brushArea()->currentWidget(), editor);
        QCOMPARE(editor->title()->text(), u"Spot 1"_s);
        QCOMPARE(editor->kind()->text(), u"Heal"_s);
        QCOMPARE(editor->radiusRow()->valuePart()->text(), u"24 px"_s);
        QVERIFY(editor->featherRow()->isHidden());
        QCOMPARE(editor->hint()->text(), u"Drag it on the photo to move it, its knob to resize it. Delete removes it."_s);
        QVERIFY(editor->radiusRow()->toolTip().startsWith(u"This spot's radius"_s));

        // A double-click writes back what is shown: nothing changes.
        const int steps = setup.undo.undoCount();
        QTest::mouseDClick(editor->radiusRow()->valuePart(), Qt::LeftButton);
        QCOMPARE(setup.undo.undoCount(), steps);
        // 24 px goes back to 24 / 6000 = 0.004. The unchanged undo count above also shows that
        // writing an equal value isn't recorded as an edit.
        QCOMPARE(spot(setup, 0).radius, 0.004F);

        QTest::keyClick(editor->radiusRow()->slider(), Qt::Key_End);
        QCOMPARE(spot(setup, 0).radius, 0.05F);
        QCOMPARE(editor->radiusRow()->valuePart()->text(), u"300 px"_s);
        // One key press is one undo step, although it takes the radius from 24 px all the way to
        // 300.
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // Feather 50 is stored as none, 49 as 0.49; opacity 0.85 shows 85 and
    // 100 stores 1.
    void featherAndOpacity() {
        HealSetup setup;
        Spot copy = clone(0.4F, 0.4F, 0.01F);
        copy.opacity = 0.85F;
        // The clone has no feather set, so its editor must show the default 50. The heal in front
        // of it is there to prove, at the end, that edits reach the selected spot only.
        setup.spots({heal(0.2F, 0.2F, 0.01F), copy});
        setup.store.setSelectedSpot(1);
        SpotEditor* editor = setup.panel()->spotEditor();
        QVERIFY(editor);
        QCOMPARE(editor->title()->text(), u"Spot 2"_s);
        QCOMPARE(editor->kind()->text(), u"Clone"_s);
        QVERIFY(!editor->featherRow()->isHidden());
        QCOMPARE(editor->featherRow()->valuePart()->text(), u"50"_s);
        QCOMPARE(editor->opacityRow()->valuePart()->text(), u"85"_s);
        QVERIFY(editor->hint()->text().contains(u", its dashed circle to copy from elsewhere. Delete removes it."_s));

        move(editor->featherRow(), 49);
        QCOMPARE(spot(setup, 1).feather, std::optional<float>(0.49F));
        QCOMPARE(editor->featherRow()->valuePart()->text(), u"49"_s);
        // Back at 50 the feather must be empty again and not 0.5; otherwise the spot would differ
        // from one that was never touched.
        move(editor->featherRow(), 50);
        QCOMPARE(spot(setup, 1).feather, std::optional<float>());
        move(editor->opacityRow(), 100);
        QCOMPARE(spot(setup, 1).opacity, 1.0F);
        QCOMPARE(spot(setup, 0), heal(0.2F, 0.2F, 0.01F));
    }

    void aStrokeAndDone() {
        HealSetup setup;
        Spot stroke = heal(0.5F, 0.5F, 0.01F);
        stroke.path = {{0.4F, 0.5F}, {0.6F, 0.5F}};
        setup.spots({stroke});
        setup.store.setSelectedSpot(0);
        SpotEditor* editor = setup.panel()->spotEditor();
        QCOMPARE(editor->radiusRow()->toolTip(),
                 u"Half this stroke's width, in pixels of the scan. [ and ] change it too."_s);
        // A copy from before the click, so that the later comparison covers every setting: Done
        // may end the selection but must not edit anything.
        const ConversionSettings before = setup.settings();
        QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
        QVERIFY(!setup.store.selectedSpot());
        QVERIFY(!setup.panel()->spotEditor());
        QCOMPARE(setup.panel()->brushArea()->currentWidget(), setup.panel()->brushSettings());
        QCOMPARE(setup.settings(), before);

        // An index that names no spot shows the brush.
        setup.store.setSelectedSpot(4);
        // There is one spot, so 0 is the only index that names one. The panel has to check the
        // index against the spots before it builds an editor.
        QVERIFY(!setup.panel()->spotEditor());
    }

    // The map switch and the sensitivity are the store's; the map is made
    // only while it is shown.
    void theDustMap() {
        HealSetup setup;
        DustPanel* panel = setup.panel();
        // The engine may have made maps before this point, so the test counts from here.
        const int maps = setup.editing.fixture.engine.calls().renderDustView;
        move(panel->sensitivityRow(), 70);
        QCOMPARE(setup.store.dustSensitivity(), 70.0F);
        setup.settle(100);
        // Settling first gives a render that was wrongly started time to be counted. Without it
        // this check could pass too early.
        QCOMPARE(setup.editing.fixture.engine.calls().renderDustView, maps);
        panel->visualizeSwitch()->click();
        QVERIFY(setup.store.dustVisualize());
        setup.settle(100);
        QCOMPARE(setup.editing.fixture.engine.calls().renderDustView, maps + 1);
        // The other direction: a change made in the store has to reach the switch as well.
        setup.store.setDustVisualize(false);
        QVERIFY(!panel->visualizeSwitch()->isChecked());
    }

    // Close-ups are asked for when the panel appears and when the spots
    // change.
    void closeUpsAreAskedFor() {
        HealSetup setup;
        setup.spots({heal(0.3F, 0.3F, 0.01F)});
        setup.settle(250);
        QVERIFY(!setup.editing.fixture.engine.closeupSpots().empty());
        // Close-ups are looked up by a key made from the spot itself and not by its place in the
        // list.
        QVERIFY(setup.store.spotThumbs().contains(RollStore::thumbKey(spot(setup, 0))));
    }
};

#include "support/TestMain.h"
// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it; without
// that the class has no meta-object and the program doesn't link.
TEST_MAIN(InspectorHealBrushTest)
#include "InspectorHealBrushTest.moc"
