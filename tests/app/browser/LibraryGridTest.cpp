// The library grid: its empty views, the place line of hits, columns, the
// store's selection through clicks, a large collection's model and
// thumbnail requests, and the scroll position while thumbnails arrive.
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "GridSetup.h"
#include "app/browser/BrowseBar.h"
#include "app/browser/EmptyGrid.h"
#include "app/browser/GridCellDelegate.h"
#include "app/browser/GridTexts.h"
#include "app/browser/LibraryGridModel.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the cases that search the whole library; a search limited to a folder has its own
// wording, built in the test.
const QString libraryMessage =
    u"Search looks at tags, notes, file names, roll names and film stocks. Every word must match."_s;

// The text must be set as well as the empty results, because GridStore's runSearch does nothing
// and would bring neither. The title wraps the text in curly quotes.
void showEmptyResults(GridStore& store, const QString& search) {
    store.setSearch(search);
    store.presentResults({}, u"\u201C"_s + search + u"\u201D"_s);
}

// The ID decides the words of the empty view. "library.all" has its own; "library.x" isn't known
// and gets the general text with the photo symbol; an ID without the "library." start, such as
// "5d0c1f3e", gets the same text with the gear.
void showEmptyCollection(GridStore& store, const QString& id, const QString& title) {
    store.setCollection(Collection{id, title, {}});
    store.presentResults({}, title);
}

// The number makes both the ID and the name, so 7 gives "id7" and "f7.tif". No file is created,
// and the fields not set here keep the zero values of the braces.
std::shared_ptr<SearchHit> hitIn(const QString& folder, int number) {
    CorvelCore::FoundImage found{};
    found.imageId = "id" + std::to_string(number);
    found.folderPath = folder.toStdString();
    found.fileName = "f" + std::to_string(number) + ".tif";
    found.rating = 0;
    found.edited = false;
    return SearchHit::of(found, CorvelCore::defaultSettings());
}

// Numbers start at 1 while positions start at 0, so hits[10000] is "f10001.tif".
HitList hitsIn(const QString& folder, int count) {
    HitList hits;
    hits.reserve(static_cast<std::size_t>(count));
    for (int number = 1; number <= count; ++number) hits.push_back(hitIn(folder, number));
    return hits;
}

// Goes from the list item to the cell inside it and then to the picture inside the cell, so that a
// click lands on the picture and not on the margin around it. Tests pass the point to the list's
// viewport.
QPoint pictureCentre(const LibraryGridView& grid, int row) {
    return GridCell::pictureRect(GridCell::cellRect(grid.itemRect(row))).center();
}

}  // namespace

