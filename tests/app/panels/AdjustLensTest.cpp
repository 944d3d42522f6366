// The lens panel: its rows, and the roll's flat field in its three states,
// chosen, made from a blank shot (and refused), renamed and removed.
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "PanelsSetup.h"
#include "app/panels/LensPanel.h"
#include "app/widgets/Theme.h"
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;
using CorvelCore::Calibration;
using CorvelCore::ConversionSettings;
using Answer = ScriptedDialogs::Answer;

// Needed for the camera column of captions_data, where a calibration without a camera is a case of
// its own.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// The caption expected while the roll uses no flat field: with nothing stored, after choosing
// None, and after removing the one in use.
const QString advice =
    u"Shoot your light source with no film, same lens, aperture and focus, then choose New from Blank Shot. It "
    "evens out light and color across the frame, for the whole roll."_s;

// A 16-bit picture of an evenly lit light source.
QString writeBlankShot(PanelsSetup& setup, const QString& name) {
    // The format has 16 bits per channel and PNG keeps them without loss. 40000 is about 61
    // percent of 65535, so the light is neither near black nor clipped.
    QImage shot(384, 256, QImage::Format_RGBX64);
    shot.fill(QColor::fromRgba64(40000, 40000, 40000));
    // The file name matters to the tests: a calibration is called after its file without the
    // extension, so lamp.png becomes lamp.
    const QString path = setup.editing.fixture.path(name);
    return shot.save(path, "PNG") ? path : QString();
}

// Makes a calibration through the panel's menu item, as the user would.
void makeThroughPanel(PanelsSetup& setup, LensPanel& panel, const QString& shot) {
    // The answer has to be queued before choose(), which asks for the file straight away. The
    // measuring runs as a job, so the calibration exists and is in use only after the wait.
    setup.editing.fixture.dialogs.then(Answer::files({shot}));
    panel.choose();
    setup.editing.fixture.jobs.waitForIdle();
}

// The store starts from an empty list of calibrations.
void forgetCalibrations(PanelsSetup& setup) {
    // A copy, because the loop removes calibrations, and walking the store's own list while it
    // shrinks could invalidate the iteration.
    const std::vector<Calibration> known = setup.store.flatFields();
    for (const Calibration& calibration : known)
        setup.store.removeFlatField(QString::fromStdString(calibration.id));
}

// The menu as text: "-" for a separator, "[x] " before a ticked item, "[ ] "
// before an unticked checkable one.
QStringList menuText(LensPanel& panel) {
    QStringList items;
    // The actions come in menu order, and text() gives their text as stored, with a doubled
    // ampersand still doubled.
    for (QAction* action : panel.flatFieldMenu()->actions()) {
        if (action->isSeparator())
            items << u"-"_s;
        else if (action->isCheckable())
            items << (action->isChecked() ? u"[x] "_s : u"[ ] "_s) + action->text();
        else
            items << action->text();
    }
    return items;
}

