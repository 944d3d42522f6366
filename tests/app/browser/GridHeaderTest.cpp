// The library grid header: its title states and the buttons' rules, the
// search box's placeholder, scope menu and width, and the label filter's
// dots.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "GridSetup.h"
#include "app/browser/GridHeader.h"
#include "app/browser/LibraryFilter.h"
#include "app/browser/SearchField.h"
#include "app/document/SearchHit.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Hits that are all in the library, as their ids id1, id2 and so on are not empty, and all in the
// folder "Trip". A count of 0 gives an empty list.
HitList hits(int count) {
    HitList list;
    for (int number = 1; number <= count; ++number) {
        CorvelCore::FoundImage found{};
        found.imageId = "id" + std::to_string(number);
        found.folderPath = "/scans/Trip";
        found.fileName = "f" + std::to_string(number) + ".tif";
        list.push_back(SearchHit::of(found, CorvelCore::defaultSettings()));
    }
    return list;
}

// Which of the five buttons are enabled: tags, rotate, rename, contact sheet.
QString enabled(const GridHeader& header) {
    // Gives one mark per entry, "1" for enabled, in the fixed order of the list below: "1101"
    // means that all but rename can be used. The two rotate buttons count as one, read through
    // their group.
    QString marks;
    // The casts give the braced list a single element type, which the loop needs to accept it.
    for (const QWidget* button : {static_cast<const QWidget*>(header.tagsButton()),
                                  static_cast<const QWidget*>(header.rotateGroup()),
                                  static_cast<const QWidget*>(header.renameButton()),
                                  static_cast<const QWidget*>(header.contactSheetButton())})
        marks += button->isEnabled() ? u'1' : u'0';
    return marks;
}

}  // namespace

