// The settings window on the offscreen platform over a temporary defaults
// suite and scripted folder panels: pane sizes and the remembered pane, the
// folder rows and their keys, the watch switch, the pickers and switches,
// the Updates pane with and without update configuration, and the version.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/capture/CapturePanel.h"
#include "app/preferences/SettingsWindow.h"
#include "app/preferences/ShortcutsList.h"
#include "app/preferences/SwitchToggle.h"
#include "app/preferences/Updates.h"
#include "app/services/AppDefaults.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/LayoutStore.h"
#include "support/PanelWindow.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

using Pane = SettingsWindow::Pane;

// Finds a child by both type and object name, so a part of the right name but another class counts
// as missing too. A missing part ends the whole run through qFatal with its name, which is why
// callers use the result without a null check.
template <class Widget>
Widget* windowPart(const QWidget& window, const QString& name) {
    Widget* found = window.findChild<Widget*>(name);
    if (found == nullptr)
        qFatal("no part %s", qPrintable(name));
    return found;
}

// Feed and key are both filled in, which is what makes the update switches usable;
// updatesNotConfigured() leaves one of them blank at a time.
const Updates::Config configured{.feed = u"https://orvane.example/feed.json"_s, .publicKey = u"key"_s, .version = {}};

// A settings window over a temporary defaults suite, with a home folder of
// the test's own so that "~" is predictable.
struct Settings {
    // The member order carries the lifetimes: the file path needs `dir`, the store needs the path,
    // and the updates and the window are given the members above them. `view` comes last so that
    // it is destroyed first, while everything it was given still exists.
    QTemporaryDir dir;
    QString file = dir.filePath(u"defaults.conf"_s);
    QSettings defaults{file, QSettings::IniFormat};
    ScriptedDialogs dialogs;
    ManualClock clock;
    RecordingOpener opener;
    std::unique_ptr<Updates> updates;
    // Handed over when the window is built, so a test has to set it before its first call of
    // window(), toggle() or path().
    QVariantMap info;
    std::unique_ptr<SettingsWindow> view;

    explicit Settings(Updates::Config config = configured) { makeUpdates(std::move(config)); }

    void makeUpdates(Updates::Config config) {
        // The window was given the current Updates object, so it has to go before that object is
        // replaced.
        view.reset();
        updates = std::make_unique<Updates>(Updates::Parts{.config = std::move(config),
                                                           .defaults = defaults,
                                                           .clock = clock,
                                                           .now = {},
                                                           .dialogs = dialogs,
                                                           .opener = opener});
    }
    // Made on first use, so that a test can store keys before.
    SettingsWindow& window() {
        // Every helper that looks up a part comes through here, so even a plain path() or toggle()
        // builds the window and reads the keys stored up to then. The default library's folder is
        // created on disk along the way.
        if (!view)
            view = std::make_unique<SettingsWindow>(SettingsWindow::Parts{.defaults = defaults,
                                                                          .dialogs = dialogs,
                                                                          .updates = *updates,
                                                                          .info = info,
                                                                          .defaultLibrary = folder(u"Pictures/Orvane"_s),
                                                                          .trainingEnabled = {},
                                                                          .setTrainingEnabled = {}});
        return *view;
    }
    // Closes the window; the next `window()` is a new one.
    void reopen() { view.reset(); }
    // Returns a path inside the temporary folder and creates the folder itself. mkpath also
    // succeeds for a folder that exists, so a reopened window can ask for the same one again.
    QString folder(const QString& name) {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    SwitchToggle* toggle(const QString& name) { return windowPart<SwitchToggle>(window(), name); }
    // Reads the full text and not the drawn one, which the label may have shortened to fit its
    // width.
    QString path(const QString& name) { return windowPart<ElidedLabel>(window(), name)->fullText(); }
    // Reads the store directly, so a test sees what was written and not merely what the window
    // displays.
    QVariant value(const QString& key) const { return defaults.value(key); }
    // Clicks the row as a user would. The click goes to the viewport because visualItemRect() is
    // in its coordinates. The enumerator's value serves as the row number, so the list has to keep
    // the order of Pane.
    void clickPane(Pane pane) {
        QListWidget* list = windowPart<QListWidget>(window(), u"paneList"_s);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(int(pane))).center());
    }
};

}  // namespace

