// The first-run sheet on the offscreen platform with scripted folder panels
// and a recording watch starter: what a fresh start shows, the watched
// folder and its switch, the workflow tiles and the colour space, Continue
// (also Return) and Use Defaults with the keys they leave, a library folder
// that cannot be made, the store's watch starter and the sheet the main
// window presents; and the accent button's pressed look.
#include <pwd.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/document/Roll.h"
#include "app/preferences/SwitchToggle.h"
#include "app/preferences/WelcomeView.h"
#include "app/services/Preferences.h"
#include "app/services/UserHome.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/AccentButtonStyle.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Theme.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Searches all descendants by object name and type. A missing part, or one of another type, aborts
// the run with its name, so callers may use the result without a null check.
template <class Widget>
Widget* part(const QWidget& sheet, const QString& name) {
    Widget* found = sheet.findChild<Widget*>(name);
    if (found == nullptr)
        qFatal("no part %s", qPrintable(name));
    return found;
}


// A sheet over a temporary defaults suite, with its standard library folder
// in a temporary folder too (finishing creates it).
struct Sheet {
    // Declared first because the settings file and the standard library lie inside it. Members are
    // destroyed in reverse order, so the folder is removed last, after the settings have been
    // written.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    ScriptedDialogs dialogs;
    // Filled by the starter passed to the view. No folder is really watched in these tests, only
    // the request is recorded.
    QStringList watched;
    QString standardLibrary = dir.filePath(u"Pictures/Orvane"_s);
    // Declared last so that it is destroyed first: it was given defaults, dialogs and a starter
    // that captures this struct.
    std::unique_ptr<WelcomeView> view;

    // Made on first use, so a test can store keys before.
    WelcomeView& sheet() {
        // text(), tile(), space() and click() all come through here, so the first of them builds
        // the view. Keys that the view should find at its start must be stored before that;
        // value() does not build it.
        if (!view)
            view = std::make_unique<WelcomeView>(WelcomeView::Parts{
                .defaults = defaults,
                .dialogs = dialogs,
                .startWatch = [this](const QString& folder) { watched << folder; },
                .defaultLibrary = standardLibrary,
            });
        return *view;
    }
    // A folder of the test's own.
    QString folder(const QString& name) {
        const QString path = dir.filePath(name);
        // Creates missing parents too, as "Elsewhere/Library" needs.
        QDir().mkpath(path);
        return path;
    }
    QString text(const QString& name) { return part<QLabel>(sheet(), name)->text(); }
    SwitchToggle* watchSwitch() { return part<SwitchToggle>(sheet(), u"watchSwitch"_s); }
    QComboBox* space() { return part<QComboBox>(sheet(), u"exportSpace"_s); }
    QAbstractButton* tile(const QString& key) { return part<QAbstractButton>(sheet(), u"tile:"_s + key); }
    // Returns every checked tile rather than the first, so a comparison with a list of one also
    // proves that the others are off.
    QStringList checkedTiles() {
        QStringList on;
        for (const QString& key : {u"camera"_s, u"flatbed"_s, u"lab"_s})
            if (tile(key)->isChecked())
                on << key;
        return on;
    }
    // The event goes straight to the widget, so most tests click without showing the sheet.
    void click(const QString& name) { QTest::mouseClick(part<QAbstractButton>(sheet(), name), Qt::LeftButton); }
    // Looks up the stored key, not the label. Choosing the entry that is already current emits no
    // change signal, so choosing "srgb" on a fresh sheet stores nothing.
    void chooseSpace(const QString& key) { space()->setCurrentIndex(space()->findData(key)); }
    QVariant value(const QString& key) const { return defaults.value(key); }
};

}  // namespace

class FirstRunTest : public QObject {
    Q_OBJECT

private slots:
    // QDir::homePath() follows HOME on Unix. Setting it before any sheet is made lets
    // abbreviated() and the expected paths agree on one home.
    void initTestCase() {
        // The "~" the sheet writes stands for the user's real home (in a test
        // run, the stand-in of the test's own home).
        qputenv("HOME", QFile::encodeName(UserHome::real()));
    }

