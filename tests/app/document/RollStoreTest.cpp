// The document store: its start on a temporary catalogue and with none, the
// roll order read back, the notice, the catalogue-problem banner, the view
// mode and the change handlers, and the timing log.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/Library.h"
#include "app/services/Probe.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A store that counts the calls it makes into operations not built here.
class StoreCountingStore final : public RollStore {
  public:
    using RollStore::RollStore;
    // The counters are public and writable so that a test can zero them just before the step it
    // measures and read only that step's calls.
    int renders = 0;
    int saves = 0;
    int dustClears = 0;
    int dustRefreshes = 0;
    int searches = 0;
    int undoDrops = 0;

  private:
    // Each override only counts and doesn't call the base, so no picture is rendered and nothing
    // is saved. Calls made while RollStore's own constructor runs don't reach these overrides,
    // because virtual dispatch gets here only once the base is built.
    void render() override { ++renders; }
    void scheduleSave() override { ++saves; }
    void clearDustCandidates() override { ++dustClears; }
    void refreshDustView() override { ++dustRefreshes; }
    void runSearch() override { ++searches; }
    void dropUndoSteps() override { ++undoDrops; }
};

// The environment for a probe process. It starts as a copy of this process's own, where
// initTestCase has already set both variables; insert replaces a value that exists, so the probe
// gets catalogDir and not the shared catalogue folder.
QProcessEnvironment developerRun(const QString& catalogDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"CORVEL_DEV"_s, u"1"_s);
    env.insert(u"CORVEL_CATALOG_DIR"_s, catalogDir);
    return env;
}

// Frame numbers start at 1 and list positions at 0: with three frames, frames().at(1) is the one
// for 2.tif. The helper writes no image files; the paths are only names.
std::shared_ptr<Roll> rollWith(const QString& folder, int frames) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList list;
    for (int i = 1; i <= frames; ++i)
        list.push_back(std::make_shared<Frame>(folder + u"/%1.tif"_s.arg(i), i, CorvelCore::defaultSettings(), true));
    roll->setFrames(list);
    return roll;
}

}  // namespace

