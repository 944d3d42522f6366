// The HSL panel: its modes, the bands' rows, tracks and tooltips, and how a
// write completes a short list and keeps a long one's tail.
#include <QTest>

#include "PanelsSetup.h"
#include "app/panels/HslPanel.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using Values = std::vector<float>;

// Lets the test tables hold a list of floats. Qt needs this at global scope, so it stands outside
// the unnamed namespace, and ahead of the first use.
Q_DECLARE_METATYPE(Values)

namespace {

// Positions in the panel's rows and in the stored lists, red 0 to magenta 7. The enum is unscoped
// so that its names can serve directly as indices and ints.
enum Band { red, orange, yellow, green, aqua, blue, purple, magenta };

// hsvHueF gives the hue as a fraction of the circle, so 0.625 becomes 225. For a gray it gives -1,
// which turns into -360 and matches no band.
double hueDegrees(const QColor& colour) {
    return colour.hsvHueF() * 360;
}

// The tolerance is absolute, because QColor rounds its components and a relative one would fail
// near 0. It means 0.05 of a degree for hues but five hundredths of the full range for saturation
// and value, so 0.84 still passes for 0.8. Hues don't wrap here: 359.99 isn't near 0.
bool nearHsl(double a, double b) {
    return std::fabs(a - b) < 0.05;
}

}  // namespace