// Finds an action by its exact text, including the ellipsis and the curly quotes, and gives null
// if there is none. The tests trigger the result directly, so the text they pass has to be in the
// menu at that moment.
QAction* item(LensPanel& panel, const QString& text) {
    for (QAction* action : panel.flatFieldMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A panel is built on one frame, but a flat field belongs to the whole roll, so the tests read
// frame 1 as well as frame 0. An empty result means no flat field.
std::optional<std::string> flatFieldOf(PanelsSetup& setup, int at) {
    return setup.editing.frame(at)->settings().lens.flatField;
}

}  // namespace

// Tests that measure a blank shot successfully keep one order: empty the store, build the panel,
// make the calibration, then work with the menu. Emptying comes first so that the menus and counts
// hold only what the test made.
class AdjustLensTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void rowsAsListed() {
        PanelsSetup setup;
        LensPanel panel(setup.store, setup.frame());
        QStringList rows;
        for (SettingRow* row : panel.rows())
            rows << u"%1 %2 %3"_s.arg(row->spec().label, row->valuePart()->text()).arg(row->spec().defaultValue);
        // Each entry is the label, the shown text and the default: "Midpoint 50 50" shows 50 and
        // goes back to 50.
        QCOMPARE(rows, (QStringList{u"Vignetting +0 0"_s, u"Midpoint 50 50"_s, u"Distortion +0 0"_s,
                                    u"Red / Cyan +0 0"_s, u"Blue / Yellow +0 0"_s}));
        moveTo(panel.rows()[3], 12);
        QCOMPARE(setup.settings().lens.redCyan, 12.0F);
        // Moving a row writes its own lens value and must not give the roll a flat field.
        QCOMPARE(flatFieldOf(setup, 1), std::nullopt);
        resetRow(panel.rows()[3]);
        QCOMPARE(setup.settings().lens.redCyan, 0.0F);
    }

    void nothingStored() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        QCOMPARE(panel.state(), LensPanel::State::none);
        QCOMPARE(panel.flatFieldButton()->text(), u"None"_s);
        // Rename and Remove act on the calibration in use, so without one they aren't in the menu.
        QCOMPARE(menuText(panel), (QStringList{u"[x] None"_s, u"-"_s, u"New from Blank Shot\u2026"_s}));
        QCOMPARE(panel.captionLabel()->text(), advice);
        // isVisibleTo tells whether the icon would appear along with the panel. The test never
        // shows the panel, so isVisible() would be false whether or not there is a warning.
        QVERIFY(!panel.warningIcon()->isVisibleTo(&panel));
        // Choosing the ticked "None" changes nothing.
        item(panel, u"None"_s)->trigger();
        QVERIFY(!setup.undo.canUndo());
    }

    // A calibration unknown to the store: "Missing", nothing ticked, the
    // warning, no Rename or Remove; choosing sets the whole roll.
    void anUnknownCalibration() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"lamp.png"_s));
        // The undo takes the flat field off the roll but leaves the calibration in the store, so
        // the menu still offers it below.
        setup.undo.undo();
        setup.editing.advance(1000);
        ConversionSettings settings = setup.settings();
        // The menu offers only known calibrations, so the unknown id is written straight into the
        // frame's settings. The panel has to react to the changed settings by itself.
        settings.lens.flatField = "gone";
        setup.frame()->setSettings(settings);

        QCOMPARE(panel.state(), LensPanel::State::missing);
        QCOMPARE(panel.flatFieldButton()->text(), u"Missing"_s);
        // None isn't ticked either, because the settings do name a flat field, only one that the
        // store doesn't know.
        QCOMPARE(menuText(panel), (QStringList{u"[ ] None"_s, u"-"_s, u"[ ] lamp"_s, u"-"_s,
                                               u"New from Blank Shot\u2026"_s}));
        QCOMPARE(panel.captionLabel()->text(), u"This roll's flat field was removed, so it converts without one."_s);
        QCOMPARE(panel.captionLabel()->palette().color(QPalette::WindowText), Theme::warn());
        QVERIFY(panel.warningIcon()->isVisibleTo(&panel));

        item(panel, u"lamp"_s)->trigger();
        // The store gives out the id, so it's read back from there. The list was emptied first, so
        // its last entry can only be lamp.
        const std::string lamp = setup.store.flatFields().back().id;
        QCOMPARE(flatFieldOf(setup, 0), std::optional(lamp));
        QCOMPARE(flatFieldOf(setup, 1), std::optional(lamp));
        QCOMPARE(panel.flatFieldButton()->text(), u"lamp"_s);
        QVERIFY(!panel.warningIcon()->isVisibleTo(&panel));
    }

    // Choosing another calibration changes every frame as one step.
    void choosingChangesTheWholeRoll() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"first.png"_s));
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"second.png"_s));
        // A new calibration comes into use at once, taking the place of the one made before it.
        QCOMPARE(panel.flatFieldButton()->text(), u"second"_s);
        // The list keeps the order in which calibrations were made, so the front one is "first".
        const std::string first = setup.store.flatFields().front().id;
        // The tick and the names in Rename and Remove follow the calibration in use, not the order
        // of the list.
        QCOMPARE(menuText(panel),
                 (QStringList{u"[ ] None"_s, u"-"_s, u"[ ] first"_s, u"[x] second"_s, u"-"_s,
                              u"New from Blank Shot\u2026"_s, u"Rename \u201Csecond\u201D\u2026"_s,
                              u"Remove \u201Csecond\u201D\u2026"_s}));
        // The number of stops comes from the measurement, so only the fixed words are checked.
        // They start at the second letter because the first is a capital or a small e, depending
        // on whether a camera's name stands before it.
        QVERIFY(panel.captionLabel()->text().contains(u"vens out up to "_s));
        const int steps = setup.undo.undoCount();
        item(panel, u"first"_s)->trigger();
        // Several frames change but only one step is added, so a single undo brings the whole roll
        // back.
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(setup.undo.undoActionName(), u"Flat Field"_s);
        QCOMPARE(flatFieldOf(setup, 0), std::optional(first));
        QCOMPARE(flatFieldOf(setup, 1), std::optional(first));
        // The ticked one again: nothing.
        item(panel, u"first"_s)->trigger();
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        item(panel, u"None"_s)->trigger();
        QCOMPARE(flatFieldOf(setup, 1), std::nullopt);
        QCOMPARE(panel.captionLabel()->text(), advice);
    }

    // The flag chooses between two special kinds of roll: false means a results roll, not an
    // ordinary one.
    void aProjectOrResultsRollChangesNothing_data() {
        QTest::addColumn<bool>("project");
        QTest::newRow("project") << true;
        QTest::newRow("results") << false;
    }

    void aProjectOrResultsRollChangesNothing() {
        QFETCH(bool, project);
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"kept.png"_s));
        // The flat field is taken off while the roll still accepts changes. That has to happen
        // before the roll becomes a project or results roll, or the checks below would find it
        // still set.
        item(panel, u"None"_s)->trigger();
        if (project)
            setup.store.roll()->setProjectID(u"p1"_s);
        else
            setup.store.roll()->setIsResults(true);
        const int steps = setup.undo.undoCount();
        // The item is still in the menu, but triggering it must have no effect: no flat field, no
        // step and the same button text.
        item(panel, u"kept"_s)->trigger();
        QCOMPARE(flatFieldOf(setup, 0), std::nullopt);
        QCOMPARE(setup.undo.undoCount(), steps);
        QCOMPARE(panel.flatFieldButton()->text(), u"None"_s);
    }

    // The stops are rounded to two decimals, so 1.234 reads 1.23, and the word stays "stop" above
    // 1 too. Without a camera the caption begins with a capital E.
    void captions_data() {
        QTest::addColumn<std::optional<std::string>>("camera");
        QTest::addColumn<float>("stops");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no camera") << std::optional<std::string>() << 0.5F
                                   << u"Evens out up to 0.50 stop \u00B7 whole roll"_s;
        QTest::newRow("camera") << std::optional<std::string>("Nikon Z 6") << 1.234F
                                << u"Nikon Z 6 \u00B7 evens out up to 1.23 stop \u00B7 whole roll"_s;
    }

    void captions() {
        QFETCH(std::optional<std::string>, camera);
        QFETCH(float, stops);
        QFETCH(QString, caption);
        // The braces clear the fields that aren't set here. The caption is built from the
        // calibration passed in, so neither a store nor a panel is needed.
        Calibration calibration{};
        calibration.camera = camera;
        calibration.maxCorrectionStops = stops;
        QCOMPARE(LensPanel::inUseCaption(calibration), caption);
    }

    // While measuring the button reads "Measuring…" and is disabled; a
    // refused shot comes back in the alert and leaves the previous title.
    void aRefusedShot() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        ScriptedDialogs& dialogs = setup.editing.fixture.dialogs;
        // A cancelled choice starts no measuring, but the dialog is still recorded, so its message
        // can be checked afterwards.
        dialogs.then(Answer::cancel());
        panel.choose();
        QVERIFY(!panel.measuring());
        QCOMPARE(dialogs.askedOf<FilesPanel>().back().message,
                 u"Choose a blank shot of your light source (no film), taken with your scanning setup"_s);

        // The frame's own file is offered as the blank shot, and measuring is expected to refuse
        // it.
        dialogs.then(Answer::files({setup.frame()->file()}));
        panel.choose();
        // This state lasts only from choose() until the job's result arrives during the wait, so
        // it has to be checked in between.
        QVERIFY(panel.measuring());
        QCOMPARE(panel.flatFieldButton()->text(), u"Measuring\u2026"_s);
        QVERIFY(!panel.flatFieldButton()->isEnabled());
        setup.editing.fixture.jobs.waitForIdle();
        QVERIFY(!panel.measuring());
        QCOMPARE(panel.flatFieldButton()->text(), u"None"_s);
        QVERIFY(panel.flatFieldButton()->isEnabled());
        const std::vector<AlertText> alerts = dialogs.askedOf<AlertText>();
        // One alert in all also shows that the cancelled choice raised none.
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"Couldn't use that shot"_s);
        // The reason depends on what the measuring found, so the test asks only that one is given.
        QVERIFY(!alerts.front().informative.isEmpty());
        QVERIFY(setup.store.flatFields().empty());
    }

    // A refusal arriving after the panel went is announced, not lost.
    void aLateRefusalIsAnnounced() {
        PanelsSetup setup;
        // The panel is on the heap so that the test can destroy it while the job is still under
        // way.
        auto panel = std::make_unique<LensPanel>(setup.store, setup.frame());
        setup.editing.fixture.dialogs.then(Answer::files({setup.frame()->file()}));
        panel->choose();
        // The panel goes before the result is delivered, so the refusal has no panel left to show
        // it. The store lives on and takes it as its notice.
        panel.reset();
        setup.editing.fixture.jobs.waitForIdle();
        // A failed QVERIFY returns from the test, so the notice is dereferenced below only when
        // there is one.
        QVERIFY(setup.store.notice());
        QVERIFY2(setup.store.notice()->startsWith(u"Couldn't use that shot. "_s), qPrintable(*setup.store.notice()));
        QVERIFY(setup.editing.fixture.dialogs.askedOf<AlertText>().empty());
    }

    void renaming() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"lamp.png"_s));
        ScriptedDialogs& dialogs = setup.editing.fixture.dialogs;
        // A name of nothing but spaces doesn't count, and the old name stays.
        dialogs.then(Answer::text(u"   "_s));
        item(panel, u"Rename \u201Clamp\u201D\u2026"_s)->trigger();
        QCOMPARE(dialogs.askedOf<TextPrompt>().back().title, u"Rename Flat Field"_s);
        // The prompt opens with the current name filled in.
        QCOMPARE(dialogs.askedOf<TextPrompt>().back().text, u"lamp"_s);
        QCOMPARE(panel.flatFieldButton()->text(), u"lamp"_s);
        dialogs.then(Answer::text(u"Light table"_s));
        panel.rename();
        QCOMPARE(panel.flatFieldButton()->text(), u"Light table"_s);
        // Cancelling keeps the name from the last successful rename, not the one taken from the
        // file.
        dialogs.then(Answer::cancel());
        panel.rename();
        QCOMPARE(setup.store.flatFields().back().name, std::string("Light table"));
    }

    void removing() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"lamp.png"_s));
        ScriptedDialogs& dialogs = setup.editing.fixture.dialogs;
        dialogs.then(Answer::button(u"Cancel"_s));
        item(panel, u"Remove \u201Clamp\u201D\u2026"_s)->trigger();
        const Question asked = dialogs.askedOf<Question>().back();
        QCOMPARE(asked.message, u"Remove \u201Clamp\u201D?"_s);
        QCOMPARE(asked.informative, u"Rolls that use it convert without it. The blank shot itself isn't touched."_s);
        // The question was answered with Cancel, so the calibration is still there. The next call
        // asks again and needs an answer of its own.
        QCOMPARE(setup.store.flatFields().size(), 1u);
        dialogs.then(Answer::button(u"Remove"_s));
        panel.remove();
        QVERIFY(setup.store.flatFields().empty());
        // Removing also clears the flat field from the roll, so the panel goes back to "None" and
        // not to the "Missing" of anUnknownCalibration.
        QCOMPARE(flatFieldOf(setup, 1), std::nullopt);
        QCOMPARE(panel.flatFieldButton()->text(), u"None"_s);
        QCOMPARE(panel.captionLabel()->text(), advice);
    }

    // A calibration's name shows as typed in the menu and on its button:
    // "&&" is how Qt shows one "&" rather than a mnemonic.
    void aNameWithAnAmpersandShowsAsTyped() {
        PanelsSetup setup;
        forgetCalibrations(setup);
        LensPanel panel(setup.store, setup.frame());
        makeThroughPanel(setup, panel, writeBlankShot(setup, u"Lamp & Lens.png"_s));
        // The stored name keeps its single ampersand; doubling it is left to the texts of the menu
        // and the button.
        QCOMPARE(setup.store.flatFields().back().name, std::string("Lamp & Lens"));
        QCOMPARE(panel.flatFieldButton()->text(), u"Lamp && Lens"_s);
        QCOMPARE(menuText(panel),
                 (QStringList{u"[ ] None"_s, u"-"_s, u"[x] Lamp && Lens"_s, u"-"_s, u"New from Blank Shot\u2026"_s,
                              u"Rename \u201CLamp && Lens\u201D\u2026"_s, u"Remove \u201CLamp && Lens\u201D\u2026"_s}));
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustLensTest)
#include "AdjustLensTest.moc"
