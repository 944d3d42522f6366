// Collections: the four library views over a prepared catalogue, a second
// collection chosen while the first still loads, saving, editing and
// removing smart folders, and the counts refreshed once after a burst of
// saves.
#include <QTest>

#include <set>

#include "OrganisingSetup.h"
#include "SearchSetup.h"
#include "support/FakeImageEngine.h"

using namespace Qt::StringLiterals;

namespace {

// Can hold the first collection read at a latch and counts the count reads.
class CollectingStore final : public RollStore {
  public:
    using RollStore::RollStore;
    // Null lets the first read through. A test that wants it held sets the latch before it shows a
    // collection, because the latch is picked up when the read is made, not when it runs.
    std::shared_ptr<Latch> firstRead;
    // Held by pointer so that the const overrides below can count up, and atomic so that counting
    // is sound from any thread.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> countReads = std::make_shared<std::atomic<int>>(0);

  protected:
    // Called when a collection is asked for; the function it returns does the reading later.
    // `fetch_add` gives the value before adding, so only the first call sees 0 and takes the
    // latch. Waiting inside the returned function leaves the caller of `showCollection` free to
    // choose another collection meanwhile.
    std::function<std::vector<CorvelCore::FoundImage>()> collectionRead(CorvelCore::SmartRule rule) const override {
        auto read = RollStore::collectionRead(std::move(rule));
        std::shared_ptr<Latch> gate = reads->fetch_add(1) == 0 ? firstRead : nullptr;
        // Captures the read and the latch by value, so the latch lives as long as the read that
        // may wait at it.
        return [read, gate] {
            if (gate)
                gate->pass();
            return read();
        };
    }
    // One call takes the rules of many collections, so a full recount adds one here however many
    // collections there are. It counts requests, not finished reads.
    std::function<std::vector<std::uint32_t>()> countsRead(std::vector<CorvelCore::SmartRule> rules) const override {
        countReads->fetch_add(1);
        return RollStore::countsRead(std::move(rules));
    }
};

using CollectionsSetup = OrganisingSetup<CollectingStore>;

std::string sqlText(const QString& text) {
    return "'" + text.toStdString() + "'";
}

bool runSql(const std::string& sql) {
    return test_support::runCatalogSql(sql.c_str());
}

// The image ids among the shown collection's hits.
std::set<std::string> shownIds(const RollStore& store) {
    std::set<std::string> ids;
    for (const std::shared_ptr<SearchHit>& hit : store.collectionHits())
        ids.insert(hit->found().imageId);
    return ids;
}

// Keeps only the ids the test made itself, so that other images in the catalogue do not upset an
// exact comparison.
std::set<std::string> mine(const std::set<std::string>& ids, const std::set<std::string>& own) {
    std::set<std::string> kept;
    for (const std::string& id : ids)
        if (own.contains(id))
            kept.insert(id);
    return kept;
}

// An unknown id ends the run at once, so callers need not check the result.
const Collection& view(const QString& id) {
    for (const Collection& one : RollStore::libraryViews())
        if (one.id == id)
            return one;
    qFatal("no such view");
}

// The least rating is the one criterion filled in. The id names the folder: saving another name or
// rating under the same id edits it.
CorvelCore::SmartFolder smartFolder(const std::string& id, const std::string& name, std::int32_t minRating) {
    return CorvelCore::SmartFolder{
        id, name, CorvelCore::SmartRule{{}, {}, minRating, std::nullopt, std::nullopt, std::nullopt}, false};
}

}  // namespace

class CollectionsTest : public QObject {
    Q_OBJECT

  private slots:
    // Id and title are joined into one string per view, so a single comparison checks both along
    // with the order.
    void theLibraryViewsAreInTheirOrder() {
        QStringList titles;
        for (const Collection& one : RollStore::libraryViews())
            titles.append(one.id + u'=' + one.title);
        QCOMPARE(titles, (QStringList{u"library.all=All Photos"_s, u"library.recent=Recently Added"_s,
                                      u"library.favorites=Favorites"_s, u"library.edited=Edited"_s}));
        QCOMPARE(view(u"library.recent"_s).rule.addedWithinDays, std::optional<std::uint32_t>(30));
        QCOMPARE(view(u"library.favorites"_s).rule.minRating, 5);
        QCOMPARE(view(u"library.edited"_s).rule.edited, std::optional(true));
        QCOMPARE(view(u"library.all"_s).rule.minRating, 0);
    }