// Where a test builds a grid, it declares it after the store it shows, so the grid is destroyed
// first. Keep that order in new tests.
class LibraryGridTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs a table of cases: each puts a store into one state and gives the full empty view
    // expected for it, and one loop at the end checks them all.
    void everyEmptyStateHasItsWords() {
        struct Case {
            const char* name;
            std::function<void(GridStore&)> setUp;
            EmptyState expected;
        };
        // Opens a roll with two frames, so the search cases also show that an empty search result
        // takes precedence over an open roll that has something to show.
        const auto browsing = [](GridStore& store) { store.show(gridRoll(u"/scans/Trip"_s, {0, 0}), 0); };
        const QString folderMessage =
            u"Nothing in \u201CTrip\u201D or the folders inside it matches. This Folder search looks at file and "
            u"folder names, the film stock and year they imply, and the tags and notes of photos in your library."_s;
        // An unloaded roll whose offline flag is the only difference between the two cases that
        // use it: offline, it is reported as missing; back online, the grid says only that no roll
        // is open.
        const auto missing = [](bool offline) {
            auto roll = std::make_shared<Roll>(u"/Volumes/Card/Roll 12"_s);
            roll->setLoaded(false);
            roll->setOffline(offline);
            return roll;
        };
        // Several of these lambdas hold references to the helpers above, which is sound because
        // the table is used up before the function returns.
        const std::vector<Case> cases{
            {"search without hits",
             [&](GridStore& store) {
                 browsing(store);
                 showEmptyResults(store, u"grain"_s);
             },
             {u"magnifyingglass"_s, u"No results for \u201Cgrain\u201D"_s, libraryMessage, {EmptyAction::clearSearch}}},
            {"a blank-only search is a search",
             [&](GridStore& store) {
                 // A single blank counts as a search and appears unchanged between the quotes.
                 // Trimming the text before the test for emptiness would show the roll instead.
                 browsing(store);
                 showEmptyResults(store, u" "_s);
             },
             {u"magnifyingglass"_s, u"No results for \u201C \u201D"_s, libraryMessage, {EmptyAction::clearSearch}}},
            {"folder search without hits",
             [&](GridStore& store) {
                 browsing(store);
                 // The searched folder changes only the message; symbol, title and button stay
                 // those of a library search.
                 store.setSearchedFolder(u"/scans/Trip"_s);
                 showEmptyResults(store, u"grain"_s);
             },
             {u"magnifyingglass"_s, u"No results for \u201Cgrain\u201D"_s, folderMessage, {EmptyAction::clearSearch}}},
            {"folder search still indexing",
             [&](GridStore& store) {
                 browsing(store);
                 // The slash at the end must not cost the folder its name: the title still says
                 // "Trip".
                 store.setSearchedFolder(u"/scans/Trip/"_s);
                 // While indexing goes on, an empty result isn't final. The view therefore shows a
                 // spinner and a title, with no symbol, no message and no button to clear the
                 // search.
                 store.setIndexing(4);
                 showEmptyResults(store, u"grain"_s);
             },
             {.symbol = {},
              .title = u"Looking through \u201CTrip\u201D\u2026"_s,
              .message = std::nullopt,
              .actions = {},
              .spinner = true}},
            {"all photos",
             [](GridStore& store) { showEmptyCollection(store, u"library.all"_s, u"All Photos"_s); },
             {u"photo.on.rectangle"_s,
              u"No photos in your library yet"_s,
              u"Photos in your rolls show here. Open a folder of scans to add a roll."_s,
              {}}},
            {"recently added",
             [](GridStore& store) { showEmptyCollection(store, u"library.recent"_s, u"Recently Added"_s); },
             {u"photo.on.rectangle"_s,
              u"Nothing added recently"_s,
              u"Photos from rolls added in the last 30 days show here."_s,
              {}}},
            {"favorites",
             [](GridStore& store) { showEmptyCollection(store, u"library.favorites"_s, u"Favorites"_s); },
             {u"photo.on.rectangle"_s,
              u"No favorites yet"_s,
              u"Favorites are your 5-star photos. Select a photo and press 5."_s,
              {}}},
            {"edited",
             [](GridStore& store) { showEmptyCollection(store, u"library.edited"_s, u"Edited"_s); },
             {u"photo.on.rectangle"_s,
              u"No edited photos yet"_s,
              u"Photos you've changed yourself (adjusted, cropped, pasted or synced onto) show here."_s,
              {}}},
            {"a smart folder",
             [](GridStore& store) { showEmptyCollection(store, u"5d0c1f3e"_s, u"Portra"_s); },
             {u"gearshape"_s,
              u"No photos match yet"_s,
              u"\u201CPortra\u201D fills itself with every photo that matches, now and later."_s,
              {}}},
            {"an unknown library view",
             [](GridStore& store) { showEmptyCollection(store, u"library.x"_s, u"Other"_s); },
             {u"photo.on.rectangle"_s,
              u"No photos match yet"_s,
              u"\u201COther\u201D fills itself with every photo that matches, now and later."_s,
              {}}},
            {"one frame, none passes the filter",
             [](GridStore& store) {
                 // The rating 1 is below the minimum of 2, and the frame has no label either. With
                 // one frame the message needs its singular form, "1 frame here has".
                 auto roll = gridRoll(u"/scans/One"_s, {1});
                 roll->setCatalogID(u"r1"_s);
                 store.show(roll, 0);
                 store.setMinRating(2);
                 store.setLabelFilter(ColorLabel::red);
             },
             {u"line.3.horizontal.decrease"_s,
              u"No photos match the filter"_s,
              u"None of the 1 frame here has the rating or label the filter asks for."_s,
              {EmptyAction::showAll}}},
            {"three frames, none passes the filter",
             [](GridStore& store) {
                 // The highest rating, 2, still falls short of 3, so all three frames are filtered
                 // out by the rating alone.
                 auto roll = gridRoll(u"/scans/Three"_s, {1, 0, 2});
                 roll->setCatalogID(u"r3"_s);
                 store.show(roll, 0);
                 store.setMinRating(3);
             },
             {u"line.3.horizontal.decrease"_s,
              u"No photos match the filter"_s,
              u"None of the 3 frames here have the rating or label the filter asks for."_s,
              {EmptyAction::showAll}}},
            {"the last roll is missing",
             [&](GridStore& store) { store.setMissingLastRoll(missing(true)); },
             {u"externaldrive.badge.exclamationmark"_s,
              u"\u201CRoll 12\u201D isn't available"_s,
              RollStore::missingRollAdvice(Roll(u"/Volumes/Card/Roll 12"_s)),
              {EmptyAction::locate, EmptyAction::openFolder}}},
            {"the last roll is back online",
             [&](GridStore& store) { store.setMissingLastRoll(missing(false)); },
             {u"film.stack"_s,
              u"No roll open"_s,
              u"Choose a roll or a folder in the sidebar, or open a folder of scans."_s,
              {EmptyAction::openFolder}}},
            {"no roll open",
             [](GridStore&) {},
             {u"film.stack"_s,
              u"No roll open"_s,
              u"Choose a roll or a folder in the sidebar, or open a folder of scans."_s,
              {EmptyAction::openFolder}}},
        };
        // The lookup below uses at(), which throws for a key that isn't in the map, so an action
        // newly expected by a case needs its text here too.
        const std::map<EmptyAction, QString> buttonTexts{
            {EmptyAction::clearSearch, u"Clear Search"_s},
            {EmptyAction::showAll, u"Show All"_s},
            {EmptyAction::locate, u"Locate\u2026"_s},
            {EmptyAction::openFolder, u"Open Folder of Scans\u2026"_s},
        };
        // A new store and grid for each case, so that a search, filter or collection can't carry
        // over into the next.
        for (const Case& each : cases) {
            GridSetup setup;
            // The grid is built while the store is still untouched. It has to reach the expected
            // view by following the store's changes, not by reading the state once at the start.
            LibraryGridView grid(setup.store, {});
            each.setUp(setup.store);
            const char* name = each.name;
            QVERIFY2(grid.shows().content == GridShows::Content::empty, name);
            QVERIFY2(!grid.shows().browseBar, name);
            // isHidden() is used because the grid is never shown here: isVisible() would be false
            // for every child, whereas isHidden() tells whether this widget itself was hidden. The
            // label and spinner checks below work the same way.
            QVERIFY2(grid.browseBar()->isHidden(), name);
            const EmptyGrid& empty = *grid.emptyGrid();
            // The chosen state is compared first and the widgets after it, which separates a wrong
            // choice of words from words that weren't displayed.
            QCOMPARE(empty.state(), each.expected);
            QCOMPARE(empty.titleLabel()->text(), each.expected.title);
            // A missing message must leave the label both empty and hidden, so that no text of an
            // earlier state remains.
            QCOMPARE(empty.messageLabel()->text(), each.expected.message.value_or(QString()));
            QCOMPARE(empty.messageLabel()->isHidden(), !each.expected.message.has_value());
            QCOMPARE(empty.findChild<QLabel*>(u"emptySymbol"_s)->property("symbol").toString(), each.expected.symbol);
            QCOMPARE(empty.findChild<QWidget*>(u"emptySpinner"_s)->isHidden(), !each.expected.spinner);
            for (EmptyAction action : each.expected.actions) {
                QVERIFY2(empty.button(action) != nullptr, name);
                QCOMPARE(empty.button(action)->text(), buttonTexts.at(action));
            }
            // Only the view of a missing roll offers this button, so the tooltip is checked just
            // where the action is expected.
            if (std::ranges::find(each.expected.actions, EmptyAction::locate) != each.expected.actions.end())
                QCOMPARE(empty.button(EmptyAction::locate)->toolTip(),
                         u"Choose the roll's folder where it is now. Its edits, ratings and tags come with it."_s);
        }
    }

    // The frame has rating 1 and no label, so the minimum of 2 and the red filter each exclude it.
    // Had the button cleared only one of them, the row count would stay 0.
    void showAllClearsTheFilterAndTheFrameReturns() {
        GridSetup setup;
        LibraryGridView grid(setup.store, {});
        setup.store.show(gridRoll(u"/scans/One"_s, {1}), 0);
        setup.store.setMinRating(2);
        setup.store.setLabelFilter(ColorLabel::red);
        QCOMPARE(grid.model()->rowCount(), 0);
        QAbstractButton* showAll = grid.emptyGrid()->button(EmptyAction::showAll);
        QVERIFY(showAll);
        showAll->click();
        // A minimum of 0 and an empty label filter are the states in which nothing is filtered.
        QCOMPARE(setup.store.minRating(), 0);
        QCOMPARE(setup.store.labelFilter(), std::nullopt);
        QCOMPARE(grid.shows().content, GridShows::Content::frames);
        QCOMPARE(grid.model()->rowCount(), 1);
    }

    void clearSearchEndsTheSearch() {
        GridSetup setup;
        LibraryGridView grid(setup.store, {});
        showEmptyResults(setup.store, u"grain"_s);
        grid.emptyGrid()->button(EmptyAction::clearSearch)->click();
        QCOMPARE(setup.store.search(), QString());
    }

    // Walks one store through roll, collection and search without resetting it, so each step shows
    // which state wins while the earlier ones are still set.
    void aSearchWinsOverACollectionAndLoadingSpins() {
        GridSetup setup;
        LibraryGridView grid(setup.store, {});
        setup.store.show(gridRoll(u"/scans/Trip"_s, {0}), 0);
        QVERIFY(grid.shows().browseBar);
        // Setting a collection brings no results by itself here, as runSearch does nothing. The
        // grid must wait with a spinner and drop the roll's browse bar.
        setup.store.setCollection(Collection{u"library.all"_s, u"All Photos"_s, {}});
        QCOMPARE(grid.shows().content, GridShows::Content::spinner);
        QVERIFY(!grid.shows().browseBar);
        setup.store.setSearch(u"grain"_s);
        setup.store.presentResults({}, u"grain"_s);
        // The collection is still set, yet the symbol is the search's and not the collection's
        // photo symbol.
        QCOMPARE(grid.emptyGrid()->state().symbol, u"magnifyingglass"_s);
        // Hits already there show while the search still runs.
        setup.store.setSearching(true);
        QTemporaryDir dir;
        setup.store.presentResults(hitsIn(dir.path(), 2), u"grain"_s);
        QCOMPARE(grid.shows().content, GridShows::Content::frames);
        QCOMPARE(grid.model()->rowCount(), 2);
    }

    // A roll without frames can mean two things: not read yet, or truly empty. Only once it is
    // loaded may the grid say that it has no scans.
    void anUnloadedRollShowsNothingAndAnEmptyOneItsView() {
        GridSetup setup;
        LibraryGridView grid(setup.store, {});
        auto roll = gridRoll(u"/scans/Later"_s, {});
        roll->setCatalogID(u"r1"_s);
        // GridStore's ensureLoaded does nothing, so the roll stays unloaded after show() until the
        // test sets the flag.
        roll->setLoaded(false);
        setup.store.show(roll, 0);
        QCOMPARE(grid.shows().content, GridShows::Content::nothing);
        // The flag is set on the roll and not through the store, so the grid must be listening to
        // the roll it shows.
        roll->setLoaded(true);
        QCOMPARE(grid.shows().content, GridShows::Content::emptyRoll);
        QCOMPARE(grid.emptyGrid()->state().title, u"No scans in this roll yet"_s);
    }

    // Qt Test calls the function ending in _data first, then runs the test of the same name once
    // for each row.
    void thePlaceLineOfAHit_data() {
        QTest::addColumn<std::optional<QString>>("rollTitle");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<std::optional<QString>>("searched");
        QTest::addColumn<QString>("place");
        // Typed variables rather than std::nullopt or a bare string, because a streamed value must
        // have exactly the type of its column. One empty optional serves both for "no roll title"
        // and for "whole library searched".
        const std::optional<QString> none;
        const std::optional<QString> searched = u"/scans/2024"_s;
        const std::optional<QString> title = u"Summer in Lisbon"_s;
        // Below the searched "/scans/2024" the path "/scans/2024/a/b" leaves "a/b", shown with an
        // arrow between the two names.
        QTest::newRow("two levels below") << none << u"/scans/2024/a/b"_s << searched << u"a \u203A b"_s;
        // Nothing is left of the path below the searched folder, so the folder's own name stands
        // in and the line isn't blank.
        QTest::newRow("directly inside") << none << u"/scans/2024"_s << searched << u"2024"_s;
        QTest::newRow("outside") << none << u"/other/roll"_s << searched << u"roll"_s;
        // "/scans/2024b/x" starts with the same characters as "/scans/2024" but isn't inside it. A
        // plain comparison of prefixes would get this wrong; expected is the last name alone, as
        // for any folder outside.
        QTest::newRow("a prefix is not a folder") << none << u"/scans/2024b/x"_s << searched << u"x"_s;
        QTest::newRow("library search") << none << u"/scans/2024/a"_s << none << u"a"_s;
        // A slash at the end of the searched folder must give the same result as the first row.
        QTest::newRow("searched with a slash")
            << none << u"/scans/2024/a/b"_s << std::optional<QString>(u"/scans/2024/"_s) << u"a \u203A b"_s;
        // In this row and the three after it a roll title is used as it is, wherever the folder
        // lies and whether or not one was searched.
        QTest::newRow("title below") << title << u"/scans/2024/a/b"_s << searched << *title;
        QTest::newRow("title inside") << title << u"/scans/2024"_s << searched << *title;
        QTest::newRow("title outside") << title << u"/other/roll"_s << searched << *title;
        QTest::newRow("title, library search") << title << u"/other/roll"_s << none << *title;
    }
    void thePlaceLineOfAHit() {
        // QFETCH finds a column by the variable's name, so these names and types must match those
        // declared in the data function.
        QFETCH(std::optional<QString>, rollTitle);
        QFETCH(QString, folder);
        QFETCH(std::optional<QString>, searched);
        QFETCH(QString, place);
        QCOMPARE(GridTexts::place(rollTitle, folder, searched), place);
    }

    // Cells grow to fill the row up to a width of 300, with 18 at each side and 14 between them.
    // At 1280, 1244 is usable: five cells of 237 and four gaps take 1241. Six cells of 220 would
    // need 1390.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cellWidth");
        // Only 200 - 36 = 164 is usable, so the single column shrinks below the usual minimum of
        // 220 rather than disappearing.
        QTest::newRow("narrow") << 200 << 1 << 164;
        // 364 is usable, too little for two cells of 220 and a gap (454), so one column remains
        // and stops at 300 instead of filling the width.
        QTest::newRow("one wide column") << 400 << 1 << 300;
        QTest::newRow("1280") << 1280 << 5 << 237;
        QTest::newRow("2000") << 2000 << 8 << 233;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, cellWidth);
        const LibraryGridView::Columns columns = LibraryGridView::columnsFor(width);
        QCOMPARE(columns.count, count);
        QCOMPARE(columns.cellWidth, cellWidth);
        const int used = count * cellWidth + 14 * (count - 1);
        // Whatever whole-number widths leave over is split between the two sides. At 1280 that is
        // 3, so the row starts at 18 + 1 = 19; at 400 it is 64, which gives 50.
        QCOMPARE(columns.left, 18 + (width - 36 - used) / 2);
    }

    // With a minimum rating of 3, rows 0, 1 and 2 stand for roll indexes 1, 3 and 4. The store and
    // onOpen must be given the roll index, so row 1 has to arrive as 3.
    void clicksGoToTheStoreAndADoubleClickOpensTheWholeRollIndex() {
        GridSetup setup;
        std::vector<int> opened;
        LibraryGridView grid(setup.store, {.onOpen = [&](int index) { opened.push_back(index); }});
        grid.resize(1280, 800);
        grid.show();
        // Mouse events and item positions need a window that is really on screen, so the test
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        setup.store.show(gridRoll(u"/scans/Filtered"_s, {0, 3, 0, 3, 3}), 0);
        setup.store.setMinRating(3);
        QCOMPARE(grid.model()->rowCount(), 3);
        // A list view puts its layout off until later. Forcing it here makes the rectangles used
        // below belong to the three filtered rows.
        grid.list()->doItemsLayout();
        QCoreApplication::processEvents();

        // The columns: one row of five cells, the second row under the first.
        QCOMPARE(grid.itemRect(1).top(), grid.itemRect(0).top());
        // QRect's right() is the last pixel inside the rectangle, hence the + 1: neighbouring
        // items touch, and the gap between pictures lies within the items.
        QCOMPARE(grid.itemRect(1).left(), grid.itemRect(0).right() + 1);
        const int cellWidth = GridCell::cellRect(grid.itemRect(0)).width();
        QCOMPARE(cellWidth, grid.delegate()->cellWidth());
        // A range and not the exact 237 of the width table, since the list's inner width can
        // depend on its scroll bar.
        QVERIFY(cellWidth >= 220 && cellWidth <= 300);

        QWidget* cells = grid.list()->viewport();
        QTest::mouseClick(cells, Qt::LeftButton, {}, pictureCentre(grid, 1));
        QCOMPARE(setup.store.selected(), 3);
        // Control adds to the selection instead of replacing it: f4.tif from the first click stays
        // and f5.tif joins it as the current frame.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, pictureCentre(grid, 2));
        QCOMPARE(setup.store.selected(), 4);
        QVERIFY(setup.store.selection().contains(u"/scans/Filtered/f4.tif"_s));
        QVERIFY(setup.store.selection().contains(u"/scans/Filtered/f5.tif"_s));
        QVERIFY(!grid.model()->row(0).selected);
        // Two frames are selected but only the last one clicked is current, so the model has to
        // keep the two flags apart.
        QVERIFY(grid.model()->row(1).selected && !grid.model()->row(1).current);
        QVERIFY(grid.model()->row(2).selected && grid.model()->row(2).current);
        QTest::mouseDClick(cells, Qt::LeftButton, {}, pictureCentre(grid, 1));
        // Exactly one call, with the roll index 3; the presses that make up the double click must
        // not open anything themselves.
        QCOMPARE(opened, std::vector<int>{3});
    }

    // The whole collection is in the model at once, but thumbnails are requested only as cells are
    // drawn. Asking for all 20000 on arrival would break the limits below.
    void aLargeCollectionAsksOnlyForTheThumbnailsOnScreen() {
        GridSetup setup;
        QTemporaryDir dir;
        LibraryGridView grid(setup.store, {});
        // Watches the model's signals and indexes from here on and reports any contradiction as a
        // failure of this test.
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Created before the hits arrive, so the zero checked at the end covers the first fill as
        // well: the rows have to come in without a model reset, and a later thumbnail mustn't
        // cause one either.
        QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
        grid.resize(1280, 800);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const HitList hits = hitsIn(dir.path(), 20000);
        setup.store.setCollection(Collection{u"library.all"_s, u"All Photos"_s, {}});
        setup.store.presentResults(hits, u"All Photos"_s);
        QCOMPARE(grid.model()->rowCount(), 20000);
        grid.list()->doItemsLayout();
        QCoreApplication::processEvents();
        // grab() draws the widget at once, so the requests made by drawing are complete before
        // they are counted.
        grid.grab();

        // A reference to the store's own list, which keeps growing as the grid draws. That is why
        // the size is copied further down before the second drawing.
        const auto& asked = setup.store.thumbnailsAsked;
        QVERIFY(!asked.empty());
        // A generous limit, since the number of cells on screen depends on layout; what matters is
        // that it stays far below 20000.
        QVERIFY2(asked.size() < 100, qPrintable(QString::number(asked.size())));
        std::set<const SearchHit*> distinct;
        for (const std::shared_ptr<SearchHit>& hit : asked) distinct.insert(hit.get());
        // Equal sizes mean that no hit was asked for twice. The fake store marks a hit as
        // requested without ever delivering a picture, so the mark alone has to prevent a repeat.
        QCOMPARE(distinct.size(), asked.size());
        // Drawing the same screen again asks for nothing more.
        const std::size_t first = asked.size();
        grid.grab();
        QCOMPARE(asked.size(), first);

        // A thumbnail arriving keeps the scroll position.
        QScrollBar* bar = grid.list()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int position = bar->value();
        // Makes the later comparison meaningful: at position 0 a jump back to the top would go
        // unnoticed.
        QVERIFY(position > 0);
        QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // The picture is set on the hit's frame directly, as if it had just been loaded. It must
        // reach the view as one dataChanged, which redraws a cell without laying the list out
        // again.
        hits[10000]->frame()->setThumbnail(picture);
        QCOMPARE(changed.size(), 1);
        QCoreApplication::processEvents();
        grid.grab();
        QCOMPARE(bar->value(), position);
        QCOMPARE(resets.size(), 0);
        // Twice the first limit, because a second screenful in the middle of the list has been
        // drawn by now.
        QVERIFY(asked.size() < 200);
    }

    // Uses the fixture's own store instead of GridStore, so requests go through the real thumbnail
    // code to the fixture's engine, which counts the previews running at the same time.
    void theRealStoreRendersAtMostThreeHitThumbnailsAtOnce() {
        StoreFixture fixture;
        QTemporaryDir dir;
        RollStore& store = fixture.store();
        LibraryGridView grid(store, {});
        grid.resize(1280, 800);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const HitList hits = hitsIn(dir.path(), 20000);
        store.setCollection(Collection{u"library.all"_s, u"All Photos"_s, {}});
        store.presentResults(hits, u"All Photos"_s);
        grid.list()->doItemsLayout();
        QCoreApplication::processEvents();
        grid.grab();
        // Requests are finished in the background; without this wait the counts and the first
        // thumbnail would depend on timing.
        fixture.jobs.waitForIdle();
        // This store keeps no list of requests, so the marks on the hits are counted instead.
        const auto asked = std::ranges::count_if(hits, [](const auto& hit) { return hit->requested(); });
        QVERIFY2(asked > 0 && asked < 100, qPrintable(QString::number(asked)));
        // Ensures that previews were rendered at all; otherwise the limit of three would hold
        // trivially.
        QVERIFY(fixture.engine.calls().renderPreview > 0);
        QVERIFY(fixture.engine.mostPreviewsAtOnce() <= 3);
        // The first hit is at the top of the unscrolled grid, so its picture must have gone all
        // the way from request to frame.
        QVERIFY(!hits[0]->frame()->thumbnail().isNull());
    }
};

#include "support/TestMain.h"
// The .moc include has to stay below the class, whose Q_OBJECT code it supplies.
TEST_MAIN(LibraryGridTest)
#include "LibraryGridTest.moc"
