// The inspector's shell: its tabs and the History preference, the sections
// a film type has, the messages without a frame, section resets as undo
// steps, and the open state of sections in the layout.
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "InspectorSetup.h"
#include "app/inspector/HistogramView.h"
#include "app/panels/CurvesPanel.h"
#include "app/panels/GradingPanel.h"
#include "app/panels/HslPanel.h"
#include "app/panels/LevelsPanel.h"
#include "app/viewer/LivePreference.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/PanelSection.h"
#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// Reads the options in the bar's own order, so a comparison with a list checks the order of the
// tabs as well as their names.
QStringList segmentLabels(const Segmented& bar) {
    QStringList labels;
    for (const Segmented::Option& option : bar.options()) labels << option.label;
    return labels;
}

// A section's title is the text of its fold button. The titles come in the order that sections()
// gives, so a moved section fails a comparison just as a missing one does.
QStringList sectionTitles(const InspectorView& view) {
    QStringList titles;
    for (PanelSection* section : view.sections()) titles << section->foldButton()->text();
    return titles;
}

// Looks first for a label named inspectorMessage inside the scroll area's widget. findChild
// searches descendants only, not the widget itself, so the second lookup covers a message label
// that is the widget. With neither, the result is a null string and the caller's comparison fails
// without following a null pointer.
QString message(const InspectorView& view) {
    auto* label = view.scrollArea()->widget()->findChild<QLabel*>(u"inspectorMessage"_s);
    if (!label) label = qobject_cast<QLabel*>(view.scrollArea()->widget());
    return label ? label->text() : QString();
}

}  // namespace