// The tests share one process, its catalogue and the stored defaults. A case that needs other
// start-up conditions, such as a catalogue that can't open or another environment, runs in a probe
// process instead.
class RollStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // One fixture serves every test, so its clock and opener carry over from one to the next. A
    // wait left pending by one test would upset the pending() counts of the notice tests.
    StoreFixture services_;

  private slots:
    // This process's catalogue: a temporary one in developer mode, with one
    // list entry of each kind the store reads.
    void initTestCase() {
        // A failed check in initTestCase keeps Qt Test from running any of the tests, so none of
        // them works without the folder.
        QVERIFY(dir_.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Both variables are set before the catalogue is first asked for below, so the temporary
        // folder is already named by then.
        qputenv("CORVEL_DEV", "1");
        qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(dir_.filePath(u"catalog"_s)));
        const CorvelCore::Catalog* catalog = Library::catalog();
        // QVERIFY returns from the function when it fails, so the pointer is never used below when
        // it is null.
        QVERIFY(catalog != nullptr);
        catalog->createProject("Summer");
        catalog->savePreset(
            CorvelCore::makePreset("p1", "Warm", CorvelCore::defaultSettings(), CorvelCore::defaultPresetGroups()));
        // The id is what theCataloguesListsComeIn looks for at the end of the store's smart
        // folders.
        CorvelCore::SmartFolder folder{"s1", "Fives", {}, false};
        folder.rule.minRating = 5;
        catalog->saveSmartFolder(folder);
    }

    // Relies on initTestCase having saved exactly one project, one preset and one smart folder.
    // Another entry saved there changes the counts here.
    void theCataloguesListsComeIn() {
        const RollStore store(services_.services());
        QCOMPARE(store.projects().size(), 1u);
        QCOMPARE(store.projects().front().name, "Summer");
        QCOMPARE(store.presets().size(), 1u);
        // The catalogue's own folders follow the built-in ones: with n built in, the list has n +
        // 1 entries and s1 is the last.
        const std::size_t builtin = CorvelCore::builtinSmartFolders().size();
        QCOMPARE(store.smartFolders().size(), builtin + 1);
        QCOMPARE(store.smartFolders().back().id, "s1");
        // Only a lower bound: the list may hold more than the built-in looks, but not fewer.
        QVERIFY(store.looks().size() >= CorvelCore::builtinLooks().size());
        QVERIFY(store.rolls().empty());
        QCOMPARE(store.frame(), nullptr);
        QCOMPARE(store.capture().state().kind, CaptureManager::CameraState::Kind::searching);
    }

    // The catalogue can't open (its file is a folder): every list starts
    // empty but the built-in smart folders, nothing is reported, and the
    // view state has its initial values.
    void withoutACatalogue() {
        const QString folder = dir_.filePath(u"broken"_s);
        // mkpath makes a folder at the very path of the catalogue file, and SQLite can't open a
        // folder as a database. The probe is needed because this process already has a working
        // catalogue.
        QVERIFY(QDir().mkpath(folder + u"/Corvel Pro.catalog"_s));
        const ProbeRun run = runProbe({u"defaults"_s}, developerRun(folder));
        QVERIFY2(run.ok, qPrintable(run.errors));
        // A key the probe didn't print reads as an empty string, so it fails the comparisons with
        // "0" or "(absent)" below instead of passing unnoticed.
        const auto value = [&](const char* key) { return run.values.value(QString::fromLatin1(key)); };
        QCOMPARE(value("open"), u"0"_s);
        QCOMPARE(value("flatFields"), u"0"_s);
        QCOMPARE(value("projects"), u"0"_s);
        QCOMPARE(value("presets"), u"0"_s);
        QCOMPARE(value("tags"), u"0"_s);
        // Without this check the next comparison would also pass if both values were empty.
        QVERIFY(!value("builtinSmartFolders").isEmpty());
        QCOMPARE(value("smartFolders"), value("builtinSmartFolders"));
        QCOMPARE(value("looks"), value("builtinLooks"));
        QCOMPARE(value("viewMode"), u"after"_s);
        QCOMPARE(value("split"), u"0.5"_s);
        QCOMPARE(value("previewEdge"), u"1600"_s);
        QCOMPARE(value("brush"), u"12/50/100"_s);
        QCOMPARE(value("sensitivity"), u"50"_s);
        QCOMPARE(value("cropBox"), u"0,0-1,1"_s);
        QCOMPARE(value("rollSort"), u"Recently Opened"_s);
        QCOMPARE(value("catalogProblem"), u"(absent)"_s);
        QCOMPARE(value("notice"), u"(absent)"_s);
        QCOMPARE(value("rolls"), u"0"_s);
    }

    // The stored name must match exactly, including its case: "name" is not "Name" and gives the
    // recent order, as does having nothing stored.
    void theRollOrderIsReadByItsStoredName_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<RollSort>("sort");
        QTest::newRow("Name") << QVariant(u"Name"_s) << RollSort::name;
        QTest::newRow("Film Stock") << QVariant(u"Film Stock"_s) << RollSort::stock;
        QTest::newRow("lower case") << QVariant(u"name"_s) << RollSort::recent;
        QTest::newRow("nothing stored") << QVariant() << RollSort::recent;
    }
    void theRollOrderIsReadByItsStoredName() {
        QFETCH(QVariant, stored);
        // An invalid QVariant stands for no stored value. The key is then removed, or the value
        // written by the row before would still be read. The last row also leaves the key absent
        // for later tests.
        if (stored.isValid())
            AppDefaults::store().setValue(u"rollSort"_s, stored);
        else
            AppDefaults::store().remove(u"rollSort"_s);
        const RollStore store(services_.services());
        QTEST(store.rollSort(), "sort");
    }

    // A newer notice shows at once and clears 3.5 s after it was given.
    void noticesClearAfterTheLastOne() {
        RollStore store(services_.services());
        QSignalSpy spy(&store, &RollStore::noticeChanged);
        store.announce(u"Copied"_s);
        // The first notice was given at 0 ms and would end at 3500. The second comes at 2000, so
        // it has to last until 5500.
        services_.clock.advance(2000);
        store.announce(u"Pasted"_s);
        QCOMPARE(store.notice(), u"Pasted"_s);
        // Now at 3500 ms, when the first notice's wait would have run out; it must not take the
        // second notice with it. The next steps go to 5499, where the notice still shows, and to
        // 5500, where it is gone.
        services_.clock.advance(1500);
        QCOMPARE(store.notice(), u"Pasted"_s);
        services_.clock.advance(1999);
        QCOMPARE(store.notice(), u"Pasted"_s);
        services_.clock.advance(1);
        QCOMPARE(store.notice(), std::nullopt);
        // Two announcements and one clearing. An extra signal would mean that the replaced wait
        // had fired as well.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(services_.clock.pending(), 0u);
    }

    // A store that goes away calls off its wait.
    void aNoticeWaitEndsWithTheStore() {
        {
            // The inner block ends the store's life while its notice is still waiting, so the
            // count must drop from 1 to 0 without the clock moving.
            RollStore store(services_.services());
            store.announce(u"Copied"_s);
            QCOMPARE(services_.clock.pending(), 1u);
        }
        QCOMPARE(services_.clock.pending(), 0u);
    }

    // What the desktop didn't open is said as a notice; a dropped store
    // hears nothing.
    void whatTheDesktopDidNotOpenIsANotice() {
        const QString sentence = Opener::openFailure(QUrl::fromLocalFile(u"/exports/Roll 1"_s));
        {
            RollStore store(services_.services());
            services_.opener.fail(sentence);
            QCOMPARE(store.notice(), sentence);
            // The failed mark belongs to the notice being shown, not to the store: the ordinary
            // notice that follows takes it away.
            QVERIFY(store.noticeFailed());
            store.announce(u"Copied"_s);
            QVERIFY(!store.noticeFailed());
        }
        // Nothing is compared here. The step passes if the call returns without reaching the store
        // destroyed above.
        services_.opener.fail(sentence);
    }

    // The banner shows the newest problem, not only the first.
    void theNewestFailureShows() {
        RollStore store(services_.services());
        // The store is told to listen before the first failure is reported, since the test reads
        // each report back from the banner.
        store.reportCatalogFailures();
        Library::reportFailure(u"First."_s);
        Library::reportFailure(u"Second."_s);
        QCOMPARE(store.catalogProblem(), u"Second."_s);
        store.setProblemItem(u"/film/roll-a"_s);
        // Clearing the problem also clears the item it was about. It doesn't end the listening, as
        // the third failure shows.
        store.setCatalogProblem(std::nullopt);
        QCOMPARE(store.problemItem(), std::nullopt);
        Library::reportFailure(u"Third."_s);
        QCOMPARE(store.catalogProblem(), u"Third."_s);
    }

    // The handler is reached through Library's static functions, so it can outlive the store that
    // set it. The report after the block must do no harm, and the handler is then removed so that
    // it doesn't stay on for later tests.
    void aFailureAfterTheStoreIsDropped() {
        {
            RollStore store(services_.services());
            store.reportCatalogFailures();
        }
        Library::reportFailure(u"Nobody listens."_s);
        Library::setFailed(nullptr);
    }

    void theCurrentFrame() {
        RollStore store(services_.services());
        const std::shared_ptr<Roll> roll = rollWith(u"/film/roll-a"_s, 3);
        store.setRoll(roll);
        store.setSelected(1);
        QCOMPARE(store.frame(), roll->frames().at(1));
        // With three frames the valid positions are 0 to 2, so 3 is the first one past the end. An
        // index out of range gives no frame, and the selection isn't moved to a valid one.
        store.setSelected(3);
        QCOMPARE(store.frame(), nullptr);
        store.setSelected(-1);
        QCOMPARE(store.frame(), nullptr);
        store.setSelected(0);
        // The roll is emptied directly, without going through the store, while the selection stays
        // at 0. The store therefore has to check the index against the roll's present frames on
        // every call.
        roll->setFrames({});
        QCOMPARE(store.frame(), nullptr);
    }

    // Tab numbers: 0 Adjust, 1 Info, 2 Crop, 3 Heal. Every write runs the
    // handler, also of the tab that is open.
    void theInspectorTab_data() {
        // Every row starts with the eyedropper, the level tool and a selected spot switched on.
        // Heal turns the eyedropper off and keeps the spot and the dust candidates; the other tabs
        // do the reverse. Only Crop keeps the level tool.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("cropMode");
        QTest::addColumn<bool>("dustMode");
        QTest::addColumn<bool>("eyedropper");
        QTest::addColumn<bool>("levelTool");
        QTest::addColumn<bool>("spotKept");
        QTest::addColumn<int>("dustClears");
        QTest::newRow("Heal") << 0 << 3 << false << true << false << false << true << 0;
        QTest::newRow("Crop") << 0 << 2 << true << false << true << true << false << 1;
        QTest::newRow("Adjust after Heal") << 3 << 0 << false << false << true << false << false << 1;
        QTest::newRow("Adjust after Crop") << 2 << 0 << false << false << true << false << false << 1;
        QTest::newRow("Heal again") << 3 << 3 << false << true << false << false << true << 0;
        QTest::newRow("Info") << 1 << 1 << false << false << true << false << false << 1;
    }
    void theInspectorTab() {
        QFETCH(int, from);
        QFETCH(int, to);
        StoreCountingStore store(services_.services());
        // The starting tab is set before the tools are switched on, because its handler would turn
        // some of them off again. The counters are zeroed last, so they hold only the calls of the
        // second write.
        store.setInspectorTab(from);
        store.setEyedropper(true);
        store.setLevelTool(true);
        store.setSelectedSpot(2);
        store.dustClears = 0;
        store.dustRefreshes = 0;
        store.setInspectorTab(to);
        QTEST(store.cropMode(), "cropMode");
        QTEST(store.dustMode(), "dustMode");
        QTEST(store.eyedropper(), "eyedropper");
        QTEST(store.levelTool(), "levelTool");
        QFETCH(bool, spotKept);
        QCOMPARE(store.selectedSpot().has_value(), spotKept);
        QTEST(store.dustClears, "dustClears");
        // The dust view is refreshed once whichever tab is written, even the one already open, so
        // this is no column of the table.
        QCOMPARE(store.dustRefreshes, 1);
        QCOMPARE(store.inspectorTab(), to);
    }

    void theSearchText_data() {
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("tagAfter");
        QTest::addColumn<int>("searches");
        const std::optional<QString> film = u"film"_s;
        QTest::newRow("other text clears the tag") << film << QString() << u"portra"_s << std::optional<QString>()
                                                   << 1;
        QTest::newRow("the tag's own text keeps it") << film << QString() << u"film"_s << film << 1;
        QTest::newRow("no tag") << std::optional<QString>() << QString() << u"portra"_s << std::optional<QString>()
                                << 1;
        QTest::newRow("emptied") << film << u"portra"_s << QString() << std::optional<QString>() << 1;
        // Writing the text already there does nothing at all: the tag stays although it differs
        // from the text, and no search runs.
        QTest::newRow("the same text") << film << u"portra"_s << u"portra"_s << film << 0;
    }
    void theSearchText() {
        QFETCH(std::optional<QString>, tag);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        StoreCountingStore store(services_.services());
        // The text goes in before the tag. In the other order, the change to "portra" would clear
        // the tag "film" before the step being tested.
        store.setSearch(before);
        store.setTagFilter(tag);
        store.searches = 0;
        store.setSearch(typed);
        QTEST(store.tagFilter(), "tagAfter");
        QTEST(store.searches, "searches");
    }

    void theSearchScope_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SearchScope>("scope");
        QTest::addColumn<int>("searches");
        QTest::newRow("empty text") << QString() << SearchScope::folder << 0;
        QTest::newRow("with text") << u"portra"_s << SearchScope::folder << 1;
        // A new store searches the whole library, so choosing that scope changes nothing and runs
        // no search. With empty text, even a real change of scope runs none.
        QTest::newRow("the same scope") << u"portra"_s << SearchScope::library << 0;
    }
    void theSearchScope() {
        QFETCH(QString, text);
        QFETCH(SearchScope, scope);
        StoreCountingStore store(services_.services());
        store.setSearch(text);
        // Setting the text has already run a search, which must not be counted with the scope's.
        store.searches = 0;
        store.setSearchScope(scope);
        QTEST(store.searches, "searches");
    }

    // Undo never reaches the frames of a roll that is no longer open.
    void openingAnotherRollEndsTheUndoBurst() {
        StoreCountingStore store(services_.services());
        const std::shared_ptr<Roll> first = rollWith(u"/film/a"_s, 2);
        store.setRoll(first);
        // The test keeps its own handle to the timer, so it can still ask whether the timer was
        // cancelled after the store has let go of it.
        const TaskHandle timer = newTask();
        store.setUndoTimer(timer);
        store.setUndoBurst(first->frames().front().get());
        store.undoDrops = 0;

        QSignalSpy spy(&store, &RollStore::rollChanged);
        // Setting the same roll again still sends rollChanged, but the undo steps, the timer and
        // the burst all stay.
        store.setRoll(first);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.undoDrops, 0);
        QVERIFY(!timer->cancelled());
        QVERIFY(store.undoBurst());

        store.setRoll(rollWith(u"/film/b"_s, 1));
        QCOMPARE(store.undoDrops, 1);
        QVERIFY(timer->cancelled());
        QCOMPARE(store.undoTimer(), nullptr);
        QVERIFY(!store.undoBurst());
        // Closing the roll counts as a change too, so the undo steps are dropped a second time.
        store.setRoll(nullptr);
        QCOMPARE(store.undoDrops, 2);
    }

    void chooseViewMode() {
        StoreCountingStore store(services_.services());
        // While the Crop tab is open, a choice of view mode is ignored and the mode stays at
        // after.
        store.setInspectorTab(2);
        store.chooseViewMode(ViewMode::split);
        QCOMPARE(store.viewMode(), ViewMode::after);
        QCOMPARE(store.shownViewMode(), ViewMode::after);

        store.setInspectorTab(0);
        store.setZoom(2.0);
        QCOMPARE(store.zoomMagnification(), 2.0);
        QCOMPARE(store.shownViewMode(), ViewMode::after);
        // A real image is needed here, since an empty QImage is null from the start and the isNull
        // check below would prove nothing.
        QImage stale(4, 4, QImage::Format_RGB32);
        stale.fill(Qt::gray);
        store.setBefore(stale);
        store.setZoomAnchor(ZoomAnchor{2, {0.5, 0.5}, {10, 10}});
        store.renders = 0;
        store.chooseViewMode(ViewMode::before);
        QCOMPARE(store.zoom(), std::nullopt);
        QCOMPARE(store.zoomAnchor(), std::nullopt);
        QCOMPARE(store.viewMode(), ViewMode::before);
        QCOMPARE(store.shownViewMode(), ViewMode::before);
        QVERIFY(store.before().isNull());
        // The zoom ended (one render) and a before image is asked for.
        QCOMPARE(store.renders, 2);

        // Writing the mode directly and saying so makes the before image too.
        store.renders = 0;
        store.setViewMode(ViewMode::split);
        QCOMPARE(store.renders, 1);
        // The mode is already split, so this extra render comes from the signal alone.
        emit store.viewModeChanged();
        QCOMPARE(store.renders, 2);
        // The after view needs no before image, so the count stays at 2.
        store.chooseViewMode(ViewMode::after);
        QCOMPARE(store.renders, 2);
    }

    // The argument decides only about saving; a render is asked for either way. The counts add up
    // over both calls, hence 2 renders and 1 save.
    void settingsChangedRendersAndSaves() {
        StoreCountingStore store(services_.services());
        store.settingsChanged(false);
        QCOMPARE(store.renders, 1);
        QCOMPARE(store.saves, 0);
        store.settingsChanged(true);
        QCOMPARE(store.renders, 2);
        QCOMPARE(store.saves, 1);
    }

    // The switch is the variable's presence, whatever its value.
    void timingLines() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A null QString sets the variable with an empty value, which is different from leaving it
        // out.
        env.insert(u"CORVEL_TIMING"_s, QString());
        const ProbeRun on = runProbe({u"timing"_s}, env);
        QVERIFY2(on.ok, qPrintable(on.errors));
        // The number is padded with at most five spaces, as in "[    12 ms] probe line". The
        // pattern starts at the beginning of the error output, so other text printed before the
        // line fails the test.
        static const QRegularExpression line(uR"(^\[ {0,5}\d+ ms\] probe line\n$)"_s);
        QVERIFY2(line.match(on.errors).hasMatch(), qPrintable(on.errors));

        // The variable is removed explicitly because it is still in env from the first run. The
        // check that the probe succeeded matters here: one that had ended early would print no
        // line either.
        env.remove(u"CORVEL_TIMING"_s);
        const ProbeRun off = runProbe({u"timing"_s}, env);
        QVERIFY2(off.ok, qPrintable(off.errors));
        QVERIFY2(!off.errors.contains(u"probe line"_s), qPrintable(off.errors));
    }
};

#include "support/TestMain.h"
// The class is declared in a source file, so its moc output has to be included after it, as the
// next line does.
TEST_MAIN(RollStoreTest)
#include "RollStoreTest.moc"
