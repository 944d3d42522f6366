// The folder search over a scripted folder index (real index file, held
// refreshes, scripted progress) and the real catalogue: first indexing with
// partial hits, covered folders, joining and cancelling the refresh, the
// background refresh giving way to a search, stale results, kept hits and
// the progress watcher of a replaced search.
#include <condition_variable>
#include <mutex>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "OrganisingSetup.h"
#include "SearchSetup.h"

using namespace Qt::StringLiterals;

namespace {

using Setup = OrganisingSetup<>;

// Ties a store to a scripted index and records what it reports. The order of members matters: the
// index and its folder are declared before `setup`, so they are destroyed after the store that
// uses them, and `store` can only refer to `setup` once that exists.
struct FolderSetup {
    QTemporaryDir dir;
    ScriptedIndex index{dir.filePath(u"index/Folder Index.sqlite"_s)};
    Setup setup;
    RollStore& store = setup.store;
    // One entry for each indexingChanged signal, so a test can check the whole sequence and not
    // just the last value.
    std::vector<std::optional<std::uint64_t>> indexing;

    FolderSetup() {
        store.setFolderIndex(&index);
        QObject::connect(&store, &RollStore::indexingChanged, [this] { indexing.push_back(store.indexing()); });
    }
    // The index is opened first because a held refresh is a pending job, and waiting for idle
    // would not end while it is held.
    ~FolderSetup() {
        index.open();
        setup.idle();
    }
    // The connected lambda keeps `this`, and `store` refers to a member, so a copy would point
    // into the original.
    FolderSetup(const FolderSetup&) = delete;
    FolderSetup& operator=(const FolderSetup&) = delete;

    // A tree of scans: "x0.tif" in it, "x1.tif" to "x3.tif" in "a", "b"
    // and "c" below it.
    QString tree(const QString& name) {
        return setup.fixture.makeRoll(name, {u"x0.tif"_s, u"a/x1.tif"_s, u"b/x2.tif"_s, u"c/x3.tif"_s});
    }
    // Shows the folder and searches it for `text`.
    void search(const QString& folder, const QString& text) {
        // The text comes last, so the search it starts already finds the folder shown and the
        // scope set.
        setup.browse(folder);
        store.setSearchScope(SearchScope::folder);
        store.setSearch(text);
    }
    // Keeps the order of the store's results, so comparing with a list checks the order as well.
    QStringList hits() const {
        QStringList names;
        for (const std::shared_ptr<SearchHit>& hit : store.searchResults())
            names.append(hit->frame()->fileName());
        return names;
    }
    // Settles the deliveries while the one held refresh waits.
    bool settleHeld() {
        // A held refresh never lets the jobs go idle. One waiting refresh and exactly one pending
        // job mean that everything else has been delivered.
        return settle([&] { return index.waiting() == 1 && setup.fixture.jobs.pending() == 1; });
    }
};

}  // namespace

// Time moves only as far as advance() takes it, in milliseconds. The tests count on a search
// starting 200 after the last text, the progress being looked at every 400 while a search waits,
// and the background refresh starting after 20000.
class FolderSearchRunTest : public QObject {
    Q_OBJECT

  private slots:
    void aNewFolderShowsPartialThenAllHits() {
        FolderSetup s;
        const QString root = s.tree(u"fresh"_s);
        s.index.hold();
        // Puts only subfolder "a" into the index before the refresh stops, so the partial result
        // can be nothing but x1.tif.
        s.index.beforeHold([&](const QString& folder) { s.index.read(folder + u"/a"_s); });
        s.search(root, u"x"_s);
        QVERIFY(s.store.searching());
        QCOMPARE(s.store.searchedFolder(), std::optional(root));
        QVERIFY(s.store.roll()->isResults());
        // The results roll is there at once, still empty, before the 200 ms have passed.
        QVERIFY(s.store.roll()->frames().empty());

        s.setup.advance(200);
        QVERIFY(s.settleHeld());
        QCOMPARE(s.store.indexing(), std::optional<std::uint64_t>(0));
        QCOMPARE(s.index.asked(), QStringList{root});

        s.index.setProgress(120);
        s.setup.advance(400);
        QCOMPARE(s.store.indexing(), std::optional<std::uint64_t>(120));
        QVERIFY(s.settleHeld());
        // The index already holds x1.tif, but at 120 folders the store shows no partial hits yet.
        QVERIFY(s.hits().isEmpty());

        // 300 folders looked at: what the index holds so far.
        s.index.setProgress(300);
        s.setup.advance(400);
        QCOMPARE(s.store.indexing(), std::optional<std::uint64_t>(300));
        QVERIFY(settle([&] { return s.hits() == QStringList{u"x1.tif"_s}; }));
        QVERIFY(s.store.searching());

        s.index.open();
        QVERIFY(settle([&] { return !s.store.searching(); }));
        s.setup.idle();
        QCOMPARE(s.hits(), (QStringList{u"x0.tif"_s, u"x1.tif"_s, u"x2.tif"_s, u"x3.tif"_s}));
        QCOMPARE(s.store.indexing(), std::nullopt);
        // Each look at the progress is reported once, and the end of the refresh clears it.
        QCOMPARE(s.indexing, (std::vector<std::optional<std::uint64_t>>{0, 120, 300, std::nullopt}));
        QCOMPARE(s.store.roll()->frames().size(), std::size_t{4});
        QVERIFY(!s.store.indexRefresh());
        // Long enough for several more looks, so a watcher left running would show itself here.
        s.setup.advance(2000);
        QCOMPARE(s.store.indexing(), std::nullopt);
    }

