// The opening steps of a scripted run over real stores and a roll of three
// tiny scans: the sidebar, panel and selection options; the readiness wait;
// the end-of-run lines; and quitting, which closes what is still open and
// lets the application's own ending save an edit made just before.
#include <chrono>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/editing/EditingSetup.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RunEnd.h"
#include "app/scripted/RunValues.h"
#include "app/scripted/StoreRunSteps.h"
#include "app/scripted/WidgetRunHost.h"
#include "app/services/AppDefaults.h"
#include "app/services/FolderBrowser.h"
#include "app/widgets/LayoutStore.h"

#include "ScriptedRig.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How long the readiness wait takes on the run's clock.
std::chrono::milliseconds settleTime(RollStore& store, Stores& stores) {
    // Makes the settle step alone, with default options and no windows, so the time returned is
    // spent by the readiness wait and by no other step.
    LaunchOptions launch;
    NoWindows host;
    ManualClock clock;
    RunContext run(clock);
    StoreRunSteps steps({run, launch, store, stores.layout, stores.browser, host});
    RunTask<> task = steps.perform(Step::settle);
    bool ended = false;
    task.start([&ended] { ended = true; });
    // At most 400 turns of 250 ms give the step 100 s of run time, well past the 60 s the longest
    // expected wait takes. The loop stops on the turn that ends the step, so the clock still reads
    // the time the wait took.
    for (int i = 0; i < 400 && !ended; ++i)
        clock.advance(250);
    // No expected time is negative, so a wait that never ended fails the comparison in the caller
    // instead of hanging the test.
    return ended ? clock.now() : -1ms;
}

}  // namespace

// Qt Test calls the private slots in the order they are declared and takes the rows of a test from
// the slot of the same name ending in _data. The order matters here: the test that runs and ends
// the event loop has to stay last.
class ScriptedOpeningTest : public QObject {
    Q_OBJECT

  private slots:
    // Goes through the whole run from parsed arguments, not through single steps, so it covers the
    // parsing, the order and the effect on both the roll store and the layout store.
    void theOpeningOptionsSetTheSidebarPanelsAndFrame() {
        EditingSetup setup(3);
        RollStore& store = setup.store;
        // A text filter is in place beforehand to show that the roll type option replaces only the
        // type; the text must still be there at the end.
        store.setRollFilter(RollFilter{.text = u"kept"_s});
        Stores stores(setup.fixture.dialogs);
        QSignalSpy layoutChanges(&stores.layout, &LayoutStore::currentChanged);
        const LaunchOptions launch = developerOptions({u"--panels"_s, u"200,300,0,1,1"_s, u"--roll-sort"_s, u"film"_s,
                                                       u"--roll-type"_s, u"bw"_s, u"--select"_s, u"2"_s,
                                                       u"--version"_s, u"3"_s});
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        ReportLines::Capture capture;
        RunTask<> task = launch.run(run, host, store, stores.layout, stores.browser);
        bool ended = false;
        // The clock is never advanced in this test, so the run has to reach its end inside start:
        // an opening step that began to sleep would leave ended false.
        task.start([&ended] { ended = true; });
        // Without a screenshot the run returns after the select.
        QVERIFY(ended);
        QVERIFY(capture.lines().isEmpty());

        // One signal is expected for each of the five numbers, taken in order: sidebar width,
        // inspector width, then sidebar, inspector and filmstrip shown or hidden. Here
        // 200,300,0,1,1 hides only the sidebar.
        QCOMPARE(layoutChanges.size(), 5);
        const PanelLayout& layout = stores.layout.current();
        QCOMPARE(layout.sidebarWidth, 200.0);
        QCOMPARE(layout.inspectorWidth, 300.0);
        QCOMPARE(layout.showSidebar, false);
        QCOMPARE(layout.showInspector, true);
        QCOMPARE(layout.showFilmstrip, true);
        QCOMPARE(layout.sections, PanelLayout::defaultSections());
        QCOMPARE(store.rollSort(), RollSort::stock);
        // The sort order is also written to the application's defaults, under its full name and
        // not under the word given as the option.
        QCOMPARE(AppDefaults::store().value(u"rollSort"_s).toString(), u"Film Stock"_s);
        QCOMPARE(store.rollFilter().type, std::optional(CorvelCore::FilmType::blackAndWhite));
        QCOMPARE(store.rollFilter().text, u"kept"_s);
        // The option counts frames from 1 and the store from 0, so --select 2 gives index 1.
        QCOMPARE(store.selected(), 1);
        QCOMPARE(store.launchVersion(), std::optional(3));
        QVERIFY(!store.launchSections());
    }