    void aFreshStart() {
        Sheet s;
        WelcomeView& sheet = s.sheet();
        QCOMPARE(part<QLabel>(sheet, u"title"_s)->text(), u"Let\u2019s get you set up"_s);
        QCOMPARE(sheet.width(), WelcomeView::sheetWidth);
        QCOMPARE(s.text(u"libraryPath"_s), WelcomeView::abbreviated(s.standardLibrary));
        QCOMPARE(s.text(u"watchPath"_s), u"None"_s);
        QVERIFY(!s.watchSwitch()->isChecked());
        // With no folder chosen there is nothing to switch on, so the switch is disabled as well
        // as off.
        QVERIFY(!s.watchSwitch()->isEnabled());
        QCOMPARE(s.watchSwitch()->palette().color(QPalette::Disabled, QPalette::WindowText), Theme::secondary());
        QCOMPARE(s.checkedTiles(), QStringList{u"camera"_s});
        QCOMPARE(s.tile(u"flatbed"_s)->text(), u"Flatbed Scans"_s);
        QCOMPARE(s.space()->currentText(), u"sRGB"_s);
        QStringList spaces;
        for (int i = 0; i < s.space()->count(); ++i)
            spaces << s.space()->itemText(i);
        QCOMPARE(spaces, QStringList({u"sRGB"_s, u"Display P3"_s, u"Adobe RGB (1998)"_s, u"ProPhoto RGB"_s}));
        QCOMPARE(s.text(u"privacyText"_s), u"Processing happens on your computer. Your photos are never uploaded."_s);
        // Everything shown so far is a fallback. Building and reading the sheet must not write
        // keys, or an untouched value could no longer be told from a chosen one.
        QVERIFY(s.defaults.allKeys().isEmpty());

        // Made without a library of its own, the sheet shows the user's
        // Pictures folder with the home written as "~".
        QSettings empty(s.dir.filePath(u"empty.conf"_s), QSettings::IniFormat);
        // An empty library path makes the view use the user's own Pictures folder. Nothing is
        // clicked on this view, so that folder is not created and the empty starter is not called.
        WelcomeView standard(WelcomeView::Parts{.defaults = empty, .dialogs = s.dialogs, .startWatch = {},
                                                .defaultLibrary = {}});
        QCOMPARE(part<QLabel>(standard, u"libraryPath"_s)->text(), u"~/Pictures/Orvane"_s);
    }

    void theHomeIsWrittenAsATilde() {
        const QString home = QDir::homePath();
        QCOMPARE(WelcomeView::abbreviated(home), u"~"_s);
        QCOMPARE(WelcomeView::abbreviated(home + u"/Film"_s), u"~/Film"_s);
        // Only a whole path component counts as the home. With a home of /home/me, /home/meFilm
        // merely shares the first letters and stays as it is.
        QCOMPARE(WelcomeView::abbreviated(home + u"Film"_s), home + u"Film"_s);
        QCOMPARE(WelcomeView::abbreviated(u"/media/film"_s), u"/media/film"_s);
    }

    void choosingTheLibraryFolder() {
        Sheet s;
        const QString chosen = s.folder(u"Film Library"_s);
        // Answers are used in the order they are queued: the first click is cancelled, the second
        // gets the folder.
        s.dialogs.then(ScriptedDialogs::Answer::cancel()).then(ScriptedDialogs::Answer::path(chosen));
        s.click(u"libraryChange"_s);
        // A cancelled panel leaves the suite untouched; neither the folder nor its bookmark is
        // written.
        QVERIFY(s.defaults.allKeys().isEmpty());
        s.click(u"libraryChange"_s);
        QCOMPARE(s.value(u"libraryFolder"_s).toString(), chosen);
        // The folder is stored under two keys, the path and a bookmark. They have to be written
        // and removed together; useDefaultsDiscardsTheChoices() checks the removal.
        QVERIFY(s.defaults.contains(u"bookmark.libraryFolder"_s));
        QCOMPARE(s.text(u"libraryPath"_s), WelcomeView::abbreviated(chosen));
        // The cancelled panel is counted too, so each click asked exactly once.
        QCOMPARE(s.dialogs.askedOf<FolderPanel>().size(), std::size_t{2});
    }

