// The library search: the debounce, emptying and blank text, the sidebar's
// tag filter, the scope, the folder scope's fall-back to the library, a
// failing catalogue and saving the search as a smart folder.
#include <QTest>

#include <stdexcept>

#include "OrganisingSetup.h"

using namespace Qt::StringLiterals;

namespace {

// Records every catalogue read of a search (the tag or the words) and can
// make them fail.
class SearchingStore final : public RollStore {
  public:
    using RollStore::RollStore;
    // Reached through a pointer, so that the const searchRead can still append to it. The entries
    // stand in the order the reads were asked for.
    std::shared_ptr<std::vector<QString>> reads = std::make_shared<std::vector<QString>>();
    bool failing = false;

  protected:
    // The read is noted when it is asked for, not when the returned function runs, so the tests
    // count the queries a search starts even when these fail later.
    std::function<std::vector<CorvelCore::FoundImage>()> searchRead(QString query,
                                                                   std::optional<QString> tag) const override {
        reads->push_back(tag ? u"tag:"_s + *tag : query);
        // The flag is looked at here, when the read is asked for, so a test sets it before the
        // search delay runs out. The error is thrown only when the returned function is run, as a
        // real read would fail.
        if (failing)
            return []() -> std::vector<CorvelCore::FoundImage> { throw std::runtime_error("catalog: disk I/O error"); };
        return RollStore::searchRead(std::move(query), std::move(tag));
    }
};

using SearchingSetup = OrganisingSetup<SearchingStore>;

// Sorted by name, so that the tests don't depend on the order in which the catalogue returns its
// hits.
QStringList hitNames(const RollStore& store) {
    QStringList list;
    for (const std::shared_ptr<SearchHit>& hit : store.searchResults())
        list.append(hit->frame()->fileName());
    list.sort();
    return list;
}

}  // namespace

// The tests drive the 200 ms search delay by hand: advance moves the time on, and idle then lets
// the started work finish before the results are looked at.
class SearchTest : public QObject {
    Q_OBJECT

  private slots:
    // The texts come at 0, 150 and 300 ms. Each one starts the delay again, so the only query runs
    // at 500 ms and has the last text.
    void quickTypingRunsOneQueryForTheWholeText() {
        SearchingSetup setup;
        const std::shared_ptr<Roll> home =
            setup.open(setup.fixture.makeRoll(u"wren"_s, {u"wren1.tif"_s, u"wren12.tif"_s, u"wren2.tif"_s}));
        setup.store.setSearch(u"w"_s);
        QVERIFY(setup.store.searching());
        QVERIFY(setup.store.showsResults());
        setup.advance(150);
        setup.store.setSearch(u"wr"_s);
        setup.advance(150);
        setup.store.setSearch(u"wren12"_s);
        // One millisecond short of the delay. A delay counted from the first letter would have
        // ended at 200 ms, and one from the second at 350 ms, so either would show up as a read
        // here.
        setup.advance(199);
        setup.idle();
        QVERIFY(setup.store.reads->empty());
        setup.advance(1);
        setup.idle();
        QCOMPARE(*setup.store.reads, std::vector<QString>{u"wren12"_s});
        QCOMPARE(hitNames(setup.store), QStringList{u"wren12.tif"_s});
        QVERIFY(!setup.store.searching());
        QVERIFY(setup.store.roll()->isResults());
        QCOMPARE(setup.store.roll()->name(), u"\u201Cwren12\u201D"_s);
        // It held while the search was pending over the ordinary roll, and ends once the results
        // roll itself is the open one.
        QVERIFY(!setup.store.showsResults());
        QCOMPARE(setup.store.homeRoll(), home);

        // Erasing the text leaves at once, without a query.
        setup.store.setSearch({});
        QVERIFY(setup.store.searchResults().empty());
        QVERIFY(!setup.store.searching());
        QCOMPARE(setup.store.roll(), home);
        // Waits well past the delay: a timer left over from the erased text would add a second
        // read.
        setup.advance(1000);
        setup.idle();
        QCOMPARE(setup.store.reads->size(), std::size_t{1});
    }