// The tables and choose() give modes as numbers in the order of the segments: 0 is Hue, 1
// Saturation, 2 Luminance.
class AdjustHslTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void bandsAsListed() {
        QCOMPARE(HslPanel::bands()[0], u"Red"_s);
        QCOMPARE(HslPanel::bands()[4], u"Aqua"_s);
        QCOMPARE(HslPanel::bands()[7], u"Magenta"_s);
        // Band centres in degrees, unevenly spaced: 60 apart around green, but 45 around blue and
        // 30 between red, orange and yellow.
        const std::array<float, 8> hues{0, 30, 60, 120, 180, 225, 270, 300};
        QCOMPARE(HslPanel::hues(), hues);
    }

    // A new panel shows Saturation; the rows follow the mode chosen.
    void aNewPanelShowsSaturation() {
        PanelsSetup setup;
        HslPanel panel(setup.store, setup.frame());
        QCOMPARE(panel.mode(), int(HslPanel::saturation));
        // The panel's mode and the segment shown as selected are checked apart, since one could be
        // right without the other.
        QCOMPARE(panel.modeChoice()->selection().toInt(), 1);
        QStringList labels;
        for (const Segmented::Option& option : panel.modeChoice()->options())
            labels << option.label;
        QCOMPARE(labels, (QStringList{u"Hue"_s, u"Saturation"_s, u"Luminance"_s}));
        QCOMPARE(panel.modeChoice()->toolTip(),
                 u"Hue shifts a color toward its neighbors. Saturation makes it stronger or weaker. Luminance makes "
                 "it brighter or darker."_s);
        for (std::size_t i = 0; i < 8; ++i) {
            SettingRow* row = panel.rows()[i];
            QCOMPARE(row->spec().label, HslPanel::bands()[i]);
            QCOMPARE(row->spec().lower, -100.0F);
            QCOMPARE(row->spec().upper, 100.0F);
            // The plus flag puts a sign on 0 as well, so an untouched band reads +0.
            QCOMPARE(row->spec().format, u"%+.0f"_s);
            QCOMPARE(row->valuePart()->text(), u"+0"_s);
        }
        // The minus in this text is the character U+2212, not a hyphen, and the comparison is
        // exact.
        QCOMPARE(panel.rows()[aqua]->toolTip(),
                 u"Makes the aquas stronger or weaker; −100 turns them gray. Only colors near aqua change."_s);
    }

    // The three rows cover an empty list, a short one and a long one, and each uses another mode,
    // so all three lists get written. In the second, 15, 5, -8 with Orange at -35 becomes 15, -35,
    // -8 and five zeros.
    void writesCompleteTheList_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Values>("stored");
        QTest::addColumn<int>("band");
        QTest::addColumn<float>("value");
        QTest::addColumn<Values>("expected");
        QTest::newRow("Green +20 on none") << 0 << Values{} << int(green) << 20.0F
                                           << Values{0, 0, 0, 20, 0, 0, 0, 0};
        QTest::newRow("Orange -35 on three") << 1 << Values{15, 5, -8} << int(orange) << -35.0F
                                             << Values{15, -35, -8, 0, 0, 0, 0, 0};
        // The ninth and tenth values have no row to show them, yet they must survive a write to
        // the first.
        QTest::newRow("ten keep their tail") << 2 << Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << int(red) << 50.0F
                                             << Values{50, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }

    void writesCompleteTheList() {
        QFETCH(int, mode);
        QFETCH(Values, stored);
        QFETCH(int, band);
        QFETCH(float, value);
        QFETCH(Values, expected);
        PanelsSetup setup;
        // Returns the list that the mode edits. The return type is spelled out because a lambda
        // would otherwise return a copy, and the assignments through it below would be lost.
        auto list = [mode](ConversionSettings& s) -> Values& {
            return mode == 0 ? s.adjustments.hsl.hue : mode == 1 ? s.adjustments.hsl.saturation
                                                                  : s.adjustments.hsl.luminance;
        };
        setup.change([&](ConversionSettings& s) { list(s) = stored; });
        HslPanel panel(setup.store, setup.frame());
        choose(panel.modeChoice(), mode);
        QCOMPARE(panel.mode(), mode);
        // The missing bands show 0.
        for (int i = 0; i < 8; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // Reads the band's binding, not the row's text, so the value isn't rounded for
            // display. With three values stored, bands 3 to 7 must read 0 without reaching past
            // the end of the list.
            QCOMPARE(panel.band(i).read(), at < stored.size() ? stored[at] : 0.0F);
        }
        // Both snapshots are copies, so the move below leaves this one alone, and putting the list
        // back later doesn't touch the stored settings.
        ConversionSettings before = setup.settings();
        moveTo(panel.rows()[static_cast<std::size_t>(band)], value);
        ConversionSettings after = setup.settings();
        QCOMPARE(list(after), expected);
        // The other two lists stay.
        list(after) = list(before);
        // With the edited list put back, the snapshots have to match as a whole, so a stray change
        // elsewhere in the settings would show up as well.
        QCOMPARE(after, before);
    }

    // The Red row's hue track runs 330° → 0° → 30°, the Orange row's starts
    // at 0°; saturation and luminance tracks as specified.
    void theTracks() {
        QList<QColor> track = HslPanel::gradient(HslPanel::hue, red);
        QCOMPARE(track.size(), 3);
        // 30 degrees below red's 0 has to wrap to 330 instead of turning negative.
        QVERIFY(nearHsl(hueDegrees(track[0]), 330));
        QVERIFY(nearHsl(hueDegrees(track[1]), 0));
        QVERIFY(nearHsl(hueDegrees(track[2]), 30));
        QVERIFY(nearHsl(track[1].hsvSaturationF(), 0.8) && nearHsl(track[1].valueF(), 0.9));
        track = HslPanel::gradient(HslPanel::hue, orange);
        QVERIFY(nearHsl(hueDegrees(track[0]), 0));
        QVERIFY(nearHsl(hueDegrees(track[2]), 60));
        track = HslPanel::gradient(HslPanel::hue, magenta);
        // The track reaches 30 degrees to each side of the band's centre, not as far as the next
        // band: magenta at 300 ends at 330, though red lies at 360.
        QVERIFY(nearHsl(hueDegrees(track[2]), 330));

        track = HslPanel::gradient(HslPanel::saturation, blue);
        QCOMPARE(track.size(), 2);
        // The dull end is a gray, which has no hue to compare, so its three channels are checked
        // instead.
        QVERIFY(nearHsl(track[0].redF(), 0.55) && nearHsl(track[0].greenF(), 0.55) && nearHsl(track[0].blueF(), 0.55));
        QVERIFY(nearHsl(hueDegrees(track[1]), 225) && nearHsl(track[1].hsvSaturationF(), 0.9));

        track = HslPanel::gradient(HslPanel::luminance, green);
        QCOMPARE(track.size(), 2);
        QVERIFY(nearHsl(hueDegrees(track[0]), 120) && nearHsl(track[0].valueF(), 0.25) &&
                nearHsl(track[0].hsvSaturationF(), 0.8));
        // The bright end is paler as well as brighter: value rises from 0.25 to 1 while saturation
        // falls from 0.8 to 0.5.
        QVERIFY(nearHsl(track[1].valueF(), 1) && nearHsl(track[1].hsvSaturationF(), 0.5));
    }

    void theTooltips_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("help");
        QTest::newRow("hue") << 0
                             << u"Shifts the yellows toward the neighboring hues, by up to 30°. Only colors near "
                                "yellow change; grays stay."_s;
        QTest::newRow("saturation")
            << 1 << u"Makes the yellows stronger or weaker; −100 turns them gray. Only colors near yellow change."_s;
        QTest::newRow("luminance")
            << 2 << u"Makes the yellows brighter or darker. Only colors near yellow change; grays stay."_s;
    }

    // A mode's rows carry its tooltips and tracks.
    void theTooltips() {
        QFETCH(int, mode);
        QFETCH(QString, help);
        PanelsSetup setup;
        HslPanel panel(setup.store, setup.frame());
        choose(panel.modeChoice(), mode);
        // The expected text is held against the function that builds it and then against the row,
        // so a failure tells a wrong text from a row that wasn't updated.
        QCOMPARE(HslPanel::bandHelp(mode, u"yellow"_s), help);
        QCOMPARE(panel.rows()[yellow]->toolTip(), help);
        // A row's gradient is optional, so the expected track is wrapped to compare like with
        // like.
        QCOMPARE(panel.rows()[yellow]->spec().gradient, std::optional(HslPanel::gradient(mode, yellow)));
    }

    // A double-click zeroes the band in the current mode's list only; a
    // mode change writes nothing.
    void aDoubleClickZeroesOneBand() {
        PanelsSetup setup;
        // Blue has a different value in each list, so a reset that hit the wrong list, or both,
        // would show.
        setup.change([](ConversionSettings& s) {
            s.adjustments.hsl.hue = {0, 0, 0, 0, 0, 12, 0, 0};
            s.adjustments.hsl.luminance = {0, 0, 0, 0, 0, 30, 0, 0};
        });
        HslPanel panel(setup.store, setup.frame());
        const int steps = setup.undo.undoCount();
        // The panel starts in Saturation, so both choices are real changes of mode, and neither
        // may add a step.
        choose(panel.modeChoice(), 2);
        choose(panel.modeChoice(), 0);
        QCOMPARE(setup.undo.undoCount(), steps);
        QCOMPARE(panel.rows()[blue]->valuePart()->text(), u"+12"_s);
        resetRow(panel.rows()[blue]);
        // The reset writes a 0 in blue's place, and the list keeps its eight entries.
        QCOMPARE(setup.settings().adjustments.hsl.hue, (Values{0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(setup.settings().adjustments.hsl.luminance, (Values{0, 0, 0, 0, 0, 30, 0, 0}));
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(panel.rows()[blue]->valuePart()->text(), u"+0"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustHslTest)
#include "AdjustHslTest.moc"