    // The roll is ready for the final picture only once the viewer shows the
    // picture its present size asks for: a render asked for when the viewer
    // was resized, while the first one ran or after it, is waited for.
    void theRollIsReadyOnceThePictureForTheViewersSizeIsShown() {
        EditingSetup setup(2);
        RollStore& store = setup.store;
        // The roll must start out ready, or the refusals below could come from something other
        // than the changed size.
        QVERIFY(RunValues::rollReady(store));
        // Half the present edge is certain to differ from the size the shown picture was made for.
        const std::uint32_t edge = store.previewEdge() / 2;

        // Resized while no render runs: the picture at the old size is not it.
        store.setPreviewEdge(edge);
        QVERIFY(!RunValues::rollReady(store));

        // The render the resize asks for, held: not ready until it ends.
        setup.fixture.engine.renderLatch().hold();
        // The latch is held before this request, so the render can't finish ahead of the checks
        // that follow.
        store.settingsChanged(false);
        // Loading is already false while the render is held, which shows that readiness can't be
        // judged from loading alone.
        QVERIFY(!store.loading());
        QVERIFY(!RunValues::rollReady(store));
        setup.fixture.engine.renderLatch().release();
        // The latch is released before this wait, because the job waited for is the one it holds
        // back.
        setup.fixture.jobs.waitForIdle();
        QVERIFY(RunValues::rollReady(store));

        // The thumbnail made from the render is still to come.
        store.setRenderThumbnail(newTask());
        QVERIFY(!RunValues::rollReady(store));
    }

    // Non-finite numbers are passed over and finite ones are brought within the limits: NaN leaves
    // the sidebar at 230, 9000 becomes 480, infinity leaves the sidebar shown, and the two zeros
    // hide the inspector and the filmstrip. Three of the five numbers count, hence three signals.
    void panelNumbersOutsideTheLimitsAreKeptInside() {
        EditingSetup setup(1);
        Stores stores(setup.fixture.dialogs);
        QSignalSpy layoutChanges(&stores.layout, &LayoutStore::currentChanged);
        LaunchOptions launch;
        launch.panels = std::vector<double>{std::nan(""), 9000, INFINITY, 0, 0};
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        StoreRunSteps steps({run, launch, setup.store, stores.layout, stores.browser, host});
        RunTask<> task = steps.perform(Step::panels);
        task.start();
        QCOMPARE(layoutChanges.size(), 3);
        QCOMPARE(stores.layout.current().sidebarWidth, 230.0);
        QCOMPARE(stores.layout.current().inspectorWidth, 480.0);
        QCOMPARE(stores.layout.current().showSidebar, true);
        QCOMPARE(stores.layout.current().showInspector, false);
    }

    void selectOutsideTheRollLeavesTheSelection_data() {
        QTest::addColumn<QString>("select");
        QTest::newRow("0") << u"0"_s;
        QTest::newRow("too large") << u"4"_s;
        // This is 2^32 + 2. Cut down to 32 bits it would read as 2 and select the second frame, so
        // the range has to be checked before any narrowing.
        QTest::newRow("past an int") << u"4294967298"_s;
        // The lowest 64-bit value: taking 1 from it to get an index would overflow, so it has to
        // be refused before the subtraction.
        QTest::newRow("smallest") << u"-9223372036854775808"_s;
    }
    void selectOutsideTheRollLeavesTheSelection() {
        QFETCH(QString, select);
        EditingSetup setup(3);
        // Index 2 is the last of the three frames, and differs from the index 1 that a narrowed
        // 4294967298 would give.
        setup.select(2);
        Stores stores(setup.fixture.dialogs);
        const LaunchOptions launch = developerOptions({u"--select"_s, select});
        // The value must have been parsed; otherwise the selection would stay put merely because
        // no select was asked for.
        QVERIFY(launch.select.has_value());
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        RunTask<> task = launch.run(run, host, setup.store, stores.layout, stores.browser);
        task.start();
        QVERIFY(task.done());
        QCOMPARE(setup.store.selected(), 2);
    }