    void theViewsListTheirImages() {
        CollectionsSetup setup;
        const std::shared_ptr<Roll> fresh = setup.open(setup.makeRoll(u"views"_s, 4));
        const std::shared_ptr<Roll> old = setup.open(setup.makeRoll(u"oldviews"_s, 2));
        const auto idOf = [](const Roll& roll, int at) {
            return roll.frames()[static_cast<std::size_t>(at)]->catalogID()->toStdString();
        };
        // The catalogue is changed directly, before any view is read. Time 0 lies far outside the
        // 30 days of Recently Added, so the old roll drops out there but stays in All Photos.
        QVERIFY(runSql("UPDATE rolls SET added_at = 0 WHERE id = " + sqlText(*old->catalogID()) + ";"));
        // The rating and the edit go to different frames, so Favorites and Edited each have to
        // find exactly one image, and not the same one.
        QVERIFY(runSql("UPDATE images SET rating = 5 WHERE id = '" + idOf(*fresh, 0) + "';"));
        QVERIFY(runSql("UPDATE images SET edited_at = 1 WHERE id = '" + idOf(*fresh, 1) + "';"));
        const std::set<std::string> own{idOf(*fresh, 0), idOf(*fresh, 1), idOf(*fresh, 2),
                                        idOf(*fresh, 3), idOf(*old, 0),   idOf(*old, 1)};

        const auto show = [&](const QString& id) {
            setup.store.showCollection(view(id));
            // Loading is reported as soon as the collection is chosen; the hits arrive only once
            // the jobs have run.
            QVERIFY(setup.store.collectionLoading());
            setup.idle();
            QVERIFY(!setup.store.collectionLoading());
            QVERIFY(setup.store.roll()->isResults());
            QCOMPARE(setup.store.roll()->name(), view(id).title);
        };
        show(u"library.all"_s);
        QCOMPARE(mine(shownIds(setup.store), own), own);
        show(u"library.recent"_s);
        QCOMPARE(mine(shownIds(setup.store), own),
                 (std::set<std::string>{idOf(*fresh, 0), idOf(*fresh, 1), idOf(*fresh, 2), idOf(*fresh, 3)}));
        show(u"library.favorites"_s);
        QCOMPARE(mine(shownIds(setup.store), own), std::set<std::string>{idOf(*fresh, 0)});
        // Looks at all hits, including those `mine` left out of the comparison above.
        for (const std::shared_ptr<SearchHit>& hit : setup.store.collectionHits())
            QCOMPARE(hit->found().rating, 5);
        show(u"library.edited"_s);
        QCOMPARE(mine(shownIds(setup.store), own), std::set<std::string>{idOf(*fresh, 1)});
        for (const std::shared_ptr<SearchHit>& hit : setup.store.collectionHits())
            QVERIFY(hit->found().edited);
    }

    void aSecondCollectionReplacesAFirstStillLoading() {
        CollectionsSetup setup;
        setup.open(setup.makeRoll(u"twice"_s, 2));
        setup.store.firstRead = std::make_shared<Latch>();
        // Held before the collection is shown, or the first read could pass before the second
        // collection is chosen.
        setup.store.firstRead->hold();
        setup.store.showCollection(view(u"library.all"_s));
        // Makes sure the first read is already under way and waiting, so that the second choice
        // meets a running read and not one still queued.
        QVERIFY(setup.store.firstRead->waitForWaiting(1));
        setup.store.showCollection(view(u"library.favorites"_s));
        // Waits for the loading flag instead of for idle jobs, since the first read is still held
        // at the latch.
        QVERIFY(settle([&] { return !setup.store.collectionLoading(); }));
        const std::set<std::string> second = shownIds(setup.store);
        QCOMPARE(setup.store.roll()->name(), u"Favorites"_s);

        // The first read now finishes last. Its late result has to be dropped: collection, hits
        // and name all stay those of Favorites.
        setup.store.firstRead->release();
        setup.idle();
        QCOMPARE(setup.store.collection(), std::optional(view(u"library.favorites"_s)));
        QCOMPARE(shownIds(setup.store), second);
        QCOMPARE(setup.store.roll()->name(), u"Favorites"_s);
        for (const std::shared_ptr<SearchHit>& hit : setup.store.collectionHits())
            QCOMPARE(hit->found().rating, 5);
    }

