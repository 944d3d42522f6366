// The program: one window over the document store. Folders given as
// arguments open as rolls; a second launch hands its folders to the running
// one and ends, or waits while one that was quit is still ending.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>

#include "app/camera/FakeCamera.h"
#include "app/document/FramesModel.h"
#include "app/document/RollStore.h"
#include "app/export/ContactSheetWriter.h"
#include "app/harness/Bench.h"
#include "app/harness/DustSelfTest.h"
#include "app/harness/FilmTypeTest.h"
#include "app/harness/LessonShots.h"
#include "app/harness/LessonTest.h"
#include "app/harness/PaneShots.h"
#include "app/harness/PanelKeys.h"
#include "app/harness/Screenshot.h"
#include "app/launch/LaunchTask.h"
#include "app/launch/StartingMode.h"
#include "app/launch/StillEnding.h"
#include "app/launch/StoreLaunchSteps.h"
#include "app/preferences/CrashReports.h"
#include "app/scripted/LaunchOptions.h"
#include "app/scripted/RunTask.h"
#include "app/scripted/WidgetRunHost.h"
#include "app/selfcheck/SelfTest.h"
#include "app/services/AppDefaults.h"
#include "app/services/Clock.h"
#include "app/services/Dev.h"
#include "app/services/Dialogs.h"
#include "app/services/FolderBrowser.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/Opener.h"
#include "app/services/Timing.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Quitting.h"
#include "app/shell/SessionEnd.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/sidebar/SidebarView.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Theme.h"
#include "client/Scan.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    QApplication::setApplicationDisplayName(u"Orvane"_s);
    Timing::line(u"launch");
    const QStringList arguments = QApplication::arguments();

    // One running instance a user: a later launch hands over its folders.
    // The text of a developer option ("--browse FOLDER") is no folder to open.
    const QStringList folders =
        AppDelegate::folderArguments(arguments.mid(1), QDir::currentPath(),
                                     [](QStringView argument) { return LaunchOptions::takesText(argument); });
    SingleInstance instance(SingleInstance::defaultName());
    switch (instance.handOverOrListen(folders)) {
    case SingleInstance::Start::run:
        break;
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::stillEnding:
        // Never gone without a word: the Orvane that was quit hasn't ended.
        // A run no one watches says so on standard error and ends.
        Theme::apply(app);
        return StillEnding::tell(SingleInstance::lockHolder(instance.name()),
                                 StillEnding::unattended(LaunchOptions::parse(), QGuiApplication::platformName()));
    }
    // The catalogue is closed before a later launch is let in, once
    // everything below that writes to it has gone.
    instance.closeBeforeLeaving([] { Library::close(); });
    // Quitting keeps one bound from its start: whatever it waits for, it
    // waits until one deadline.
    QDeadlineTimer quitWaits(QDeadlineTimer::Forever);
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&quitWaits] { quitWaits = QDeadlineTimer(Quitting::lanesPatience, Qt::PreciseTimer); });

    // A crash leaves a report the feedback sheet can attach.
    CrashReports::install();
    Theme::apply(app);
    AppDelegate delegate;
    delegate.open(folders);

    // The services and the three stores, in this order. The engine is made
    // before the background lanes so that it outlives the work they run.
    SystemClock clock;
    ClientImageEngine engine;
    // A developer's run may try the decode memory of a smaller machine.
    if (const std::optional<std::uint64_t> budget = Dev::decodeBudget())
        CorvelCore::setDecodeBudget(*budget);
    Jobs jobs;
    QtDialogs dialogs;
    DesktopOpener opener;
    // Contact sheets are written by the real maker; it outlives the store.
    ContactSheetWriter contactSheets(engine, jobs);
    RollStore store(StoreServices{engine, clock, jobs, dialogs, opener});
    store.setContactSheetMaker(&contactSheets);
    // Developer runs without a camera put a stand-in in its place.
    if (const std::optional<QString> camera = FakeCamera::script(QProcessEnvironment::systemEnvironment()))
        FakeCamera::install(store.capture(), *camera);
    QSettings& defaults = AppDefaults::store();
    LayoutStore layout(defaults, arguments, dialogs);
    FolderBrowser folderBrowser;
    const bool didWelcome = AppDefaults::boolValue(defaults, u"didWelcome"_s, false);
    const LaunchOptions launch = LaunchOptions::parse();

    const StartingMode start = StartingMode::of(launch, defaults);
    FramesModel frames(store);
    MainWindow window(
        MainWindow::Parts{
            .store = store,
            .layout = layout,
            .defaults = defaults,
            .clock = clock,
            .catalogOpen = [] { return Library::catalog() != nullptr; },
            .catalogFolder = [] { return Library::folder(); },
            .frames = &frames,
            .filmstrip = storeFilmstripActions(store),
            .selectAll = [&delegate] { delegate.selectAll(); },
        },
        start.mode, start.captureOnCamera);
    // Questions block the main window, not the Settings window beside it.
    dialogs.setWindow(&window);
    QObject::connect(&instance, &SingleInstance::foldersArrived, &window, [&](const QStringList& handed) {
        delegate.open(handed);
        window.showNormal();
        window.raise();
        window.activateWindow();
    });

    // The developer-mode scripted run, last of the launch; it ends with the
    // window.
    RunContext runContext(clock);
    // The developer harnesses the run can hand control to; an entry left
    // empty makes its option do nothing.
    Harnesses harnesses;
    harnesses.paneShots = [](RunContext& run, LayoutStore& panes, AppMode mode, QString folder) {
        return PaneShots::run(run, panes, mode, std::move(folder));
    };
    harnesses.bench = [](RunContext& run, RollStore& rolls) { return Bench::run(run, rolls); };
    harnesses.selfCheck = [](RunContext& run, RollStore& rolls) { return SelfTest::run(run, rolls); };
    harnesses.lessonTest = [](RunContext& run, RollStore& rolls, LayoutStore& panes) {
        return LessonTest::run(run, rolls, panes);
    };
    harnesses.panelsTest = [](RunContext& run, LayoutStore& panes, AppMode mode) {
        return PanelKeys::run(run, panes, mode);
    };
    harnesses.lessonShots = [](RunContext& run, RollStore& rolls, QString folder) {
        return LessonShots::run(run, rolls, std::move(folder));
    };
    harnesses.dustTool = [](RunContext& run, RollStore& rolls) { return DustSelfTest::run(run, rolls); };
    harnesses.filmTypeTest = [](RunContext& run, RollStore& rolls, std::vector<CorvelCore::FilmType> expected) {
        return FilmTypeTest::run(run, rolls, std::move(expected));
    };
    runContext.cancelWhenDestroyed(&window);
    WidgetRunHost runHost(&window);
    std::optional<RunTask<>> scripted;
    StoreLaunchSteps steps(store, delegate,
                           StoreLaunchSteps::Hooks{
                               .openFolder = [&store](const QString& folder) { store.openFolder(folder); },
                               .selectAll = [&store] { store.selectAll(); },
                               .folderLocations = [&folderBrowser] { return folderBrowser.locations(); },
                               .runScripted =
                                   [&](std::function<void()> done) {
                                       scripted.emplace(
                                           launch.run(runContext, runHost, store, layout, folderBrowser, harnesses));
                                       scripted->start(std::move(done));
                                   },
                           });
    LaunchTask task(steps, clock, LaunchTask::Launch{launch, didWelcome, arguments});
    // The sidebar's Folders section lists through the one folder browser.
    if (auto* sidebar = window.findChild<SidebarView*>(u"sidebar"_s))
        sidebar->setFolders(folderBrowser);
    Screenshot::setMainWindow(&window);
    window.show();
    // A session that ends (SIGTERM) quits as File › Quit does, waiting for
    // nothing.
    SessionEnd sessionEnd(window);
    QTimer::singleShot(0, &task, &LaunchTask::start);
    // Edits and notes still waiting to be saved are written before the end.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, [&store] { store.flushEdits(); });
    const int status = QApplication::exec();
    // A scripted run that could not deliver what it was asked for ends the
    // process with its own status.
    const int exitStatus = status != 0 ? status : runHost.status();
    // Quitting: later launches wait for this process to end (the instance
    // stopped listening as quitting started, before the edits were saved).
    // Edits still waiting are saved, the engine's work is called off, and
    // the copies into rolls and the lanes get until the deadline to finish
    // before the store and the engine go; work that runs on past that is
    // left to end with the process.
    if (quitWaits.isForever())
        quitWaits = QDeadlineTimer(Quitting::lanesPatience, Qt::PreciseTimer);
    if (!Quitting::finish(store, engine, jobs, quitWaits))
        Quitting::leave(exitStatus);
    return exitStatus;
}