// Each test builds a fresh store and puts a header, search field or filter on it. Then it either
// changes the store, the roll or a frame and reads the widgets, or works the widgets and reads the
// store. Nothing is told to refresh in between, so the widgets must follow the signals by
// themselves. The width tests also need a shown window and a round of events before they measure.
class GridHeaderTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs one table of store states through a new header each. The order of the fields in Case is
    // the order of the columns in the table.
    void titleStatesAndButtons() {
        struct Case {
            const char* name;
            // Brings an empty store into the state under test, before the header exists.
            std::function<void(GridStore&)> setUp;
            QString line1;
            // The beginning of the second line, not all of it. Empty means that there must be no
            // second line, except for an open roll, where the line is then not checked.
            std::optional<QString> line2;
            QString symbol;
            // This and the next two say whether the save button, the filter and the spinner are
            // shown.
            bool save;
            bool filter;
            bool spinner;
            // The marks that enabled() returns.
            QString buttons;
        };
        // Returns a set-up function for a search of the whole library. The inner lambda copies its
        // values, because it runs long after the outer call has ended.
        const auto librarySearch = [](int found, bool searching) {
            return [found, searching](GridStore& store) {
                store.setSearch(u"rome"_s);
                store.setSearchResults(hits(found));
                store.setSearching(searching);
            };
        };
        // A search below one folder, with its roll open. The argument is the number of folders
        // looked through so far while they are being indexed; empty means that indexing is not
        // going on.
        const auto folderSearch = [](std::optional<std::uint64_t> indexing) {
            return [indexing](GridStore& store) {
                store.show(gridRoll(u"/scans/Trip"_s, {0, 0}), 0);
                store.setSearch(u"grain"_s);
                store.setSearchedFolder(u"/scans/Trip"_s);
                store.setSearching(true);
                store.setIndexing(indexing);
            };
        };
        // The count is formatted by the same locale rules as on the machine running the test, for
        // instance 12,480 or 12.480, so the text holds wherever it runs.
        const QString looking = u"In \u201CTrip\u201D and below \u00B7 looking through "_s +
                                QLocale().toString(12480ULL) + u" folders\u2026"_s;
        const std::vector<Case> cases{
            {"no roll", [](GridStore&) {}, u"No roll open"_s, std::nullopt, QString(), false, true, false, u"0000"_s},
            {"one hit", librarySearch(1, false), u"1 frame found"_s, std::nullopt, u"magnifyingglass"_s, true, false,
             false, u"0000"_s},
            {"no hit", librarySearch(0, false), u"0 frames found"_s, std::nullopt, u"magnifyingglass"_s, true, false,
             false, u"0000"_s},
            {"searching", librarySearch(0, true), u"Searching\u2026"_s, std::nullopt, u"magnifyingglass"_s, true,
             false, false, u"0000"_s},
            {"folder search indexing", folderSearch(12480), u"Searching\u2026"_s, looking, u"folder"_s, false, false,
             true, u"0000"_s},
            {"folder search indexed", folderSearch(std::nullopt), u"Searching\u2026"_s,
             u"In \u201CTrip\u201D and the folders inside it"_s, u"folder"_s, false, false, false, u"0000"_s},
            {"folder hits while searching",
             [&](GridStore& store) {
                 // Takes the running folder search and adds a result. The title then counts the
                 // hits although the search goes on, and calls them scans, not frames.
                 folderSearch(std::nullopt)(store);
                 store.setSearchResults(hits(1));
             },
             u"1 scan found"_s, u"In \u201CTrip\u201D and the folders inside it"_s, u"folder"_s, false, false, false,
             u"0000"_s},
            {"sidebar tag",
             [](GridStore& store) {
                 // The search text and the tag filter are the same word, which makes the title
                 // speak of tagged photos. Unlike a typed search, it offers no saving as a smart
                 // folder.
                 store.setSearch(u"rome"_s);
                 store.setTagFilter(u"rome"_s);
                 store.setSearchResults(hits(2));
             },
             u"2 photos tagged \u201Crome\u201D"_s, std::nullopt, u"tag"_s, false, false, false, u"0000"_s},
            {"collection loading",
             [](GridStore& store) {
                 // Only the id differs in kind from the next case: "library.favorites" gets the
                 // photo symbol, "s1" the gear of a smart folder.
                 store.setCollection(Collection{u"library.favorites"_s, u"Favorites"_s, {}});
                 store.setCollectionLoading(true);
             },
             u"Favorites"_s, u"Loading\u2026"_s, u"photo.on.rectangle"_s, false, false, false, u"0000"_s},
            {"smart folder",
             [](GridStore& store) {
                 store.setCollection(Collection{u"s1"_s, u"Grainy"_s, {}});
                 store.setCollectionHits(hits(1));
             },
             u"Grainy"_s, u"1 photo \u00B7 double-click one to edit it"_s, u"gearshape"_s, false, false, false,
             u"0000"_s},
            {"one-frame roll",
             [](GridStore& store) {
                 auto roll = gridRoll(u"/scans/Trip"_s, {0});
                 // The catalogue id is what makes this a library roll with the film symbol; the
                 // browsed folder at the end of the table has none and shows a folder.
                 roll->setCatalogID(u"r1"_s);
                 roll->setCustomStock(u"Portra 400"_s);
                 store.show(roll, 0);
             },
             u"Trip"_s, u"Portra 400 \u00B7 1 frame"_s, u"film"_s, false, true, false, u"1111"_s},
            {"project",
             [](GridStore& store) {
                 auto roll = gridRoll(Roll::projectFolder(u"p1"_s), {0, 0});
                 roll->setProjectID(u"p1"_s);
                 roll->setCustomTitle(u"Trip"_s);
                 store.show(roll, 0);
                 // Both frames are selected, and still rename is off while tags, rotate and
                 // contact sheet are on: a project never offers renaming here.
                 store.setSelection(TextSet{roll->frames()[0]->file(), roll->frames()[1]->file()});
             },
             u"Trip"_s, u"Project \u00B7 2 frames"_s, u"rectangle.stack"_s, false, true, false, u"1101"_s},
            {"browsed folder",
             [](GridStore& store) { store.show(gridRoll(u"/scans/Loose"_s, {0, 0, 0}), 0); }, u"Loose"_s,
             std::nullopt, u"folder"_s, false, true, false, u"1111"_s},
        };
        for (const Case& one : cases) {
            GridSetup setup;
            // The store is set up first, so this tests what a header reads when it is built. How
            // it follows later changes is tested further down.
            one.setUp(setup.store);
            GridHeader header(setup.store);
            const HeaderTitle& title = header.title();
            // The computed title and the label's text are both compared, so a right title that
            // never reaches the widget is noticed too.
            QVERIFY2(title.line1 == one.line1, qPrintable(QString::fromLatin1(one.name) + u": "_s + title.line1));
            QCOMPARE(header.line1()->text(), one.line1);
            if (one.line2) {
                // A prefix is enough, as a roll's second line may go on after the part that the
                // table gives.
                QVERIFY2(title.line2 && title.line2->startsWith(*one.line2),
                         qPrintable(QString::fromLatin1(one.name) + u": "_s + title.line2.value_or(u"-"_s)));
                QVERIFY(!header.line2()->isHidden());
            } else if (title.state != HeaderTitle::State::roll) {
                // Rolls are left out here: for them an empty line2 in the table makes no claim.
                QVERIFY2(!title.line2 && header.line2()->isHidden(), one.name);
            }
            QVERIFY2(title.symbol == one.symbol, one.name);
            // isHidden() and not isVisible(): the header is never shown in this test, so
            // isVisible() would be false for every child. isHidden() tells only whether the widget
            // itself was hidden.
            QVERIFY2(header.saveButton()->isHidden() == !one.save, one.name);
            QVERIFY2(header.filter()->isHidden() == !one.filter, one.name);
            QVERIFY2(header.spinner()->isHidden() == !one.spinner, one.name);
            QVERIFY2(enabled(header) == one.buttons, qPrintable(QString::fromLatin1(one.name) + u": "_s +
                                                                enabled(header)));
        }
    }

    // A browsed folder without scans of its own reads so, without a count of
    // none and its folder's date; a library roll without frames keeps both.
    void aBrowsedFolderWithoutScans() {
        GridSetup setup;
        GridHeader header(setup.store);
        auto browsed = gridRoll(u"/scans/Holders"_s, {});
        // The date is given so that the header has something to leave out: the line must read "No
        // scans" and nothing more.
        browsed->setDate(RollDate{2026, 12, false});
        setup.store.show(browsed, 0);
        QCOMPARE(header.title().line2, std::optional(u"No scans"_s));
        QCOMPARE(header.line2()->text(), u"No scans"_s);
        QCOMPARE(header.symbol()->isHidden(), false);

        auto roll = gridRoll(u"/scans/Empty"_s, {});
        // The id alone turns the same empty folder into a library roll, which then shows its count
        // of 0 and its date.
        roll->setCatalogID(u"r1"_s);
        roll->setDate(RollDate{2026, 12, false});
        setup.store.show(roll, 0);
        // The date's wording comes from RollDate itself, so this checks that it is there, not how
        // it is written.
        QCOMPARE(header.title().line2, std::optional(u"0 frames \u00B7 "_s + RollDate{2026, 12, false}.label()));
    }

    void rollIconsAndLiveUpdates() {
        GridSetup setup;
        GridHeader header(setup.store);
        auto roll = gridRoll(u"/scans/Trip"_s, {0, 0});
        roll->setCatalogID(u"r1"_s);
        setup.store.show(roll, 0);
        // A library roll has the details button in the place where other states show their symbol,
        // so one is hidden when the other is seen.
        QVERIFY(!header.detailsButton()->isHidden());
        QVERIFY(header.symbol()->isHidden());
        // The second line has no room for the path, so its tooltip gives it in full.
        QCOMPARE(header.line2()->toolTip(), u"/scans/Trip"_s);
        std::shared_ptr<Roll> asked;
        header.onRollDetails = [&](const std::shared_ptr<Roll>& one) { asked = one; };
        header.detailsButton()->click();
        // Compares the pointers: the callback must hand over the open roll itself, not another one
        // with the same folder.
        QCOMPARE(asked, roll);

        // A custom title shows at once; frames counted as they change.
        roll->setCustomTitle(u"Rome, spring"_s);
        QCOMPARE(header.line1()->text(), u"Rome, spring"_s);
        // The frames come from a second roll that lives only until the end of this statement.
        roll->setFrames(gridRoll(u"/scans/Trip"_s, {0})->frames());
        QVERIFY(header.title().line2->contains(u"1 frame"_s));

        // Typing hides the filter; the results not yet there disable all.
        setup.store.setSearch(u"rome"_s);
        QVERIFY(header.filter()->isHidden());
        QCOMPARE(enabled(header), u"0000"_s);
        setup.store.setSearch(QString());
        QVERIFY(!header.filter()->isHidden());
    }

    // The header names the roll's film as the roll list does, and follows
    // the frames' film types as they change.
    void theFilmFollowsTheFrames() {
        GridSetup setup;
        GridHeader header(setup.store);
        auto roll = gridRoll(u"/scans/Trip"_s, {0, 0, 0});
        setup.store.show(roll, 0);
        // The roll has no stock of its own set, so the line starts with the film type that the
        // frames' settings give it.
        QVERIFY(header.title().line2->startsWith(u"Color negative \u00B7 "_s));
        for (const std::shared_ptr<Frame>& frame : roll->frames()) {
            // The settings are copied, changed and set again, since it is setSettings() that makes
            // the frame tell of the change. The header is read only once all three frames agree.
            CorvelCore::ConversionSettings settings = frame->settings();
            settings.filmType = CorvelCore::FilmType::positive;
            frame->setSettings(settings);
        }
        QVERIFY2(header.title().line2->startsWith(u"Positive \u00B7 "_s), qPrintable(*header.title().line2));
        QCOMPARE(roll->filmText(), std::optional(u"Positive"_s));
        // The roll list shows the subtitle, so this ties the two places to the same film text.
        QVERIFY(roll->subtitle().startsWith(*roll->filmText()));

        // The frames are replaced while the header is already listening. The change to slide below
        // is made on a new frame, so it shows in the title only if the header follows the frames
        // that came later too.
        roll->setFrames(gridRoll(u"/scans/Trip"_s, {0})->frames());
        QVERIFY(header.title().line2->startsWith(u"Color negative \u00B7 "_s));
        CorvelCore::ConversionSettings slide = roll->frames().front()->settings();
        slide.filmType = CorvelCore::FilmType::slide;
        roll->frames().front()->setSettings(slide);
        QVERIFY(header.title().line2->startsWith(u"Slide \u00B7 "_s));
    }

    void buttonsWriteTheirFlagsAndTooltipsNameTheKeys() {
        GridSetup setup;
        GridHeader header(setup.store);
        setup.store.show(gridRoll(u"/scans/Trip"_s, {0, 0}), 0);
        header.renameButton()->click();
        // The click does no more here than raise a flag in the store, which is what the test can
        // see of it.
        QVERIFY(setup.store.showRename());
        header.contactSheetButton()->click();
        QVERIFY(setup.store.showContactSheet());
        QCOMPARE(header.tagsButton()->toolTip(), u"Tag the selected photos (Ctrl+K)"_s);
        QCOMPARE(header.rotateLeftButton()->toolTip(), u"Rotate the selected frames left (Ctrl+[)"_s);
        QCOMPARE(header.rotateRightButton()->toolTip(), u"Rotate the selected frames right (Ctrl+])"_s);
        // Of the two longer tooltips only the part with the keys is compared; the explanation
        // around it may change freely.
        QVERIFY(header.renameButton()->toolTip().startsWith(u"Rename Frames\u2026 (Ctrl+Shift+R): renames"_s));
        QVERIFY(header.contactSheetButton()->toolTip().endsWith(u"(Ctrl+Shift+P)"_s));
        // The button's name for assistive technology is shorter than its tooltip and leaves out
        // the key.
        QCOMPARE(header.tagsButton()->accessibleName(), u"Tags"_s);
    }

    void saveAsSmartFolderStaysWhileSearching() {
        GridSetup setup;
        GridHeader header(setup.store);
        setup.store.setSearch(u"grain"_s);
        // The order is that of a real search: text first, then the running state. The save button
        // must be there already, before any result has come.
        setup.store.setSearching(true);
        QVERIFY(!header.saveButton()->isHidden());
        QCOMPARE(header.line1()->text(), u"Searching\u2026"_s);
        setup.store.setSearching(false);
        // A finished search without hits can be saved all the same, so the button must not depend
        // on the number of results.
        QCOMPARE(header.line1()->text(), u"0 frames found"_s);
        QVERIFY(!header.saveButton()->isHidden());
    }

    void searchPlaceholderFollowsTheFolder() {
        struct Case {
            const char* name;
            std::function<void(GridStore&)> setUp;
            // Also tells which form of the scope the field shows: "Search This Folder" goes with
            // the menu, "Search Library" with the plain symbol.
            QString placeholder;
        };
        const std::vector<Case> cases{
            {"no roll", [](GridStore&) {}, u"Search Library"_s},
            {"collection",
             [](GridStore& store) {
                 // A roll is opened first, to show that a collection chosen after it takes the
                 // folder scope away.
                 store.show(gridRoll(u"/scans/Trip"_s, {0}), 0);
                 store.setCollection(Collection{u"library.all"_s, u"All Photos"_s, {}});
             },
             u"Search Library"_s},
            {"project",
             [](GridStore& store) {
                 // A project may hold frames from several folders, so there is no one folder to
                 // search and the field stays with the library.
                 auto roll = gridRoll(Roll::projectFolder(u"p1"_s), {0});
                 roll->setProjectID(u"p1"_s);
                 store.show(roll, 0);
             },
             u"Search Library"_s},
            {"roll", [](GridStore& store) { store.show(gridRoll(u"/scans/Trip"_s, {0}), 0); },
             u"Search This Folder"_s},
        };
        for (const Case& one : cases) {
            GridSetup setup;
            one.setUp(setup.store);
            // Set to folder in every case. Where the placeholder still reads "Search Library", it
            // is because there is no folder to search, not because of the chosen scope.
            setup.store.setSearchScope(SearchScope::folder);
            SearchField field(setup.store);
            QVERIFY2(field.edit()->placeholderText() == one.placeholder, one.name);
            const bool folder = one.placeholder == u"Search This Folder"_s;
            // Exactly one of the two is shown: the plain symbol where there is nothing to choose,
            // the menu button where there is.
            QVERIFY2(field.plainScope()->isHidden() == folder, one.name);
            QVERIFY2(field.scopeButton()->isHidden() == !folder, one.name);
            if (folder) {
                QCOMPARE(field.folderChoice()->text(), u"This Folder (\u201CTrip\u201D)"_s);
                QVERIFY(field.folderChoice()->isChecked());
                QVERIFY(!field.libraryChoice()->isChecked());
                QVERIFY(field.toolTip().startsWith(u"Searches file and folder names"_s));
                // Choosing the library in the menu writes the store, and the placeholder follows
                // from there. The roll is still open, so the scope alone makes the difference.
                field.libraryChoice()->trigger();
                QCOMPARE(setup.store.searchScope(), SearchScope::library);
                QCOMPARE(field.edit()->placeholderText(), u"Search Library"_s);
                // A folder name shows as typed: "&&" is how a menu shows one "&".
                setup.store.show(gridRoll(u"/scans/Salt & Pepper"_s, {0}), 0);
                QCOMPARE(field.folderChoice()->text(), u"This Folder (\u201CSalt && Pepper\u201D)"_s);
            } else {
                QVERIFY(field.toolTip().startsWith(u"Searches tags, notes"_s));
            }
        }
    }

    void typingWritesTheStoreAndClearEmptiesIt() {
        GridSetup setup;
        SearchField field(setup.store);
        QVERIFY(field.clearButton()->isHidden());
        // Typed key by key through the widget, so the path from the edit to the store is tested
        // and not just a setter.
        QTest::keyClicks(field.edit(), u"rome"_s);
        QCOMPARE(setup.store.search(), u"rome"_s);
        QVERIFY(!field.clearButton()->isHidden());
        // One click must empty the store and the edit alike and then hide the button, as there is
        // nothing left to clear.
        field.clearButton()->click();
        QCOMPARE(setup.store.search(), QString());
        QCOMPARE(field.edit()->text(), QString());
        QVERIFY(field.clearButton()->isHidden());
    }

    // 650 is the grid's width in the smallest window (1200) beside the
    // sidebar (230) and the Info panel (320); a roll with a long name is
    // open, so the title wants more room than there is.
    void searchTextStaysBetweenItsWidths() {
        for (const int width : {650, 1100, 2000}) {
            // No text, a short one, and 300 letters that are far too long for the field: its width
            // must depend on the row and not on what was typed.
            for (const QString& text : {QString(), u"rome"_s, QString(300, u'x')}) {
                GridSetup setup;
                setup.store.show(gridRoll(u"/scans/Portra 400 at the coast in late summer, second roll"_s, {0, 0}), 0);
                // Declared after setup, so it is destroyed first and takes the header, its child,
                // with it while the store still exists.
                QWidget window;
                auto* header = new GridHeader(setup.store, &window);
                window.resize(width, GridHeader::rowHeight);
                header->resize(width, GridHeader::rowHeight);
                setup.store.setSearch(text);
                window.show();
                // Lets the layout run; before that the edit has no final width to measure.
                QApplication::processEvents();
                const int shown = header->searchField()->edit()->width();
                QVERIFY2(shown >= SearchField::minimumTextWidth && shown <= SearchField::maximumTextWidth,
                         qPrintable(u"%1 wide, %2 characters: %3"_s.arg(width).arg(text.size()).arg(shown)));
            }
        }
    }

    // The box is as tall as its text field and insets, centred in the row,
    // not stretched to the row's height.
    void theSearchBoxSitsCentredAtItsOwnHeight() {
        GridSetup setup;
        setup.store.show(gridRoll(u"/scans/Trip"_s, {0, 0}), 0);
        QWidget window;
        auto* header = new GridHeader(setup.store, &window);
        window.resize(1000, GridHeader::rowHeight);
        header->resize(1000, GridHeader::rowHeight);
        window.show();
        QApplication::processEvents();
        // The box's place within its parent, so its top can be compared with the row's height.
        const QRect box = header->searchField()->geometry();
        const QString seen = u"box %1 high at %2 in a row of %3"_s.arg(box.height()).arg(box.top()).arg(GridHeader::rowHeight);
        // The height the box asks for is the one it must have; a layout that stretches its items
        // would make it as tall as the row.
        QVERIFY2(box.height() == header->searchField()->sizeHint().height(), qPrintable(seen));
        QVERIFY2(box.height() <= 34, qPrintable(seen));
        // Compares the gap above the box with the gap below it. They may differ by 1 px, as an odd
        // remainder can't be halved: 13 px free gives 6 and 7.
        QVERIFY2(qAbs(box.top() - (GridHeader::rowHeight - box.top() - box.height())) <= 1, qPrintable(seen));
    }

    // The title comes first: where one row is short, the search box gives up
    // its room down to its smallest before the title is cut, and takes room
    // up to its largest only once the title shows whole.
    void theTitleHasTheRowBeforeTheSearch() {
        GridSetup setup;
        setup.store.show(gridRoll(u"/scans/holding the light on the coast in late summer, second roll"_s, {0, 0}), 0);
        QWidget window;
        auto* header = new GridHeader(setup.store, &window);
        window.show();
        // Widened before anything is measured, so that the header is in its one-row form and its
        // minimum width is the one for that form.
        window.resize(2000, 200);
        header->resize(2000, GridHeader::rowHeight);
        QApplication::processEvents();
        // The narrowest row in which the title shows whole: every item at its
        // smallest but the title.
        const int whole = header->minimumSizeHint().width();
        // The first case below relies on this: only if the whole title needs more than roomyWidth
        // can it be cut at that width.
        QVERIFY(whole > GridHeader::roomyWidth);
        // A row width, whether the title is uncut at it, and the width that the search text should
        // have.
        struct Case {
            int width;
            bool titleWhole;
            int searchText;
        };
        // At roomyWidth the title is cut and the search is at its smallest. At "whole" the title
        // just fits. With 60 px more, all 60 go to the search, and with 200 px more the search has
        // reached its largest and stops there.
        for (const Case& one : {Case{GridHeader::roomyWidth, false, SearchField::minimumTextWidth},
                                Case{whole, true, SearchField::minimumTextWidth},
                                Case{whole + 60, true, SearchField::minimumTextWidth + 60},
                                Case{whole + 200, true, SearchField::maximumTextWidth}}) {
            window.resize(one.width, 200);
            header->resize(one.width, GridHeader::rowHeight);
            QApplication::processEvents();
            // All four widths must stay in the one-row form, or the two widths would not be
            // competing for the same space.
            QVERIFY(!header->compact());
            const int title = header->line1()->width();
            const int text = header->searchField()->edit()->width();
            const QString seen = u"%1 wide: title %2 of %3, search %4"_s.arg(one.width)
                                     .arg(title)
                                     .arg(header->line1()->sizeHint().width())
                                     .arg(text);
            // Compares two truth values, so it fails as well if the title is whole where it should
            // be cut.
            QVERIFY2((title >= header->line1()->sizeHint().width()) == one.titleWhole, qPrintable(seen));
            QVERIFY2(qAbs(text - one.searchText) <= 1, qPrintable(seen));
        }
    }

    // In the smallest window the grid beside the sidebar and the Info panel
    // is 650 px (less its scroll bar): the header closes up into two rows,
    // the title and subtitle whole above the search box, the buttons and the
    // filter, each whole and inside the header, whichever rating is chosen;
    // a roomy header is one row with the full spacing and the rating choice
    // as wide as its widest.
    void theSmallestWindowsHeaderCutsNothing() {
        GridSetup setup;
        // Gives the header a real title and a dated second line, so both labels have text that
        // could be cut.
        const auto roll = gridRoll(u"/scans/bwbroll 2026 Trip"_s, {0, 0});
        roll->setDate(RollDate{2026, 12, true});
        setup.store.show(roll, 0);
        QWidget window;
        auto* header = new GridHeader(setup.store, &window);
        window.show();
        // 630 stands for the 650 px less a scroll bar.
        for (const int width : {650, 630}) {
            // The two ends of the rating choice, "All ratings" and five stars, whose texts differ
            // in width.
            for (const int stars : {0, 5}) {
                setup.store.setMinRating(stars);
                window.resize(width, 200);
                // One row's height is asked for, but the header sets its own: in two rows it ends
                // up taller by toolsHeight, as checked below. The window is 200 px high to leave
                // room for that.
                header->resize(width, GridHeader::rowHeight);
                QApplication::processEvents();
                const QString seen = u"%1 wide, %2 stars"_s.arg(width).arg(stars);
                QVERIFY2(header->compact(), qPrintable(seen));
                QCOMPARE(header->height(), GridHeader::rowHeight + GridHeader::toolsHeight);
                // A label narrower than its size hint would cut its text.
                for (QLabel* line : {header->line1(), header->line2()})
                    QVERIFY2(line->width() >= line->sizeHint().width(), qPrintable(seen + u": "_s + line->text()));
                QWidget* search = header->searchField();
                // Measured in the edit's own font, so the whole placeholder must fit whatever font
                // the platform gives.
                const QFontMetrics metrics(header->searchField()->edit()->font());
                QVERIFY2(header->searchField()->edit()->width() >=
                             metrics.horizontalAdvance(header->searchField()->edit()->placeholderText()),
                         qPrintable(seen));
                // The search starts at or below the end of the first row, which leaves that row to
                // the title.
                QVERIFY2(search->mapTo(header, QPoint()).y() >= GridHeader::rowHeight, qPrintable(seen));
                // Every item ends inside the header, the last label dot too.
                for (QWidget* item : header->findChildren<QWidget*>()) {
                    // Hidden widgets are skipped: the layout leaves them out, so their old
                    // position says nothing.
                    if (!item->isVisibleTo(header)) continue;
                    // The widgets are nested at different depths and each position is relative to
                    // its own parent, so all are mapped to the header before comparing.
                    const QRect at(item->mapTo(header, QPoint()), item->size());
                    QVERIFY2(header->rect().contains(at),
                             qPrintable(seen + u": "_s + item->objectName() + u" at %1,%2 %3x%4"_s.arg(at.x())
                                                                     .arg(at.y())
                                                                     .arg(at.width())
                                                                     .arg(at.height())));
                }
                // In the narrow form the rating choice is held at its minimum width, whatever its
                // current text would like.
                QCOMPARE(header->filter()->rating()->width(), header->filter()->rating()->minimumWidth());
            }
        }
        // The same header is widened again, to show that it finds its way back from two rows to
        // one with the full height, spacing and rating width.
        setup.store.setMinRating(0);
        window.resize(2000, 200);
        header->resize(2000, GridHeader::rowHeight);
        QApplication::processEvents();
        QVERIFY(!header->compact());
        QCOMPARE(header->height(), GridHeader::rowHeight);
        // The first item of the header's outer layout is the title row, itself a layout, and its
        // spacing is what is read here.
        QCOMPARE(header->layout()->itemAt(0)->layout()->spacing(), 12);
        QCOMPARE(header->filter()->rating()->width(), header->filter()->rating()->sizeHint().width());
    }

    void labelDotsFilterOneLabelAtATime() {
        GridSetup setup;
        // The filter works on the store alone, so no header and no roll are needed.
        LibraryFilter filter(setup.store);
        QCOMPARE(filter.rating()->currentText(), u"All ratings"_s);
        // The index in the list is the number of stars: entry 0 is "All ratings" and entry 3 is
        // three stars and more.
        QCOMPARE(filter.rating()->itemText(3), u"\u2605\u2605\u2605 & up"_s);
        // The symbol's colour tells whether anything is filtered: secondary when not, accent as
        // soon as a label or a rating is set.
        QCOMPARE(filter.iconColour(), Theme::secondary());
        LabelDot* green = filter.dot(ColorLabel::green);
        LabelDot* blue = filter.dot(ColorLabel::blue);

        QTest::mouseClick(green, Qt::LeftButton);
        QCOMPARE(setup.store.labelFilter(), std::optional(ColorLabel::green));
        QVERIFY(green->ringed());
        QCOMPARE(green->opacity(), 1.0);
        // With one label chosen, the other four dots fade to 0.35 and lose any ring, so that the
        // active one stands out.
        for (ColorLabel other : {ColorLabel::red, ColorLabel::yellow, ColorLabel::blue, ColorLabel::purple}) {
            QCOMPARE(filter.dot(other)->opacity(), 0.35);
            QVERIFY(!filter.dot(other)->ringed());
        }
        QCOMPARE(green->toolTip(), u"Showing only photos labeled green. Click again to show all."_s);
        QCOMPARE(filter.iconColour(), Theme::accent());

        // A second click on the active dot takes the filter off, and with no label chosen no dot
        // is faded.
        QTest::mouseClick(green, Qt::LeftButton);
        QCOMPARE(setup.store.labelFilter(), std::nullopt);
        for (ColorLabel any :
             {ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue, ColorLabel::purple}) {
            QCOMPARE(filter.dot(any)->opacity(), 1.0);
            QVERIFY(!filter.dot(any)->ringed());
        }
        QCOMPARE(green->toolTip(), u"Show only photos labeled green. This is a filter: to label a photo, right-click "
                                   u"it or press 6\u20139."_s);

        // The second dot replaces the first instead of joining it, because the store holds at most
        // one label to filter by. Green, ringed a moment ago, fades like the rest.
        QTest::mouseClick(green, Qt::LeftButton);
        QTest::mouseClick(blue, Qt::LeftButton);
        QCOMPARE(setup.store.labelFilter(), std::optional(ColorLabel::blue));
        QVERIFY(blue->ringed());
        QVERIFY(!green->ringed());
        QCOMPARE(green->opacity(), 0.35);

        // The rating choice writes the store and lights the symbol.
        setup.store.setLabelFilter(std::nullopt);
        filter.rating()->setCurrentIndex(3);
        // Qt sends activated() only for a user's choice, not after setCurrentIndex(), so the test
        // sends it by hand as a click would.
        emit filter.rating()->activated(3);
        QCOMPARE(setup.store.minRating(), 3);
        QCOMPARE(filter.iconColour(), Theme::accent());
        // The other direction: a change in the store moves the list back to its first entry and
        // dims the symbol again.
        setup.store.setMinRating(0);
        QCOMPARE(filter.rating()->currentText(), u"All ratings"_s);
        QCOMPARE(filter.iconColour(), Theme::secondary());
    }
};

#include "support/TestMain.h"
TEST_MAIN(GridHeaderTest)
#include "GridHeaderTest.moc"
