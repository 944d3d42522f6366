// The bindings of the adjustment panels' controls: reads follow the frame's
// settings, writes go through the settings update and merge into one
// "Adjustment" step when quick; the channels and their choice.
#include <QTest>

#include "PanelsSetup.h"
#include "app/inspector/InspectorSetup.h"
#include "app/panels/Channel.h"
#include "app/panels/CurvesPanel.h"
#include "app/panels/HslPanel.h"
#include "app/panels/LevelsPanel.h"
#include "app/panels/SettingBinding.h"
#include "app/widgets/PanelSection.h"

using namespace Qt::StringLiterals;
using CorvelCore::Adjustments;
using CorvelCore::ConversionSettings;
using CorvelCore::Levels;
using CorvelCore::LevelsSet;

namespace {

// Exercises the route from a control to a frame's settings and back: a path of member pointers
// names a field, a binding reads and writes it, and the undo stack and recorded saves show what a
// write caused. The tests that depend on time call editing.advance with milliseconds between
// writes instead of waiting. Later tests go through the Channel conversions, whole panels and the
// inspector that hosts them. The path below leads through adjustments, levels and red to gamma,
// which starts at 1.0, so 1.0 means "untouched" in these tests.
const auto gammaPath = Panels::then(
    Panels::then(Panels::then(&ConversionSettings::adjustments, &Adjustments::levels), &LevelsSet::red),
    &Levels::gamma);

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data runs before its namesake and
// supplies the rows that QFETCH reads by column name.
class AdjustBindingsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the other slots. A failure here makes QTest skip them, so a catalog that
    // does not load shows up as one failure.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // A nested path reads and writes the one field it names.
    void aPathReachesItsField() {
        PanelsSetup setup;
        const auto gamma = Panels::settingBinding(setup.store, setup.frame(), gammaPath);
        QCOMPARE(gamma.read(), 1.0F);
        gamma.write(1.5F);
        QCOMPARE(setup.settings().adjustments.levels.red.gamma, 1.5F);
        // The rgb levels hold a field of the same name, so a path that went through the wrong
        // channel would be caught here.
        QCOMPARE(setup.settings().adjustments.levels.rgb.gamma, 1.0F);
        // The binding made before the write returns the new value, so it looks the field up on
        // each read and keeps no copy of the 1.0.
        QCOMPARE(gamma.read(), 1.5F);

        const auto hue = Panels::settingBinding(
            setup.store, setup.frame(),
            Panels::then(Panels::then(&ConversionSettings::adjustments, &Adjustments::hsl), &CorvelCore::Hsl::hue));
        // The field is a vector here, and a write replaces the whole list, not one element.
        hue.write({1, 2});
        QCOMPARE(setup.settings().adjustments.hsl.hue, (std::vector<float>{1, 2}));
    }

    void writesMergeWhenQuick_data() {
        // In milliseconds. The two rows place the merging limit between 300 and 700 without fixing
        // it exactly.
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("steps");
        QTest::newRow("0.3 s apart") << 300 << 1;
        QTest::newRow("0.7 s apart") << 700 << 2;
    }

    void writesMergeWhenQuick() {
        QFETCH(int, gap);
        QFETCH(int, steps);
        PanelsSetup setup;
        const auto gamma = Panels::settingBinding(setup.store, setup.frame(), gammaPath);
        gamma.write(1.2F);
        setup.editing.advance(gap);
        gamma.write(1.4F);
        QCOMPARE(setup.undo.undoCount(), steps);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        // Undoing every step has to end at the start value in both rows: at 300 ms one undo goes
        // from 1.4 to 1.0, at 700 ms the first stops at 1.2 and the second reaches 1.0.
        for (int i = 0; i < steps; ++i)
            setup.undo.undo();
        QCOMPARE(setup.settings().adjustments.levels.red.gamma, 1.0F);
    }

    // Writing the stored value: no step, no edited mark, no render, no save.
    void anEqualWriteDoesNothing() {
        PanelsSetup setup;
        // A baseline, because building the setup may already have rendered; only a rise after the
        // write counts.
        const int renders = setup.editing.fixture.engine.calls().renderView;
        const auto gamma = Panels::settingBinding(setup.store, setup.frame(), gammaPath);
        gamma.write(1.0F);
        // Background jobs and delayed work get their chance to run first. Without these two lines
        // the checks below could pass merely because nothing had happened yet.
        setup.editing.fixture.jobs.waitForIdle();
        setup.editing.advance(2000);
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(!setup.frame()->userEdited());
        QCOMPARE(setup.editing.fixture.engine.calls().renderView, renders);
        QVERIFY(setup.editing.saves.empty());
    }

    // A write goes to the current frame, and reads follow its settings.
    void writesGoToTheCurrentFrame() {
        PanelsSetup setup;
        const std::shared_ptr<Frame> first = setup.frame();
        const auto gamma = Panels::settingBinding(setup.store, first, gammaPath);
        // The selection moves after the binding was made for the first frame. The write therefore
        // has to find its target when it happens, while reads stay with the frame the binding was
        // given.
        setup.editing.select(1);
        gamma.write(2.0F);
        QCOMPARE(setup.editing.frame(1)->settings().adjustments.levels.red.gamma, 2.0F);
        QCOMPARE(first->settings().adjustments.levels.red.gamma, 1.0F);
        QCOMPARE(gamma.read(), 1.0F);
    }