    void theReadinessWaitEndsWhenTheRollIsReady() {
        EditingSetup setup(3);
        Stores stores(setup.fixture.dialogs);
        RollStore& store = setup.store;
        QVERIFY(!store.after().isNull());
        // Missing thumbnails are filled in first, so that each case below is held back only by the
        // condition it sets itself.
        for (const std::shared_ptr<Frame>& frame : store.roll()->frames())
            if (frame->thumbnail().isNull())
                frame->setThumbnail(QImage(4, 3, QImage::Format_RGB32));
        // A roll that is ready still costs one 250 ms sleep; the limit is 240 of them, 60 s.
        QCOMPARE(settleTime(store, stores), 250ms);
        // A frame still without its thumbnail holds it back to the limit.
        store.roll()->frames().back()->setThumbnail({});
        QCOMPARE(settleTime(store, stores), 60000ms);
        // An unreadable frame counts as settled.
        store.roll()->frames().back()->setUnreadable(u"can't be read"_s);
        QCOMPARE(settleTime(store, stores), 250ms);
        // Loading that never ends: 240 sleeps.
        store.setLoading(true);
        QCOMPARE(settleTime(store, stores), 60000ms);
        // Loading is switched off again so that the next case depends on the missing picture
        // alone.
        store.setLoading(false);
        // Nothing rendered and the frame readable: not ready; unreadable: ready.
        store.setAfter({});
        QCOMPARE(settleTime(store, stores), 60000ms);
        // The mark goes on the store's current frame. The roll's last frame has carried one since
        // an earlier case, and that did not make the wait above end early.
        store.frame()->setUnreadable(u"can't be read"_s);
        QCOMPARE(settleTime(store, stores), 250ms);
    }

    void theEndLinesTellTheStoresState() {
        EditingSetup setup(1);
        RollStore& store = setup.store;
        QCOMPARE(RunValues::noRollLine(store), u"NO ROLL OPEN; the last roll offline: none; notice: none"_s);
        // Without a title of its own the roll is named after the last part of its path, here Roll
        // 7, with the full path in brackets.
        auto missing = std::make_shared<Roll>(u"/Volumes/Film/Roll 7"_s);
        store.setMissingLastRoll(missing);
        // The line break must come out as a backslash and an n, so that the report remains a
        // single line.
        store.setNotice(u"Can't open\nthat"_s);
        QCOMPARE(RunValues::noRollLine(store),
                 u"NO ROLL OPEN; the last roll offline: \u201CRoll 7\u201D (/Volumes/Film/Roll 7); notice: Can't open\\nthat"_s);
        missing->setCustomTitle(u"Summer"_s);
        QVERIFY(RunValues::noRollLine(store).contains(u"\u201CSummer\u201D (/Volumes/Film/Roll 7)"_s));
        // An empty title counts as none, so the name falls back to the folder's.
        missing->setCustomTitle(u""_s);
        QVERIFY(RunValues::noRollLine(store).contains(u"\u201CRoll 7\u201D"_s));

        // No problem gives no value rather than an empty text, so a caller can tell that there is
        // nothing to print.
        QVERIFY(!RunValues::catalogProblemLine(store));
        store.setCatalogProblem(u"The catalog is read-only."_s);
        QCOMPARE(RunValues::catalogProblemLine(store), std::optional(u"CATALOG PROBLEM: The catalog is read-only."_s));
        // Breaks in an export report become bars between the entries, unlike the break in the
        // notice above, which is escaped.
        store.setExportReport(u"a.tif: failed\nb.tif: failed\nc.tif: failed"_s);
        QCOMPARE(RunValues::exportReportLine(store),
                 std::optional(u"EXPORT REPORT: a.tif: failed | b.tif: failed | c.tif: failed"_s));
    }

