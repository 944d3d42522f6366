// The colour grading panel: the wheel's presses, drags and double-clicks,
// the tone ranges each keeping their own wheel, and the rows.
#include <QMouseEvent>
#include <QTest>

#include "PanelsSetup.h"
#include "app/panels/ColorWheel.h"
#include "app/panels/GradingPanel.h"

using namespace Qt::StringLiterals;
using CorvelCore::Wheel;

namespace {

// The user's mouse on the wheel, at a point of its own coordinates.
void send(ColorWheel* wheel, QEvent::Type type, QPointF at) {
    // Qt's held buttons describe the state after the event, so a release reports none. Presses,
    // moves and double-clicks report the left button as down, which is what makes a move part of a
    // drag.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, wheel->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns and doesn't take the event over, so the event can live
    // on the stack and the caller can check the result on its next line.
    QCoreApplication::sendEvent(wheel, &event);
}

// A click without a move: both events carry the same point, so the stored tint can come from no
// other.
void press(ColorWheel* wheel, QPointF at) {
    send(wheel, QEvent::MouseButtonPress, at);
    send(wheel, QEvent::MouseButtonRelease, at);
}

// The wheel as the settings hold it, not as the panel draws it, so a check on it proves that the
// edit was written.
const Wheel& shadowsOf(const PanelsSetup& setup) {
    return setup.settings().adjustments.grading.shadows;
}

}  // namespace

class AdjustGradingTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so a catalog that
    // doesn't load gives one failure here.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void aNewPanelShowsShadows() {
        PanelsSetup setup;
        GradingPanel panel(setup.store, setup.frame());
        QCOMPARE(panel.range(), int(GradingPanel::shadows));
        QStringList labels;
        for (const Segmented::Option& option : panel.rangeChoice()->options())
            labels << option.label;
        QCOMPARE(labels, (QStringList{u"Shadows"_s, u"Midtones"_s, u"Highlights"_s, u"Global"_s}));
        // The points used in the tests below rest on this size: the centre is 75, 75 and the rim
        // lies 75 pixels from it.
        QCOMPARE(panel.wheel()->size(), QSize(150, 150));
        QStringList rows;
        for (SettingRow* row : panel.rows())
            rows << row->spec().label + u" "_s + row->valuePart()->text();
        // Each entry joins a label with its shown value, so one comparison covers order, names,
        // values and number formats. Luminance and Balance carry a sign even at 0; the other three
        // don't.
        QCOMPARE(rows, (QStringList{u"Hue 0\u00B0"_s, u"Saturation 0"_s, u"Luminance +0"_s, u"Blending 50"_s,
                                    u"Balance +0"_s}));
        // 360 degrees would be the same angle as 0, so the range ends one short of it.
        QCOMPARE(panel.rows()[0]->spec().upper, 359.0F);
        QCOMPARE(panel.rows()[2]->spec().lower, -100.0F);
    }

    // Hue is the angle counter-clockwise from the right, and y grows downward, so the top is 90
    // and the bottom 270. Saturation is the distance from the centre as a percentage of the
    // radius: x 112.5 is 37.5 of 75 pixels out, which makes 50.
    void presses_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<float>("hue");
        QTest::addColumn<float>("saturation");
        // The centre has no angle; the hue expected there is 0.
        QTest::newRow("centre") << QPointF(75, 75) << 0.0F << 0.0F;
        QTest::newRow("top rim") << QPointF(75, 0) << 90.0F << 100.0F;
        QTest::newRow("left rim") << QPointF(0, 75) << 180.0F << 100.0F;
        QTest::newRow("bottom rim") << QPointF(75, 150) << 270.0F << 100.0F;
        QTest::newRow("halfway right") << QPointF(112.5, 75) << 0.0F << 50.0F;
    }

    // A press alone writes the hue and saturation of its point, as
    // computed.
    void presses() {
        QFETCH(QPointF, at);
        QFETCH(float, hue);
        QFETCH(float, saturation);
        PanelsSetup setup;
        GradingPanel panel(setup.store, setup.frame());
        press(panel.wheel(), at);
        // QCOMPARE allows floats a small relative difference, which shrinks to nothing against 0,
        // so the rows expecting 0 need exactly 0.
        QCOMPARE(shadowsOf(setup).hue, hue);
        QCOMPARE(shadowsOf(setup).saturation, saturation);
        QCOMPARE(panel.wheel()->marker(), ColorWheel::markerAt(hue, saturation, QSizeF(150, 150)));
    }

    void hueJustBelowTheRight() {
        // The point is 74 pixels right of the centre and half a pixel below it, about 0.4 degrees
        // under the horizontal. The hue must wrap to about 359.6 instead of turning negative, and
        // 74 of 75 pixels gives a saturation of about 98.7.
        const ColorWheel::Tint tint = ColorWheel::tintAt(QPointF(149, 75.5), QSizeF(150, 150));
        QVERIFY(tint.hue > 359 && tint.hue < 360);
        QVERIFY(tint.saturation > 98);
    }

    // Outside the disc nothing starts; a drag started inside follows the
    // pointer out, and the saturation stays 100.
    void aDragEndingOutside() {
        PanelsSetup setup;
        GradingPanel panel(setup.store, setup.frame());
        ColorWheel* wheel = panel.wheel();
        // This corner is inside the square widget but about 103 pixels from the centre, well
        // beyond the disc's 75.
        press(wheel, QPointF(2, 2));
        QCOMPARE(shadowsOf(setup).saturation, 0.0F);

        // The drag starts 25 pixels above the centre, then leaves the widget at the top and on the
        // left. Its last point is 135 pixels out at 180 degrees, so the saturation has to be
        // capped.
        send(wheel, QEvent::MouseButtonPress, QPointF(75, 50));
        send(wheel, QEvent::MouseMove, QPointF(75, -40));
        send(wheel, QEvent::MouseMove, QPointF(-60, 75));
        send(wheel, QEvent::MouseButtonRelease, QPointF(-60, 75));
        QCOMPARE(shadowsOf(setup).hue, 180.0F);
        QCOMPARE(shadowsOf(setup).saturation, 100.0F);
        // Press, moves and release make a single step, and the press outside the disc made none.
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // A double-click removes the tint: saturation 0, the marker at the
    // centre, the hue and luminance kept.
    void aDoubleClickRemovesTheTint() {
        PanelsSetup setup;
        // All three values differ from 0, so the checks can tell which of them the double-click
        // clears.
        setup.change([](CorvelCore::ConversionSettings& s) { s.adjustments.grading.shadows = Wheel{210, 60, -15}; });
        GradingPanel panel(setup.store, setup.frame());
        // By the first row of presses_data, a plain press at this point would store hue 0. The 210
        // kept below shows that a double-click isn't handled as a press.
        send(panel.wheel(), QEvent::MouseButtonDblClick, QPointF(75, 75));
        QCOMPARE(shadowsOf(setup).saturation, 0.0F);
        QCOMPARE(shadowsOf(setup).hue, 210.0F);
        QCOMPARE(shadowsOf(setup).luminance, -15.0F);
        QCOMPARE(panel.wheel()->marker(), QPointF(75, 75));
        QCOMPARE(panel.rows()[0]->valuePart()->text(), u"210\u00B0"_s);
        QCOMPARE(panel.rows()[1]->valuePart()->text(), u"0"_s);
    }

    // Each range edits its own wheel; choosing a range writes nothing.
    void rangesKeepTheirOwnValues() {
        PanelsSetup setup;
        GradingPanel panel(setup.store, setup.frame());
        press(panel.wheel(), QPointF(75, 0));
        const int steps = setup.undo.undoCount();
        // Edits close in time can share one undo step. With the clock moved on, a write caused by
        // choosing a range couldn't hide in the press's step.
        setup.editing.advance(1000);
        choose(panel.rangeChoice(), int(GradingPanel::highlights));
        QCOMPARE(panel.range(), int(GradingPanel::highlights));
        QCOMPARE(setup.undo.undoCount(), steps);
        // Highlights is still untouched, so its row reads 0 although the shadows hold 100.
        QCOMPARE(panel.rows()[1]->valuePart()->text(), u"0"_s);
        press(panel.wheel(), QPointF(0, 75));
        moveTo(panel.rows()[2], 30);
        const CorvelCore::ColorGrading& grading = setup.settings().adjustments.grading;
        // The top rim gave the shadows 90 and 100, the left rim gave the highlights 180 and 100.
        // The Luminance move came while Highlights was chosen, so the 30 belongs there alone.
        QCOMPARE(grading.shadows, (Wheel{90, 100, 0}));
        QCOMPARE(grading.highlights, (Wheel{180, 100, 30}));
        QCOMPARE(grading.midtones, Frame::defaultSettings().adjustments.grading.midtones);
        choose(panel.rangeChoice(), int(GradingPanel::shadows));
        QCOMPARE(panel.rows()[0]->valuePart()->text(), u"90\u00B0"_s);
        QCOMPARE(panel.rows()[2]->valuePart()->text(), u"+0"_s);
    }

    // The Hue row rewrites the chosen wheel, keeping its other two values.
    void theHueRowKeepsTheRest() {
        PanelsSetup setup;
        setup.change([](CorvelCore::ConversionSettings& s) { s.adjustments.grading.global = Wheel{10, 40, 5}; });
        GradingPanel panel(setup.store, setup.frame());
        panel.setRange(GradingPanel::global);
        moveTo(panel.rows()[0], 120);
        QCOMPARE(setup.settings().adjustments.grading.global, (Wheel{120, 40, 5}));
        // The wheel has to follow an edit made in a row, just as the rows follow one made on the
        // wheel.
        QCOMPARE(panel.wheel()->marker(), ColorWheel::markerAt(120, 40, QSizeF(150, 150)));
    }

    // Blending and Balance are stored beside the four wheels, not inside one, so no range has to
    // be chosen first.
    void blendingAndBalanceReset() {
        PanelsSetup setup;
        setup.change([](CorvelCore::ConversionSettings& s) {
            s.adjustments.grading.blending = 70;
            s.adjustments.grading.balance = -40;
        });
        GradingPanel panel(setup.store, setup.frame());
        QCOMPARE(panel.rows()[3]->valuePart()->text(), u"70"_s);
        QCOMPARE(panel.rows()[4]->valuePart()->text(), u"-40"_s);
        resetRow(panel.rows()[3]);
        resetRow(panel.rows()[4]);
        QCOMPARE(setup.settings().adjustments.grading.blending, 0.0F);
        QCOMPARE(setup.settings().adjustments.grading.balance, 0.0F);
    }

    // An undo elsewhere redraws the wheel and the rows.
    void followsUndo() {
        PanelsSetup setup;
        GradingPanel panel(setup.store, setup.frame());
        press(panel.wheel(), QPointF(75, 0));
        // The undo doesn't go through the panel, which has to notice the change itself. The press
        // was the only edit, so undoing it brings the marker back to the centre.
        setup.undo.undo();
        QCOMPARE(panel.wheel()->marker(), QPointF(75, 75));
        QCOMPARE(panel.rows()[1]->valuePart()->text(), u"0"_s);
    }
};

#include "support/TestMain.h"
// The Q_OBJECT class is defined in this .cpp, so the .moc below has to be included after it;
// without that the class's meta-object code would be missing at link time.
TEST_MAIN(AdjustGradingTest)
#include "AdjustGradingTest.moc"