    // Text of blanks only differs from erased text: it opens a results roll, titled with an empty
    // pair of quotes, where erasing goes back to the home roll. There is nothing to wait for, so
    // searching is false at once.
    void blankTextShowsAnEmptyResultsRollWithoutAQuery() {
        SearchingSetup setup;
        setup.open(setup.makeRoll(u"blank"_s, 2));
        setup.store.setSearch(u"  \t "_s);
        QVERIFY(!setup.store.searching());
        QVERIFY(setup.store.searchResults().empty());
        QVERIFY(setup.store.roll()->isResults());
        QVERIFY(setup.store.roll()->frames().empty());
        QCOMPARE(setup.store.roll()->name(), u"\u201C\u201D"_s);
        setup.advance(1000);
        setup.idle();
        QVERIFY(setup.store.reads->empty());
    }

    // One file carries the tag and another only has the word in its name, which tells a tag search
    // from a word search by the hits alone.
    void aSidebarTagFindsOnlyItsCarriers() {
        SearchingSetup setup;
        const std::shared_ptr<Roll> roll =
            setup.open(setup.fixture.makeRoll(u"heron"_s, {u"h1.tif"_s, u"glowing.tif"_s, u"h3.tif"_s}));
        // The index is looked up by name, so the test holds in whatever order the roll keeps its
        // frames.
        setup.select(static_cast<int>(names(*roll).indexOf(u"h1.tif"_s)));
        setup.store.addTags(u"glowing"_s);
        setup.idle();

        // Set first so that the next checks can see chooseTag move the scope back to the library.
        setup.store.setSearchScope(SearchScope::folder);
        setup.store.chooseTag(u"glowing"_s);
        QCOMPARE(setup.store.searchScope(), SearchScope::library);
        QCOMPARE(setup.store.tagFilter(), std::optional(u"glowing"_s));
        QCOMPARE(setup.store.search(), u"glowing"_s);
        setup.advance(200);
        setup.idle();
        QCOMPARE(*setup.store.reads, std::vector<QString>{u"tag:glowing"_s});
        QCOMPARE(hitNames(setup.store), QStringList{u"h1.tif"_s});

        // The same tag again searches again, the text staying.
        setup.store.chooseTag(u"glowing"_s);
        // The text is the same as before, yet a search is pending: choosing a tag isn't skipped as
        // an unchanged text.
        QVERIFY(setup.store.searching());
        setup.advance(200);
        setup.idle();
        QCOMPARE(*setup.store.reads, (std::vector<QString>{u"tag:glowing"_s, u"tag:glowing"_s}));

        // One more letter is a word search.
        setup.store.setSearch(u"glowingx"_s);
        QCOMPARE(setup.store.tagFilter(), std::nullopt);
        setup.advance(200);
        setup.idle();
        QCOMPARE(setup.store.reads->back(), u"glowingx"_s);

        // Back to the tag's word without the sidebar: words again.
        setup.store.setSearch(u"glowing"_s);
        setup.advance(200);
        setup.idle();
        QCOMPARE(setup.store.reads->back(), u"glowing"_s);
        // The words match the name of one file and the tag of the other, so both are found where
        // the tag filter gave only h1.tif.
        QCOMPARE(hitNames(setup.store), (QStringList{u"glowing.tif"_s, u"h1.tif"_s}));
    }

    // Without text a new scope is only remembered. With text it starts a search, which joins the
    // one already waiting: text and scope change together give one read.
    void aScopeChangeSearchesOnlyWithText() {
        SearchingSetup setup;
        setup.open(setup.fixture.makeRoll(u"scoped"_s, {u"scoped1.tif"_s}));
        setup.store.setSearchScope(SearchScope::folder);
        QVERIFY(!setup.store.searching());
        setup.advance(1000);
        setup.idle();
        QVERIFY(setup.store.reads->empty());
        QCOMPARE(setup.store.roll()->isResults(), false);

        setup.store.setSearch(u"scoped1"_s);
        // Changed while the text's own delay still runs, so a query for each change would leave
        // two reads below.
        setup.store.setSearchScope(SearchScope::library);
        QVERIFY(setup.store.searching());
        setup.advance(200);
        setup.idle();
        QCOMPARE(*setup.store.reads, std::vector<QString>{u"scoped1"_s});
        QCOMPARE(hitNames(setup.store), QStringList{u"scoped1.tif"_s});
    }