    void choosingAWatchedFolderTurnsTheSwitchOn() {
        Sheet s;
        const QString incoming = s.folder(u"Incoming"_s);
        s.dialogs.then(ScriptedDialogs::Answer::path(incoming));
        s.click(u"watchChange"_s);
        QVERIFY(s.watchSwitch()->isEnabled());
        QVERIFY(s.watchSwitch()->isChecked());
        QCOMPARE(s.text(u"watchPath"_s), WelcomeView::abbreviated(incoming));
        QCOMPARE(s.value(u"watchFolder"_s).toString(), incoming);
        // Choosing a folder is taken as the wish to watch it, so the switch and its key go on
        // without another click.
        QVERIFY(s.value(u"watchOnLaunch"_s).toBool());
        QVERIFY(s.defaults.contains(u"bookmark.watchFolder"_s));
        QVERIFY(s.watched.isEmpty());  // watching starts with Continue

        s.click(u"continue"_s);
        // Exactly one request, with the chosen folder, made by Continue.
        QCOMPARE(s.watched, QStringList{incoming});
        QCOMPARE(s.sheet().result(), int(QDialog::Accepted));
    }

    void aChosenFolderWithTheSwitchOffIsNotWatched() {
        Sheet s;
        const QString incoming = s.folder(u"Incoming"_s);
        s.dialogs.then(ScriptedDialogs::Answer::path(incoming));
        s.click(u"watchChange"_s);
        // Choosing the folder turned the switch on, so this click turns it off.
        s.click(u"watchSwitch"_s);
        QVERIFY(!s.watchSwitch()->isChecked());
        QVERIFY(!s.value(u"watchOnLaunch"_s).toBool());

        s.click(u"continue"_s);
        QVERIFY(s.watched.isEmpty());
        // Switching off stops only the watching. The folder and its bookmark stay, so it can be
        // turned on later without choosing again.
        QCOMPARE(s.value(u"watchFolder"_s).toString(), incoming);
        QVERIFY(s.defaults.contains(u"bookmark.watchFolder"_s));
        QVERIFY(s.value(u"didWelcome"_s).toBool());
    }

    void tilesAndColourSpaceWriteAtOnce() {
        Sheet s;
        s.click(u"tile:lab"_s);
        QCOMPARE(s.checkedTiles(), QStringList{u"lab"_s});
        QCOMPARE(s.value(u"workflow"_s).toString(), u"lab"_s);
        s.click(u"tile:lab"_s);  // clicking the chosen tile keeps it chosen
        QCOMPARE(s.checkedTiles(), QStringList{u"lab"_s});
        s.click(u"tile:flatbed"_s);
        QCOMPARE(s.checkedTiles(), QStringList{u"flatbed"_s});
        // Reads the key back the way the rest of the program does, which ties the tile's name to
        // the enum.
        QCOMPARE(Preferences::workflow(s.defaults), Preferences::Workflow::flatbed);

        s.chooseSpace(u"adobeRgb"_s);
        QCOMPARE(s.value(u"exportSpace"_s).toString(), u"adobeRgb"_s);
        // The choices are stored before Continue, but the first run does not count as done until
        // the sheet is finished.
        QVERIFY(!s.value(u"didWelcome"_s).isValid());
    }

    void anUnknownWorkflowShowsNoTile() {
        Sheet s;
        // Keys are compared with their case, so "Lab" is not "lab". The sheet then shows no tile
        // at all, while Preferences::workflow() falls back to camera.
        s.defaults.setValue(u"workflow"_s, u"Lab"_s);
        QVERIFY(s.checkedTiles().isEmpty());
        QCOMPARE(Preferences::workflow(s.defaults), Preferences::Workflow::camera);
    }