    void theEndOfARunWritesThePictureAfterTheProblem() {
        EditingSetup setup(1);
        Stores stores(setup.fixture.dialogs);
        setup.store.setCatalogProblem(u"Broken"_s);
        LaunchOptions launch;
        launch.screenshot = u"/s.png"_s;
        NoWindows host;
        ManualClock clock;
        RunContext run(clock);
        StoreRunSteps steps({run, launch, setup.store, stores.layout, stores.browser, host});
        ReportLines::Capture capture;
        RunTask<> task = steps.perform(Step::endOfRun);
        task.start();
        QVERIFY(task.done());
        QCOMPARE(capture.lines(), QStringList{u"CATALOG PROBLEM: Broken"_s});
        // The host without windows reports the picture as written, so the status stays 0: a
        // catalogue problem is printed but does not by itself fail the run.
        QCOMPARE(steps.status(), 0);
    }

    void clearingTheSheetsTellsOnlyWhatChanged() {
        EditingSetup setup(1);
        RollStore& store = setup.store;
        store.setShowExport(true);
        store.setGroupsSheet(GroupsAction::sync);
        // The spies are made after the two sheets are opened, so they count only what clearing
        // does. The rename and feedback sheets were not open and must send no signal.
        QSignalSpy exports(&store, &RollStore::showExportChanged);
        QSignalSpy groups(&store, &RollStore::groupsSheetChanged);
        QSignalSpy renames(&store, &RollStore::showRenameChanged);
        QSignalSpy feedback(&store, &RollStore::showFeedbackChanged);
        RunEnd::clearSheets(store);
        QCOMPARE(exports.size(), 1);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(renames.size(), 0);
        QCOMPARE(feedback.size(), 0);
        QVERIFY(!store.showExport());
        QVERIFY(!store.groupsSheet());
    }

    // The host over widgets: the client size within the window's minimum and
    // the screen (offscreen, where the screen is only nominal, 8192 points),
    // centred; the Settings action and window found by name.
    void theWidgetHostSizesAndFindsTheWindows() {
        QMainWindow window;
        window.setMinimumSize(300, 200);
        WidgetRunHost host(&window);
        // A window not yet shown is not resized, and the host says so by returning false.
        QVERIFY(!host.resizeMainWindow(500, 400));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        QVERIFY(host.resizeMainWindow(500, 400));
        QCOMPARE(window.size(), QSize(500, 400));
        // Two points of slack cover the rounding when an odd size is halved to find a centre.
        QVERIFY((window.frameGeometry().center() - available.center()).manhattanLength() <= 2);
        const int tallest = QGuiApplication::platformName() == u"offscreen"_s ? 8192 : available.height();
        // Each side is limited separately: 10 is raised to the minimum width of 300 while 1e9 is
        // cut to the tallest height allowed.
        QVERIFY(host.resizeMainWindow(10, 1e9));
        QCOMPARE(window.size(), QSize(300, tallest));
        // A NaN leaves the size as it was, yet the call still returns true, so the result doesn't
        // tell whether the size changed.
        QVERIFY(host.resizeMainWindow(std::nan(""), 400));
        QCOMPARE(window.size(), QSize(300, tallest));
        // Only where the limit is larger than the screen's own area can a window be asked to
        // exceed that area and get the size it asked for.
        if (tallest > available.height()) {
            QVERIFY(host.resizeMainWindow(available.width() + 100, available.height() + 50));
            QCOMPARE(window.size(), QSize(available.width() + 100, available.height() + 50));
        }

        // No Settings action yet, then one that shows the window.
        QVERIFY(!host.openSettings());
        QVERIFY(!host.findSettingsWindow());
        QWidget settings;
        settings.setObjectName(u"settingsWindow"_s);
        settings.resize(560, 420);
        auto* action = new QAction(u"Settings\u2026"_s, &window);
        action->setObjectName(u"settings"_s);
        // The host opens Settings by triggering the action, so without this connection
        // openSettings would have no window to show.
        connect(action, &QAction::triggered, &settings, &QWidget::show);
        window.addAction(action);
        QVERIFY(host.openSettings());
        QVERIFY(settings.isVisible());
        QVERIFY(host.findSettingsWindow());
        host.raiseSettingsWindow();
        const RunHost::WindowLook look = host.settingsLook();
        QCOMPARE(look.frameSize, QSizeF(settings.frameGeometry().size()));
        QVERIFY(look.appearance == u"dark" || look.appearance == u"light");
        QTemporaryDir dir;
        QVERIFY(host.saveSettingsPicture(dir.filePath(u"settings.png"_s)));
        // The picture has the size of the window's contents, while the frame size in the look
        // above takes in the window's frame.
        QCOMPARE(QImage(dir.filePath(u"settings.png"_s)).size(), settings.size());
        QVERIFY(!host.saveSettingsPicture(dir.filePath(u"missing/settings.png"_s)));
    }