    void channelsFromRawValues_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("channel");  // -1: none
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << 0 << u"RGB"_s;
        QTest::newRow("1") << 1 << 1 << u"Red"_s;
        QTest::newRow("2") << 2 << 2 << u"Green"_s;
        QTest::newRow("3") << 3 << 3 << u"Blue"_s;
        QTest::newRow("4") << 4 << -1 << QString();
        QTest::newRow("-1") << -1 << -1 << QString();
    }

    void channelsFromRawValues() {
        QFETCH(int, raw);
        QFETCH(int, channel);
        QFETCH(QString, label);
        const std::optional<Channel> made = Panels::channelFromRaw(raw);
        // Rows 4 and -1 lie just outside the valid range 0 to 3 and must give no channel. The test
        // then returns, since an empty optional must not be dereferenced.
        QCOMPARE(made.has_value(), channel >= 0);
        if (!made)
            return;
        QCOMPARE(Panels::rawValue(*made), channel);
        QCOMPARE(Panels::channelLabel(*made), label);
    }

    void theChannelChoiceListsEveryChannel() {
        QCOMPARE(Panels::channelFromRaw(2), std::optional(Channel::green));
        std::unique_ptr<Segmented> choice(Panels::channelChoice(Channel::blue, u"help"_s));
        QStringList labels;
        for (const Segmented::Option& option : choice->options())
            labels << option.label;
        QCOMPARE(labels, (QStringList{u"RGB"_s, u"Red"_s, u"Green"_s, u"Blue"_s}));
        QCOMPARE(choice->selection().toInt(), 3);
        QCOMPARE(choice->toolTip(), u"help"_s);
    }

    // Choosing another channel in the Levels and Curves panels writes
    // nothing.
    void changingTheChannelWritesNothing() {
        PanelsSetup setup;
        const ConversionSettings before = setup.settings();
        LevelsPanel levels(setup.store, setup.frame());
        CurvesPanel curves(setup.store, setup.frame());
        // Both panels start on RGB, so beginning with 1 makes every step a real change, and the
        // closing 0 covers the way back.
        for (const int raw : {1, 2, 3, 0}) {
            choose(levels.channelChoice(), raw);
            choose(curves.channelChoice(), raw);
            QCOMPARE(Panels::rawValue(levels.channel()), raw);
            QCOMPARE(Panels::rawValue(curves.channel()), raw);
        }
        setup.editing.advance(2000);
        QCOMPARE(setup.settings(), before);
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(setup.editing.saves.empty());
    }

    // The Adjust tab shows the three panels in their sections as they start;
    // a black-and-white frame has no HSL section; Reset puts a section's
    // settings back.
    void theInspectorHostsThePanels() {
        InspectorSetup setup;
        setup.openAll();
        PanelSection* levels = setup.view->section(u"levels"_s);
        QVERIFY(levels != nullptr);
        QCOMPARE(levels->findChild<QAbstractButton*>(u"reset"_s) != nullptr, true);
        auto* levelsPanel = qobject_cast<LevelsPanel*>(levels->content());
        QVERIFY(levelsPanel != nullptr);
        QCOMPARE(levelsPanel->channel(), Channel::rgb);
        auto* curves = qobject_cast<CurvesPanel*>(setup.view->section(u"curves"_s)->content());
        QVERIFY(curves != nullptr);
        QCOMPARE(curves->channel(), Channel::rgb);
        auto* hsl = qobject_cast<HslPanel*>(setup.view->section(u"hsl"_s)->content());
        QVERIFY(hsl != nullptr);
        QCOMPARE(hsl->mode(), int(HslPanel::saturation));

        // The row counts in 255ths while the setting holds a fraction: 30 is stored as 30 / 255,
        // about 0.118.
        moveTo(levelsPanel->rows()[0], 30);
        QCOMPARE(setup.settings().adjustments.levels.rgb.inBlack, 30.0F / 255.0F);
        setup.editing.advance(1000);
        levels->findChild<QAbstractButton*>(u"reset"_s)->click();
        QCOMPARE(setup.settings().adjustments.levels.rgb.inBlack, 0.0F);
        // The same panel pointer is used after the reset, so the row has to refresh in place as
        // well as the setting.
        QCOMPARE(levelsPanel->rows()[0]->valuePart()->text(), u"0"_s);

        // Sections are looked up anew after this change, as the view may have rebuilt them and the
        // earlier pointers may no longer hold.
        setup.change([](ConversionSettings& s) { s.filmType = CorvelCore::FilmType::blackAndWhite; });
        QVERIFY(setup.view->section(u"hsl"_s) == nullptr);
        QVERIFY(qobject_cast<LevelsPanel*>(setup.view->section(u"levels"_s)->content()) != nullptr);
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustBindingsTest)
#include "AdjustBindingsTest.moc"
