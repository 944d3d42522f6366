/*
 * Puts up the whole main window over a fixture's store and checks what a user would see of it: the
 * parts each mode shows, banners, notices, sheets, the open roll following its folder, and
 * quitting over dialogs. Each test owns its fixture, and those with a window wrap it in a
 * `MainTestWindow` declared later, so the window goes first. Little is left to real time: the
 * fixture's clock is advanced by hand, `waitForIdle` lets background jobs end, a latch holds scans
 * closed, and animations are set to a given moment. The usual order is to change the store,
 * advance the clock, wait for the jobs, let pending events run, and only then look at the widgets,
 * which are found by object name.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "app/camera/CaptureManager.h"
#include "app/document/FilmstripRoles.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/launch/StartingMode.h"
#include "app/library/PresetsPanel.h"
#include "app/library/SavePresetForm.h"
#include "app/scripted/LaunchOptions.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBar.h"
#include "app/sidebar/TagsSection.h"
#include "app/widgets/EdgeLine.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Thumb.h"
#include "app/services/Dialogs.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/RecordingContactSheetMaker.h"
#include "support/StoreFixture.h"
#include "support/TestData.h"

using namespace Qt::StringLiterals;
using Kind = CaptureManager::CameraState::Kind;

namespace {

// Object names of the window's parts. `visibleParts` reports in this order, so the lists expected
// in `eachModeShowsItsOwnParts` have to keep to it.
const QStringList parts{u"sidebar"_s, u"libraryGrid"_s, u"captureView"_s, u"viewer"_s,
                        u"filmstrip"_s, u"inspector"_s, u"infoPanel"_s};

// The summed difference of two images of one size, channel by channel.
qint64 imageDifference(const QImage& a, const QImage& b) {
    // Both are brought to one format, so a difference in storage doesn't count as one in colour.
    // Alpha is left out of the sum.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    // Only the area both images cover is compared.
    for (int y = 0; y < std::min(left.height(), right.height()); ++y)
        for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            // For example (10, 20, 30) against (12, 15, 30) adds 2 + 5 + 0 = 7. A sum of 0 means
            // that the two look the same.
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum;
}

// A window over the fixture's store, with a layout and defaults of its own.
struct MainTestWindow {
    // Held by reference, so the caller's fixture has to outlive this object. The members after it
    // build on each other: the settings file lies in `dir`, the layout uses the settings, and the
    // window uses them all and, being last, is destroyed first.
    StoreFixture& fixture;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    // The window asks for this through a function that captures `this`, so a test can change the
    // answer after the window is made. For the same reason the object must stay at its address.
    bool catalogOpen = false;
    std::unique_ptr<MainWindow> window;

    // The store is the fixture's own, so a test can fill it before the window is built, to see how
    // the window opens, or afterwards, to see how it follows.
    MainTestWindow(StoreFixture& f, AppMode mode, bool captureOnCamera = false, bool show = true) : fixture(f) {
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [this] { return catalogOpen; },
                .catalogFolder = [] { return u"/catalogue/folder"_s; },
                .frames = nullptr,
                .filmstrip = {},
            },
            mode, captureOnCamera);
        if (show) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
    }

    // Null if there is no such widget. `visibleParts` uses the result unchecked and so relies on
    // the window making all the named parts, hidden ones included.
    QWidget* part(const QString& name) const { return window->findChild<QWidget*>(name); }
    // Asks whether a part would be visible if the window were. The answer depends on the parts'
    // own hiding and not on whether the window is on screen.
    QStringList visibleParts() const {
        QStringList shown;
        for (const QString& name : parts)
            if (part(name)->isVisibleTo(window.get()))
                shown << name;
        return shown;
    }
    // Changes a copy of the current layout, so the widths and sections stay, and sets it once, so
    // the window sees one change and not three.
    void setFlags(bool sidebar, bool inspector, bool filmstrip) {
        PanelLayout changed = layout.current();
        changed.showSidebar = sidebar;
        changed.showInspector = inspector;
        changed.showFilmstrip = filmstrip;
        layout.setCurrent(changed);
    }
};

// Ends the notice's fade at once (its time is driven by hand, never waited for).
void finishFade(const MainTestWindow& w) {
    // Reaching its full duration stops the animation as if the time had passed. After a fade-out
    // this is also what hides the notice.
    if (auto* fade = w.window->findChild<QVariantAnimation*>(u"noticeFade"_s))
        fade->setCurrentTime(fade->duration());
}

// An open roll of `count` frames with the first current.
void openMainRoll(RollStore& store, int count) {
    // Built in memory: the paths name no files, and nothing is read from a folder. It suits tests
    // that need frames but no pictures. `count` should be at least 1, as frame 0 is made current.
    auto roll = std::make_shared<Roll>(u"/rolls/r1"_s);
    FrameList frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(std::make_shared<Frame>(u"/rolls/r1/f%1.tif"_s.arg(i), Frame::defaultSettings()));
    roll->setFrames(frames);
    // The roll has to be in place before a frame of it can be selected.
    store.setRoll(roll);
    store.setSelected(0);
}

}  // namespace

// QTest runs the private slots one by one, with each `_data` slot supplying the rows for its
// namesake. What the tests share are the helpers above, not state.
class MainTest : public QObject {
    Q_OBJECT

private slots:
    // A tag in the sidebar searches the library for it, also when the
    // search text is that tag already.
    void aSidebarTagSearchesAgain() {
        // The search is first brought to rest with the text already "rome". Setting the same text
        // again would then change nothing, so a new search after the click must come from the
        // click itself.
        StoreFixture fixture;
        MainTestWindow w(fixture, AppMode::Edit);
        RollStore& store = fixture.store();
        store.setTagCounts({{"rome", 2}});
        store.setSearch(u"rome"_s);
        // The clock lets the search's delay run out and the jobs finish the search; only then is
        // `searching` false.
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();
        QVERIFY(!store.searching());
        auto* tags = w.window->findChild<TagsSection*>();
        QVERIFY(tags != nullptr);
        QVERIFY(tags->chip(u"rome"_s) != nullptr);
        // The click does three things: it starts a search, sets the tag filter, and brings the
        // Library forward from Edit.
        tags->chip(u"rome"_s)->click();
        QVERIFY(store.searching());
        QCOMPARE(store.tagFilter(), std::optional(u"rome"_s));
        QCOMPARE(w.window->mode(), AppMode::Library);
        // The search started by the click is run to its end here, while store and window still
        // exist.
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();
    }

    void theWindowOpensAtItsSizeNoSmallerThanItsMinimum() {
        StoreFixture fixture;
        MainTestWindow w(fixture, AppMode::Edit);
        QCOMPARE(w.window->size(), QSize(1440, 900));
        QCOMPARE(w.window->minimumSize(), QSize(1200, 760));
    }

    // At the window's default size the New Preset form under the presets
    // section's "+" opens inside the window.
    void theNewPresetFormOpensInsideTheWindow() {
        // The roll is opened before the window is built, so the panel has a current frame from the
        // start.
        StoreFixture fixture;
        openMainRoll(fixture.store(), 3);
        MainTestWindow w(fixture, AppMode::Edit);
        auto* presets = w.window->findChild<PresetsPanel*>();
        QVERIFY(presets != nullptr);
        presets->showSaveForm();
        const SavePresetForm* form = presets->saveForm();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        // The window's geometry leaves out its title bar, while the form is measured with its
        // frame. The form must therefore fit in the content area.
        const QRect window = w.window->geometry();
        const QRect shown = form->frameGeometry();
        QVERIFY2(window.contains(shown), qPrintable(u"form %1,%2 to %3,%4 in window %5,%6 to %7,%8"_s.arg(shown.left())
                                                        .arg(shown.top())
                                                        .arg(shown.right())
                                                        .arg(shown.bottom())
                                                        .arg(window.left())
                                                        .arg(window.top())
                                                        .arg(window.right())
                                                        .arg(window.bottom())));
    }

    // The flags column sets sidebar, inspector and filmstrip together. A part missing from `shown`
    // although the flags are on is one that the mode, or the lack of a usable frame, hides.
    void eachModeShowsItsOwnParts_data() {
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<bool>("flags");      // sidebar, inspector and filmstrip on (else all off)
        QTest::addColumn<int>("situation");   // 0 a current frame, 1 no roll, 2 search results
        QTest::addColumn<QStringList>("shown");
        const QStringList edit{u"sidebar"_s, u"viewer"_s, u"filmstrip"_s, u"inspector"_s};
        QTest::newRow("Edit") << AppMode::Edit << true << 0 << edit;
        QTest::newRow("Print equals Edit") << AppMode::Print << true << 0 << edit;
        QTest::newRow("Edit, panels off") << AppMode::Edit << false << 0 << QStringList{u"viewer"_s};
        QTest::newRow("Capture hides inspector and filmstrip")
            << AppMode::Capture << true << 0 << QStringList{u"sidebar"_s, u"captureView"_s};
        QTest::newRow("Capture, sidebar off") << AppMode::Capture << false << 0 << QStringList{u"captureView"_s};
        QTest::newRow("Library with a current frame")
            << AppMode::Library << true << 0 << QStringList{u"sidebar"_s, u"libraryGrid"_s, u"infoPanel"_s};
        QTest::newRow("Library without a frame")
            << AppMode::Library << true << 1 << QStringList{u"sidebar"_s, u"libraryGrid"_s};
        QTest::newRow("Library showing results")
            << AppMode::Library << true << 2 << QStringList{u"sidebar"_s, u"libraryGrid"_s};
        QTest::newRow("Library, inspector off") << AppMode::Library << false << 0 << QStringList{u"libraryGrid"_s};
    }
    // The flags and, in situation 2, the results are set after the window is up, so this covers
    // how the window follows changes as well as the rules for each mode.
    void eachModeShowsItsOwnParts() {
        QFETCH(AppMode, mode);
        QFETCH(bool, flags);
        QFETCH(int, situation);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // Situation 1 leaves the store without a roll, so there is no frame for the info panel to
        // describe.
        if (situation != 1)
            openMainRoll(store, 3);
        MainTestWindow w(fixture, mode);
        w.setFlags(flags, flags, flags);
        if (situation == 2)
            store.setCollection(Collection{});
        QTEST(w.visibleParts(), "shown");
        // The flags keep their values whatever the mode shows.
        QCOMPARE(w.layout.current().showFilmstrip, flags);
        // Capture, for one, hides the inspector although its flag is on. Were the flag cleared
        // instead, the inspector would stay away after going back to Edit.
        QCOMPARE(w.layout.current().showInspector, flags);
    }

    // The reset belongs to arriving in Edit from another mode. Neither opening in Edit nor asking
    // for Edit while there may touch the view mode and the split, which are set to 0.3 and
    // `before` so that a reset shows.
    void enteringEditResetsTheViewerOnlyOnAChange() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.setViewMode(ViewMode::before);
        store.setSplit(0.3);
        MainTestWindow w(fixture, AppMode::Edit);
        // Opening in Edit keeps what the viewer has.
        QCOMPARE(store.viewMode(), ViewMode::before);
        // Exact comparison is fine, as the value is only stored and handed back, never calculated
        // with.
        QCOMPARE(store.split(), 0.3);
        w.window->setMode(AppMode::Edit);
        QCOMPARE(store.viewMode(), ViewMode::before);

        // Leaving Edit resets nothing; the values change only on the way back in, to `after` and
        // 0.5.
        w.window->setMode(AppMode::Print);
        QCOMPARE(store.viewMode(), ViewMode::before);
        QCOMPARE(store.split(), 0.3);
        w.window->setMode(AppMode::Edit);
        QCOMPARE(store.viewMode(), ViewMode::after);
        QCOMPARE(store.split(), 0.5);

        // Already there: nothing is written, so nothing is announced.
        QSignalSpy modes(&store, &RollStore::viewModeChanged);
        // Both values are at their defaults by now, so the round trip through the Library must
        // send neither signal. Listeners would otherwise do needless work at each entry.
        QSignalSpy splits(&store, &RollStore::splitChanged);
        w.window->setMode(AppMode::Library);
        w.window->setMode(AppMode::Edit);
        QCOMPARE(modes.count(), 0);
        QCOMPARE(splits.count(), 0);
    }

    void everyModeChangeIsStoredAsTheLastMode() {
        StoreFixture fixture;
        MainTestWindow w(fixture, AppMode::Library);
        // The mode a window opens in is not stored; only a change made later is.
        QVERIFY(!w.defaults.contains(u"lastMode"_s));
        // Four modes are set, each differing from the one before, Library to Capture first, so
        // exactly four signals are expected.
        QSignalSpy changes(w.window.get(), &MainWindow::modeChanged);
        for (AppMode mode : {AppMode::Capture, AppMode::Edit, AppMode::Print, AppMode::Library}) {
            w.window->setMode(mode);
            QCOMPARE(w.defaults.value(u"lastMode"_s).toString(), appModeName(mode));
        }
        QCOMPARE(changes.count(), 4);
        // A marker that differs from the mode on screen. Had setting the same mode written
        // anything, "Library" would stand here again instead of "Edit".
        w.defaults.setValue(u"lastMode"_s, u"Edit"_s);
        w.window->setMode(AppMode::Library);  // the same mode: no change
        QCOMPARE(w.defaults.value(u"lastMode"_s).toString(), u"Edit"_s);
    }

    // An invalid QVariant stands for a setting that was never written. `captureOnCamera` asks for
    // the later switch to Capture that `theDeferredCaptureSwitch` covers.
    void theStartingModeFollowsTheLastRun_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("given");  // -1: no "--mode"
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<bool>("captureOnCamera");
        QTest::newRow("first run: the camera workflow's Capture") << QVariant() << -1 << AppMode::Edit << true;
        QTest::newRow("Edit") << QVariant(u"Edit"_s) << -1 << AppMode::Edit << false;
        QTest::newRow("Library") << QVariant(u"Library"_s) << -1 << AppMode::Library << false;
        QTest::newRow("Capture opens in Edit") << QVariant(u"Capture"_s) << -1 << AppMode::Edit << true;
        QTest::newRow("Print") << QVariant(u"Print"_s) << -1 << AppMode::Edit << true;
        QTest::newRow("unreadable") << QVariant(u"edit"_s) << -1 << AppMode::Edit << true;
        QTest::newRow("given Capture") << QVariant(u"Edit"_s) << int(AppMode::Capture) << AppMode::Capture << false;
    }
    // Stored names are matched exactly, so "edit" in lower case counts as unreadable and starts
    // like a first run: Edit, with the switch to Capture allowed. A mode given at launch beats the
    // stored one and turns the switch off.
    void theStartingModeFollowsTheLastRun() {
        QFETCH(QVariant, stored);
        QFETCH(int, given);
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"d.conf"_s), QSettings::IniFormat);
        if (stored.isValid())
            defaults.setValue(u"lastMode"_s, stored);
        LaunchOptions options;
        // The mode and the flag are set together, because the flag is what tells a given mode from
        // the default one.
        if (given >= 0) {
            options.mode = AppMode(given);
            options.modeGiven = true;
        }
        const StartingMode start = StartingMode::of(options, defaults);
        QTEST(start.mode, "mode");
        QTEST(start.captureOnCamera, "captureOnCamera");
    }

    // The camera is looked at every 250 ms, up to 20 times, so for 5000 ms. A camera connected at
    // 1000 is noticed at 1250: advancing by 250 gives Capture, by 249 still Edit. One connected at
    // 5000 comes after the last check and changes nothing, however long the clock runs on.
    void theDeferredCaptureSwitch_data() {
        QTest::addColumn<int>("connectAfterMs");  // -1: never
        QTest::addColumn<Kind>("state");
        QTest::addColumn<bool>("byHand");          // the mode is changed to Library first
        QTest::addColumn<int>("advanceMs");
        QTest::addColumn<AppMode>("mode");
        QTest::newRow("connected at once") << 0 << Kind::connected << false << 0 << AppMode::Capture;
        QTest::newRow("connected after 1 s, at the next check")
            << 1000 << Kind::connected << false << 250 << AppMode::Capture;
        QTest::newRow("connected after 1 s, not before the next check")
            << 1000 << Kind::connected << false << 249 << AppMode::Edit;
        QTest::newRow("refused") << 500 << Kind::notAuthorized << false << 250 << AppMode::Capture;
        QTest::newRow("still searching after 20 checks") << 5000 << Kind::connected << false << 5000 << AppMode::Edit;
        QTest::newRow("mode changed by hand") << 1000 << Kind::connected << true << 1000 << AppMode::Library;
    }
    // Follows a window opened in Edit with the switch allowed. The clock first runs to the moment
    // of connecting, then the state is set, then the clock runs on by the row's amount.
    void theDeferredCaptureSwitch() {
        QFETCH(int, connectAfterMs);
        QFETCH(Kind, state);
        QFETCH(bool, byHand);
        QFETCH(int, advanceMs);
        StoreFixture fixture;
        CaptureManager& capture = fixture.store().capture();
        // Connected before the window is made, so the window switches without the clock moving at
        // all.
        if (connectAfterMs == 0)
            capture.setState({state, u"Nikon Z 6"_s, true});
        MainTestWindow w(fixture, AppMode::Edit, true);
        if (connectAfterMs > 0) {
            fixture.clock.advance(connectAfterMs);
            // The checks made so far found no camera, so the mode has not moved.
            QCOMPARE(w.window->mode(), AppMode::Edit);
            // A mode chosen by hand ends the waiting. Without that the user would be pulled out of
            // the Library when a camera turned up later.
            if (byHand)
                w.window->setMode(AppMode::Library);
            // The camera has no name and can't fire here, so the kind of state alone brings about
            // the switch. The "refused" row shows that `notAuthorized` does so as well.
            capture.setState({state, QString(), false});
        }
        fixture.clock.advance(advanceMs);
        QTEST(w.window->mode(), "mode");
        // The automatic switch is stored like one made by hand.
        if (w.window->mode() == AppMode::Capture)
            QCOMPARE(w.defaults.value(u"lastMode"_s).toString(), u"Capture"_s);
    }

    // The window gets 1000 ms after the camera connects, which is four checks' worth, where the
    // deferred switch needs one at most.
    void withoutTheFlagTheWindowNeverSwitches() {
        StoreFixture fixture;
        MainTestWindow w(fixture, AppMode::Edit, false);
        fixture.store().capture().setState({Kind::connected, u"Nikon Z 6"_s, true});
        fixture.clock.advance(1000);
        QCOMPARE(w.window->mode(), AppMode::Edit);
    }

    // Goes through the two forms of the banner. Without a catalogue it can't be hidden and offers
    // the catalogue's folder; with one it can be hidden and offers the item that has the problem.
    void theBannerRevealsAndHides() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        auto* banner = w.part(u"banner"_s);
        auto* reveal = w.window->findChild<QPushButton*>(u"bannerReveal"_s);
        auto* hide = w.window->findChild<QToolButton*>(u"bannerHide"_s);
        QVERIFY(!banner->isVisible());

        // No catalogue: the problem can't be hidden; the catalogue folder is
        // revealed.
        store.setCatalogProblem(u"The catalog could not be opened."_s);
        QVERIFY(banner->isVisible());
        QCOMPARE(w.window->findChild<QLabel*>(u"bannerText"_s)->text(), u"The catalog could not be opened."_s);
        QCOMPARE(reveal->text(), u"Show Catalog"_s);
        QVERIFY(!hide->isVisible());
        reveal->click();
        // The fixture's opener only records what it is asked to reveal; the last entry belongs to
        // the click just made.
        QCOMPARE(fixture.opener.revealed.back(), QStringList{u"/catalogue/folder"_s});

        // A catalogue and a problem item.
        w.catalogOpen = true;
        // The flag is a plain bool that announces nothing. Clearing the problem and setting it
        // again makes the banner look at the flag anew.
        store.setCatalogProblem(std::nullopt);
        store.setCatalogProblem(u"A frame could not be saved."_s);
        // Set after the problem, while the banner is already showing, so the reveal button has to
        // follow this change too.
        store.setProblemItem(u"/rolls/r1/f1.tif"_s);
        QCOMPARE(reveal->text(), u"Show in File Manager"_s);
        QVERIFY(hide->isVisible());
        QCOMPARE(hide->toolTip(), u"Hide this message"_s);
        reveal->click();
        QCOMPARE(fixture.opener.revealed.back(), QStringList{u"/rolls/r1/f1.tif"_s});
        // Hiding clears the problem in the store and not just the widget, so a later problem, set
        // below, shows the banner again.
        hide->click();
        QCOMPARE(store.catalogProblem(), std::nullopt);
        QVERIFY(!banner->isVisible());
        store.setCatalogProblem(u"Again."_s);
        QVERIFY(banner->isVisible());
        // A hairline lies over its bottom edge.
        QCoreApplication::processEvents();
        // The line is placed once the banner has its final size, which is why events are let
        // through first.
        auto* line = banner->findChild<EdgeLine*>();
        QVERIFY(line != nullptr);
        // One pixel high along the last row: for a banner 40 high it lies at y 39.
        QCOMPARE(line->geometry(), QRect(0, banner->height() - 1, banner->width(), 1));
    }

    // Scans the open roll leaves out are named in a banner of their own,
    // which offers the folder, hides, and goes with the roll; the
    // catalogue's banner stays out of it.
    void theLeftOutBannerFollowsTheOpenRoll() {
        // The two names in "Twins" look alike but differ in their characters: one has a single
        // "é", the other an "e" followed by a combining accent. The roll keeps one as a frame and
        // leaves the other out.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString twins = fixture.makeRoll(u"banner/Twins"_s, {u"caf\u00e9.tif"_s, u"cafe\u0301.tif"_s});
        const QString plain = fixture.makeRoll(u"banner/Plain"_s, {u"a.tif"_s});
        MainTestWindow w(fixture, AppMode::Edit);
        auto* banner = w.part(u"leftOutBanner"_s);
        auto* text = w.window->findChild<QLabel*>(u"leftOutBannerText"_s);
        auto* reveal = w.window->findChild<QPushButton*>(u"leftOutBannerReveal"_s);
        auto* hide = w.window->findChild<QToolButton*>(u"leftOutBannerHide"_s);
        QVERIFY(banner != nullptr && text != nullptr && reveal != nullptr && hide != nullptr);
        QVERIFY(!banner->isVisible());

        store.openFolder(twins);
        QVERIFY(banner->isVisible());
        // The catalogue's banner stays hidden, as nothing is wrong with the catalogue.
        QVERIFY(!w.part(u"banner"_s)->isVisible());
        QCOMPARE(text->text(), *store.roll()->leftOut());
        // The text names the file with the combining accent, so the frame kept is the one with the
        // single character. The test's strings are written with escapes because the two can't be
        // told apart by eye.
        QVERIFY(text->text().startsWith(u"\u201Ccafe\u0301.tif\u201D isn't shown in \u201CTwins\u201D"_s));
        QCOMPARE(reveal->text(), u"Show in File Manager"_s);
        reveal->click();
        QCOMPARE(fixture.opener.revealed.back(), QStringList{store.roll()->folder()});

        // Opening a roll with nothing left out takes the banner away, and going back brings it up
        // again, since it follows the open roll.
        store.openFolder(plain);
        QVERIFY(!banner->isVisible());
        store.openFolder(twins);
        QVERIFY(banner->isVisible());
        hide->click();
        QVERIFY(!banner->isVisible());
        // Hiding clears the message on the roll itself, so the banner has nothing left to show for
        // it.
        QCOMPARE(store.roll()->leftOut(), std::nullopt);
    }

    // The Roll Analysis mark of an analysed roll is there again when the roll
    // is opened after a relaunch with the same catalogue, beside the roll
    // base its frames keep.
    void theAnalysisMarkOutlivesARelaunch() {
        // The scans lie in a folder of the test's own and not in a fixture's, because the first
        // fixture is destroyed halfway and the same files have to be there for the second.
        QTemporaryDir scans;
        const QString folder = scans.filePath(u"Analysed"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s})
            QVERIFY(StoreFixture::writeTinyTiff(folder + u'/' + name));
        // A mark that was never made and one that is hidden both count as no mark.
        const auto mark = [](const MainTestWindow& w) {
            auto* shown = w.part(u"inspector"_s)->findChild<QWidget*>(u"analyzedMark"_s);
            return shown != nullptr && shown->isVisible();
        };
        {
            // The first launch. At the end of this block the window, the store and the fixture are
            // destroyed in that order, which stands for the program ending.
            StoreFixture fixture;
            RollStore& store = fixture.store();
            MainTestWindow w(fixture, AppMode::Edit);
            store.openFolder(folder);
            fixture.jobs.waitForIdle();
            QVERIFY(store.roll() != nullptr && store.frame() != nullptr);
            QVERIFY(!mark(w));
            // The analysis runs as a job and its result reaches the inspector through events,
            // hence both waits before the mark is looked for.
            store.analyzeRoll();
            fixture.jobs.waitForIdle();
            QCoreApplication::processEvents();
            QVERIFY(mark(w));
            // Writes the edits still waiting to be saved. The clock is not advanced here, so
            // nothing else would write them before the block ends.
            store.flushEdits();
        }
        // The second launch, with a new store that knows the roll only through what was saved.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        QCoreApplication::processEvents();
        QVERIFY(store.frame() != nullptr);
        // The frame's base still holds concrete values, the other half of what the analysis leaves
        // behind. The mark alone could be right while the settings were lost.
        QVERIFY(std::holds_alternative<CorvelCore::BaseSetting::Values>(store.frame()->settings().base.value));
        QVERIFY(mark(w));
    }

    // Before the scans' film type is guessed, the library's header, the
    // viewer's header and Info say it is not known yet, as the smart folders
    // count such a photo in none of theirs; once guessed, they name it.
    void theFilmTypeShowsOnceItIsKnown() {
        // The latch splits the test in two: before it is released the roll has frames but no film
        // type, and afterwards the guess is known. Each place that names the type is read in both
        // halves.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"guessing/Roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        // The fake engine is told its answers before the folder is opened, one for each scan.
        for (const QString& name : {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s})
            fixture.engine.setGuess(folder + u'/' + name,
                                    CorvelCore::FilmGuess{CorvelCore::FilmType::blackAndWhite, false});
        MainTestWindow w(fixture, AppMode::Edit);
        // The info rows are on this tab, and `infoType` only accepts a row that is visible.
        store.setInspectorTab(1);
        // The scans open only when let: no guess comes meanwhile.
        fixture.engine.openLatch().hold();
        store.openFolder(folder);
        // Waits for the frame alone. Waiting for all jobs would not end here, as the opening of
        // the scans is held back.
        QTRY_VERIFY(store.frame() != nullptr);
        QCoreApplication::processEvents();
        auto* details = w.part(u"viewer"_s)->findChild<QLabel*>(u"frameDetails"_s);
        QVERIFY(details != nullptr);
        // Rows share one object name, so the right one is found by its accessible name. "no row"
        // makes a missing row readable in a failed comparison.
        const auto infoType = [&]() -> QString {
            for (QWidget* row : w.part(u"inspector"_s)->findChildren<QWidget*>(u"infoRow"_s))
                if (row->accessibleName() == u"Film type"_s && row->isVisible())
                    return row->findChild<QLabel*>(u"rowValue"_s)->text();
            return u"no row"_s;
        };
        // The header is only visible in the Library, so this changes the mode, reads the text and
        // returns to Edit. Events are let through after each change so that the widgets have
        // caught up. The caller finds the window in Edit as before.
        const auto libraryLine = [&] {
            w.window->setMode(AppMode::Library);
            QCoreApplication::processEvents();
            auto* line = w.part(u"libraryGrid"_s)->findChild<QLabel*>(u"headerSubtitle"_s);
            const QString text = line != nullptr && line->isVisible() ? line->text() : u"not shown"_s;
            w.window->setMode(AppMode::Edit);
            QCoreApplication::processEvents();
            return text;
        };
        // Counting and naming don't wait for the scans: the header already knows frame 1 of 3
        // while the type is open.
        QCOMPARE(details->text(), u"Frame 1 of 3 \u00b7 Film type not known yet"_s);
        QCOMPARE(infoType(), u"Not known yet"_s);
        QVERIFY2(libraryLine().startsWith(u"Film type not known yet \u00b7 3 frames"_s), qPrintable(libraryLine()));

        // Releasing lets the scans open and be guessed. The jobs have to end before the texts can
        // change, and the events have to run before they are read.
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        QCoreApplication::processEvents();
        QCOMPARE(details->text(), u"Frame 1 of 3 \u00b7 B&W negative"_s);
        QCOMPARE(infoType(), u"B&W negative"_s);
        QVERIFY2(libraryLine().startsWith(u"B&W negative \u00b7 3 frames"_s), qPrintable(libraryLine()));
    }

    // Camera RAW files of formats no scan is read from (Kyocera's ".raw",
    // Sigma's ".x3f") are no frames, and the roll's banner names them; the
    // folder's other RAW files are frames, readable or not.
    void unreadRawFilesAreNamedInTheBanner() {
        // Uses files shared between tests and skips itself where they are missing; one of the
        // files needed stands for the whole set.
        const QString folder = QStringLiteral(ORVANE_TESTDATA_DIR) + u"/raw/metadata-only"_s;
        if (!QFileInfo::exists(folder + u"/Sigma.x3f"_s))
            SKIP_WITHOUT_TESTDATA("no shared test data");
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        QVERIFY(store.roll() != nullptr);
        // The 10 frames are the folder's other RAW files. A file that can't be opened still
        // counts, as long as its format is one that scans are read from.
        QCOMPARE(store.roll()->frames().size(), 10u);
        auto* banner = w.part(u"leftOutBanner"_s);
        auto* text = w.window->findChild<QLabel*>(u"leftOutBannerText"_s);
        QVERIFY(banner != nullptr && text != nullptr);
        QVERIFY(banner->isVisible());
        // The whole text is compared, so the order of the files and formats, the plural and the
        // advice are all fixed here.
        QCOMPARE(text->text(), u"\u201CKyoceraRaw.raw\u201D and \u201CSigma.x3f\u201D aren't shown in "
                               u"\u201Cmetadata-only\u201D: Orvane can't read .raw and .x3f files. Convert them to "
                               u"DNG or TIFF to edit them here."_s);
    }

    // The open roll follows its folder on screen: a scan copied into an
    // empty roll's folder shows in the viewer, its header and the sidebar's
    // count once it has stopped changing; a scan renamed there keeps its
    // frame and edits; a scan deleted leaves.
    void theOpenRollFollowsItsFolder() {
        // Works on a real folder in four steps: a scan is added, it is renamed, another is added,
        // and the first is removed. After each step the roll, the header and the sidebar's count
        // are compared.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"follow/empty"_s, {});
        MainTestWindow w(fixture, AppMode::Edit);
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        // Kept to compare with later: the store must go on with this very object and not open a
        // new roll when the folder changes.
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll != nullptr && roll->catalogID().has_value());
        QWidget* viewer = w.part(u"viewer"_s);
        auto* message = viewer->findChild<QWidget*>(u"emptyRollMessage"_s);
        auto* heading = viewer->findChild<QLabel*>(u"emptyRollHeading"_s);
        auto* details = viewer->findChild<QLabel*>(u"frameDetails"_s);
        QVERIFY(message != nullptr && heading != nullptr && details != nullptr);
        // Finds the roll's row by its title and gives the count as the text on screen. "no row"
        // sets a missing row apart from a count of 0.
        const auto count = [&] {
            for (QWidget* row : w.part(u"sidebar"_s)->findChildren<QWidget*>(u"rollRow"_s))
                if (row->findChild<QLabel*>(u"title"_s)->text() == u"empty"_s)
                    return row->findChild<QLabel*>(u"count"_s)->text();
            return u"no row"_s;
        };
        QVERIFY(message->isVisible());
        QCOMPARE(heading->text(), u"No scans in \u201Cempty\u201D yet"_s);
        QCOMPARE(count(), u"0"_s);
        // The folder's events come through the event loop; the waits for a
        // scan to settle run on the fixture's clock.
        const auto follow = [&](const std::function<bool()>& done) {
            // Each round gives the folder's watcher 20 ms of real time and the settling of a file
            // 250 ms on the fixture's clock. With 40 rounds at most, that is about 0.8 s of
            // waiting and 10 s of clock time. The loop ends as soon as `done` holds, and a change
            // that never comes fails the test and doesn't hang it.
            for (int round = 0; round < 40 && !done(); ++round) {
                QTest::qWait(20);
                fixture.clock.advance(250);
                fixture.jobs.waitForIdle();
            }
            QCoreApplication::processEvents();
            return done();
        };

        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/a.tif"_s));
        QVERIFY(follow([&] { return roll->frames().size() == 1 && store.frame() != nullptr; }));
        QCOMPARE(store.roll(), roll);
        // The message for an empty roll gives way once there is a frame, and the frame becomes the
        // current one without being selected by hand.
        QVERIFY(!message->isVisible());
        QVERIFY(details->text().startsWith(u"Frame 1 of 1"_s));
        QCOMPARE(count(), u"1"_s);
        QVERIFY(store.scan() != nullptr);

        // The rating is the edit that has to survive the rename.
        store.setRating(4);
        // The catalogue's ID of the frame, noted before the rename. If the ID is the same
        // afterwards, the file was recognised; a new frame that merely replaced the old one would
        // have another.
        const QString image = *store.frame()->catalogID();
        QVERIFY(QFile::rename(folder + u"/a.tif"_s, folder + u"/b.tif"_s));
        QVERIFY(follow([&] { return roll->frames().size() == 1 && roll->frames()[0]->fileName() == u"b.tif"_s; }));
        QCOMPARE(roll->frames()[0]->catalogID(), image);
        QCOMPARE(roll->frames()[0]->rating(), 4);
        QCOMPARE(store.frame(), roll->frames()[0]);
        QCOMPARE(count(), u"1"_s);

        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/c.tif"_s));
        QVERIFY(follow([&] { return roll->frames().size() == 2; }));
        QCOMPARE(count(), u"2"_s);
        // A second scan adds to the total but leaves the current frame where it was.
        QVERIFY(details->text().startsWith(u"Frame 1 of 2"_s));
        // The file removed belongs to the current frame, so the store has to move on to the one
        // that is left, and the header has to count again.
        QVERIFY(QFile::remove(folder + u"/b.tif"_s));
        QVERIFY(follow([&] { return roll->frames().size() == 1; }));
        QCOMPARE(roll->frames()[0]->fileName(), u"c.tif"_s);
        QCOMPARE(store.frame(), roll->frames()[0]);
        QVERIFY(details->text().startsWith(u"Frame 1 of 1"_s));
        QCOMPARE(count(), u"1"_s);
    }

    // Keys pressed after the roll is read and before the selected frame's
    // scan has opened edit that frame, and the opened scan keeps the edits:
    // the turn is made from the file's own orientation.
    void editKeysBeforeTheScanOpensAreKept() {
        // The latch keeps the scans closed while the keys are pressed. The opened scan then brings
        // an orientation of its own, which has to be combined with the turn already made and must
        // not overwrite it.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString folder = fixture.makeRoll(u"early"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        FakeImageEngine::ScanSpec turned;
        // The file itself is turned by two quarters, so the result tells where the turn started: 2
        // + 1 = 3 is right, while a turn counted from 0 would end at 1.
        turned.orientation = CorvelCore::Orientation{2, false, false};
        fixture.engine.setScan(folder + u"/b.tif"_s, turned);
        MainTestWindow w(fixture, AppMode::Edit);
        // Has to be held before the folder is opened, or a scan could open before the keys come.
        fixture.engine.openLatch().hold();
        store.openFolder(folder);
        store.select(1);
        // Confirms that the keys below really come before the scan.
        QVERIFY(store.scan() == nullptr);
        // One quarter turn, and then the rating 4 on the same frame.
        QTest::keyClick(w.window.get(), Qt::Key_BracketRight, Qt::ControlModifier);
        QTest::keyClick(w.window.get(), Qt::Key_4);
        fixture.engine.openLatch().release();
        fixture.jobs.waitForIdle();
        // The first wait opens the scan, the clock then lets the delay before saving run out, and
        // the second wait lets the save finish. The catalogue can only be read after that.
        fixture.clock.advance(1000);
        fixture.jobs.waitForIdle();

        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(store.scan() != nullptr);
        QCOMPARE(frame->fileName(), u"b.tif"_s);
        QCOMPARE(frame->settings().orientation.quarterTurns, 3);
        QCOMPARE(frame->rating(), 4);
        // Read from the catalogue itself, since the frame in memory could be right without having
        // been saved. Index 1 is b.tif.
        const auto stored = Library::catalog()->rollImages(store.roll()->catalogID()->toStdString());
        QCOMPARE(stored.at(1).rating, 4);
        QVERIFY(stored.at(1).settingsJson);
        const std::optional<CorvelCore::ConversionSettings> saved =
            CorvelCore::settingsFromJson(*stored.at(1).settingsJson);
        QVERIFY(saved);
        QCOMPARE(saved->orientation.quarterTurns, 3);
        // The frame next to it has no saved settings, so opening a scan without editing it writes
        // none.
        QVERIFY(!stored.at(0).settingsJson);
    }

    // A notice stays for 3500 ms. The second comes after 2000, so the first one's time would be up
    // 1500 later. The notice is still there 3499 after the second and starts to go one millisecond
    // on, which shows that the time was started anew.
    void aSecondNoticeReplacesTheFirstAndStaysItsFullTime() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        auto* notice = w.part(u"notice"_s);
        auto* text = w.window->findChild<QLabel*>(u"noticeText"_s);
        QVERIFY(!notice->isVisible());
        store.announce(u"Copied settings"_s);
        QVERIFY(notice->isVisible());
        QCOMPARE(text->text(), u"Copied settings"_s);
        fixture.clock.advance(2000);
        store.announce(u"Pasted settings"_s);
        QCOMPARE(text->text(), u"Pasted settings"_s);
        fixture.clock.advance(3499);
        QVERIFY(notice->isVisible());
        QCOMPARE(text->text(), u"Pasted settings"_s);
        fixture.clock.advance(1);
        // The time being up only starts the fade-out; the notice is hidden when that ends.
        finishFade(w);
        QVERIFY(!notice->isVisible());
        // Floats 28 above the bottom edge, centred.
        store.announce(u"Third"_s);
        const QWidget* content = w.window->centralWidget();
        // QRect's bottom is the last row inside, so 1 is added to get the edge that lies 28 above
        // the content's.
        QCOMPARE(notice->geometry().bottom() + 1, content->height() - 28);
        // Halving odd widths rounds, so one pixel of difference is allowed.
        QVERIFY(qAbs(notice->geometry().center().x() - content->width() / 2) <= 1);
    }

    // A notice that reports a failure carries a warning, not the check mark;
    // the next plain notice has its check mark back, also for the same text.
    void aFailureNoticeIsMarkedAsOne() {
        // The same text is announced as done and then as failed, so the mark can't depend on the
        // text having changed.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        auto* mark = w.window->findChild<QLabel*>(u"noticeMark"_s);
        QVERIFY(mark != nullptr);
        store.announce(u"Exported 2 frames"_s);
        // Kept as the check mark's picture, to compare with the later marks.
        const QImage done = mark->pixmap().toImage();
        QCOMPARE(mark->accessibleName(), u"Done"_s);
        store.announceFailure(u"Exported 2 frames"_s);
        QVERIFY(store.noticeFailed());
        QCOMPARE(mark->accessibleName(), u"Failed"_s);
        // The picture has to differ as well as the accessible name, one for those who see the mark
        // and one for those who have it read out.
        QVERIFY(imageDifference(done, mark->pixmap().toImage()) > 0);
        store.announce(u"Copied settings"_s);
        QVERIFY(!store.noticeFailed());
        QCOMPARE(mark->accessibleName(), u"Done"_s);
        // Zero means that the check mark is back pixel for pixel.
        QCOMPARE(imageDifference(done, mark->pixmap().toImage()), qint64{0});
    }

    void theNoticeFadesInAndOut() {
        // Takes pictures of the content at chosen moments of the fade and compares how far each is
        // from the bare content. The amounts are only put in order, so the test doesn't depend on
        // fonts or exact colours.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        auto* notice = w.part(u"notice"_s);
        auto* fade = w.window->findChild<QVariantAnimation*>(u"noticeFade"_s);
        QVERIFY(fade != nullptr);
        QCOMPARE(fade->duration(), 200);
        QCOMPARE(fade->easingCurve().type(), QEasingCurve::OutCubic);
        store.announce(u"Copied settings"_s);
        QVERIFY(notice->isVisible());
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        // The fade's time is driven by hand: what the content shows where the
        // notice floats moves from the bare content to the whole notice.
        fade->pause();
        const QRect area = notice->geometry();
        // Grabs the content and not the notice, so the picture includes what shows through a
        // notice that is half faded.
        const auto shown = [&](int ms) {
            fade->setCurrentTime(ms);
            return w.window->centralWidget()->grab(area).toImage();
        };
        const QImage bare = shown(0);
        const QImage half = shown(60);
        const QImage whole = shown(200);
        QVERIFY(imageDifference(bare, half) > 0);
        // The notice at 60 ms lies between nothing and the whole notice.
        QVERIFY(imageDifference(bare, whole) > imageDifference(bare, half));
        // Setting the time to the full 200 ms also ended the animation, while the notice stays on
        // screen.
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        QVERIFY(notice->isVisible());
        // Cleared, it fades out from where it is and is hidden at the end.
        fixture.clock.advance(3500);
        // The store drops its notice at once, but the widget stays visible until the fade-out is
        // over.
        QCOMPARE(store.notice(), std::nullopt);
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QVERIFY(notice->isVisible());
        fade->pause();
        const QImage fading = shown(60);
        QVERIFY(imageDifference(bare, fading) > 0);
        // On the way out too there is a picture between the whole notice and the bare content, so
        // it doesn't vanish in one step.
        QVERIFY(imageDifference(bare, fading) < imageDifference(bare, whole));
        fade->setCurrentTime(200);
        QVERIFY(!notice->isVisible());
        // A notice that comes back during its fade-out fades in again.
        store.announce(u"First"_s);
        // The fade-in of "First" is stopped early, the notice's time runs out, and the fade-out is
        // set to its middle. "Second" then arrives with the notice half gone.
        fade->pause();
        fixture.clock.advance(3500);
        fade->pause();
        fade->setCurrentTime(100);
        store.announce(u"Second"_s);
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        fade->setCurrentTime(200);
        // The end of a fade-out hides the notice and the end of a fade-in must not. Still being
        // visible at 200 ms means that the fade turned round.
        QVERIFY(notice->isVisible());
        QCOMPARE(w.window->findChild<QLabel*>(u"noticeText"_s)->text(), u"Second"_s);
    }

    // A new text while the notice shows: the capsule takes its new width and
    // the old text gives way to the new one, ease-out over 0.2 s.
    void aNewTextChangesTheShownNoticeGradually() {
        // Two animations share the notice: `noticeFade` for coming and going, `noticeChange` for a
        // new text while it shows. The test checks that just the second one runs for the new text
        // and neither is left running by mistake.
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        auto* notice = w.part(u"notice"_s);
        auto* change = w.window->findChild<QVariantAnimation*>(u"noticeChange"_s);
        QVERIFY(change != nullptr);
        QCOMPARE(change->duration(), 200);
        QCOMPARE(change->easingCurve().type(), QEasingCurve::OutCubic);
        // Appearing is the fade's alone.
        store.announce(u"Copied"_s);
        // There was no old text on screen to change from, so only the fade runs.
        QCOMPARE(change->state(), QAbstractAnimation::Stopped);
        finishFade(w);
        QWidget* content = w.window->centralWidget();
        const QRect narrow = notice->geometry();
        // A band over the full width of the content, 4 pixels taller than the notice above and
        // below. It holds the notice at both its widths, so the pictures can be compared.
        const QRect strip(0, narrow.top() - 4, content->width(), narrow.height() + 8);
        const QImage before = content->grab(strip).toImage();

        store.announce(u"Pasted settings to 24 frames of the roll"_s);
        QCOMPARE(change->state(), QAbstractAnimation::Running);
        // The label has the new text from the start, although the picture still shows the old one
        // giving way.
        QCOMPARE(w.window->findChild<QLabel*>(u"noticeText"_s)->text(), u"Pasted settings to 24 frames of the roll"_s);
        change->pause();
        // Sets the change to a moment and grabs the band. The notice's geometry moves along with
        // it, so it is read right after each call.
        const auto at = [&](int ms) {
            change->setCurrentTime(ms);
            return content->grab(strip).toImage();
        };
        const QImage start = at(0);
        // At 0 ms the notice has not begun to grow.
        QCOMPARE(notice->geometry(), narrow);
        const QImage half = at(100);
        const QRect middle = notice->geometry();
        const QImage end = at(200);
        const QRect wide = notice->geometry();
        QCOMPARE(change->state(), QAbstractAnimation::Stopped);
        // It ends at the width the new text asks for.
        QCOMPARE(wide.width(), notice->sizeHint().width());
        QVERIFY2(narrow.width() < middle.width() && middle.width() < wide.width(),
                 qPrintable(u"%1 %2 %3"_s.arg(narrow.width()).arg(middle.width()).arg(wide.width())));
        for (const QRect& shown : {middle, wide}) {
            // Halfway and at the end it keeps its distance of 28 from the bottom and stays
            // centred, so it grows to both sides.
            QCOMPARE(shown.bottom() + 1, content->height() - 28);
            QVERIFY(qAbs(shown.center().x() - content->width() / 2) <= 1);
        }
        // It starts as the old notice and ends as the new one, with a picture
        // of its own between.
        QVERIFY(imageDifference(start, before) < imageDifference(start, end));
        // The halfway picture equals neither end, so the text doesn't jump from one to the other.
        QVERIFY(imageDifference(half, start) > 0);
        QVERIFY(imageDifference(half, end) > 0);
        // Going away is the fade's alone too.
        fixture.clock.advance(3500);
        QCOMPARE(store.notice(), std::nullopt);
        QCOMPARE(change->state(), QAbstractAnimation::Stopped);
    }

    // The store's flags and the sheets are tied both ways: setting a flag opens the sheet, and
    // closing the sheet clears the flag. A flag left set would stop the next request from being a
    // change.
    void aSheetPlaceholderWritesItsFlagBackOnClose() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        // The sheet is only made when it is first asked for.
        QVERIFY(w.window->findChild<QDialog*>(u"shortcutsSheet"_s) == nullptr);
        store.setShowShortcuts(true);
        auto* sheet = w.window->findChild<QDialog*>(u"shortcutsSheet"_s);
        QVERIFY(sheet && sheet->isVisible());
        sheet->reject();
        QCOMPARE(store.showShortcuts(), false);
        // The feedback sheet comes and goes with its flag.
        store.setShowFeedback(true);
        auto* feedback = w.window->findChild<QDialog*>(u"feedbackSheet"_s);
        QVERIFY(feedback && feedback->isVisible());
        feedback->reject();
        QCOMPARE(store.showFeedback(), false);
        store.setShowContactSheet(true);
        auto* contact = w.window->findChild<QDialog*>(u"sheet:Contact Sheet"_s);
        QVERIFY(contact->isVisible());
        // The other direction: here the flag is cleared and the sheet has to close.
        store.setShowContactSheet(false);
        QVERIFY(!contact->isVisible());
    }

    // The contact sheet asks through the window's dialogs: its save panel
    // names the file type, and the sheet is written where the panel said.
    void theContactSheetSavesThroughTheWindowsDialogs() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        // Records requests and writes nothing, so the test decides when the work is finished. It
        // is declared before the window and so outlives it.
        RecordingContactSheetMaker maker;
        store.setContactSheetMaker(&maker);
        MainTestWindow w(fixture, AppMode::Edit);
        openMainRoll(store, 3);
        const QString target = fixture.path(u"Sheet.pdf"_s);
        // The answer has to be queued before Save is clicked, since the panel is answered during
        // the click.
        fixture.dialogs.then(ScriptedDialogs::Answer::path(target));
        store.setShowContactSheet(true);
        auto* contact = w.window->findChild<QDialog*>(u"sheet:Contact Sheet"_s);
        QVERIFY(contact && contact->isVisible());
        auto* save = contact->findChild<QPushButton*>(u"save"_s);
        QVERIFY(save && save->isEnabled());
        save->click();
        const std::vector<SavePanel> panels = fixture.dialogs.askedOf<SavePanel>();
        QCOMPARE(panels.size(), std::size_t(1));
        QCOMPARE(panels[0].suffix, u"pdf"_s);
        // The proposed name is made from the roll's folder, "/rolls/r1".
        QCOMPARE(panels[0].proposedName, u"r1 contact sheet"_s);
        QCOMPARE(maker.requests.size(), std::size_t(1));
        QCOMPARE(maker.requests[0].to, target);
        // Reports the sheet as written, which is what closes the dialog; until then it would stay
        // up.
        maker.finish({target});
        QTRY_VERIFY(!contact->isVisible());
    }

    // While a contact sheet is being written its sheet is up, and Quit is
    // still within reach: the quit key pressed in the sheet, and File › Quit
    // from the menu bar of the window under it (the only item the menus
    // offer meanwhile). Quitting closes the sheet and the window.
    void quitIsWithinReachWhileAContactSheetIsWritten_data() {
        // Both ways to quit run through the same checks; only the step that asks for it differs.
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("the quit key") << false;
        QTest::newRow("File › Quit") << true;
    }

    // The maker is never told to finish, so the writing goes on for the whole test and Quit has to
    // work in the middle of it.
    void quitIsWithinReachWhileAContactSheetIsWritten() {
        QFETCH(bool, fromMenu);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        RecordingContactSheetMaker maker;
        store.setContactSheetMaker(&maker);
        MainTestWindow w(fixture, AppMode::Edit);
        openMainRoll(store, 3);
        fixture.dialogs.then(ScriptedDialogs::Answer::path(fixture.path(u"Sheet.pdf"_s)));
        store.setShowContactSheet(true);
        // Guarded, because quitting may delete the dialog and the checks at the end still ask
        // about it.
        QPointer<QDialog> contact = w.window->findChild<QDialog*>(u"sheet:Contact Sheet"_s);
        QVERIFY(contact && contact->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(contact));
        contact->findChild<QPushButton*>(u"save"_s)->click();
        QCOMPARE(maker.requests.size(), std::size_t(1));
        QVERIFY(store.contactSheetProgress().has_value());
        // The key is meant for the sheet, so it has to be the active window first.
        contact->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == contact);

        MenuBar* menus = w.window->menus();
        QAction* quit = menus->action(u"quit"_s);
        if (fromMenu) {
            QMenu* file = menus->menu(u"File"_s);
            // The menu bar's own coordinates are turned into the window's, since the click is sent
            // to the window's handle. Going through the handle matters: the click then meets the
            // sheet's modal blocking as a real one would.
            const QPoint at = menus->mapTo(w.window.get(), menus->actionGeometry(file->menuAction()).center());
            QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(file->isVisible());
            QVERIFY(quit->isEnabled());
            // With the sheet up the other items are off, so Quit being enabled is an exception and
            // not a menu that was left alone.
            QVERIFY(!menus->action(u"openFolder"_s)->isEnabled());
            QTest::mouseClick(file->windowHandle(), Qt::LeftButton, {}, file->actionGeometry(quit).center());
        } else {
            QTest::keyClick(contact->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        }
        QTRY_VERIFY(!w.window->isVisible());
        // The sheet may be gone altogether or only hidden; both count as closed.
        QVERIFY(!contact || !contact->isVisible());
        // Closed with the window, the menus offer their items again.
        QVERIFY(menus->action(u"openFolder"_s)->isEnabled());
    }

    // Over the contact sheet, the real alert, the real save panel and the
    // panel's own question about replacing a file leave the menu bar live
    // and hold the rest: the quit key and File › Quit reach Quit from each,
    // which closes them (the question with its cancel answer, so nothing is
    // chosen) and the window.
    void quitIsWithinReachOverPanelsAndAlerts_data() {
        // Three dialogs times two ways to quit. "replace" needs the save panel first and then its
        // question, which makes it the longest of the paths.
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("alert, the quit key") << u"alert"_s << false;
        QTest::newRow("alert, File › Quit") << u"alert"_s << true;
        QTest::newRow("save panel, the quit key") << u"panel"_s << false;
        QTest::newRow("save panel, File › Quit") << u"panel"_s << true;
        QTest::newRow("replace question, the quit key") << u"replace"_s << false;
        QTest::newRow("replace question, File › Quit") << u"replace"_s << true;
    }

    // The dialogs run event loops of their own and return only when closed, so everything done to
    // them happens in a timer started beforehand. The timer finds the dialog, checks what is
    // enabled, and asks to quit; the checks after the call look at what that left behind.
    void quitIsWithinReachOverPanelsAndAlerts() {
        QFETCH(QString, over);
        QFETCH(bool, fromMenu);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        MainTestWindow w(fixture, AppMode::Edit);
        openMainRoll(store, 3);
        store.setShowContactSheet(true);
        QPointer<QDialog> contact = w.window->findChild<QDialog*>(u"sheet:Contact Sheet"_s);
        QVERIFY(contact && contact->isVisible());
        // A file already at the proposed place makes the panel ask before replacing it.
        const QString existing = fixture.path(u"Sheet.pdf"_s);
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4");
        }
        // The program's real dialogs are used here instead of the fixture's scripted ones, because
        // their blocking is what is being tested.
        QtDialogs dialogs;
        dialogs.setWindow(w.window.get());
        MenuBar* menus = w.window->menus();
        QAction* quit = menus->action(u"quit"_s);
        QMenu* file = menus->menu(u"File"_s);

        // Steps taken while the dialog runs its own loop.
        bool accepted = false;
        // `accepted` is set once the panel has been told to save, `asked` once quitting was
        // requested, and `held` keeps what was enabled just before that. Checking `held` after the
        // dialog has closed means that a failure can't leave the dialog open.
        bool held = false;
        bool asked = false;
        QTimer step;
        step.setInterval(20);
        connect(&step, &QTimer::timeout, this, [&] {
            // Looks for the dialog this step should act on: the file dialog for "panel", and for
            // "replace" until it is accepted, otherwise a message box. The contact sheet is a
            // dialog too but is neither of these, so it is passed over.
            QDialog* top = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(window);
                const bool wanted = over == u"panel"_s || (over == u"replace"_s && !accepted)
                                        ? qobject_cast<QFileDialog*>(dialog) != nullptr
                                        : qobject_cast<QMessageBox*>(dialog) != nullptr;
                if (dialog != nullptr && dialog->isVisible() && wanted)
                    top = dialog;
            }
            // Not on screen yet; the next tick, 20 ms later, tries again.
            if (top == nullptr || !top->windowHandle()->isExposed())
                return;
            // Accepting makes the panel ask its question, which runs a loop of its own. The call
            // is queued so that this step returns first; otherwise it would be stuck until the
            // question is answered. The flag goes up before that, so the next tick looks for the
            // question instead.
            if (over == u"replace"_s && !accepted) {
                accepted = true;
                QMetaObject::invokeMethod(top, "accept", Qt::QueuedConnection);
                return;
            }
            // Quitting has been asked for. By key nothing is left to do; by menu the File menu
            // opens after the first click, and a later tick clicks Quit in it.
            if (asked) {
                if (fromMenu && file->isVisible())
                    QTest::mouseClick(file->windowHandle(), Qt::LeftButton, {}, file->actionGeometry(quit).center());
                return;
            }
            // The key goes to the active window, so the dialog is brought forward and the rest
            // waits for the next tick.
            if (QApplication::activeWindow() != top) {
                top->activateWindow();
                return;
            }
            // The rule for a dialog on top: the menu bar and Quit are live, while the other menu
            // items, the window's content and the contact sheet are off. The dialog's own button
            // still works.
            held = menus->isEnabled() && quit->isEnabled() && !menus->action(u"openFolder"_s)->isEnabled() &&
                   !w.window->centralWidget()->isEnabled() && !contact->findChild<QPushButton*>(u"save"_s)->isEnabled() &&
                   top->findChild<QPushButton*>() != nullptr && top->findChild<QPushButton*>()->isEnabled();
            // Set before the key or click, as either may close the dialog and bring further ticks
            // before the call returns.
            asked = true;
            if (fromMenu) {
                const QPoint at = menus->mapTo(w.window.get(), menus->actionGeometry(file->menuAction()).center());
                QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, at);
            } else {
                // Sent to the dialog on top, so the key has to find its way from there to Quit.
                QTest::keyClick(top->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            }
        });
        // A quit that never comes must not hold the test for good.
        QTimer giveUp;
        // After 20 s each dialog still visible is closed as rejected, so the blocked call below
        // returns and the test can fail instead of hanging.
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
        });
        // Both timers have to run before the dialog opens, since the calls below don't return
        // until it is closed.
        step.start();
        giveUp.start(20000);
        // Stays empty for the alert, which has no answer to give, so one check further down serves
        // all rows.
        std::optional<QString> chosen;
        if (over == u"alert"_s)
            dialogs.alert({u"The contact sheet couldn't be written."_s, u"The disk is full."_s});
        else
            chosen = dialogs.chooseSaveFile(SavePanel{.title = u"Save Contact Sheet"_s,
                                                      .directory = fixture.path(QString()),
                                                      .proposedName = u"Sheet.pdf"_s,
                                                      .nameFilters = {u"PDF (*.pdf)"_s},
                                                      .button = u"Save"_s,
                                                      .suffix = u"pdf"_s});
        step.stop();
        // A single-shot timer is inactive once it has fired. Still being active proves that
        // quitting closed the dialog and not the emergency exit.
        QVERIFY(giveUp.isActive());
        giveUp.stop();
        QVERIFY(asked);
        QVERIFY(held);
        // Closing by Quit counts as cancelling, for the replace question as well: no path comes
        // back, so a caller would have nothing to write to.
        QCOMPARE(chosen, std::nullopt);
        QTRY_VERIFY(!w.window->isVisible());
        QVERIFY(!contact || !contact->isVisible());
        QVERIFY(menus->action(u"openFolder"_s)->isEnabled());
        // The hold on menus and content is lifted again once the dialogs are gone, though the
        // window itself is closed.
        QVERIFY(w.window->centralWidget()->isEnabled());
    }
};

#include "support/TestMain.h"
// Q_OBJECT in a .cpp file needs its moc output included in that same file, after the class, as
// done below.
TEST_MAIN(MainTest)
#include "MainTest.moc"
