// The Levels panel: its rows, the 0 to 255 scale with its rounding, which
// channel's levels the rows edit, and the double-click defaults.
#include <QTest>

#include "PanelsSetup.h"
#include "app/panels/LevelsPanel.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Levels;

namespace {

// Positions in the panel's rows from top to bottom, matching the order of the table in
// rowsAsSpecified.
enum Row { black, midtones, white, outputBlack, outputWhite };

// Untouched levels as stored, on a scale of 0 to 1: blacks at 0, whites and gamma at 1. The rows
// show these whites as 255.
const Levels standard{0, 1, 1, 0, 1};

}  // namespace

// The settings keep the black and white levels as fractions and the rows show them multiplied by
// 255, so the tests give row values on one scale and check stored values on the other. Midtones is
// the exception: its number is stored as shown.
class AdjustLevelsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Labels, ranges, formats, defaults and tooltips of the five rows and
    // the channel choice.
    void rowsAsSpecified() {
        PanelsSetup setup;
        LevelsPanel panel(setup.store, setup.frame());
        struct Expected {
            QString label;
            float lower, upper;
            QString format;
            float defaultValue;
            QString help;
        };
        // Ranges and defaults are on the rows' scale. Black stops at 254 and White starts at 1,
        // while the two output rows span the whole 0 to 255.
        const Expected expected[] = {
            {u"Black"_s, 0, 254, u"%.0f"_s, 0,
             u"The input level that becomes black. Raise it for deeper blacks; everything darker turns pure black."_s},
            {u"Midtones"_s, 0.2F, 5, u"%.2f"_s, 1,
             u"Above 1 brightens the middle tones, below 1 darkens them; black and white stay where they are."_s},
            {u"White"_s, 1, 255, u"%.0f"_s, 255,
             u"The input level that becomes white. Lower it for brighter highlights; everything brighter turns "
             "pure white."_s},
            {u"Output Black"_s, 0, 255, u"%.0f"_s, 0,
             u"Lifts the darkest tone above black, for a faded, matte print look."_s},
            {u"Output White"_s, 0, 255, u"%.0f"_s, 255,
             u"Brings the brightest tone down from pure white, for softer highlights."_s},
        };
        for (std::size_t i = 0; i < 5; ++i) {
            const SliderRow::Spec& spec = panel.rows()[i]->spec();
            QCOMPARE(spec.label, expected[i].label);
            QCOMPARE(spec.lower, expected[i].lower);
            QCOMPARE(spec.upper, expected[i].upper);
            QCOMPARE(spec.format, expected[i].format);
            QCOMPARE(spec.defaultValue, expected[i].defaultValue);
            // These rows have no coloured track, so the optional gradient must be empty.
            QVERIFY(!spec.gradient);
            QCOMPARE(panel.rows()[i]->toolTip(), expected[i].help);
        }
        QCOMPARE(panel.channel(), Channel::rgb);
        QCOMPARE(panel.channelChoice()->toolTip(),
                 u"RGB sets the levels of all channels together. Red, Green or Blue sets one, to correct a cast in "
                 "the shadows or highlights."_s);
        // The values as formatted: a gamma of 1 appears as 1.00 because of its two decimals.
        const QString shown[] = {u"0"_s, u"1.00"_s, u"255"_s, u"0"_s, u"255"_s};
        for (std::size_t i = 0; i < 5; ++i)
            QCOMPARE(panel.rows()[i]->valuePart()->text(), shown[i]);
    }

    // The shown value is the stored one times 255, rounded to a whole number. 0.5 gives 127.5 and
    // shows 128, -0.5 shows -128, and 0.998 gives 254.49 and shows 254. Nothing is clamped: 1.2
    // shows 306.
    void theScaleRoundsHalvesAwayFromZero_data() {
        QTest::addColumn<float>("stored");
        QTest::addColumn<float>("shown");
        QTest::newRow("0.5") << 0.5F << 128.0F;
        QTest::newRow("0.998") << 0.998F << 254.0F;
        QTest::newRow("0") << 0.0F << 0.0F;
        QTest::newRow("1") << 1.0F << 255.0F;
        QTest::newRow("-0.5") << -0.5F << -128.0F;
        QTest::newRow("1.2") << 1.2F << 306.0F;
    }

    void theScaleRoundsHalvesAwayFromZero() {
        QFETCH(float, stored);
        QFETCH(float, shown);
        float value = stored;
        // Both lambdas refer to the local variable, so a write through the scaled binding can be
        // read straight from it.
        const Panels::Binding<float> inner{[&value] { return value; }, [&value](float v) { value = v; }};
        const Panels::Binding<float> scaled = LevelsPanel::scaled(inner);
        QCOMPARE(scaled.read(), shown);
        scaled.write(100);
        // Writing divides by 255 and doesn't round, so 100 is stored as about 0.392.
        QCOMPARE(value, 100.0F / 255.0F);
    }

    void theRowsShowTheScale() {
        PanelsSetup setup;
        setup.change([](ConversionSettings& s) {
            s.adjustments.levels.rgb.inBlack = 0.5F;
            s.adjustments.levels.rgb.inWhite = 0.998F;
        });
        LevelsPanel panel(setup.store, setup.frame());
        QCOMPARE(panel.rows()[black]->valuePart()->text(), u"128"_s);
        QCOMPARE(panel.rows()[white]->valuePart()->text(), u"254"_s);
        // A later change shows at once.
        setup.change([](ConversionSettings& s) { s.adjustments.levels.rgb.outWhite = 0.4F; });
        // 0.4 times 255 is 102. The change doesn't come from the panel's own rows, so the panel
        // has to pick it up from the settings.
        QCOMPARE(panel.rows()[outputWhite]->valuePart()->text(), u"102"_s);
    }

    // Black 100 with Red chosen stores 100 ÷ 255 in the red levels only;
    // back on RGB the rows show the RGB levels, unchanged.
    void aChannelEditsItsOwnLevels() {
        PanelsSetup setup;
        LevelsPanel panel(setup.store, setup.frame());
        choose(panel.channelChoice(), 1);
        QCOMPARE(panel.channel(), Channel::red);
        moveTo(panel.rows()[black], 100);
        const auto& levels = setup.settings().adjustments.levels;
        QCOMPARE(levels.red.inBlack, 100.0F / 255.0F);
        // The other three channels must still equal the untouched levels, so a write to the wrong
        // one, or to all of them, would fail here.
        QCOMPARE(levels.rgb, standard);
        QCOMPARE(levels.green, standard);
        QCOMPARE(levels.blue, standard);
        QCOMPARE(panel.rows()[black]->valuePart()->text(), u"100"_s);
        // The move of Black is the only step; choosing Red added none.
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);

        choose(panel.channelChoice(), 0);
        QCOMPARE(panel.rows()[black]->valuePart()->text(), u"0"_s);
        moveTo(panel.rows()[midtones], 1.5F);
        // Midtones goes through without the scale, so 1.5 is stored as 1.5, and only in the RGB
        // levels that are now chosen.
        QCOMPARE(setup.settings().adjustments.levels.rgb.gamma, 1.5F);
        QCOMPARE(setup.settings().adjustments.levels.red.gamma, 1.0F);
    }

    // A drag is one step.
    void aDragIsOneStep() {
        PanelsSetup setup;
        LevelsPanel panel(setup.store, setup.frame());
        // Eleven moves from 250 down to 200, set 100 apart on the setup's clock, so the step has
        // to stay open while moves keep coming.
        for (int value = 250; value >= 200; value -= 5) {
            moveTo(panel.rows()[white], static_cast<float>(value));
            setup.editing.advance(100);
        }
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.settings().adjustments.levels.rgb.inWhite, 200.0F / 255.0F);
        setup.undo.undo();
        // The undo goes back to the value before the first move, not to the 205 of the move before
        // the last.
        QCOMPARE(setup.settings().adjustments.levels.rgb.inWhite, 1.0F);
        QCOMPARE(panel.rows()[white]->valuePart()->text(), u"255"_s);
    }

    // A double-click on Midtones puts back 1, on White 255 (stored 1); on a
    // value already at its default it makes no step.
    void doubleClicksPutBackTheDefaults() {
        PanelsSetup setup;
        setup.change([](ConversionSettings& s) {
            s.adjustments.levels.rgb.gamma = 2.2F;
            s.adjustments.levels.rgb.inWhite = 0.5F;
        });
        LevelsPanel panel(setup.store, setup.frame());
        // The setup's own change may count as a step too, so the later counts are taken relative
        // to this one.
        const int steps = setup.undo.undoCount();
        resetRow(panel.rows()[midtones]);
        QCOMPARE(setup.settings().adjustments.levels.rgb.gamma, 1.0F);
        QCOMPARE(panel.rows()[midtones]->valuePart()->text(), u"1.00"_s);
        resetRow(panel.rows()[white]);
        QCOMPARE(setup.settings().adjustments.levels.rgb.inWhite, 1.0F);
        QCOMPARE(panel.rows()[white]->valuePart()->text(), u"255"_s);
        // The clock stands still between the two resets, so they share one step although they
        // change different values.
        QCOMPARE(setup.undo.undoCount(), steps + 1);

        // Without this pause, a step wrongly made by the next two resets could join the previous
        // one and go uncounted. Output Black never left its default, and White was put back to its
        // own just above.
        setup.editing.advance(1000);
        resetRow(panel.rows()[outputBlack]);
        resetRow(panel.rows()[white]);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustLevelsTest)
#include "AdjustLevelsTest.moc"