// The home folder is a member, so it outlives all the tests that store paths under it.
class SettingsWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    // QTest runs this once before the other tests. QDir::homePath() follows HOME, so from here on
    // paths below `home_` are the ones shortened to "~", and the fixed locale keeps texts
    // independent of the machine.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qputenv("HOME", QFile::encodeName(home_.path()));
    }

    void paneSizes_data() {
        QTest::addColumn<Pane>("pane");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("title");
        // Only the height changes with the pane: 380 for General, 560 for Shortcuts and 320 for
        // the other four.
        QTest::newRow("general") << Pane::general << 380 << u"General"_s;
        QTest::newRow("capture") << Pane::capture << 320 << u"Capture"_s;
        QTest::newRow("editing") << Pane::editing << 320 << u"Editing"_s;
        // `export` is a C++ keyword, so the enumerator is called exporting; the stored key is
        // still "export".
        QTest::newRow("export") << Pane::exporting << 320 << u"Export"_s;
        QTest::newRow("shortcuts") << Pane::shortcuts << 560 << u"Shortcuts"_s;
        QTest::newRow("updates") << Pane::updates << 320 << u"Updates"_s;
    }
    void paneSizes() {
        QFETCH(Pane, pane);
        QFETCH(int, height);
        QFETCH(QString, title);
        Settings s;
        SettingsWindow& window = s.window();
        window.show();
        // The click below is aimed at the position of a list row, so the window is shown and laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        s.clickPane(pane);
        QCOMPARE(window.pane(), pane);
        QCOMPARE(window.size(), QSize(SettingsWindow::contentWidth, height));
        // Equal minimum and maximum mean the user can't resize the window. A change of pane
        // therefore has to move both limits along with the size.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(windowPart<QWidget>(window, u"sidebar"_s)->width(), 260);
        QCOMPARE(windowPart<QWidget>(window, u"paneColumn"_s)->width(), 500);
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(windowPart<QLabel>(window, u"paneTitle"_s)->text(), title);
        // The click alone stores the pane; nothing waits for the window to close.
        QCOMPARE(s.value(u"settings.pane"_s).toString(), SettingsWindow::paneKey(pane));
    }

    void theChosenPaneIsRemembered() {
        Settings s;
        QCOMPARE(s.window().pane(), Pane::general);
        s.window().setPane(Pane::exporting);
        QCOMPARE(s.value(u"settings.pane"_s).toString(), u"export"_s);
        s.reopen();
        QCOMPARE(s.window().pane(), Pane::exporting);
        // The height has to follow the restored pane: 320 belongs to Export, where General would
        // give 380.
        QCOMPARE(s.window().height(), 320);

        // A new process reads the file afresh.
        s.defaults.sync();
        QSettings again(s.file, QSettings::IniFormat);
        SettingsWindow later({.defaults = again,
                              .dialogs = s.dialogs,
                              .updates = *s.updates,
                              .info = {},
                              .defaultLibrary = {},
                              .trainingEnabled = {},
                              .setTrainingEnabled = {}});
        QCOMPARE(later.pane(), Pane::exporting);

        // A value that names no pane opens General.
        for (const QString& stored : {u"Export"_s, u"nonsense"_s, QString()}) {
            // Written before reopen(), since a window picks up its pane when it is built. "Export"
            // fails on its capital letter alone, as keys are matched exactly.
            s.defaults.setValue(u"settings.pane"_s, stored);
            s.reopen();
            QCOMPARE(s.window().pane(), Pane::general);
            QCOMPARE(s.window().height(), 380);
        }
    }

    void theWatchedFolderRow() {
        Settings s;
        // The switch is on in the store while no folder is chosen: it has to show the stored value
        // and yet be disabled.
        s.defaults.setValue(u"watchOnLaunch"_s, true);
        QCOMPARE(s.path(u"watchPath"_s), u"None"_s);
        SwitchToggle* launch = s.toggle(u"watchOnLaunch"_s);
        QVERIFY(launch->isChecked());
        QVERIFY(!launch->isEnabled());

        // A chosen folder is stored with its bookmark and enables the switch;
        // the home folder shows as "~".
        const QString chosen = QDir::homePath() + u"/Tether"_s;
        QDir().mkpath(chosen);
        // The scripted answer has to be queued before the click, because the folder panel is
        // opened and answered while the click is being handled.
        s.dialogs.then(ScriptedDialogs::Answer::path(chosen));
        QTest::mouseClick(windowPart<QAbstractButton>(s.window(), u"watchChange"_s), Qt::LeftButton);
        QCOMPARE(s.value(u"watchFolder"_s).toString(), chosen);
        QVERIFY(s.defaults.contains(u"bookmark.watchFolder"_s));
        QCOMPARE(s.path(u"watchPath"_s), u"~/Tether"_s);
        // `launch` is still the same widget: choosing a folder updates the row in place and
        // doesn't rebuild the window.
        QVERIFY(launch->isEnabled());
        // The switch was on from the start, so this one click turns it off, and the key reads
        // false straight away.
        QTest::mouseClick(launch, Qt::LeftButton);
        QCOMPARE(s.value(u"watchOnLaunch"_s).toBool(), false);

        // Cancelling changes nothing.
        s.dialogs.then(ScriptedDialogs::Answer::cancel());
        s.window().chooseWatchFolder();
        QCOMPARE(s.value(u"watchFolder"_s).toString(), chosen);
    }

    // The watched folder is one setting, the capture panel's too: chosen in
    // Settings it shows in the panel at once, ready to watch; chosen in the
    // panel it shows in Settings; chosen in Settings while a watch runs, the
    // watch is not moved.
    void theWatchedFolderIsTheCapturePanels() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.connectCapture();
        // This is the application's shared store and not a temporary one. The three keys are
        // removed here and again at the end, so that neither an earlier nor a later test affects
        // the folder shown.
        QSettings& defaults = AppDefaults::store();
        for (const QString& key : {u"watchFolder"_s, u"bookmark.watchFolder"_s, u"watchOnLaunch"_s})
            defaults.remove(key);
        PanelWindow shown(fixture, defaults, AppMode::Capture);
        MainWindow& window = *shown;
        window.resize(1300, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* panel = window.findChild<CapturePanel*>(u"capturePanel"_s);
        QVERIFY(panel);
        auto* name = windowPart<ElidedLabel>(*panel, u"watchFolderName"_s);
        auto* box = windowPart<QCheckBox>(*panel, u"watchForScans"_s);
        // With no folder stored, the panel has nothing to watch and its box can't be ticked, in
        // step with the disabled switch in Settings.
        QCOMPARE(name->fullText(), u"No folder"_s);
        QVERIFY(!box->isEnabled());

        // Settings › Capture › Watched folder › Change…
        windowPart<QAction>(window, u"settings"_s)->trigger();
        // The action hands out no pointer to the window it opens, so it is looked up among the
        // top-level widgets by its type.
        SettingsWindow* settings = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<SettingsWindow*>(top))
                settings = found;
        QVERIFY(settings);
        settings->setPane(Pane::capture);
        const QString tether = fixture.makeRoll(u"Tether"_s, {});
        // Settings and the capture panel take their answers from the same scripted dialogs, so
        // each choice needs exactly one answer queued just before its click.
        fixture.dialogs.then(ScriptedDialogs::Answer::path(tether));
        QTest::mouseClick(windowPart<QAbstractButton>(*settings, u"watchChange"_s), Qt::LeftButton);
        QCOMPARE(name->fullText(), u"Tether"_s);
        QVERIFY(box->isEnabled());
        // Choosing a folder only makes the box available. Watching starts with the user's own
        // click on it.
        QVERIFY(!box->isChecked());
        QVERIFY(!store.capture().watching());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(store.capture().watching());
        QCOMPARE(store.capture().watchFolder(), std::optional(tether));

        // Chosen in the panel: Settings shows it.
        const QString other = fixture.makeRoll(u"Other"_s, {});
        fixture.dialogs.then(ScriptedDialogs::Answer::path(other));
        // Tether is being watched at this point. A folder chosen in the panel moves the running
        // watch, and the check after the third choice finds it in Other; a choice in Settings does
        // not move it.
        QTest::mouseClick(windowPart<QAbstractButton>(*panel, u"chooseWatch"_s), Qt::LeftButton);
        QCOMPARE(windowPart<ElidedLabel>(*settings, u"watchPath"_s)->fullText(), other);
        QVERIFY(windowPart<SwitchToggle>(*settings, u"watchOnLaunch"_s)->isChecked());

        // Chosen in Settings while watching: the watch goes on in its own
        // folder, and the launch switch stays as the user left it; once the
        // watch is stopped the panel shows the folder chosen meanwhile.
        QTest::mouseClick(windowPart<SwitchToggle>(*settings, u"watchOnLaunch"_s), Qt::LeftButton);
        const QString third = fixture.makeRoll(u"Third"_s, {});
        fixture.dialogs.then(ScriptedDialogs::Answer::path(third));
        QTest::mouseClick(windowPart<QAbstractButton>(*settings, u"watchChange"_s), Qt::LeftButton);
        QCOMPARE(windowPart<ElidedLabel>(*settings, u"watchPath"_s)->fullText(), third);
        QCOMPARE(store.capture().watchFolder(), std::optional(other));
        QVERIFY(store.capture().watching());
        // While the watch runs, the panel names the folder being watched, though the stored
        // setting is already Third.
        QCOMPARE(name->fullText(), u"Other"_s);
        QVERIFY(box->isChecked());
        // The switch was turned off before the third folder was chosen, so this shows that
        // choosing a folder in Settings does not turn it on again.
        QCOMPARE(defaults.value(u"watchOnLaunch"_s).toBool(), false);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!store.capture().watching());
        QCOMPARE(name->fullText(), u"Third"_s);
        // The watch folder is set although nothing is being watched, so a value here doesn't mean
        // a watch is running; ask watching() for that.
        QCOMPARE(store.capture().watchFolder(), std::optional(third));

        // Deleted by hand while the fixture and its dialogs still exist. A settings window left
        // over would also be counted by theMainWindowOpensIt(), which expects exactly one.
        delete settings;
        for (const QString& key : {u"watchFolder"_s, u"bookmark.watchFolder"_s, u"watchOnLaunch"_s})
            defaults.remove(key);
    }

    void theLibraryFolderRow() {
        Settings s;
        QCOMPARE(s.path(u"libraryPath"_s), s.dir.filePath(u"Pictures/Orvane"_s));  // not under the home folder
        // Long enough to overflow the label, and below the home folder, so shortening to "~" and
        // cutting the middle are tested on the same path.
        const QString chosen = QDir::homePath() + u"/A very long folder name that is cut in its middle because it does not fit/Another long folder/Rolls"_s;
        QDir().mkpath(chosen);
        s.dialogs.then(ScriptedDialogs::Answer::path(chosen));
        s.window().chooseLibraryFolder();
        QCOMPARE(s.value(u"libraryFolder"_s).toString(), chosen);
        QVERIFY(s.defaults.contains(u"bookmark.libraryFolder"_s));
        ElidedLabel* path = windowPart<ElidedLabel>(s.window(), u"libraryPath"_s);
        QCOMPARE(path->fullText(), u"~/A very long folder name that is cut in its middle because it does not fit/Another long folder/Rolls"_s);
        // The label cuts its text to the width it has, so the window must be laid out before the
        // drawn text is worth checking.
        s.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
        // text() is the drawn form with the ellipsis, while fullText() above kept the whole path.
        // Both ends have to survive the cut, so that the start and the folder's own name stay
        // readable.
        QVERIFY(path->text().contains(u'\u2026'));
        QVERIFY(path->text().startsWith(u"~/"_s) && path->text().endsWith(u"Rolls"_s));
    }

    void pickersAndSwitchesWriteTheirKeys() {
        Settings s;
        QComboBox* workflow = windowPart<QComboBox>(s.window(), u"workflow"_s);
        QCOMPARE(workflow->currentText(), u"Camera Scans"_s);
        // The entry is found by the key in its item data and not by position or title. Changing
        // the index is enough to write the key; there is no separate step to apply it.
        workflow->setCurrentIndex(workflow->findData(u"lab"_s));
        QCOMPARE(s.value(u"workflow"_s).toString(), u"lab"_s);
        QStringList titles;
        for (int i = 0; i < workflow->count(); ++i)
            titles << workflow->itemText(i);
        // The titles and their order match those PreferencesTest expects of
        // Preferences::allWorkflows.
        QCOMPARE(titles, QStringList({u"Camera Scans"_s, u"Flatbed Scans"_s, u"Lab Positives"_s}));

        QComboBox* space = windowPart<QComboBox>(s.window(), u"exportSpace"_s);
        // With no key stored the picker stands on sRGB; the item data again holds the value that
        // is written.
        QCOMPARE(space->currentData().toString(), u"srgb"_s);
        space->setCurrentIndex(space->findData(u"proPhoto"_s));
        QCOMPARE(s.value(u"exportSpace"_s).toString(), u"proPhoto"_s);

        // History starts off and training starts on, so one click on each covers both directions,
        // storing true here and false below.
        QVERIFY(!s.toggle(u"showHistory"_s)->isChecked());
        s.toggle(u"showHistory"_s)->click();
        QCOMPARE(s.value(u"showHistory"_s).toBool(), true);

        QVERIFY(s.toggle(u"showTraining"_s)->isChecked());
        s.toggle(u"showTraining"_s)->click();
        // The switch is named showTraining but its key is "training.enabled"; looking for a key of
        // the switch's name would find nothing.
        QCOMPARE(s.value(u"training.enabled"_s).toBool(), false);

        // A key written elsewhere shows when the window draws again.
        s.defaults.setValue(u"workflow"_s, u"flatbed"_s);
        // refresh() reads the keys again into the existing widgets, which is why the `workflow`
        // pointer from the top of the test can still be used afterwards.
        s.window().refresh();
        QCOMPARE(workflow->currentData().toString(), u"flatbed"_s);
    }

    void theShortcutsPaneStartsWithAnEmptySearch() {
        Settings s;
        s.window().setPane(Pane::shortcuts);
        ShortcutsList* list = windowPart<ShortcutsList>(s.window(), u"shortcutsList"_s);
        // The list is the same object before and after the change of pane, so the query has to be
        // cleared when the pane is chosen again; a fresh widget would not do it.
        list->setQuery(u"copy"_s);
        s.window().setPane(Pane::general);
        s.window().setPane(Pane::shortcuts);
        QCOMPARE(list->query(), QString());
    }

    void updatesConfigured() {
        Settings s;
        s.window().setPane(Pane::updates);
        SwitchToggle* automatic = s.toggle(u"autoUpdates"_s);
        SwitchToggle* beta = s.toggle(u"includeBeta"_s);
        QVERIFY(automatic->isEnabled() && beta->isEnabled());
        QVERIFY(automatic->isChecked());
        // isHidden() and not isVisible(): this window is never shown, so isVisible() would be
        // false even for a caption meant to be seen.
        QVERIFY(windowPart<QLabel>(s.window(), u"testBuildCaption"_s)->isHidden());

        // The automatic check: the layer keeps it, a new window shows it.
        automatic->click();
        QVERIFY(!s.updates->automaticChecks());
        // Turning the check off also drops the planned time: nextCheck() is empty until the switch
        // is on again.
        QVERIFY(!s.updates->nextCheck());
        // The state lives in Updates, which outlives the window. `automatic` and `beta` pointed
        // into the old window and must not be used from here on, so the toggles are looked up
        // afresh.
        s.reopen();
        QVERIFY(!s.toggle(u"autoUpdates"_s)->isChecked());
        s.toggle(u"autoUpdates"_s)->click();
        QVERIFY(s.updates->nextCheck());

        // Test builds: the key and the channels, and a re-armed schedule.
        s.clock.advance(std::chrono::seconds(30));
        const auto before = s.updates->nextCheck();
        s.toggle(u"includeBeta"_s)->click();
        QCOMPARE(s.value(u"updates.includeBeta"_s).toBool(), true);
        QCOMPARE(s.updates->channels(), QSet<QString>{u"beta"_s});
        QVERIFY(s.updates->nextCheck() > before);  // armed again from now
        // Turning the switch off leaves an empty set of channels, not a set naming some default
        // channel.
        s.toggle(u"includeBeta"_s)->click();
        QCOMPARE(s.updates->channels(), QSet<QString>{});
    }

    // One row lacks the feed, the other has a key of nothing but spaces. Either is enough to count
    // as not configured, so both values are needed and a blank one is no value.
    void updatesNotConfigured_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty feed") << QString() << u"key"_s;
        QTest::newRow("a key of spaces") << u"https://orvane.example/feed.json"_s << u"    "_s;
    }
    void updatesNotConfigured() {
        QFETCH(QString, feed);
        QFETCH(QString, key);
        // The values go through Config::from(), so its handling of blank entries is part of what
        // is tested; the other tests pass a ready-made Config.
        Settings s(Updates::Config::from({{u"QVUpdateFeedURL"_s, feed}, {u"QVUpdatePublicKey"_s, key}}));
        // Stored before the first window() so that the window opens on Updates. The isVisible()
        // checks below need that pane in front.
        s.defaults.setValue(u"settings.pane"_s, u"updates"_s);
        s.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
        // The switches stay in the pane but can't be used, and the caption gives the reason.
        QVERIFY(!s.toggle(u"autoUpdates"_s)->isEnabled());
        QVERIFY(!s.toggle(u"includeBeta"_s)->isEnabled());
        QLabel* caption = windowPart<QLabel>(s.window(), u"testBuildCaption"_s);
        QVERIFY(caption->isVisible());
        QCOMPARE(caption->text(), u"This copy of Orvane is a test build that doesn't check for updates. Download the "
                                  u"newest version from the Orvane website."_s);
        QVERIFY(windowPart<QLabel>(s.window(), u"version"_s)->isVisible());
    }

    void theVersion_data() {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("shown");
        // Each value is trimmed before the two are joined as "version (build)": " 2.1\t" and "40"
        // give "2.1 (40)".
        QTest::newRow("both") << QVariantMap{{u"CFBundleShortVersionString"_s, u" 2.1\t"_s},
                                             {u"CFBundleVersion"_s, u"40"_s}}
                              << u"2.1 (40)"_s;
        // Missing values count as empty text and the pattern is kept, so the space and the
        // brackets remain. The joined text itself is not trimmed.
        QTest::newRow("neither") << QVariantMap{} << u" ()"_s;
    }
    void theVersion() {
        QFETCH(QVariantMap, info);
        QFETCH(QString, shown);
        Settings s;
        // Set before the first window(), which hands the map over as it builds the window.
        s.info = info;
        QCOMPARE(windowPart<QLabel>(s.window(), u"version"_s)->text(), shown);
    }

    // Settings… of the main window opens this window, once.
    void theMainWindowOpensIt() {
        StoreFixture fixture;
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        // The pane is stored in the defaults given to the main window. Finding Editing open at the
        // end shows that the settings window works on that same store.
        defaults.setValue(u"settings.pane"_s, u"editing"_s);
        // The layout and the store are declared before the main window that is given them, so they
        // are still there when it is destroyed.
        LayoutStore layout(defaults, {}, fixture.dialogs);
        MainWindow window(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return true; },
                .catalogFolder = [] { return u"/catalogue"_s; },
                .frames = nullptr,
                .filmstrip = {},
            },
            AppMode::Edit, false);
        QAction* settings = window.findChild<QAction*>(u"settings"_s);
        QCOMPARE(settings->shortcut(), QKeySequence(u"Ctrl+,"_s));
        settings->trigger();
        // The second trigger has to bring back the window that is open and not make another, hence
        // the count of one below.
        settings->trigger();
        QList<SettingsWindow*> open;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* one = qobject_cast<SettingsWindow*>(top))
                open << one;
        // The count covers the whole process, so it relies on earlier tests having destroyed their
        // settings windows.
        QCOMPARE(open.size(), 1);
        QVERIFY(open.front()->isVisible());
        QCOMPARE(open.front()->pane(), Pane::editing);
        open.front()->close();
    }
};

#include "support/TestMain.h"
TEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