    // Fingerprinting on the background lane does not hold up the refresh a
    // search waits for.
    void aSearchsRefreshDoesNotWaitBehindBackgroundWork() {
        FolderSetup s;
        const QString root = s.tree(u"busy"_s);
        s.index.hold();
        s.search(root, u"x"_s);
        std::mutex mutex;
        std::condition_variable changed;
        bool busy = true;
        // This job occupies the background lane until `busy` is cleared. The predicate on the wait
        // guards against waking without cause.
        s.setup.fixture.jobs.run(
            Lane::background, &s.store,
            [&] {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !busy; });
            },
            [](const std::expected<void, QString>&) {});
        s.setup.advance(200);
        // settleHeld() would not do here: the blocking job is pending as well, so two jobs are
        // left and not one.
        QVERIFY(settle([&] { return s.index.waiting() == 1; }));
        QCOMPARE(s.index.asked(), QStringList{root});
        {
            // The flag is changed under the lock the job waits with, so the wake-up cannot slip in
            // between its test and its sleep.
            const std::lock_guard lock(mutex);
            busy = false;
        }
        changed.notify_all();
        s.index.open();
        QVERIFY(settle([&] { return !s.store.searching(); }));
    }

    // Quitting while a refresh runs cancels it, so the program ends at once.
    void quittingCancelsARunningRefresh() {
        FolderSetup s;
        const QString root = s.tree(u"quit"_s);
        s.index.hold();
        s.search(root, u"x"_s);
        s.setup.advance(200);
        QVERIFY(s.settleHeld());
        // Compared as a difference, so cancels from before quitting do not count.
        const int cancels = s.index.cancels();
        s.store.stopForQuit();
        QCOMPARE(s.index.cancels(), cancels + 1);
        // The index is never opened here: the cancel alone has to end the held refresh, or
        // shutting down the jobs would have nothing to wait for but a refresh that stays held.
        s.setup.fixture.jobs.shutdown();
        QCOMPARE(s.index.waiting(), 0);
        QCOMPARE(s.setup.fixture.jobs.pending(), 0);
    }

    // The folder is read into the index beforehand, so the hits come from there while the refresh
    // that follows is still held.
    void aCoveredFolderShowsHitsAfterTheDebounce() {
        FolderSetup s;
        const QString root = s.tree(u"covered"_s);
        s.index.read(root);
        s.index.hold();
        s.search(root, u"x"_s);
        QSignalSpy shown(&s.store, &RollStore::searchResultsChanged);
        // One millisecond short of the delay nothing is shown; the next one starts the search.
        s.setup.advance(199);
        s.setup.idle();
        QVERIFY(s.hits().isEmpty());
        s.setup.advance(1);
        QVERIFY(s.settleHeld());
        QCOMPARE(s.hits(), (QStringList{u"x0.tif"_s, u"x1.tif"_s, u"x2.tif"_s, u"x3.tif"_s}));
        // The search is over although its refresh still runs, as the progress of 0 in the next
        // check shows.
        QVERIFY(!s.store.searching());
        QCOMPARE(s.store.indexing(), std::optional<std::uint64_t>(0));
        const qsizetype shows = shown.count();

        // Nothing was added or removed: the hits stand.
        s.index.open();
        s.setup.idle();
        QCOMPARE(s.store.indexing(), std::nullopt);
        QCOMPARE(shown.count(), shows);
    }

    // Changing the text from "x" to "x2" keeps the running refresh: no cancel, and the folder is
    // asked for once from start to end. After its own 200 ms the new search waits for that same
    // refresh.
    void anotherWordJoinsTheRunningRefresh() {
        FolderSetup s;
        const QString root = s.tree(u"joined"_s);
        s.index.hold();
        s.search(root, u"x"_s);
        s.setup.advance(200);
        QVERIFY(s.settleHeld());
        s.store.setSearch(u"x2"_s);
        QCOMPARE(s.index.cancels(), 0);
        QVERIFY(s.store.indexRefresh());
        s.setup.advance(200);
        QVERIFY(settle([&] { return s.store.indexing() == std::optional<std::uint64_t>(0); }));
        QVERIFY(s.settleHeld());
        QCOMPARE(s.index.asked(), QStringList{root});
        s.index.open();
        QVERIFY(settle([&] { return !s.store.searching(); }));
        s.setup.idle();
        QCOMPARE(s.hits(), QStringList{u"x2.tif"_s});
        QCOMPARE(s.index.asked(), QStringList{root});
    }

    // Two ways to leave a folder search, by scope or by erasing the text, with the same checks for
    // both.
    void theLibraryScopeOrNoTextCancelsTheRefresh_data() {
        QTest::addColumn<bool>("toLibrary");
        QTest::newRow("library scope") << true;
        QTest::newRow("text erased") << false;
    }
    void theLibraryScopeOrNoTextCancelsTheRefresh() {
        QFETCH(bool, toLibrary);
        FolderSetup s;
        const QString root = s.tree(toLibrary ? u"tolibrary"_s : u"erased"_s);
        s.index.hold();
        s.search(root, u"x"_s);
        s.setup.advance(200);
        QVERIFY(s.settleHeld());
        if (toLibrary)
            s.store.setSearchScope(SearchScope::library);
        else
            s.store.setSearch({});
        // The cancel and the cleared state are there as soon as the call returns, without any time
        // passing.
        QCOMPARE(s.index.cancels(), 1);
        QVERIFY(!s.store.indexRefresh());
        QCOMPARE(s.store.indexing(), std::nullopt);
        QVERIFY(settle([&] { return s.index.waiting() == 0; }));
        // Covers both the 200 ms before a search and the 400 ms between looks, so a timer left
        // behind would start something here.
        s.setup.advance(400);
        s.setup.idle();
        QCOMPARE(s.store.searchedFolder(), std::nullopt);
        QCOMPARE(s.store.indexing(), std::nullopt);
        QCOMPARE(s.store.searching(), false);
        QCOMPARE(s.index.asked(), QStringList{root});
    }

    void aSearchedFolderGoesBeforeTheBackgroundRefresh() {
        FolderSetup s;
        const QString first = s.tree(u"location1"_s);
        const QString second = s.tree(u"location2"_s);
        const QString searched = s.tree(u"searched"_s);
        // Shown before anything is held: showing waits for its work.
        s.setup.browse(searched);
        s.store.setSearchScope(SearchScope::folder);
        s.index.hold();
        // The middle location does not exist on disk, to show that it is passed over without
        // stopping the rest.
        s.store.indexInBackground({first, s.setup.fixture.path(u"gone"_s), second});
        // The last millisecond before the background refresh is due, so nothing may have been
        // asked for.
        s.setup.advance(19999);
        s.setup.idle();
        QVERIFY(s.index.asked().isEmpty());
        s.setup.advance(1);
        QVERIFY(s.settleHeld());
        QCOMPARE(s.index.asked(), QStringList{first});
        QVERIFY(s.store.indexRefresh() && !s.store.indexRefresh()->forSearch);

        s.store.setSearch(u"x"_s);
        s.setup.advance(200);
        // The second request is the search's; the background refresh of the first location has
        // been cancelled to make way for it.
        QVERIFY(settle([&] { return s.index.asked().size() == 2; }));
        QVERIFY(s.settleHeld());
        QCOMPARE(s.index.cancels(), 1);
        QVERIFY(s.store.indexRefresh() && s.store.indexRefresh()->forSearch);

        s.index.open();
        QVERIFY(settle([&] { return !s.store.searching(); }));
        s.setup.idle();
        QCOMPARE(s.hits().size(), 4);
        // The background refresh waits for the search's, skips the missing
        // location and goes on with the next; the cancelled one isn't taken
        // up again.
        s.setup.advance(2000);
        s.setup.idle();
        QCOMPARE(s.index.asked(), (QStringList{first, searched, second}));
        // Longer than the 20000 ms start delay, so a second background round would be seen if one
        // were planned.
        s.setup.advance(30000);
        s.setup.idle();
        QCOMPARE(s.index.asked().size(), 3);
        QVERIFY(!s.store.indexRefresh());
    }

    void resultsOfAReplacedSearchAreDropped() {
        FolderSetup s;
        const QString root = s.tree(u"stale"_s);
        s.index.read(root);
        s.search(root, u"x"_s);
        // The coverage test starts; the text is erased before it answers.
        s.setup.advance(200);
        s.store.setSearch({});
        s.setup.idle();
        QVERIFY(s.hits().isEmpty());
        QVERIFY(!s.store.searching());
        QVERIFY(!s.store.roll()->isResults());
        // The text was gone before the coverage answer came, so no refresh was started either.
        QVERIFY(s.index.asked().isEmpty());

        // A newer text wins over an older one still on its way.
        s.store.setSearch(u"x1"_s);
        s.setup.advance(200);
        s.store.setSearch(u"x3"_s);
        s.setup.advance(200);
        s.setup.idle();
        QCOMPARE(s.hits(), QStringList{u"x3.tif"_s});
        // A results roll is named after its text in curly quotes, so this too shows that the newer
        // search won.
        QCOMPARE(s.store.roll()->name(), u"\u201Cx3\u201D"_s);
    }

    void unchangedHitsAreKeptAndChangedOnesReplaced() {
        FolderSetup s;
        // A second store on the same catalogue: it gives the scans their catalogue ids, and later
        // a rating, without the searching store taking part.
        Setup other;
        const QString root = s.setup.fixture.makeRoll(u"kept"_s, {u"r1.tif"_s, u"r2.tif"_s});
        const std::shared_ptr<Roll> catalogued = other.open(root);
        QVERIFY(catalogued->frames().front()->catalogID());
        s.index.read(root);
        s.search(root, u"r"_s);
        s.setup.advance(200);
        s.setup.idle();
        const HitList first = s.store.searchResults();
        QCOMPARE(first.size(), std::size_t{2});
        QCOMPARE(first[0]->found().imageId, catalogued->frames()[0]->catalogID()->toStdString());

        // Only the second image changes, so exactly one of the two hits should be replaced.
        other.store.setRating(4, *catalogued->frames()[1]);
        // The same query again (a trailing space is trimmed).
        s.store.setSearch(u"r "_s);
        s.setup.advance(200);
        s.setup.idle();
        const HitList again = s.store.searchResults();
        QCOMPARE(again.size(), std::size_t{2});
        // Pointers are compared: the unchanged hit is the same object as before, while the rated
        // one is a new object for the same image.
        QCOMPARE(again[0], first[0]);
        QVERIFY(again[1] != first[1]);
        QCOMPARE(again[1]->found().rating, 4);
        QCOMPARE(again[1]->found().imageId, first[1]->found().imageId);
    }

    void theWatcherOfAReplacedSearchWritesNothing() {
        FolderSetup s;
        const QString root = s.tree(u"watched"_s);
        s.index.hold();
        s.search(root, u"x"_s);
        s.setup.advance(200);
        QVERIFY(s.settleHeld());
        // The first search's watcher would look at 600 ms.
        s.store.setSearch(u"x1"_s);
        // Replacing the search clears the progress at once, although the refresh goes on.
        QCOMPARE(s.store.indexing(), std::nullopt);
        s.index.setProgress(500);
        s.setup.advance(200);
        QVERIFY(settle([&] { return s.store.indexing() == std::optional<std::uint64_t>(0); }));
        QVERIFY(s.settleHeld());
        // The clock is now at 600 ms, when the first search's watcher would have written 500. The
        // new search began waiting at 400 and so still shows 0 until 800.
        s.setup.advance(200);
        QCOMPARE(s.store.indexing(), std::optional<std::uint64_t>(0));
        // The new search's own watcher, 400 ms after it began waiting.
        s.setup.advance(200);
        QCOMPARE(s.store.indexing(), std::optional<std::uint64_t>(500));
        s.index.open();
        QVERIFY(settle([&] { return !s.store.searching(); }));
        s.setup.idle();
        QCOMPARE(s.store.indexing(), std::nullopt);
        s.setup.advance(2000);
        QCOMPARE(s.store.indexing(), std::nullopt);
        QCOMPARE(s.hits(), QStringList{u"x1.tif"_s});
    }
};

#include "support/TestMain.h"
TEST_MAIN(FolderSearchRunTest)
#include "FolderSearchRunTest.moc"