    // Only ProPhoto selects the TIFF preset, with format 0; the other three spaces get the
    // full-size JPEG with format 1. Some rows finish by Return to show that both ways lead to the
    // same keys.
    void continueSeedsTheExportPreset_data() {
        QTest::addColumn<QString>("space");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("format");
        QTest::newRow("ProPhoto") << u"proPhoto"_s << false << u"Archive (ProPhoto TIFF)"_s << 0;
        QTest::newRow("ProPhoto, Return") << u"proPhoto"_s << true << u"Archive (ProPhoto TIFF)"_s << 0;
        QTest::newRow("sRGB") << u"srgb"_s << false << u"Full Size (JPEG)"_s << 1;
        QTest::newRow("Display P3, Return") << u"displayP3"_s << true << u"Full Size (JPEG)"_s << 1;
        QTest::newRow("Adobe RGB") << u"adobeRgb"_s << false << u"Full Size (JPEG)"_s << 1;
    }
    void continueSeedsTheExportPreset() {
        QFETCH(QString, space);
        QFETCH(bool, byReturn);
        Sheet s;
        // An older preset and size are stored first, so the checks below prove that Continue
        // replaces them: the size goes from 2048 to 0.
        s.defaults.setValue(u"exportPreset"_s, u"Web (JPEG 2048 px)"_s);
        s.defaults.setValue(u"exportSize"_s, 2048);
        s.chooseSpace(space);
        if (byReturn) {
            s.sheet().show();  // the default button takes Return while shown
            QTest::keyClick(&s.sheet(), Qt::Key_Return);
        }
        else
            s.click(u"continue"_s);
        QTEST(s.value(u"exportPreset"_s).toString(), "preset");
        QTEST(s.value(u"exportFormat"_s).toInt(), "format");
        QCOMPARE(s.value(u"exportSize"_s).toInt(), 0);
        QCOMPARE(s.sheet().exportSpace(), space);  // sRGB is shown without being stored
        QVERIFY(s.value(u"didWelcome"_s).toBool());
        // Continue creates the library folder; until then only its path existed.
        QVERIFY(QFileInfo(s.standardLibrary).isDir());
        QCOMPARE(s.sheet().result(), int(QDialog::Accepted));
        QVERIFY(s.watched.isEmpty());
    }

    void useDefaultsDiscardsTheChoices() {
        Sheet s;
        const QString library = s.folder(u"Elsewhere/Library"_s);
        const QString incoming = s.folder(u"Incoming"_s);
        // The queue must match the order of the two clicks below, library first.
        s.dialogs.then(ScriptedDialogs::Answer::path(library)).then(ScriptedDialogs::Answer::path(incoming));
        s.click(u"libraryChange"_s);
        s.click(u"watchChange"_s);
        s.click(u"tile:lab"_s);
        s.chooseSpace(u"displayP3"_s);
        QVERIFY(s.defaults.contains(u"bookmark.libraryFolder"_s));
        QVERIFY(s.defaults.contains(u"bookmark.watchFolder"_s));

        s.click(u"useDefaults"_s);
        // Use Defaults writes the standard values out instead of removing the keys, so the earlier
        // choices are overwritten one by one.
        QCOMPARE(s.value(u"libraryFolder"_s).toString(), s.standardLibrary);
        QCOMPARE(s.value(u"watchFolder"_s).toString(), QString());
        QVERIFY(!s.value(u"watchOnLaunch"_s).toBool());
        QCOMPARE(s.value(u"workflow"_s).toString(), u"camera"_s);
        QCOMPARE(s.value(u"exportSpace"_s).toString(), u"srgb"_s);
        // The bookmarks belonged to the discarded folders. Left behind, they would still point
        // there while the path keys say otherwise.
        QVERIFY(!s.defaults.contains(u"bookmark.libraryFolder"_s));
        QVERIFY(!s.defaults.contains(u"bookmark.watchFolder"_s));
        QVERIFY(QFileInfo(s.standardLibrary).isDir());
        QVERIFY(s.watched.isEmpty());
        QCOMPARE(s.value(u"exportPreset"_s).toString(), u"Full Size (JPEG)"_s);
        QCOMPARE(s.value(u"exportFormat"_s).toInt(), 1);
        QCOMPARE(s.value(u"exportSize"_s).toInt(), 0);
        QVERIFY(s.value(u"didWelcome"_s).toBool());
        QCOMPARE(s.sheet().result(), int(QDialog::Accepted));

        // The same after the suite was written and read back.
        s.defaults.sync();
        // A second settings object on the same file. The ini format keeps a bool as text, hence
        // the comparison with "true".
        const QSettings reread(s.defaults.fileName(), QSettings::IniFormat);
        QCOMPARE(reread.value(u"watchFolder"_s).toString(), QString());
        QCOMPARE(reread.value(u"didWelcome"_s).toString(), u"true"_s);
    }

