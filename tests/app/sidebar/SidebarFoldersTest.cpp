// The Folders section over a real folder browser and a folder tree of the
// test's own: indentation by level, the spinner of a folder being listed,
// scan counts and tooltips, the menus of locations, subfolders and library
// rolls, and adding a folder as a roll.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/services/FolderBrowser.h"
#include "app/sidebar/FolderRow.h"
#include "app/sidebar/FoldersSection.h"
#include "app/sidebar/SidebarSection.h"
#include "SidebarSetup.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the section as a user would, with clicks on arrows, rows and the add button and with
// triggered menu entries, then reads back what the rows, the browser and the roll store say. Each
// test builds its own FoldersSetup: files go to disk first, make() hands the browser to the
// sidebar, addListed() waits for a location's listing, and settle() lets the rows catch up.
// Listings arrive through the event loop, so a spinner is looked for straight after the step that
// starts one, and QTRY_VERIFY then waits for the new rows.
QStringList folderMenuTexts(const QMenu* menu) {
    QStringList found;
    // A separator adds an empty string, so comparing the whole list checks where a divider stands
    // as well as the order of the entries.
    for (const QAction* action : menu->actions())
        found << (action->isSeparator() ? QString() : action->text());
    return found;
}

// Matches the whole text, so the "…" of an entry counts too. Null means the menu has no such
// entry, which the tests use to assert that one isn't offered.
QAction* folderMenuAction(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Empty files under `root`; folders are made as needed.
void touch(const QString& root, const QStringList& files) {
    // QVERIFY returns from the function it stands in, which is why this helper returns void. A
    // file that can't be opened is recorded as a failure and ends this loop, but the calling test
    // goes on.
    for (const QString& file : files) {
        const QString path = root + u'/' + file;
        // QFile::open makes no folders, so the parents have to exist first. A path such as
        // "Scans/Trip/Day 1/x.txt" makes three levels at once, and folders already there are no
        // error.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
}

// A sidebar whose Folders section draws a browser over the test's defaults,
// without a Pictures folder of its own.
struct FoldersSetup {
    // Declared before the browser because members are built in this order and the browser's
    // initializer reads setup.defaults and setup.dir.
    SidebarSetup setup;
    FolderBrowser browser{setup.defaults, {u"orvane"_s, u"--screenshot"_s},
                          setup.dir.filePath(u"no pictures here"_s)};
    // Removed from disk with all its contents when the test's FoldersSetup goes out of scope, so
    // no test sees another's folders.
    QTemporaryDir tree;

    // The sidebar gets its browser and settles before the section is fetched. The reference
    // belongs to the sidebar, so it is of use only while this setup lives.
    FoldersSection& make() {
        SidebarView& sidebar = setup.make();
        sidebar.setFolders(browser);
        SidebarSetup::settle();
        return *sidebar.foldersSection();
    }
    QString path(const QString& relative) const { return tree.filePath(relative); }
    // Adds the location and waits for its listing.
    bool addListed(const QString& location) {
        // The browser has the location as a key in children() only once the listing is in, so the
        // key's presence is the signal. qWaitFor keeps the event loop running meanwhile and gives
        // false on timeout, so callers wrap this in QVERIFY.
        browser.add(location);
        return QTest::qWaitFor([&] { return browser.children().contains(location); });
    }
};

}  // namespace

class SidebarFoldersTest : public QObject {
    Q_OBJECT

  private slots:
    // Follows one branch of three levels. Each level adds 12 to the indent: 6 for the location, 6
    // + 12 = 18 for Trip, 18 + 12 = 30 for Day 1.
    void rowsIndentByLevelAndListWhenExpanded() {
        FoldersSetup folders;
        touch(folders.tree.path(), {u"Scans/Trip/Day 1/x.txt"_s});
        const QString root = folders.path(u"Scans"_s);
        FoldersSection& section = folders.make();
        QVERIFY(section.rows().empty());
        QVERIFY(folders.addListed(root));
        SidebarSetup::settle();

        FolderRow* location = section.row(root);
        QVERIFY(location);
        QCOMPARE(location->indent(), 6);
        QVERIFY(location->isLocation());
        // A newly added location is open without a click, which is why Trip already has a row
        // below. Trip itself starts closed.
        QVERIFY(location->isExpanded());
        QVERIFY(location->hasArrow());
        QCOMPARE(location->countText(), QString());
        const QString trip = folders.path(u"Scans/Trip"_s);
        FolderRow* tripRow = section.row(trip);
        QVERIFY(tripRow);
        QCOMPARE(tripRow->indent(), 18);
        // The arrow is there although Trip was never opened: that it has subfolders is known
        // before its own listing.
        QVERIFY(tripRow->hasArrow());
        QVERIFY(!tripRow->isExpanded());
        QVERIFY(!section.spinnerBelow(trip));

        // Opening a folder never listed shows the spinner until its listing.
        QTest::mouseClick(tripRow->arrow(), Qt::LeftButton);
        // Has to be read before the event loop runs again, since the listing that takes the
        // spinner away arrives through it. QTRY_VERIFY two lines down is what lets it in.
        QVERIFY(section.spinnerBelow(trip));
        QVERIFY(!section.row(folders.path(u"Scans/Trip/Day 1"_s)));
        QTRY_VERIFY(section.row(folders.path(u"Scans/Trip/Day 1"_s)));
        QVERIFY(!section.spinnerBelow(trip));
        FolderRow* day = section.row(folders.path(u"Scans/Trip/Day 1"_s));
        QCOMPARE(day->indent(), 30);
        // No subfolders: the arrow keeps its place but can't be clicked.
        QVERIFY(!day->hasArrow());
        QVERIFY(!day->arrow()->isEnabled());
        // Equal widths keep the names of folders with and without subfolders in line. Trip's row
        // is asked for again here, not taken from the pointer fetched before the listing.
        QCOMPARE(day->arrow()->width(), section.row(trip)->arrow()->width());
        QCOMPARE(day->nameText(), u"Day 1"_s);

        // Closing hides the children; opening again needs no listing.
        SidebarSetup::settle();
        QTest::mouseClick(section.row(trip)->arrow(), Qt::LeftButton);
        QVERIFY(!section.row(folders.path(u"Scans/Trip/Day 1"_s)));
        SidebarSetup::settle();
        QTest::mouseClick(section.row(trip)->arrow(), Qt::LeftButton);
        // No QTRY here: the row must be back at once, which shows the children were kept while the
        // folder was closed.
        QVERIFY(section.row(folders.path(u"Scans/Trip/Day 1"_s)));
        QVERIFY(!section.spinnerBelow(trip));
    }

    // Covers four kinds of row under one location: a folder with scans, one without, one that is a
    // roll already, and the location itself.
    void countsTooltipsAndMenusTellRollsFromFolders() {
        FoldersSetup folders;
        // Loose holds four files but counts 3, as notes.txt is no scan. Empty holds only a text
        // file, so it has no count at all.
        touch(folders.tree.path(),
              {u"Top/Loose/a.tif"_s, u"Top/Loose/b.dng"_s, u"Top/Loose/c.jpg"_s, u"Top/Loose/notes.txt"_s,
               u"Top/Empty/readme.txt"_s, u"Top/Known/a.tif"_s});
        const QString top = folders.path(u"Top"_s);
        const QString known = folders.path(u"Top/Known"_s);
        FoldersSection& section = folders.make();
        // Puts Known in the library before the listing, so that its row is a roll's from the
        // start.
        folders.setup.store.setRolls({SidebarSetup::shell(known)});
        QVERIFY(folders.addListed(top));
        SidebarSetup::settle();

        FolderRow* loose = section.row(folders.path(u"Top/Loose"_s));
        QVERIFY(loose);
        QCOMPARE(loose->countText(), u"3"_s);
        // The count opens the sentence, so a change to the files above has to be made in this text
        // too.
        QCOMPARE(loose->button()->toolTip(),
                 u"3 scans, not in your library yet. Rating, tagging or editing one adds the folder as a roll; "
                 u"right-click to add it now."_s);
        QCOMPARE(loose->symbol(), u"folder"_s);
        // The menu is made without a parent, so the unique_ptr is its only owner and deletes it.
        std::unique_ptr<QMenu> looseMenu(loose->makeMenu(nullptr));
        QCOMPARE(folderMenuTexts(looseMenu.get()), (QStringList{u"Add as Roll"_s, u"Add All Rolls Inside…"_s,
                                                      u"Show in File Manager"_s, u"Refresh"_s}));

        FolderRow* empty = section.row(folders.path(u"Top/Empty"_s));
        QCOMPARE(empty->countText(), QString());
        // Without scans the tooltip is the bare path, in the platform's own separators.
        QCOMPARE(empty->button()->toolTip(), QDir::toNativeSeparators(folders.path(u"Top/Empty"_s)));
        std::unique_ptr<QMenu> emptyMenu(empty->makeMenu(nullptr));
        QVERIFY(!folderMenuAction(emptyMenu.get(), u"Add as Roll"_s));

        FolderRow* roll = section.row(known);
        QCOMPARE(roll->symbol(), u"film"_s);
        // A roll still shows its scan count. Only the symbol, the tooltip's last line and the menu
        // set it apart from a plain folder.
        QCOMPARE(roll->countText(), u"1"_s);
        QVERIFY(roll->button()->toolTip().endsWith(u"\nA roll in your library."_s));
        QVERIFY(roll->button()->toolTip().startsWith(QDir::toNativeSeparators(known)));
        std::unique_ptr<QMenu> rollMenu(roll->makeMenu(nullptr));
        QVERIFY(!folderMenuAction(rollMenu.get(), u"Add as Roll"_s));

        // Only a location offers to leave the section, after a divider.
        FolderRow* location = section.row(top);
        std::unique_ptr<QMenu> locationMenu(location->makeMenu(nullptr));
        // Top has no scans directly in it, so "Add as Roll" is missing while "Add All Rolls
        // Inside…" stays. The empty string is the divider.
        QCOMPARE(folderMenuTexts(locationMenu.get()), (QStringList{u"Add All Rolls Inside…"_s, u"Show in File Manager"_s,
                                                         u"Refresh"_s, QString(), u"Remove from Folders"_s}));
        QVERIFY(!folderMenuAction(looseMenu.get(), u"Remove from Folders"_s));
        folderMenuAction(locationMenu.get(), u"Show in File Manager"_s)->trigger();
        QCOMPARE(folders.setup.fixture.opener.revealed.size(), 1u);
        // One reveal was recorded, and it holds a list with the single path of the location.
        QCOMPARE(folders.setup.fixture.opener.revealed.front(), QStringList{top});
        folderMenuAction(locationMenu.get(), u"Remove from Folders"_s)->trigger();
        // The browser drops the location at once; the rows are checked only after settling.
        QVERIFY(folders.browser.locations().isEmpty());
        SidebarSetup::settle();
        QVERIFY(section.rows().empty());
    }

    void refreshListsAnExpandedFolderAgain() {
        FoldersSetup folders;
        touch(folders.tree.path(), {u"Top/One/x.txt"_s});
        const QString top = folders.path(u"Top"_s);
        FoldersSection& section = folders.make();
        QVERIFY(folders.addListed(top));
        SidebarSetup::settle();
        // Top and its one child, One. The folder Two is made after this listing, so only a refresh
        // can bring it in.
        QCOMPARE(section.rows().size(), 2u);
        touch(folders.tree.path(), {u"Top/Two/x.txt"_s});
        std::unique_ptr<QMenu> menu(section.row(top)->makeMenu(nullptr));
        folderMenuAction(menu.get(), u"Refresh"_s)->trigger();
        // The spinner shows even though Top has children from its earlier listing.
        QVERIFY(section.spinnerBelow(top));
        QTRY_VERIFY(section.row(folders.path(u"Top/Two"_s)));
        QVERIFY(!section.spinnerBelow(top));
    }

    void theAddButtonAppendsAnOpenLocation() {
        FoldersSetup folders;
        touch(folders.tree.path(), {u"A/x/y.txt"_s, u"B/z/y.txt"_s});
        FoldersSection& section = folders.make();
        // A is there first, so that the order of the two locations shows B was appended.
        QVERIFY(folders.addListed(folders.path(u"A"_s)));
        // The section has no accessor for the button in use here, so it is found by its object
        // name within the section's widget.
        auto* add = folders.setup.sidebar->section(u"sidebar.folders"_s)->findChild<QAbstractButton*>(u"addFolder"_s);
        QVERIFY(add);
        QVERIFY(add->toolTip().startsWith(u"Add a folder or drive where you keep scans."_s));
        // The answer is queued before the click, because the click asks for a folder and needs the
        // answer waiting.
        folders.setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(folders.path(u"B"_s)));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(folders.browser.locations(), (QStringList{folders.path(u"A"_s), folders.path(u"B"_s)}));
        QVERIFY(section.row(folders.path(u"B"_s))->isExpanded());
        QVERIFY(section.spinnerBelow(folders.path(u"B"_s)));
        QTRY_VERIFY(section.row(folders.path(u"B/z"_s)));
        // The last row is the child of the last location, so B's rows stand below all of A's.
        QCOMPARE(section.rows().back()->entry().url, folders.path(u"B/z"_s));

        // The same folder again changes nothing.
        folders.setup.fixture.dialogs.then(ScriptedDialogs::Answer::path(folders.path(u"B"_s)));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(folders.browser.locations().size(), 2);
    }

    // A click on a row's button opens the folder for browsing: one browse is counted, the store's
    // current roll is that folder, and only its own row is marked, not its parent's.
    void clickingAFolderShowsItAndMarksItOpen() {
        FoldersSetup folders;
        const QString roll = folders.setup.fixture.makeRoll(u"Top/Roll"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString top = QFileInfo(roll).path();
        FoldersSection& section = folders.make();
        QVERIFY(folders.addListed(top));
        SidebarSetup::settle();
        FolderRow* row = section.row(roll);
        QVERIFY(row);
        QVERIFY(!row->isOpen());
        QTest::mouseClick(row->button(), Qt::LeftButton);
        QCOMPARE(folders.setup.browses, 1);
        QVERIFY(folders.setup.store.roll());
        // The store holds the folder in cleaned form, so the expected path is put through the same
        // function.
        QCOMPARE(folders.setup.store.roll()->folder(), FolderPaths::cleaned(roll));
        QVERIFY(section.row(roll)->isOpen());
        QVERIFY(!section.row(top)->isOpen());
        // Browsing adds nothing to the library.
        QVERIFY(folders.setup.store.rolls().empty());
    }

    void addAsRollAddsTheFolderWithoutBrowsing() {
        FoldersSetup folders;
        const QString roll = folders.setup.fixture.makeRoll(u"Top/New Roll"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString top = QFileInfo(roll).path();
        FoldersSection& section = folders.make();
        QVERIFY(folders.addListed(top));
        SidebarSetup::settle();
        std::unique_ptr<QMenu> menu(section.row(roll)->makeMenu(nullptr));
        folderMenuAction(menu.get(), u"Add as Roll"_s)->trigger();
        SidebarSetup::settle();
        QCOMPARE(folders.setup.browses, 0);
        QCOMPARE(folders.setup.store.rolls().size(), 1u);
        QCOMPARE(folders.setup.store.rolls().front()->folder(), FolderPaths::cleaned(roll));
        // A catalog ID shows that the folder is a library roll and not one that is only being
        // browsed.
        QVERIFY(folders.setup.store.rolls().front()->catalogID());
        QCOMPARE(section.row(roll)->symbol(), u"film"_s);
        // A menu is built from the row's state at that moment, so the check needs a new one.
        std::unique_ptr<QMenu> after(section.row(roll)->makeMenu(nullptr));
        QVERIFY(!folderMenuAction(after.get(), u"Add as Roll"_s));
    }

    // The row and its menu outlive the folder: it is listed first, then deleted, and the entry is
    // triggered with nothing left on disk.
    void addAsRollOnAFolderGoneMeanwhileAddsNothing() {
        FoldersSetup folders;
        const QString open = folders.setup.fixture.makeRoll(u"Top/Open"_s, {u"a.tif"_s});
        const QString gone = folders.setup.fixture.makeRoll(u"Top/Gone"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString top = QFileInfo(open).path();
        FoldersSection& section = folders.make();
        QVERIFY(folders.addListed(top));
        SidebarSetup::settle();
        // A browsed folder is open: adopting it by mistake would add it.
        folders.setup.store.browse(open);
        // Keeps the pointer itself, so the comparison at the end proves that the same roll is
        // still open and not a new one for the same folder.
        const std::shared_ptr<Roll> before = folders.setup.store.roll();
        QVERIFY(before && before->isBrowsing());
        FolderRow* row = section.row(gone);
        QVERIFY(row);
        // No settling between this and the trigger, so the row still stands for the folder as it
        // was listed.
        QVERIFY(QDir(gone).removeRecursively());
        std::unique_ptr<QMenu> menu(row->makeMenu(nullptr));
        folderMenuAction(menu.get(), u"Add as Roll"_s)->trigger();
        SidebarSetup::settle();
        QCOMPARE(folders.setup.store.roll(), before);
        QVERIFY(before->isBrowsing());
        QVERIFY(folders.setup.store.rolls().empty());
    }
};

#include "support/TestMain.h"
// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
TEST_MAIN(SidebarFoldersTest)
#include "SidebarFoldersTest.moc"
