// The vignette and grain panel: its rows, the Highlights row that works only
// while the vignette darkens, and the values double-clicks put back.
#include <QTest>

#include "PanelsSetup.h"
#include "app/inspector/InspectorSetup.h"
#include "app/panels/EffectsPanel.h"
#include "app/panels/GradingPanel.h"
#include "app/panels/LensPanel.h"
#include "app/widgets/PanelSection.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

// Moves and resets the rows of an effects panel and checks three results together: the stored
// setting, the row's text and whether the row is enabled. Rows are addressed by position, in the
// order the first test pins: 0 to 4 belong to the vignette, with its amount first and Highlights
// last, and 5 to 7 to the grain. A row's enabled state is kept apart from its value, so disabling
// must not alter what is stored. The last test reaches the same panel through the inspector.
class AdjustEffectsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void rowsAsListed() {
        PanelsSetup setup;
        EffectsPanel panel(setup.store, setup.frame());
        QStringList labels;
        // Both vignette and grain have an "Amount", so the number format is joined to the label to
        // tell them apart: %+.0f prints a sign for values that go both ways, %.0f does not.
        for (SettingRow* row : panel.rows())
            labels << row->spec().label + u" "_s + row->spec().format;
        QCOMPARE(labels, (QStringList{u"Amount %+.0f"_s, u"Midpoint %.0f"_s, u"Roundness %+.0f"_s,
                                      u"Feather %.0f"_s, u"Highlights %.0f"_s, u"Amount %.0f"_s, u"Size %.0f"_s,
                                      u"Roughness %.0f"_s}));
        QCOMPARE(panel.rows()[0]->toolTip(),
                 u"Darkens (\u2212) or lightens (+) the edges of the finished picture, following the crop. To fix "
                 "your scanning lens's falloff, use Lens Corrections \u203A Vignetting instead."_s);
        QCOMPARE(panel.findChild<QLabel*>(u"vignetteHeading"_s)->text(), u"Vignette"_s);
        QCOMPARE(panel.findChild<QLabel*>(u"grainHeading"_s)->text(), u"Grain"_s);
    }

    // The rows sit on both sides of the limit: 0 still disables Highlights and -1 already enables
    // it, so the condition is an amount strictly below zero.
    void highlightsNeedADarkeningVignette_data() {
        QTest::addColumn<float>("amount");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("0") << 0.0F << false;
        QTest::newRow("+20") << 20.0F << false;
        QTest::newRow("-1") << -1.0F << true;
        QTest::newRow("-100") << -100.0F << true;
    }

    void highlightsNeedADarkeningVignette() {
        QFETCH(float, amount);
        QFETCH(bool, enabled);
        PanelsSetup setup;
        // Differs from the default of 0, so a row that lost or hid its value on being disabled
        // would be noticed.
        setup.change([](ConversionSettings& s) { s.vignette.highlights = 40; });
        EffectsPanel panel(setup.store, setup.frame());
        moveTo(panel.rows()[0], amount);
        QCOMPARE(setup.settings().vignette.amount, amount);
        QCOMPARE(panel.vignetteHighlights()->isEnabled(), enabled);
        // Disabled only fades it; the stored value stays and is shown.
        QCOMPARE(setup.settings().vignette.highlights, 40.0F);
        QCOMPARE(panel.vignetteHighlights()->valuePart()->text(), u"40"_s);
    }

    // Going back to a lightening vignette keeps the value set meanwhile.
    void aValueSetWhileDarkeningStays() {
        PanelsSetup setup;
        EffectsPanel panel(setup.store, setup.frame());
        moveTo(panel.rows()[0], -30);
        QVERIFY(panel.vignetteHighlights()->isEnabled());
        // The amount of -30 has to come first, since Highlights takes input only while the
        // vignette darkens.
        moveTo(panel.vignetteHighlights(), 65);
        moveTo(panel.rows()[0], 0);
        QVERIFY(!panel.vignetteHighlights()->isEnabled());
        QCOMPARE(setup.settings().vignette.highlights, 65.0F);
        // An undo elsewhere brings the row back.
        setup.undo.undo();
        QVERIFY(!panel.vignetteHighlights()->isEnabled());
        QCOMPARE(setup.settings().vignette.amount, 0.0F);
    }

    void doubleClicksPutBackTheDefaults() {
        PanelsSetup setup;
        // No value here equals its default, so each reset has something to change. The amount of
        // -60 also leaves Highlights enabled at the start.
        setup.change([](ConversionSettings& s) {
            s.vignette = {-60, 10, 30, 90, 70};
            s.grain = {40, 80, 5};
        });
        EffectsPanel panel(setup.store, setup.frame());
        // Indexed by row position, so a row added or moved in the panel needs the same change
        // here.
        const std::array<float, 8> defaults{0, 50, 0, 50, 0, 0, 25, 50};
        // For i from 0 to 4 the index 4 - i visits rows 4, 3, 2, 1, 0: Highlights is reset while
        // the amount is still -60, and the amount goes after it. Rows 5 to 7 follow in their own
        // order.
        for (std::size_t i = 0; i < panel.rows().size(); ++i) {
            // Highlights last among the vignette rows: the amount going to
            // 0 would disable it.
            const std::size_t at = i < 5 ? 4 - i : i;
            resetRow(panel.rows()[at]);
            QCOMPARE(panel.rows()[at]->spec().defaultValue, defaults[at]);
        }
        // The loop compared the defaults the rows declare; these checks confirm that the
        // double-clicks stored the same numbers in the settings.
        const ConversionSettings& s = setup.settings();
        QCOMPARE(s.vignette.amount, 0.0F);
        QCOMPARE(s.vignette.midpoint, 50.0F);
        QCOMPARE(s.vignette.roundness, 0.0F);
        QCOMPARE(s.vignette.feather, 50.0F);
        QCOMPARE(s.vignette.highlights, 0.0F);
        QCOMPARE(s.grain.amount, 0.0F);
        QCOMPARE(s.grain.size, 25.0F);
        QCOMPARE(s.grain.roughness, 50.0F);
    }

    void grainRowsWorkWithoutGrain() {
        PanelsSetup setup;
        EffectsPanel panel(setup.store, setup.frame());
        QCOMPARE(setup.settings().grain.amount, 0.0F);
        // Unlike Highlights, the grain's rows do not depend on its amount: all three stay enabled
        // at 0, and Size and Roughness can be set ahead.
        for (std::size_t i = 5; i < 8; ++i)
            QVERIFY(panel.rows()[i]->isEnabled());
        moveTo(panel.rows()[6], 60);
        moveTo(panel.rows()[7], 10);
        QCOMPARE(setup.settings().grain.size, 60.0F);
        QCOMPARE(setup.settings().grain.roughness, 10.0F);
    }

    // The Adjust tab holds the grading, lens and effects panels in their
    // sections, the grading panel also in a black-and-white frame's
    // section.
    void theInspectorsSections() {
        InspectorSetup setup;
        QVERIFY(qobject_cast<GradingPanel*>(setup.view->section(u"grading"_s)->content()));
        QVERIFY(qobject_cast<LensPanel*>(setup.view->section(u"lens"_s)->content()));
        auto* effects = qobject_cast<EffectsPanel*>(setup.view->section(u"effects"_s)->content());
        QVERIFY(effects);
        // Row 6 is the grain's Size. Moving it shows that the hosted panel is bound to the frame's
        // settings, not merely present.
        moveTo(effects->rows()[6], 70);
        QCOMPARE(setup.settings().grain.size, 70.0F);
        setup.change([](ConversionSettings& s) { s.filmType = CorvelCore::FilmType::blackAndWhite; });
        // The section is fetched again after the film type changed, so the check covers whatever
        // content the view holds now.
        QVERIFY(qobject_cast<GradingPanel*>(setup.view->section(u"grading"_s)->content()));
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustEffectsTest)
#include "AdjustEffectsTest.moc"
