// The Conversion section: which rows a film type and process version show,
// the update notice and its Update, Auto Convert as one undo step, the
// Advanced fold-out with its values, badge and Reset, and the film base row
// with its swatch and statuses.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "InspectorSetup.h"
#include "app/inspector/AdvancedConversion.h"
#include "app/inspector/BaseSwatch.h"
#include "app/inspector/ConversionSection.h"
#include "app/inspector/FilmBaseRow.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::AnalysisWarning;
using CorvelCore::BalanceMode;
using CorvelCore::BaseSetting;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// The same key serves setSection and the lookups in the layout's sections. It comes from the
// widget's own constant, so the tests and the widget cannot drift apart.
const QString advancedKey = QString::fromLatin1(AdvancedConversion::sectionKey);

// Shown inside the section (the section itself is on screen).
bool shown(const QWidget* widget) {
    // isVisible needs the whole chain of parents on screen, so a row inside a folded body counts
    // as not shown even when nothing hid the row itself. A null widget counts as not shown too, so
    // `!shown(...)` also holds for a part that does not exist.
    return widget && !widget->isHidden() && widget->isVisible();
}

ConversionSection* conversion(InspectorSetup& setup) {
    return setup.section<ConversionSection>(u"conversion"_s);
}

// Goes through the section without a null check, so the Conversion section has to exist before
// this is called.
AdvancedConversion* advanced(InspectorSetup& setup) {
    return conversion(setup)->advanced();
}

// The inspector with the Conversion section and its Advanced fold-out open.
void openConversion(InspectorSetup& setup) {
    // openAll leaves the Advanced fold-out closed, as headerFolds relies on, so it is opened by
    // its own key afterwards.
    setup.openAll();
    setup.layout.setSection(advancedKey, true);
}

// Lets rows shown or built while the inspector is on screen take their
// places, so that a click lands on what it aims at.
void settle() {
    // Showing or adding a row only posts a layout request. Sending the posted events carries those
    // out, and processEvents then handles whatever they led to.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void click(QAbstractButton* button) {
    // mouseClick aims at the middle of the button as it is placed now. A click sent before the
    // layout has run could use a stale position or size.
    settle();
    QTest::mouseClick(button, Qt::LeftButton);
}

void choose(Segmented* segmented, int at) {
    // `at` is the place of the segment from the left, counted from 0, and not the value of an
    // enum: in the film type control 2 is slide.
    click(segmented->segments()[at]);
}

QString valueText(SettingRow* row) {
    return row->valuePart()->text();
}

}  // namespace