    // A library path that cannot be made (here: beneath a file) does not keep
    // the sheet open.
    void anUncreatableLibraryStillCloses() {
        Sheet s;
        // A folder cannot be made beneath a regular file, whoever runs the test. A folder without
        // write permission would not stop the root user.
        QFile blocker(s.dir.filePath(u"not a folder"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString library = blocker.fileName() + u"/Library"_s;
        s.defaults.setValue(u"libraryFolder"_s, library);
        // Shown first, because the last check, that the sheet is no longer visible, would
        // otherwise hold from the start.
        s.sheet().show();
        s.click(u"continue"_s);
        QVERIFY(!QFileInfo::exists(library));
        QVERIFY(s.value(u"didWelcome"_s).toBool());
        QCOMPARE(s.sheet().result(), int(QDialog::Accepted));
        QVERIFY(!s.sheet().isVisible());
    }

    // The store's starter pins the capture target and watches, remembering
    // the folder; without a target no roll is pinned.
    void theStoreStartsTheWatch() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.connectCapture();
        const QString incoming = fixture.path(u"Incoming"_s);
        QVERIFY(QDir().mkpath(incoming));

        WelcomeView::startWatching(store, incoming);
        // Watching does not need a target: with no roll open the watch runs and captureRoll()
        // stays null.
        QVERIFY(store.captureRoll() == nullptr);
        QVERIFY(store.capture().watching());

        store.openFolder(fixture.makeRoll(u"Summer"_s, {u"Summer_001.tif"_s}));
        // The roll is opened through background jobs, so store.roll() is read only once they are
        // done.
        fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll != nullptr);
        // Called while the first watch is still running; the second call now pins the open roll.
        WelcomeView::startWatching(store, incoming);
        QVERIFY(store.captureRoll() == roll);
        QVERIFY(store.capture().watching());
        // Ends the watch before the fixture and the watched folder go away.
        store.capture().stopWatching();
    }

