// The Curves panel: the preset menu's title, choosing a preset and its
// undo step, and which curve the editor shows for each channel.
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "PanelsSetup.h"
#include "app/panels/CurveEditor.h"
#include "app/panels/CurvesPanel.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Point;
using Points = std::vector<Point>;

// Drives a Curves panel through its preset menu, channel choice, editor and points binding, then
// compares the settings, the menu's title and the undo stack. Two things are kept apart
// throughout: the title and the presets concern the RGB curve, while the editor and the points
// binding follow the chosen channel. Undo checks rest on how much time passes between writes,
// which editing.advance controls. The declaration below makes the point list known to Qt's
// meta-type system, without which it could not be a column of a data table.
Q_DECLARE_METATYPE(Points)

namespace {

// Returns a reference into the list from CurvePreset::all(), so it relies on that list outliving
// the call.
const CurvePreset& preset(const QString& name) {
    for (const CurvePreset& each : CurvePreset::all())
        if (each.name == name)
            return each;
    // qFatal ends the program, which is why no return follows; a misspelt name stops the run at
    // once.
    qFatal("no such preset");
}

// The user picks a preset from the panel's menu.
void pick(CurvesPanel& panel, const QString& name) {
    // Triggering the action takes the same route as a click in the menu, without opening it. A
    // name that is not in the menu triggers nothing.
    for (QAction* action : panel.presetMenu()->menu()->actions())
        if (action->text() == name)
            action->trigger();
}

// The buttons argument is the state after the event, as Qt reports it: left for a press or a drag,
// none for a release. sendEvent delivers at once, so the result can be checked on the next line.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

// Settings changed before a panel is built test what it starts from; settings changed afterwards
// test that it follows along.
class AdjustCurvesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void presetsAsListed() {
        QStringList names;
        for (const CurvePreset& each : CurvePreset::all())
            names << each.name;
        QCOMPARE(names, (QStringList{u"Linear"_s, u"Less Contrast"_s, u"Medium Contrast"_s, u"More Contrast"_s,
                                     u"Strong Contrast"_s, u"Faded"_s}));
        QCOMPARE(preset(u"Strong Contrast"_s).points, (Points{{0.22F, 0.14F}, {0.5F, 0.5F}, {0.78F, 0.87F}}));
        QCOMPARE(preset(u"Faded"_s).points, (Points{{0, 0.07F}, {0.25F, 0.27F}, {0.75F, 0.76F}, {1, 0.97F}}));
    }

    void theTitleNamesTheMatchingPreset_data() {
        QTest::addColumn<Points>("rgb");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << Points{} << u"Linear"_s;
        // Each y is 0.001 off the preset and still matches, while 0.303 in the next row is 0.003
        // off and does not, so the tolerance lies between the two.
        QTest::newRow("near Less Contrast") << Points{{0.25F, 0.301F}, {0.75F, 0.699F}} << u"Less Contrast"_s;
        QTest::newRow("too far") << Points{{0.25F, 0.303F}, {0.75F, 0.70F}} << u"Custom"_s;
        // The same points in the other order do not match: lists are compared position by
        // position.
        QTest::newRow("reversed") << Points{{0.75F, 0.70F}, {0.25F, 0.30F}} << u"Custom"_s;
        QTest::newRow("Medium") << Points{{0.25F, 0.22F}, {0.75F, 0.78F}} << u"Medium Contrast"_s;
        // The point lies on the diagonal, yet the title is not "Linear", because that preset is
        // the empty list and the number of points has to agree.
        QTest::newRow("one point") << Points{{0.5F, 0.5F}} << u"Custom"_s;
        QTest::newRow("Faded") << Points{{0, 0.07F}, {0.25F, 0.27F}, {0.75F, 0.76F}, {1, 0.97F}} << u"Faded"_s;
    }