// Each test builds its own setup or fixture with defaults in a temporary folder, so tabs, layouts
// and undo steps don't carry over from one test to the next.
class InspectorShellTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before the other slots and skips them all when it fails, so a catalog that
    // cannot open gives one clear failure.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Four tabs without History, History at the end with it; the stored
    // values are 0, 2, 3, 1 and 4.
    void tabsFollowTheHistoryPreference() {
        InspectorSetup setup;
        InspectorView& view = *setup.view;
        // The defaults file is new and has no showHistory value, so this checks that a missing
        // preference reads as off.
        QVERIFY(!view.showHistory());
        QCOMPARE(segmentLabels(*view.tabBar()), (QStringList{u"Adjust"_s, u"Crop"_s, u"Heal"_s, u"Info"_s}));
        QVERIFY(!view.tabBar()->toolTip().contains(u"History"_s));

        view.setShowHistory(true);
        QCOMPARE(segmentLabels(*view.tabBar()),
                 (QStringList{u"Adjust"_s, u"Crop"_s, u"Heal"_s, u"Info"_s, u"History"_s}));
        QVERIFY(view.tabBar()->toolTip().endsWith(u" History: every saved version."_s));
        // The setter must write the preference through to the defaults; the second inspector below
        // depends on it.
        QCOMPARE(setup.defaults.value(u"showHistory"_s).toBool(), true);
        // Values are not positions: Info is the fourth segment but stores 1. Renumbering them by
        // position would change the meaning of a stored tab.
        QList<int> values;
        for (const InspectorView::Tab& tab : InspectorView::tabs(true)) values << tab.value;
        QCOMPARE(values, (QList<int>{0, 2, 3, 1, 4}));

        // A new inspector reads the stored preference.
        InspectorView again(setup.store, setup.layout, setup.defaults);
        // Nobody called setShowHistory on this inspector, so its fifth tab can only come from the
        // defaults it shares with the first one.
        QVERIFY(again.showHistory());
        QCOMPARE(again.tabBar()->options().size(), 5);
    }

    // The History switch of the Settings window reaches an inspector that
    // is already open.
    void theSettingsSwitchReachesAnOpenInspector() {
        InspectorSetup setup;
        QCOMPARE(setup.view->tabBar()->options().size(), 4);
        // QSettings sends no signal when a value changes, so the test emits the notice itself. The
        // value is written first, so that an inspector reading it on the signal finds the new one.
        setup.defaults.setValue(u"showHistory"_s, true);
        emit LivePreference::shared().changed(u"showHistory"_s);
        QVERIFY(setup.view->showHistory());
        QCOMPARE(setup.view->tabBar()->options().size(), 5);
        setup.defaults.setValue(u"showHistory"_s, false);
        emit LivePreference::shared().changed(u"showHistory"_s);
        QCOMPARE(setup.view->tabBar()->options().size(), 4);
    }

    // Another frame keeps the place in the tab and the panels' own choices;
    // leaving the tab starts them afresh.
    void anotherFrameKeepsThePlaceAndTheChoices() {
        InspectorSetup setup;
        setup.openAll();
        // The setup makes the view 2400 high; at 700 the open sections overflow and there is
        // something to scroll.
        setup.view->resize(320, 700);
        QScrollBar* bar = setup.view->scrollArea()->verticalScrollBar();
        // The scroll range grows only once the layout has settled, so this runs the event loop
        // until it has. A scroll bar clamps its value to the maximum: set too early, 300 would
        // become something smaller.
        QTRY_VERIFY(bar->maximum() > 300);
        bar->setValue(300);
        // The null pointer passed in only carries the panel's type, from which the template
        // argument is deduced. The lookup runs anew at each call, so it holds no pointer to a
        // panel that a tab change has replaced.
        const auto panel = [&]<class Panel>(Panel*) {
            return setup.view->scrollArea()->widget()->findChild<Panel*>();
        };
        // The choices must differ from the starting ones, rgb for Levels and saturation for HSL as
        // the end of the test shows; otherwise keeping them and starting afresh would look the
        // same.
        panel(static_cast<LevelsPanel*>(nullptr))->setChannel(Channel::red);
        panel(static_cast<CurvesPanel*>(nullptr))->setChannel(Channel::blue);
        panel(static_cast<HslPanel*>(nullptr))->setMode(HslPanel::hue);
        panel(static_cast<GradingPanel*>(nullptr))->setRange(GradingPanel::highlights);

        setup.editing.select(1);
        QCOMPARE(setup.store.selected(), 1);
        QCOMPARE(bar->value(), 300);
        QCOMPARE(panel(static_cast<LevelsPanel*>(nullptr))->channel(), Channel::red);
        // The panel's channel and the selected segment are checked apart, because the control
        // could show another channel than the one being edited. Red has the value 1.
        QCOMPARE(panel(static_cast<LevelsPanel*>(nullptr))->channelChoice()->selection().toInt(), 1);
        QCOMPARE(panel(static_cast<CurvesPanel*>(nullptr))->channel(), Channel::blue);
        QCOMPARE(panel(static_cast<HslPanel*>(nullptr))->mode(), int(HslPanel::hue));
        QCOMPARE(panel(static_cast<GradingPanel*>(nullptr))->range(), int(GradingPanel::highlights));

        // Goes to Info and back to Adjust with the same frame selected, so only the change of tab
        // can account for the reset.
        setup.store.setInspectorTab(1);
        setup.store.setInspectorTab(0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(panel(static_cast<LevelsPanel*>(nullptr))->channel(), Channel::rgb);
        QCOMPARE(panel(static_cast<HslPanel*>(nullptr))->mode(), int(HslPanel::saturation));
    }

    // "Roll Details…" of the Info tab asks for the open roll's sheet.
    void infoAsksForTheRollDetails() {
        InspectorSetup setup;
        setup.store.setInspectorTab(1);
        auto* details = setup.view->scrollArea()->widget()->findChild<QAbstractButton*>(u"rollDetails"_s);
        QVERIFY(details != nullptr);
        std::shared_ptr<Roll> asked;
        QObject::connect(setup.view.get(), &InspectorView::rollDetailsRequested,
                         [&](const std::shared_ptr<Roll>& roll) { asked = roll; });
        details->click();
        // Comparing shared pointers checks identity: the signal must carry the very roll the store
        // holds, not an equal copy. If no signal comes, asked stays null.
        QCOMPARE(asked, setup.store.roll());
    }

    // Clicks go by position while the store keeps values: segment 3 is Info and stores 1, segment
    // 1 is Crop and stores 2.
    void choosingInfoStoresOne() {
        InspectorSetup setup;
        // This list is used again after the first click, so the bar must keep its buttons when
        // only the selection changes.
        QList<QAbstractButton*> segments = setup.view->tabBar()->segments();
        QTest::mouseClick(segments[3], Qt::LeftButton);
        QCOMPARE(setup.store.inspectorTab(), 1);
        QVERIFY(setup.view->scrollArea()->widget()->objectName() == u"infoTab"_s);
        QTest::mouseClick(segments[1], Qt::LeftButton);
        QCOMPARE(setup.store.inspectorTab(), 2);
        // Choosing the Crop tab must also turn the store's crop mode on; the stored tab number
        // alone is not enough.
        QVERIFY(setup.store.cropMode());
        QCOMPARE(setup.view->tabBar()->selection().toInt(), 2);
        // A value outside the tabs shows Info.
        setup.store.setInspectorTab(7);
        QCOMPARE(setup.view->scrollArea()->widget()->objectName(), u"infoTab"_s);
    }

    // With History gone, a stored 4 would have no segment to select, so the store itself must fall
    // back to 0 and not just the view.
    void historyOffWhileSelectedSelectsAdjust() {
        InspectorSetup setup;
        setup.view->setShowHistory(true);
        QTest::mouseClick(setup.view->tabBar()->segments()[4], Qt::LeftButton);
        QCOMPARE(setup.store.inspectorTab(), 4);
        QCOMPARE(setup.view->scrollArea()->widget()->objectName(), u"historyTab"_s);
        setup.view->setShowHistory(false);
        QCOMPARE(setup.store.inspectorTab(), 0);
        QCOMPARE(setup.view->tabBar()->options().size(), 4);
        QCOMPARE(setup.view->scrollArea()->widget()->objectName(), u"adjustTab"_s);

        // Off while another tab is selected leaves it.
        setup.view->setShowHistory(true);
        // Tab 3 exists with and without History, so switching the preference off has no reason to
        // move the selection.
        setup.store.setInspectorTab(3);
        setup.view->setShowHistory(false);
        QCOMPARE(setup.store.inspectorTab(), 3);
    }

    void sectionsByFilmType_data() {
        // QFETCH needs FilmType as a metatype, which InspectorSetup.h declares.
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<QStringList>("titles");
        // The three colour types share these thirteen sections. Black and white drops Color, HSL
        // and Color Grading and gains Toning, which makes eleven.
        const QStringList colour{u"Conversion"_s, u"Roll Analysis"_s,    u"Tone"_s,   u"Color"_s, u"Vane Looks"_s,
                                 u"Presets"_s,    u"Levels"_s,           u"Curves"_s, u"HSL"_s,   u"Color Grading"_s,
                                 u"Detail"_s,     u"Lens Corrections"_s, u"Effects"_s};
        QTest::newRow("colour negative") << FilmType::colorNegative << colour;
        QTest::newRow("slide") << FilmType::slide << colour;
        QTest::newRow("positive") << FilmType::positive << colour;
        QTest::newRow("black and white") << FilmType::blackAndWhite
                                         << QStringList{u"Conversion"_s,       u"Roll Analysis"_s, u"Tone"_s,
                                                        u"Vane Looks"_s,       u"Presets"_s,       u"Levels"_s,
                                                        u"Curves"_s,           u"Toning"_s,        u"Detail"_s,
                                                        u"Lens Corrections"_s, u"Effects"_s};
    }

    void sectionsByFilmType() {
        QFETCH(FilmType, type);
        QFETCH(QStringList, titles);
        InspectorSetup setup;
        // The view is already open when the type changes, so the sections must follow the settings
        // and not just be right at construction.
        setup.store.update([type](ConversionSettings& s) { s.filmType = type; });
        QCOMPARE(sectionTitles(*setup.view), titles);
        // section() gives null for a section the film type lacks. Comparing two booleans checks
        // both directions: absent for black and white, present for the other types.
        QCOMPARE(setup.view->section(u"color"_s) == nullptr, type == FilmType::blackAndWhite);
        QCOMPARE(setup.view->section(u"hsl"_s) == nullptr, type == FilmType::blackAndWhite);
    }

    void messagesWithoutAFrame() {
        {
            // InspectorSetup comes with a frame selected, so the empty states need a bare fixture.
            StoreFixture fixture;
            QTemporaryDir dir;
            QSettings defaults(dir.filePath(u"d.conf"_s), QSettings::IniFormat);
            LayoutStore layout(defaults, {}, fixture.dialogs);
            InspectorView view(fixture.store(), layout, defaults);
            QCOMPARE(message(view), u"Open a roll to adjust"_s);
            QVERIFY(view.findChild<QWidget*>(u"inspectorTabs"_s));
            // The view is never shown in this block, so isVisible() would be false in any case.
            // isHidden() tells whether the histogram's container was itself hidden.
            QVERIFY(view.histogram()->parentWidget()->isHidden());

            // A folder with no scans still opens as a roll, but one without a frame; that is what
            // sets the second message apart from the first. Opening runs as jobs, so the checks
            // wait for them.
            fixture.store().openFolder(fixture.makeRoll(u"empty"_s, {u"notes.txt"_s}));
            fixture.jobs.waitForIdle();
            QVERIFY(fixture.store().roll() != nullptr);
            QVERIFY(fixture.store().frame() == nullptr);
            QCOMPARE(message(view), u"No scans to adjust yet"_s);
        }
        InspectorSetup setup;
        // The counterpart: with a frame, the histogram's container is no longer hidden and the
        // Adjust tab replaces the message.
        QVERIFY(!setup.view->histogram()->parentWidget()->isHidden());
        QCOMPARE(setup.view->scrollArea()->widget()->objectName(), u"adjustTab"_s);
    }

    void anUnreadableFrameShowsOnlyInfo() {
        InspectorSetup setup;
        setup.store.setInspectorTab(2);
        // The frame turns unreadable while Crop is open, so the note must replace a tab already on
        // screen. Info, chosen further down, still shows its own content.
        setup.frame()->setUnreadable(u"broken"_s);
        auto* note = setup.view->scrollArea()->widget()->findChild<QLabel*>(u"unreadableNote"_s);
        QVERIFY(note);
        QCOMPARE(note->text(), QString::fromUtf8(InspectorView::unreadableNote));
        setup.store.setInspectorTab(1);
        QCOMPARE(setup.view->scrollArea()->widget()->objectName(), u"infoTab"_s);
    }

    // Every section Reset is one undo step; Lens keeps the roll's flat
    // field.
    void resetsAreOneUndoStep() {
        InspectorSetup setup;
        // All these values must differ from the defaults, or a reset would change nothing and add
        // no undo step to count.
        setup.change([](ConversionSettings& s) {
            s.vignette.amount = -30;
            s.grain.amount = 20;
            s.lens.distortion = 12;
            s.lens.flatField = "roll-field";
            s.adjustments.hsl.saturation = std::vector<float>(8, 40.0F);
        });
        // A copy, since settings() returns a reference to the frame's live settings; a reference
        // would follow each reset and make the comparisons below meaningless.
        const ConversionSettings edited = setup.settings();
        const ConversionSettings& standard = Frame::defaultSettings();

        // Pairs a section's key with a check of the settings after its reset: what must be back to
        // default and what must stay.
        struct Case {
            QString key;
            std::function<bool(const ConversionSettings&)> reset;
        };
        const Case cases[] = {
            {u"effects"_s,
             [&](const ConversionSettings& s) {
                 return s.vignette == standard.vignette && s.grain == standard.grain && s.lens == edited.lens;
             }},
            {u"lens"_s,
             [&](const ConversionSettings& s) {
                 return s.lens.distortion == standard.lens.distortion && s.lens.flatField == edited.lens.flatField;
             }},
            {u"hsl"_s, [&](const ConversionSettings& s) { return s.adjustments.hsl == standard.adjustments.hsl; }},
        };
        // Each round ends with an undo back to the edited settings, so every case starts from the
        // same state whatever its place in the list.
        for (const Case& c : cases) {
            PanelSection* section = setup.view->section(c.key);
            QVERIFY2(section, qPrintable(c.key));
            auto* reset = section->findChild<QAbstractButton*>(u"reset"_s);
            QVERIFY(reset);
            QVERIFY(reset->toolTip().endsWith(u"Ctrl+Z undoes it."_s));
            const int steps = setup.undo.undoCount();
            // Lets the merge window pass before the click. Otherwise the reset could join the step
            // before it and the count would not rise by one.
            setup.editing.advance(1000);
            QTest::mouseClick(reset, Qt::LeftButton);
            QVERIFY2(c.reset(setup.settings()), qPrintable(c.key));
            QCOMPARE(setup.undo.undoCount(), steps + 1);
            setup.undo.undo();
            // Compares the whole settings, so an undo that brings back only part of them fails.
            QCOMPARE(setup.settings(), edited);
        }
        QCOMPARE(setup.view->section(u"lens"_s)->findChild<QAbstractButton*>(u"reset"_s)->toolTip(),
                 u"Puts this section back to its defaults; the roll's flat field stays. Ctrl+Z undoes it."_s);
        // findChild finds hidden widgets too, so this means Detail has no Reset button here, not
        // just an invisible one.
        QVERIFY(!setup.view->section(u"detail"_s)->findChild<QAbstractButton*>(u"reset"_s));
    }

    // Scripted runs name the sections to open: exactly those of the layout
    // open, every other key closed.
    void launchSectionsOpenExactlyThose() {
        InspectorSetup setup;
        // The setup has already shown the view, so it is hidden first and the names are in the
        // store before it is shown again.
        setup.view->hide();
        setup.store.setLaunchSections(TextSet{u"tone"_s, u"levels"_s, u"nonsense"_s});
        setup.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(setup.view.get()));
        const QMap<QString, bool>& sections = setup.layout.current().sections;
        // A name that belongs to no section must not get into the layout.
        QVERIFY(!sections.contains(u"nonsense"_s));
        for (auto it = sections.cbegin(); it != sections.cend(); ++it)
            QCOMPARE(it.value(), it.key() == u"tone"_s || it.key() == u"levels"_s);
        // The fallback is true, so a missing key would fail here: the layout must hold this key as
        // closed.
        QCOMPARE(sections.value(u"conversion.advanced"_s, true), false);
        QVERIFY(setup.view->section(u"tone"_s)->expanded());
        QVERIFY(setup.view->section(u"levels"_s)->expanded());
        QVERIFY(!setup.view->section(u"conversion"_s)->expanded());
    }

    // The open state lives in the layout; a missing key reads open; a click
    // on a fold button changes the layout and the section follows.
    void openStateLivesInTheLayout() {
        InspectorSetup setup;
        QVERIFY(setup.view->section(u"tone"_s)->expanded());
        QVERIFY(!setup.view->section(u"detail"_s)->expanded());
        QTest::mouseClick(setup.view->section(u"detail"_s)->foldButton(), Qt::LeftButton);
        // A missing key would give false here, so true proves that the click wrote to the layout.
        QCOMPARE(setup.layout.current().sections.value(u"detail"_s), true);
        QVERIFY(setup.view->section(u"detail"_s)->expanded());

        // Works on a copy and sets the whole layout back, so the change goes through setCurrent()
        // and the open view can follow it.
        PanelLayout layout = setup.layout.current();
        layout.sections.remove(u"effects"_s);
        setup.layout.setCurrent(layout);
        QVERIFY(setup.view->sectionOpen(u"effects"_s));
        QVERIFY(setup.view->section(u"effects"_s)->expanded());
    }

    // The pane button sits in the tab bar and hides the inspector.
    void paneButtonHidesTheInspector() {
        InspectorSetup setup;
        QCOMPARE(setup.view->paneButton()->objectName(), u"inspectorPane"_s);
        QTest::mouseClick(setup.view->paneButton(), Qt::LeftButton);
        // The button changes the layout's flag, and that flag is what the test reads, not the
        // visibility of the view.
        QVERIFY(!setup.layout.current().showInspector);
    }

    // The histogram shows the store's counts of the last render.
    void histogramFollowsTheStore() {
        InspectorSetup setup;
        // The counts are not zero, so an empty or cleared histogram cannot pass for this one.
        std::vector<std::uint32_t> counts(768, 3);
        setup.store.setHistogram(counts);
        QCOMPARE(setup.view->histogram()->counts(), counts);
    }
};

#include "support/TestMain.h"
// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below,
// after the class.
TEST_MAIN(InspectorShellTest)
#include "InspectorShellTest.moc"