    void savingEditingAndRemovingSmartFolders() {
        CollectionsSetup setup;
        const std::shared_ptr<Roll> home = setup.open(setup.makeRoll(u"smart"_s, 2));
        // Lets any count still due from opening the roll run first, so that it is not taken for
        // the one the save causes.
        setup.advance(5000);
        setup.idle();
        const int before = setup.store.countReads->load();

        // A new folder: listed, counted at once.
        const CorvelCore::SmartFolder fives = smartFolder("smart-fives", "Fives", 5);
        QVERIFY(setup.store.saveSmartFolder(fives));
        QCOMPARE(std::ranges::count(setup.store.smartFolders(), fives), 1);
        // No time passes here: the count after saving a folder does not wait out the delay that
        // follows a rating.
        setup.advance(0);
        setup.idle();
        QCOMPARE(setup.store.countReads->load(), before + 1);
        QVERIFY(setup.store.collectionCounts().contains(u"smart-fives"_s));
        QVERIFY(setup.store.collectionCounts().contains(u"library.edited"_s));

        // Editing the shown folder shows it again with its new rule and name.
        setup.store.showSmartFolder(fives);
        setup.idle();
        QCOMPARE(setup.store.roll()->name(), u"Fives"_s);
        const CorvelCore::SmartFolder fours = smartFolder("smart-fives", "Fours", 4);
        QVERIFY(setup.store.saveSmartFolder(fours));
        // The title and rule change with the save itself, while the shown roll takes its new name
        // once the read is done.
        QCOMPARE(setup.store.collection()->title, u"Fours"_s);
        QCOMPARE(setup.store.collection()->rule.minRating, 4);
        setup.idle();
        QCOMPARE(setup.store.roll()->name(), u"Fours"_s);
        // Folders are compared as a whole, so this shows that the edit replaced the old version
        // under the same id and did not add a second one.
        QCOMPARE(std::ranges::count(setup.store.smartFolders(), fives), 0);

        // Removing another folder changes nothing shown.
        const CorvelCore::SmartFolder other = smartFolder("smart-other", "Other", 1);
        QVERIFY(setup.store.saveSmartFolder(other));
        setup.idle();
        setup.store.removeSmartFolder(other);
        QCOMPARE(setup.store.collection()->id, u"smart-fives"_s);
        QVERIFY(setup.store.roll()->isResults());

        // Removing the shown one leaves the results for the roll behind them.
        setup.store.removeSmartFolder(fours);
        QCOMPARE(setup.store.collection(), std::nullopt);
        // `home` was the open roll before the first collection was shown, and the collections
        // shown since have not displaced it.
        QCOMPARE(setup.store.roll(), home);
        for (const CorvelCore::SmartFolder& folder : setup.store.smartFolders())
            QVERIFY(folder.id != "smart-fives" && folder.id != "smart-other");
        QVERIFY(setup.failures.isEmpty());
    }

    void addingOrRemovingARollRecountsTheViews() {
        CollectionsSetup setup;
        setup.open(setup.makeRoll(u"counted"_s, 3));
        setup.advance(5000);
        setup.idle();
        const QString all = u"library.all"_s;
        QVERIFY(setup.store.collectionCounts().contains(all));
        // Taken as a baseline, because the catalogue may hold more than this test's three images;
        // the later counts are checked against it, plus two and then back.
        const std::uint32_t first = setup.store.collectionCounts().value(all);
        QVERIFY(first >= 3);

        // Another roll of two: counted without an edit.
        const std::shared_ptr<Roll> second = setup.open(setup.makeRoll(u"countedToo"_s, 2));
        setup.advance(5000);
        setup.idle();
        QCOMPARE(setup.store.collectionCounts().value(all), first + 2);

        // Removing it takes its two away again.
        setup.store.removeRoll(second);
        setup.advance(5000);
        setup.idle();
        QCOMPARE(setup.store.collectionCounts().value(all), first);
        QVERIFY(setup.failures.isEmpty());
    }

    // Saves come at 0, 200 ... 1800 ms and the loop ends at 2000 ms. A delay of 1.5 s that ran
    // from the first save would have counted at 1500 ms, so an unchanged count shows that each
    // save starts the wait again.
    void aBurstOfSavesIsCountedOnceAfterTheLast() {
        CollectionsSetup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"burst"_s, 1));
        setup.store.hookLibrary();
        setup.advance(5000);
        setup.idle();
        const int before = setup.store.countReads->load();
        for (int i = 0; i < 10; ++i) {
            // The ratings run 1 to 5 twice, so no save repeats the rating before it.
            setup.store.setRating(i % 5 + 1, *roll->frames().front());
            setup.advance(200);
        }
        setup.idle();
        QCOMPARE(setup.store.countReads->load(), before);
        // The last save was 200 ms ago: 1.5 s after it the count comes.
        setup.advance(1299);
        setup.idle();
        QCOMPARE(setup.store.countReads->load(), before);
        // The last save was at 1800 ms, so the count is due at 3300 ms: 2000 + 1299 is 3299, and
        // this last millisecond brings it.
        setup.advance(1);
        setup.idle();
        QCOMPARE(setup.store.countReads->load(), before + 1);
        // A further five seconds show that the ten saves left no second count waiting.
        setup.advance(5000);
        setup.idle();
        QCOMPARE(setup.store.countReads->load(), before + 1);
    }
};

#include "support/TestMain.h"
TEST_MAIN(CollectionsTest)
#include "CollectionsTest.moc"