    void theFolderScopeFallsBackToTheLibrary_data() {
        QTest::addColumn<QString>("condition");
        QTest::newRow("offline roll") << u"offline"_s;
        QTest::newRow("project roll") << u"project"_s;
        QTest::newRow("collection shown") << u"collection"_s;
    }
    // Each condition takes the open roll's folder out of reach of a folder search. The condition
    // is part of the file's name, as in ploveroffline1.tif, so a row finds only its own file.
    void theFolderScopeFallsBackToTheLibrary() {
        QFETCH(QString, condition);
        SearchingSetup setup;
        const QString name = u"plover"_s + condition;
        const std::shared_ptr<Roll> roll = setup.open(setup.fixture.makeRoll(name, {name + u"1.tif"_s}));
        // Checked before the condition is set, so that the nullopt below is known to come from the
        // condition.
        QCOMPARE(setup.store.searchFolder(), std::optional(roll->folder()));
        if (condition == u"offline"_s)
            roll->setOffline(true);
        else if (condition == u"project"_s)
            roll->setProjectID(u"project-1"_s);
        else
            setup.store.setCollection(RollStore::libraryViews().front());
        QCOMPARE(setup.store.searchFolder(), std::nullopt);

        setup.store.setSearchScope(SearchScope::folder);
        setup.store.setSearch(name + u"1"_s);
        setup.advance(200);
        setup.idle();
        QCOMPARE(*setup.store.reads, std::vector<QString>{name + u"1"_s});
        // The search that ran had no folder either, although the scope asked for one; its read
        // went to the catalogue.
        QCOMPARE(setup.store.searchedFolder(), std::nullopt);
        QCOMPARE(hitNames(setup.store), QStringList{name + u"1.tif"_s});
    }

    // A failed read ends like a search without hits: the search is over, the results roll is open
    // under its title, and the read isn't tried again.
    void aFailingCatalogueGivesTheEmptyResultsRoll() {
        SearchingSetup setup;
        setup.open(setup.fixture.makeRoll(u"owl"_s, {u"owl1.tif"_s}));
        setup.store.failing = true;
        setup.store.setSearch(u"owl1"_s);
        setup.advance(200);
        setup.idle();
        QCOMPARE(setup.store.reads->size(), std::size_t{1});
        QVERIFY(!setup.store.searching());
        QVERIFY(setup.store.searchResults().empty());
        QVERIFY(setup.store.roll()->isResults());
        QVERIFY(setup.store.roll()->frames().empty());
        QCOMPARE(setup.store.roll()->name(), u"\u201Cowl1\u201D"_s);
        // The failure stays quiet; nothing is reported to the user.
        QVERIFY(setup.failures.isEmpty());
    }

    // Saving uses the text as it stands, trimmed, and doesn't wait for the search to run: no time
    // is advanced here.
    void theSearchSavesAsASmartFolder() {
        SearchingSetup setup;
        // Counts the folders of a name, so that a check for 1 catches a folder saved twice as well
        // as one not saved.
        const auto named = [&](const std::string& name) {
            return std::ranges::count_if(setup.store.smartFolders(),
                                         [&](const CorvelCore::SmartFolder& folder) { return folder.name == name; });
        };
        // The store may have folders of its own from the start, so the size is compared with this
        // one and not with zero.
        const std::size_t before = setup.store.smartFolders().size();
        setup.store.saveSearchAsSmartFolder(u"Nothing"_s);
        QCOMPARE(setup.store.smartFolders().size(), before);
        QVERIFY(setup.notices.isEmpty());

        setup.store.setSearch(u"  finch kodak "_s);
        // Without a name the folder takes the trimmed text, "finch kodak", as its name.
        setup.store.saveSearchAsSmartFolder({});
        QCOMPARE(named("finch kodak"), 1);
        setup.store.saveSearchAsSmartFolder(u"Birds"_s);
        QCOMPARE(named("Birds"), 1);
        for (const CorvelCore::SmartFolder& folder : setup.store.smartFolders())
            if (folder.name == "Birds") {
                // The name given changes only the folder's name; the rule keeps the search text,
                // and its other conditions stay at their neutral values.
                QCOMPARE(folder.rule.query, std::string("finch kodak"));
                QVERIFY(!folder.builtin);
                QVERIFY(folder.rule.filmTypes.empty());
                QCOMPARE(folder.rule.minRating, 0);
            }
        QCOMPARE(setup.notices, (QStringList{u"Saved \u201Cfinch kodak\u201D as a Smart Folder"_s,
                                             u"Saved \u201CBirds\u201D as a Smart Folder"_s}));
    }
};

#include "support/TestMain.h"
TEST_MAIN(SearchTest)
#include "SearchTest.moc"