    // Last: it runs the application's event loop to its end.
    void quittingClosesWhatIsOpenAndSavesTheLastEdit() {
        EditingSetup setup(3);
        RollStore& store = setup.store;
        // The application's own ending saves what waits, as the program
        // wires it.
        connect(qApp, &QCoreApplication::aboutToQuit, &store, [&store] { store.flushEdits(); });
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* sheet = new QDialog(&window);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        auto* box = new QMessageBox(QMessageBox::Warning, u"Problem"_s, u"Something"_s, QMessageBox::Ok, &window);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        QVERIFY(sheet->isVisible());
        QVERIFY(box->isVisible());
        // A window-modal sheet and an application-modal box are open together, with the box in
        // front, so quitting has both kinds to close before the main window.
        QCOMPARE(QApplication::activeModalWidget(), box);
        store.setShowExport(true);
        store.setExportReport(u"one\ntwo"_s);

        setup.expose(0.75f);
        // The edit is left only 0.1 s old, which keeps it waiting to be saved when the quitting
        // starts.
        setup.advance(100);
        const std::size_t savesBefore = setup.saves.size();

        WidgetRunHost host(&window);
        ManualClock runClock;
        RunContext run(runClock);
        ReportLines::Capture capture;
        // Declared outside the timer's function because the task goes on after that function
        // returns and has to live until the loop has ended.
        std::optional<RunTask<>> quitting;
        // A timer of 0 fires once the event loop is running; quitting before exec would have no
        // loop to end.
        QTimer::singleShot(0, [&] {
            quitting.emplace(RunEnd::quit(run, store, host, 0));
            quitting->start();
            // Starting the task closes nothing yet: the windows stay until the run's clock has
            // moved on by the 0.3 s that quitting waits.
            QVERIFY(sheet->isVisible());
            runClock.advance(300);
        });
        // If quitting never ends the loop, this does after 10 s with status 7, and the comparison
        // with 0 fails instead of the test hanging.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(quitting && quitting->done());
        QCOMPARE(capture.lines(), QStringList{u"EXPORT REPORT: one | two"_s});
        QVERIFY(!sheet->isVisible());
        QVERIFY(!box->isVisible());
        QVERIFY(!window.isVisible());
        QVERIFY(!store.showExport());
        QVERIFY(!store.exportReport());
        QCOMPARE(host.status(), 0);
        // The edit 0.1 s old went to the catalogue as the loop ended.
        QCOMPARE(setup.saves.size(), savesBefore + 1);
        // Both sides are checked: the stored record carries the edit, and the frame in memory no
        // longer counts as unsaved.
        QVERIFY(setup.stored(0).edited);
        QVERIFY(!setup.frame(0)->unsaved());
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedOpeningTest)
#include "ScriptedOpeningTest.moc"