    // The title follows the RGB curve whichever channel is shown.
    void theTitleNamesTheMatchingPreset() {
        QFETCH(Points, rgb);
        QFETCH(QString, title);
        PanelsSetup setup;
        CurvesPanel panel(setup.store, setup.frame());
        // Green is shown while the RGB curve changes, so a title taken from the visible channel
        // would fail.
        choose(panel.channelChoice(), 2);
        // The change comes after the panel exists, so the menu's text has to be refreshed and not
        // just set once at construction.
        setup.change([&rgb](ConversionSettings& s) { s.adjustments.curves.rgb = rgb; });
        QCOMPARE(panel.presetTitle(), title);
        QCOMPARE(panel.presetMenu()->text(), title);
    }

    // Pins the wording of the tooltips and the caption and the editor's height; a change to any of
    // them in the panel has to be made here too.
    void controlsAsSpecified() {
        PanelsSetup setup;
        CurvesPanel panel(setup.store, setup.frame());
        QStringList items;
        for (QAction* action : panel.presetMenu()->menu()->actions())
            items << action->text();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.front(), u"Linear"_s);
        QCOMPARE(panel.presetMenu()->toolTip(),
                 u"Starting curves for the RGB curve: less or more contrast, or faded blacks. Adjust the points "
                 "after."_s);
        QCOMPARE(panel.channelChoice()->toolTip(),
                 u"RGB shapes all channels together. Red, Green or Blue bends one, to tint the shadows or "
                 "highlights."_s);
        QCOMPARE(panel.editor()->toolTip(),
                 u"Drag a point up to brighten those tones, down to darken them. Shadows are at the left, "
                 "highlights at the right; the gray shape is the histogram."_s);
        QCOMPARE(panel.editor()->height(), 210);
        QCOMPARE(panel.findChild<QLabel*>(u"curveCaption"_s)->text(),
                 u"Click to add a point, drag to move, double-click or drag off to remove."_s);
    }

    // Each channel shows its own curve in its own colour over its counts.
    void theEditorFollowsTheChannel() {
        PanelsSetup setup;
        setup.change([](ConversionSettings& s) {
            s.adjustments.curves.rgb = {{0.5F, 0.6F}};
            s.adjustments.curves.red = {{0.3F, 0.2F}};
        });
        CurvesPanel panel(setup.store, setup.frame());
        QCOMPARE(panel.editor()->color(), Theme::text());
        QCOMPARE(panel.editor()->channel(), Channel::rgb);
        QCOMPARE(panel.points().read(), (Points{{0.5F, 0.6F}}));
        choose(panel.channelChoice(), 1);
        QCOMPARE(panel.editor()->color(), QColor::fromRgbF(0.95F, 0.35F, 0.35F));
        QCOMPARE(panel.editor()->channel(), Channel::red);
        QCOMPARE(panel.points().read(), (Points{{0.3F, 0.2F}}));
        // Blue was given no points above, so its empty list also shows that nothing is left over
        // from red or RGB.
        choose(panel.channelChoice(), 3);
        QCOMPARE(panel.editor()->color(), QColor::fromRgbF(0.4F, 0.6F, 1.0F));
        QCOMPARE(panel.points().read(), Points{});
        QCOMPARE(CurvesPanel::channelColor(Channel::green), QColor::fromRgbF(0.4F, 0.85F, 0.45F));
        // The editor draws the store's histogram.
        QCOMPARE(panel.editor()->histogram(), setup.store.histogram());
    }

    // "Faded" with Red chosen: the panel shows RGB, the RGB curve is Faded,
    // red stays.
    void aPresetSetsTheRgbCurve() {
        PanelsSetup setup;
        setup.change([](ConversionSettings& s) { s.adjustments.curves.red = {{0.3F, 0.2F}}; });
        CurvesPanel panel(setup.store, setup.frame());
        choose(panel.channelChoice(), 1);
        pick(panel, u"Faded"_s);
        QCOMPARE(panel.channel(), Channel::rgb);
        // The panel's channel and the selection shown in the control are checked separately, since
        // the preset changes the channel without the user touching the control.
        QCOMPARE(panel.channelChoice()->selection().toInt(), 0);
        QCOMPARE(setup.settings().adjustments.curves.rgb, preset(u"Faded"_s).points);
        QCOMPARE(setup.settings().adjustments.curves.red, (Points{{0.3F, 0.2F}}));
        QCOMPARE(panel.presetMenu()->text(), u"Faded"_s);
    }

    // "Curve: Strong Contrast" is its own step; undo brings the previous
    // curve back.
    void aPresetIsANamedStep() {
        PanelsSetup setup;
        setup.change([](ConversionSettings& s) { s.adjustments.curves.rgb = {{0.4F, 0.45F}}; });
        CurvesPanel panel(setup.store, setup.frame());
        // The change above may already have made a step, so the count is compared with this
        // baseline and not with a fixed number.
        const int steps = setup.undo.undoCount();
        pick(panel, u"Strong Contrast"_s);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(setup.undo.undoActionName(), u"Curve: Strong Contrast"_s);
        // One undo has to stop at (0.4, 0.45). An empty curve here would mean that the preset had
        // merged with the change before it.
        setup.undo.undo();
        QCOMPARE(setup.settings().adjustments.curves.rgb, (Points{{0.4F, 0.45F}}));
        QCOMPARE(panel.presetMenu()->text(), u"Custom"_s);
    }

    // The preset already in place: no step, and the last step keeps its
    // name.
    void anUnchangedPresetMakesNoStep() {
        PanelsSetup setup;
        // Gives the undo stack a step named "Adjustment", so that a wrongly renamed last step
        // would be noticed.
        setup.change([](ConversionSettings& s) { s.exposure = 0.5F; });
        CurvesPanel panel(setup.store, setup.frame());
        const int steps = setup.undo.undoCount();
        // Linear is the empty curve, which this frame already has.
        pick(panel, u"Linear"_s);
        QCOMPARE(setup.undo.undoCount(), steps);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // A preset right after a drag is a step of its own; an edit right after
    // the preset joins the preset's step.
    void aPresetStartsAFreshStep() {
        PanelsSetup setup;
        CurvesPanel panel(setup.store, setup.frame());
        // The mouse positions below are fractions of the editor's size, so the panel is sized
        // before that is read.
        panel.resize(300, 400);
        CurveEditor* editor = panel.editor();
        const double w = editor->width();
        const double h = editor->height();
        // The press adds a point at (0.5, 0.5) and the move to a quarter of the height lifts it to
        // y = 1 - 0.25 = 0.75. Adding and dragging together count as one step.
        sendMouse(editor, QEvent::MouseButtonPress, {w / 2, h / 2}, Qt::LeftButton);
        sendMouse(editor, QEvent::MouseMove, {w / 2, h / 4}, Qt::LeftButton);
        sendMouse(editor, QEvent::MouseButtonRelease, {w / 2, h / 4}, Qt::NoButton);
        QCOMPARE(setup.undo.undoCount(), 1);
        // Two ordinary writes this close would merge, so the second step must come from the preset
        // itself and not from the gap.
        setup.editing.advance(200);
        pick(panel, u"More Contrast"_s);
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Curve: More Contrast"_s);
        setup.editing.advance(300);
        // This write arrives 300 ms after the preset and joins its step, which keeps the preset's
        // name.
        panel.points().write({{0.25F, 0.1F}, {0.75F, 0.81F}});
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Curve: More Contrast"_s);
        // Takes back the later edit and the preset together, leaving the one dragged point; the
        // next undo removes that too. Only the number of points is checked, as its exact place
        // depends on pixels.
        setup.undo.undo();
        QCOMPARE(setup.settings().adjustments.curves.rgb.size(), 1u);
        setup.undo.undo();
        QCOMPARE(setup.settings().adjustments.curves.rgb, Points{});
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustCurvesTest)
#include "AdjustCurvesTest.moc"