// Tests that need the inspector build their own InspectorSetup, so each starts from fresh frames.
// Where a click starts background work, the test waits for the jobs to be idle before it reads
// settings, undo steps or statuses.
class InspectorConversionTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the other slots, and a failure here keeps them from running at
    // all. A missing catalog is then reported once and not as a failure in test after test.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Color to Slide: the Film Base row goes, Slide Color comes with "As
    // shot" for the default balance; the choice is the frame's film type.
    void slideTakesSlideColor() {
        InspectorSetup setup;
        openConversion(setup);
        ConversionSection* section = conversion(setup);
        QVERIFY(section);
        // The starting state is checked first. Without it the later checks could pass on rows that
        // had never been shown or hidden by the choice.
        QCOMPARE(section->filmType()->selection().toInt(), int(FilmType::colorNegative));
        QVERIFY(shown(section->filmBaseRow()));
        QVERIFY(!shown(section->slideColorRow()));
        QVERIFY(!shown(section->updateNotice()));

        choose(section->filmType(), 2);
        QCOMPARE(setup.settings().filmType, FilmType::slide);
        // The choice is kept in two places, the frame's settings and the roll, and both have to
        // follow the click.
        QCOMPARE(setup.store.roll()->chosenFilmType(), std::optional(FilmType::slide));
        QVERIFY(!shown(section->filmBaseRow()));
        QVERIFY(shown(section->slideColorRow()));
        // The slide still stores filmBorder, the default balance. Only the wording differs, so the
        // first segment reads "As shot" without the setting being rewritten.
        QCOMPARE(section->slideColor()->selection().toInt(), int(BalanceMode::filmBorder));
        QVERIFY(section->slideColor()->segments()[0]->isChecked());
        QCOMPARE(section->slideColor()->segments()[0]->text(), u"As shot"_s);
        QVERIFY(!shown(section->neutralNote()));

        choose(section->slideColor(), 1);
        QCOMPARE(setup.settings().balance, BalanceMode::autoLevels);
        // Leaving slide for the fourth type hides Slide Color again but does not bring the Film
        // Base row back, so hiding one row is not the same as showing the other.
        choose(section->filmType(), 3);
        QVERIFY(!shown(section->slideColorRow()));
        QVERIFY(!shown(section->filmBaseRow()));
    }

    // A slide made with process 2 has the notice and no Slide Color; Update
    // moves it on in one step and both follow.
    void updateBringsSlideColor() {
        InspectorSetup setup;
        openConversion(setup);
        // Film type and process version change together, so the section never has to show a slide
        // of the current process on the way to the state under test.
        setup.change([](ConversionSettings& s) {
            s.filmType = FilmType::slide;
            s.processVersion = 2;
        });
        ConversionSection* section = conversion(setup);
        QVERIFY(shown(section->updateNotice()));
        QVERIFY(!shown(section->slideColorRow()));
        QCOMPARE(section->updateText()->text(), Inspector::updateNote(setup.settings()));
        QVERIFY(section->updateText()->text().endsWith(u" Updating may change this frame's look."_s));
        QCOMPARE(section->updateButton()->toolTip(),
                 u"Moves this frame to the current conversion. Its look may change; Ctrl+Z undoes it."_s);

        // Counted after the change above, which may have added steps of its own, so that the
        // difference below belongs to Update alone.
        const int steps = setup.undo.undoCount();
        click(section->updateButton());
        // The click hands work to the job queue. The version, the undo step and the rows are read
        // only once that work has ended.
        setup.editing.fixture.jobs.waitForIdle();
        QCOMPARE(setup.settings().processVersion, 3u);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(setup.undo.undoActionName(), u"Update to Current Conversion"_s);
        QVERIFY(!shown(section->updateNotice()));
        QVERIFY(shown(section->slideColorRow()));
    }

    // A picked gray adds the eyedropper note under Slide Color; forgetting
    // it removes the note.
    void pickedGrayNote() {
        InspectorSetup setup;
        openConversion(setup);
        setup.change([](ConversionSettings& s) {
            s.filmType = FilmType::slide;
            s.neutralPoint = CorvelCore::Point{0.4F, 0.5F};
        });
        ConversionSection* section = conversion(setup);
        QVERIFY(shown(section->neutralNote()));
        // A picked gray adds a note but does not lock the balance: the control stays usable beside
        // it.
        QVERIFY(section->slideColor()->isEnabled());
        // The point is an optional, and emptying it is what counts as forgetting the gray. A point
        // at (0, 0) would still be a picked one.
        setup.change([](ConversionSettings& s) { s.neutralPoint.reset(); });
        QVERIFY(!shown(section->neutralNote()));
    }

    // Auto Convert then Ctrl+Z: the previous settings, tone included, in one
    // step.
    void autoConvertIsOneStep() {
        InspectorSetup setup;
        openConversion(setup);
        // Several tone values are moved off their defaults, so that there is something for Auto
        // Convert to replace and for undo to bring back.
        setup.change([](ConversionSettings& s) {
            s.exposure = 1.25F;
            s.contrast = 30;
            s.saturation = -20;
            s.blackPercentile = 0.6F;
        });
        // A copy and not a reference, because it has to keep the old values while the frame's
        // settings are replaced.
        const ConversionSettings before = setup.settings();
        const int steps = setup.undo.undoCount();
        PillButton* button = conversion(setup)->autoConvertButton();
        QCOMPARE(button->text(), u"Auto Convert"_s);
        QCOMPARE(button->systemImage(), std::optional(u"wand.and.stars"_s));
        QCOMPARE(button->toolTip(), ConversionSection::autoConvertHelp());
        QVERIFY(button->toolTip().endsWith(u"lens corrections and dust spots. Ctrl+Z undoes it."_s));

        click(button);
        setup.editing.fixture.jobs.waitForIdle();
        // That something changed is not enough, as a new exposure alone would do. Saturation going
        // from -20 to 0 shows that the earlier tone was really dropped.
        QVERIFY(setup.settings() != before);
        QCOMPARE(setup.settings().saturation, 0.0F);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(setup.undo.undoActionName(), u"Auto Convert"_s);
        setup.undo.undo();
        // Comparing the whole struct also catches a field that Auto Convert touches but undo
        // forgets.
        QCOMPARE(setup.settings(), before);
    }

    // On an older process Auto Convert moves the frame to the current one,
    // keeping the roll measures and the stock.
    void autoConvertMovesToCurrentProcess() {
        InspectorSetup setup;
        openConversion(setup);
        // The roll measures and the stock get values that are set on purpose, so that keeping them
        // can be told apart from falling back to empty fields.
        setup.change([](ConversionSettings& s) {
            s.processVersion = 2;
            s.slopes = CorvelCore::Rgb{1.1F, 1.0F, 0.9F};
            s.rollRange = 2.2F;
            s.filmStock = "Portra 400";
            s.exposure = 0.5F;
        });
        ConversionSection* section = conversion(setup);
        QVERIFY(shown(section->updateNotice()));
        click(section->autoConvertButton());
        setup.editing.fixture.jobs.waitForIdle();
        const ConversionSettings& now = setup.settings();
        QCOMPARE(now.processVersion, 3u);
        // These fields are optionals and are compared as such: a measure that got lost shows up as
        // empty and cannot pass for a number.
        QCOMPARE(now.slopes, std::optional(CorvelCore::Rgb{1.1F, 1.0F, 0.9F}));
        QCOMPARE(now.rollRange, std::optional(2.2F));
        QCOMPARE(now.filmStock, std::optional<std::string>("Portra 400"));
        QVERIFY(!shown(section->updateNotice()));
    }

    // negativeRows stands for three rows at once: Auto Exposure, Shadow Clip and Highlight Clip.
    // The exposure text is expected for each type, including those that hide the row.
    void advancedDefaults_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<bool>("negativeRows");
        QTest::addColumn<bool>("balance");
        QTest::addColumn<bool>("border");
        QTest::addColumn<QString>("exposure");
        QTest::addColumn<QString>("note");
        const QString negative = u"How the negative is measured. Most frames never need these."_s;
        QTest::newRow("color") << FilmType::colorNegative << true << true << true << u"60"_s << negative;
        // Black and white differs from color in two ways: it has no balance row, and its Auto
        // Exposure shows 0 where the other types show 60.
        QTest::newRow("black and white") << FilmType::blackAndWhite << true << false << true << u"0"_s << negative;
        QTest::newRow("slide") << FilmType::slide << false << false << true << u"60"_s
                               << u"How the picture is measured. Most frames never need these."_s;
        QTest::newRow("positive") << FilmType::positive << false << false << false << u"60"_s
                                  << u"A positive is used as it was scanned: nothing here changes it."_s;
    }

    // Default settings: the shown values, the rows of the film type, no
    // badge and no Reset.
    void advancedDefaults() {
        QFETCH(FilmType, type);
        QFETCH(bool, negativeRows);
        QFETCH(bool, balance);
        QFETCH(bool, border);
        QFETCH(QString, exposure);
        QFETCH(QString, note);
        InspectorSetup setup;
        openConversion(setup);
        // The type changes while the fold-out is already open, so this checks that the rows follow
        // a live change and not only how they are first built.
        setup.change([type](ConversionSettings& s) { s.filmType = type; });
        AdvancedConversion* fold = advanced(setup);
        QVERIFY(fold->open());
        QVERIFY(shown(fold->methodRow()));
        QCOMPARE(fold->method()->text(), u"Modern (Balanced)"_s);
        QCOMPARE(shown(fold->balanceRow()), balance);
        QCOMPARE(shown(fold->autoExposure()), negativeRows);
        QCOMPARE(shown(fold->shadowClip()), negativeRows);
        QCOMPARE(shown(fold->highlightClip()), negativeRows);
        QCOMPARE(shown(fold->borderBuffer()), border);
        // The value texts are checked for hidden rows as well. A row therefore has to keep its
        // value up to date while its film type hides it, not only once it is shown.
        QCOMPARE(valueText(fold->autoExposure()), exposure);
        QCOMPARE(valueText(fold->shadowClip()), u"0.10%"_s);
        QCOMPARE(valueText(fold->highlightClip()), u"0.10%"_s);
        QCOMPARE(valueText(fold->borderBuffer()), u"6%"_s);
        QCOMPARE(fold->footNote()->text(), note);
        QVERIFY(!shown(fold->changedBadge()));
        QVERIFY(!shown(fold->resetButton()));
    }

    // The three value mappings and the balance choice write the stored
    // fields.
    void advancedWritesTheSettings() {
        InspectorSetup setup;
        openConversion(setup);
        AdvancedConversion* fold = advanced(setup);
        // Emitting the signal by hand tests the wiring without a drag. Highlight Clip is counted
        // from the top of the range: 0.5 is stored as 100 - 0.5 = 99.5.
        emit fold->highlightClip()->valueChanged(0.5F);
        QCOMPARE(setup.settings().whitePercentile, 99.5F);
        // The border is shown in percent and stored as a fraction, so 10 becomes 0.1. Shadow Clip,
        // below, is stored as it is shown.
        emit fold->borderBuffer()->valueChanged(10);
        QCOMPARE(setup.settings().analysisMargin, 0.1F);
        emit fold->shadowClip()->valueChanged(0.5F);
        QCOMPARE(setup.settings().blackPercentile, 0.5F);
        // The texts take the mapping the other way: 99.5 is shown as 0.50% and 0.1 as 10%. An
        // error in only one direction would show here.
        QCOMPARE(valueText(fold->highlightClip()), u"0.50%"_s);
        QCOMPARE(valueText(fold->borderBuffer()), u"10%"_s);
        QVERIFY(shown(fold->changedBadge()));

        fold->balance()->setCurrentIndex(1);
        // QComboBox sends activated only when the user picks an entry, not on setCurrentIndex. The
        // signal is therefore emitted by hand after the index is set.
        emit fold->balance()->activated(1);
        QCOMPARE(setup.settings().balance, BalanceMode::autoLevels);
        QCOMPARE(fold->balance()->currentText(), u"Auto levels"_s);
    }

    // A double-click on Auto Exposure stores the shown default and so counts
    // as changed; Reset makes the field absent again, one undo step.
    void doubleClickStoresAutoExposure() {
        InspectorSetup setup;
        openConversion(setup);
        AdvancedConversion* fold = advanced(setup);
        // The row shows 60 while the field is empty, so the number on screen does not tell whether
        // a value is stored.
        QVERIFY(!setup.settings().autoExposure);
        settle();
        QTest::mouseDClick(fold->autoExposure()->valuePart(), Qt::LeftButton);
        // The badge depends on the field being present and not on its value: a stored 60 equals
        // the shown default and still counts as changed.
        QCOMPARE(setup.settings().autoExposure, std::optional(60.0F));
        QVERIFY(shown(fold->changedBadge()));
        QCOMPARE(fold->changedBadge()->text(), u"Changed"_s);
        QVERIFY(shown(fold->resetButton()));
        QCOMPARE(fold->resetButton()->toolTip(),
                 u"Puts the settings in Advanced back to their defaults. Ctrl+Z undoes it."_s);

        // Lets pending waits fall due before the steps are counted, so that the one extra step
        // below comes from Reset and not from the double-click.
        setup.editing.advance(1000);
        const int steps = setup.undo.undoCount();
        click(fold->resetButton());
        QVERIFY(!setup.settings().autoExposure);
        QVERIFY(!shown(fold->changedBadge()));
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        setup.undo.undo();
        // Undo has to bring back the stored 60 and not the empty field, although the row would
        // show the same number for both.
        QCOMPARE(setup.settings().autoExposure, std::optional(60.0F));
    }

    // A positive's margin is not its own business: no badge. A slide keeps
    // its balance through Reset.
    void changedByFilmType() {
        InspectorSetup setup;
        openConversion(setup);
        // A margin of 0.12 is off the default, shown as 6%, but a positive has no Border Buffer
        // row. A badge would point to a change the user cannot see there.
        setup.change([](ConversionSettings& s) {
            s.filmType = FilmType::positive;
            s.analysisMargin = 0.12F;
        });
        QVERIFY(!shown(advanced(setup)->changedBadge()));

        // The margin of 0.12 is still stored from the step above. As a slide does show that row,
        // the same value now raises the badge.
        setup.change([](ConversionSettings& s) {
            s.filmType = FilmType::slide;
            s.balance = BalanceMode::autoLevels;
        });
        AdvancedConversion* fold = advanced(setup);
        QVERIFY(shown(fold->changedBadge()));
        click(fold->resetButton());
        // For a slide the balance belongs to Slide Color and has no row in Advanced, so Reset puts
        // back the margin and leaves the balance alone.
        QCOMPARE(setup.settings().balance, BalanceMode::autoLevels);
        QCOMPARE(setup.settings().analysisMargin, Frame::defaultSettings().analysisMargin);
    }

    // The header folds the body through the layout's key, and follows the
    // layout; its help and the Shadow Clip help follow the frame.
    void headerFolds() {
        InspectorSetup setup;
        // Only openAll here and not openConversion, because the test needs the fold-out to start
        // closed.
        setup.openAll();
        AdvancedConversion* fold = advanced(setup);
        QVERIFY(!setup.layout.current().sections.value(advancedKey));
        QVERIFY(!shown(fold->body()));
        QVERIFY(fold->header()->toolTip().startsWith(u"How the negative is measured: auto exposure"_s));
        // This is the way from widget to layout: the click writes the key, and the body opens with
        // it. The end of the test goes the other way, from layout to widget.
        click(fold->header());
        QVERIFY(setup.layout.current().sections.value(advancedKey));
        QVERIFY(shown(fold->body()));
        QVERIFY(fold->shadowClip()->toolTip().startsWith(u"How much of the frame may go black."_s));
        // The help text depends on the process version, so it has to be renewed on the widget that
        // is already there.
        setup.change([](ConversionSettings& s) { s.processVersion = 2; });
        QCOMPARE(fold->shadowClip()->toolTip(),
                 u"Darkens the black point. Update to the current conversion to let it reach full black."_s);
        setup.layout.setSection(advancedKey, false);
        QVERIFY(!shown(fold->body()));
    }

    void baseStatusTable_data() {
        QTest::addColumn<int>("base");      // 0 auto, 1 rect, 2 values
        QTest::addColumn<int>("analysis");  // 0 none, 1 clean, 2 no border among others
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warn");
        QTest::addColumn<bool>("symbol");
        QTest::newRow("before the first render") << 0 << 0 << u"Auto"_s << false << false;
        QTest::newRow("sampled") << 0 << 1 << u"Sampled from border"_s << false << true;
        QTest::newRow("no border") << 0 << 2 << u"No border found"_s << true << true;
        // A base given as values wins over the analysis: even with the missing border among the
        // warnings, the status is neither a warning nor marked with a symbol.
        QTest::newRow("roll base") << 2 << 2 << u"Roll base"_s << false << false;
        QTest::newRow("picked by hand") << 1 << 0 << u"Picked by hand"_s << false << false;
    }

    // status works from a setting and an analysis alone, so the table needs no inspector on
    // screen.
    void baseStatusTable() {
        QFETCH(int, base);
        QFETCH(int, analysis);
        QFETCH(QString, text);
        QFETCH(bool, warn);
        QFETCH(bool, symbol);
        // Left untouched for case 0, since a new BaseSetting stands for measuring automatically.
        BaseSetting setting;
        if (base == 1) setting.value = BaseSetting::Rect{0.1F, 0.1F, 0.2F, 0.2F};
        if (base == 2) setting.value = BaseSetting::Values{{0.8F, 0.5F, 0.3F}};
        std::optional<CorvelCore::Analysis> measured;
        if (analysis > 0) {
            measured = FakeImageEngine::defaultAnalysis();
            // Cleared first, so that the clean case stays clean whatever warnings the default
            // analysis may bring.
            measured->warnings.clear();
            // The missing border is put second on purpose: the status has to search the whole list
            // and not just look at its first entry.
            if (analysis == 2) measured->warnings = {AnalysisWarning::baseNearClipping, AnalysisWarning::noFilmBorder};
        }
        const FilmBaseRow::Status status = FilmBaseRow::status(setting, measured);
        QCOMPARE(status.text, text);
        QCOMPARE(status.warn, warn);
        QCOMPARE(status.symbol.has_value(), symbol);
    }

    // The row on screen: no swatch and "Auto" before the analysis, the
    // swatch and "Sampled from border" after it, the warning colour without
    // a border.
    void baseRowFollowsTheAnalysis() {
        // The setup has already measured the frame, so the test begins with the sampled state and
        // then takes the analysis away.
        InspectorSetup setup;
        openConversion(setup);
        FilmBaseRow* row = conversion(setup)->filmBase();
        QVERIFY(row->swatch());
        QCOMPARE(row->swatch()->toolTip(), u"The film base's color, brightened to show its hue."_s);
        QCOMPARE(row->swatch()->accessibleName(), u"Film base color"_s);
        QCOMPARE(row->swatch()->size(), QSize(18, 18));
        QCOMPARE(row->statusText()->text(), u"Sampled from border"_s);
        QVERIFY(shown(row->statusSymbol()));
        QVERIFY(!shown(row->resetButton()));

        // Copied before the analysis is cleared, because the same measurement is used again below
        // with other warnings.
        const std::optional<CorvelCore::Analysis> measured = setup.frame()->analysis();
        setup.frame()->setAnalysis(std::nullopt);
        // The row has no swatch without an analysis, so swatch() is asked again each time and its
        // earlier result is not kept.
        QVERIFY(!row->swatch());
        QCOMPARE(row->statusText()->text(), u"Auto"_s);
        QVERIFY(!shown(row->statusSymbol()));

        // value() throws if nothing had been measured. Only the warnings are replaced, so the
        // changed status can come from nothing else.
        CorvelCore::Analysis noBorder = measured.value();
        noBorder.warnings = {AnalysisWarning::noFilmBorder};
        setup.frame()->setAnalysis(noBorder);
        QCOMPARE(row->statusText()->text(), u"No border found"_s);
        QCOMPARE(row->statusText()->palette().color(QPalette::WindowText), Theme::warn());
        QCOMPARE(row->statusText()->parentWidget()->toolTip(),
                 u"No clean film border in this frame. Analyze Roll to borrow the base from frames that have one."_s);
    }

    // The roll's base shows "Roll base" and a Reset; Reset measures again,
    // Ctrl+Z brings the roll's base back.
    void rollBaseResets() {
        InspectorSetup setup;
        openConversion(setup);
        setup.change([](ConversionSettings& s) { s.base.value = BaseSetting::Values{{0.8F, 0.5F, 0.3F}}; });
        FilmBaseRow* row = conversion(setup)->filmBase();
        QCOMPARE(row->statusText()->text(), u"Roll base"_s);
        QVERIFY(shown(row->resetButton()));
        QCOMPARE(row->resetButton()->toolTip(),
                 u"Measures the film base on this frame's own border again. Ctrl+Z undoes it."_s);
        const int steps = setup.undo.undoCount();
        click(row->resetButton());
        setup.editing.fixture.jobs.waitForIdle();
        // Reset goes back to the automatic setting and does not store the newly measured colour as
        // a fixed base.
        QVERIFY(std::holds_alternative<BaseSetting::Auto>(setup.settings().base.value));
        QCOMPARE(row->statusText()->text(), u"Sampled from border"_s);
        QVERIFY(!shown(row->resetButton()));
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        setup.undo.undo();
        // No wait is needed here: the status of a roll base follows from the setting alone,
        // whatever the analysis says.
        QCOMPARE(row->statusText()->text(), u"Roll base"_s);

        setup.change([](ConversionSettings& s) { s.base.value = BaseSetting::Rect{0.1F, 0.1F, 0.2F, 0.2F}; });
        QCOMPARE(row->statusText()->text(), u"Picked by hand"_s);
        QVERIFY(shown(row->resetButton()));
    }

    // The swatch paints the colour it is given, outlined.
    void swatchPaintsItsColour() {
        // The swatch has no parent and is never shown, as grab paints a widget off screen.
        BaseSwatch swatch({0.9F, 0.5F, 0.2F});
        const QImage picture = swatch.grab().toImage();
        const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // 0.9 of 255 is 229.5, 0.5 is 127.5 and 0.2 is 51, so the middle pixel should be near 230,
        // 128 and 51. One step of slack allows for rounding either way.
        QVERIFY(std::abs(centre.red() - 230) <= 1);
        QVERIFY(std::abs(centre.green() - 128) <= 1);
        QVERIFY(std::abs(centre.blue() - 51) <= 1);
    }
};

#include "support/TestMain.h"
// The class is declared in a source file, so its moc output has to be included below, after the
// full declaration.
TEST_MAIN(InspectorConversionTest)
#include "InspectorConversionTest.moc"