    void theMainWindowPresentsTheSheet() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        // Points the library into the temporary folder. Without it, Continue would create the
        // standard folder in the home.
        defaults.setValue(u"libraryFolder"_s, dir.filePath(u"Library"_s));
        LayoutStore layout(defaults, {}, fixture.dialogs);
        MainWindow window(
            MainWindow::Parts{
                .store = store,
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return true; },
                .catalogFolder = [] { return u"/catalogue/folder"_s; },
                .frames = nullptr,
                .filmstrip = {},
            },
            AppMode::Edit, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The store's flag is the only trigger. The window reacts through the event loop, so the
        // sheet is waited for before it is looked up.
        store.setShowWelcome(true);
        QTRY_VERIFY(window.findChild<WelcomeView*>() != nullptr);
        WelcomeView* sheet = window.findChild<WelcomeView*>();
        QTRY_VERIFY(sheet->isVisible());
        // Either form of modality will do, as long as the main window is blocked while the sheet
        // is up.
        QVERIFY(sheet->isModal() || sheet->windowModality() == Qt::WindowModal);
        QTest::mouseClick(part<QAbstractButton>(*sheet, u"continue"_s), Qt::LeftButton);
        // Finishing the sheet must clear the flag as well, and by the time the click returns;
        // there is no waiting here.
        QVERIFY(!store.showWelcome());
        QVERIFY(defaults.value(u"didWelcome"_s).toBool());
        QVERIFY(QFileInfo(dir.filePath(u"Library"_s)).isDir());
    }

    // Pressed, the accent fill is drawn at 80 %; disabled, in the secondary
    // colour; the title in the accent text colour.
    void theAccentButtonsLook() {
        // The button's fill can be translucent, so it needs an opaque ground of a known colour.
        // The expected values below are blends with that panel colour.
        QWidget ground;
        ground.setAutoFillBackground(true);
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, Theme::panel());
        ground.setPalette(palette);
        auto* button = new AccentButtonStyle(u"Continue"_s, &ground);
        button->setTrailingSymbol(u"arrow.right"_s);
        QCOMPARE(button->font().pixelSize(), 13);
        QCOMPARE(button->font().weight(), QFont::DemiBold);
        const QFontMetrics metrics(button->font());
        // Width is 18 of padding, the title, a gap of 6, the 13 wide symbol and 18 again; height
        // is the line of text with 7 above and below.
        QCOMPARE(button->sizeHint(),
                 QSize(18 + metrics.horizontalAdvance(u"Continue"_s) + 6 + 13 + 18, 7 + metrics.height() + 7));
        button->resize(button->sizeHint());
        ground.resize(button->size());

        // A point of the fill, clear of the rounded corners and the title.
        const QPoint fill(4, button->height() / 2);
        // Grabs the ground, not the button, so that the panel colour lies beneath the fill. Each
        // call draws afresh and shows the button's current state.
        const auto sample = [&] { return ground.grab().toImage().pixelColor(fill); };
        // Allows two steps per channel for rounding to 8 bits.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
                   std::abs(a.blue() - b.blue()) <= 2;
        };
        // Source-over blending on an opaque ground. At 0.8, a channel of 1.0 over 0.0 gives 0.8,
        // which is 204 of 255.
        const auto blend = [](const QColor& top, const QColor& under, double alpha) {
            return QColor::fromRgbF(float(top.redF() * alpha + under.redF() * (1 - alpha)),
                                    float(top.greenF() * alpha + under.greenF() * (1 - alpha)),
                                    float(top.blueF() * alpha + under.blueF() * (1 - alpha)));
        };

        const QColor up = sample();
        QVERIFY2(near(up, Theme::accent()), qPrintable(up.name()));
        button->setDown(true);
        const QColor down = sample();
        QVERIFY2(near(down, blend(Theme::accent(), Theme::panel(), 0.8)), qPrintable(down.name()));
        // Guards against a false pass: were accent and panel nearly alike, both tolerant checks
        // above could hold with no pressed look at all.
        QVERIFY(up != down);
        button->setDown(false);
        QCOMPARE(sample(), up);
        button->setEnabled(false);
        const QColor disabled = sample();
        // The secondary colour has an alpha of its own, which is used as the share of the blend.
        QVERIFY2(near(disabled, blend(Theme::secondary(), Theme::panel(), Theme::secondary().alphaF())),
                 qPrintable(disabled.name()));

        // The title is drawn in the accent text colour.
        button->setEnabled(true);
        const QImage picture = button->grab().toImage();
        // Edges of the letters are smoothed into the fill, so most title pixels are mixtures. The
        // darkest one is closest to the pure ink, and the search starts at 18, where the left
        // padding ends.
        QColor darkest = Qt::white;
        for (int x = 18; x < 18 + metrics.horizontalAdvance(u"Continue"_s); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = picture.pixelColor(x, y);
        const QColor ink = Theme::accentText();
        // The tolerance is wider than for the fill, since thin strokes may not cover any pixel
        // completely.
        QVERIFY2(std::abs(darkest.red() - ink.red()) <= 12 && std::abs(darkest.green() - ink.green()) <= 12 &&
                     std::abs(darkest.blue() - ink.blue()) <= 12,
                 qPrintable(darkest.name()));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FirstRunTest)
#include "FirstRunTest.moc"
