// The keyboard-shortcut table: the strict loader, the search, the menu
// comparison (also against the application's real menu bar), and the
// reference list and sheet on the offscreen platform.
#include <set>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/preferences/Shortcuts.h"
#include "app/preferences/ShortcutsList.h"
#include "app/preferences/ShortcutsSheet.h"
#include "app/services/AppConfig.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBar.h"
#include "app/shell/MenuCommands.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A table of menu rows from (key, modifiers, keys) triples; ids r0, r1, ….
struct Row {
    // The key is written as the table file writes it: one character, a name such as f11, or a
    // range such as 1-9. Letter case matters, because N with command stands for Ctrl+Shift+N and n
    // with command for Ctrl+N.
    QString key;
    QStringList modifiers;
    // The comparison reports a missing row by this text, so a test that expects missing rows gives
    // them texts it can tell apart.
    QString keys;
};

// The source is "menu" for each row, because rows from other sources take no part in the
// comparison. The key and modifiers are set even when empty, so an empty modifier list here is a
// present, empty list and not an absent one.
Shortcuts::Table menuTable(const std::vector<Row>& rows) {
    Shortcuts::Table table{.version = 1, .groups = {u"Menus"_s}, .shortcuts = {}};
    // Numbering by position keeps the ids unique within one table.
    int i = 0;
    for (const Row& row : rows)
        table.shortcuts.push_back({.id = u"r"_s + QString::number(i++),
                                   .group = u"Menus"_s,
                                   .action = row.keys,
                                   .keys = row.keys,
                                   .source = u"menu"_s,
                                   .key = row.key,
                                   .modifiers = row.modifiers,
                                   .when = std::nullopt});
    return table;
}

// A menu of items with one shortcut each, titled after their shortcut.
struct Menu {
    // The menu owns the actions and submenus added to it, so the pointers handed out are valid
    // only while this struct lives.
    QMenu menu;
    // An empty key sequence gives an item without a shortcut, which the comparison passes over.
    QAction* add(const QString& title, const QKeySequence& keys) {
        QAction* action = menu.addAction(title);
        action->setShortcut(keys);
        return action;
    }
    // With website left false, a table row for F1 may go without a menu item; with true it is
    // reported as missing.
    Shortcuts::Mismatches compare(const Shortcuts::Table& table, bool website = false) {
        return Shortcuts::mismatches(table, QList<QMenu*>{&menu}, website);
    }
};

// The extra text is pasted in just before the closing brace, so it must begin with a comma. An
// empty one leaves a valid row that has the required fields and none of the optional key,
// modifiers and when.
QByteArray rowJson(const QString& extra) {
    return (uR"({"id":"a","group":"G","action":"Act","keys":"Ctrl+A","source":"menu")"_s + extra + u"}"_s).toUtf8();
}

// The head replaces the version and groups together, so a case can drop or retype either one. The
// row is pasted in unparsed: passing [] puts an array where the loader expects an object.
QByteArray fileJson(const QByteArray& row, const QByteArray& head = R"("version":1,"groups":["G"])") {
    return "{" + head + R"(,"shortcuts":[)" + row + "]}";
}

// Three rows in two listed groups and one row whose group is not listed.
const QByteArray searchFile = R"({"version":2,"groups":["Viewer","Editing"],"shortcuts":[
  {"id":"crop","group":"Editing","action":"Straighten the crop","keys":"Ctrl+R","source":"menu","key":"r","modifiers":["command"]},
  {"id":"zoom","group":"Viewer","action":"Zoom to 100 %","keys":"Z","source":"viewer","when":"While a photo is shown."},
  {"id":"cafe","group":"Viewer","action":"Café mode","keys":"Alt+C","source":"keymagic"},
  {"id":"hidden","group":"Secret","action":"Hidden row","keys":"Ctrl+H","source":"menu","key":"h","modifiers":["command"]}
]})";

// Flattens the sections to "group/id" in the order given, so one list comparison checks the order
// of the groups, the order of the rows and which section a row landed in.
QStringList ids(const std::vector<Shortcuts::Section>& sections) {
    QStringList found;
    for (const Shortcuts::Section& section : sections)
        for (const ShortcutEntry& row : section.items)
            found << section.group + u'/' + row.id;
    return found;
}

// Reads the object names in the widget tree and not what is visible, so the list need not be shown
// first. The 4 is the length of "row:", which turns "row:zoom" into "zoom".
QStringList rowsShown(const QWidget& list) {
    QStringList shown;
    for (const QWidget* row : list.findChildren<QWidget*>())
        if (row->objectName().startsWith(u"row:"))
            shown << row->objectName().mid(4);
    return shown;
}

}  // namespace

class ShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so text formatted through the default locale
    // comes out the same whatever the machine's own settings are.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- Loading ----

    void strictDecoding_data() {
        // The cases cover three levels: the fields of a row, the version and groups beside the
        // rows, and the document as a whole. A fault at one level makes the entire file unusable.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("usable");
        QTest::newRow("a whole row") << fileJson(rowJson(uR"(,"key":"a","modifiers":["command"],"when":"w")"_s)) << true;
        // A null in an optional field counts as the field being absent. The "keys null" case below
        // shows that a required field gets no such leniency.
        QTest::newRow("optional fields null") << fileJson(rowJson(uR"(,"key":null,"modifiers":null,"when":null)"_s))
                                              << true;
        // Unknown names are ignored both in the row and beside the version. The groups list is
        // empty here while the row names G, so decoding does not check that a row's group is
        // listed.
        QTest::newRow("extra keys") << fileJson(rowJson(uR"(,"colour":"red")"_s), R"("version":1,"x":2,"groups":[])")
                                    << true;
        // The row itself is good in this case and the four after it, so the rejection can come
        // only from the version or the groups.
        QTest::newRow("no version") << fileJson(rowJson({}), R"("groups":["G"])") << false;
        QTest::newRow("version as text") << fileJson(rowJson({}), R"("version":"1","groups":["G"])") << false;
        // 1.5 is a valid JSON number, so checking that the version is a number is not enough; it
        // must also be whole.
        QTest::newRow("version not whole") << fileJson(rowJson({}), R"("version":1.5,"groups":["G"])") << false;
        QTest::newRow("groups missing") << fileJson(rowJson({}), R"("version":1)") << false;
        QTest::newRow("a group not text") << fileJson(rowJson({}), R"("version":1,"groups":[3])") << false;
        QTest::newRow("a row without keys")
            << fileJson(R"({"id":"a","group":"G","action":"Act","source":"menu"})") << false;
        QTest::newRow("keys null") << fileJson(R"({"id":"a","group":"G","action":"Act","keys":null,"source":"menu"})")
                                   << false;
        // A lone string is not accepted as a list of one.
        QTest::newRow("modifiers as one string") << fileJson(rowJson(uR"(,"modifiers":"command")"_s)) << false;
        QTest::newRow("a modifier not text") << fileJson(rowJson(uR"(,"modifiers":[1])"_s)) << false;
        QTest::newRow("when a number") << fileJson(rowJson(uR"(,"when":3)"_s)) << false;
        QTest::newRow("key a number") << fileJson(rowJson(uR"(,"key":5)"_s)) << false;
        QTest::newRow("a row not an object") << fileJson("[]") << false;
        // The shortcuts entry is absent altogether here, so the text is written out by hand;
        // fileJson would put one in.
        QTest::newRow("no rows") << QByteArray(R"({"version":1,"groups":[]})") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("malformed") << QByteArray(R"({"version":1,)") << false;
    }
    // The result of decoding is judged from the table alone. The usable cases have one row each,
    // so a table with rows means the file was accepted.
    void strictDecoding() {
        QFETCH(QByteArray, json);
        QFETCH(bool, usable);
        const Shortcuts::Table table = Shortcuts::decode(json);
        QCOMPARE(!table.shortcuts.empty(), usable);
        if (!usable) {
            // A rejected file leaves nothing behind: version 0, no groups and no rows. A loader
            // that kept the version or groups it had read before meeting the bad part would fail
            // here.
            QCOMPARE(table.version, 0);
            QVERIFY(table.groups.isEmpty());
        }
    }

    // The display text "Ctrl+A" and the pair of key "a" and modifiers ["command"] are separate
    // fields that arrive as written; neither is worked out from the other.
    void aDecodedRow() {
        const Shortcuts::Table table = Shortcuts::decode(fileJson(rowJson(uR"(,"key":"a","modifiers":["command"])"_s)));
        QCOMPARE(table.version, 1);
        QCOMPARE(table.groups, QStringList{u"G"_s});
        QCOMPARE(table.shortcuts.size(), std::size_t(1));
        const ShortcutEntry& row = table.shortcuts.front();
        QCOMPARE(row.keys, u"Ctrl+A"_s);
        QCOMPARE(row.key, std::optional<QString>(u"a"_s));
        QCOMPARE(row.modifiers, std::optional<QStringList>(QStringList{u"command"_s}));
        QVERIFY(!row.when);
    }

    // The shipped table: unique ids, enough rows, every row's group listed.
    void theShippedTable() {
        const Shortcuts::Table& table = Shortcuts::table();
        // A lower bound lets rows be added without touching this test. It also stops an empty
        // table from passing, since the loop below would then have nothing to check.
        QVERIFY(table.shortcuts.size() >= 31);
        std::set<QString> seen;
        for (const ShortcutEntry& row : table.shortcuts) {
            // The insert reports false for an id already in the set, and the failure message names
            // that id.
            QVERIFY2(seen.insert(row.id).second, qPrintable(row.id));
            // A row in an unlisted group would be left out of the search results even for an empty
            // search, so it could not be found in the reference list.
            QVERIFY2(table.groups.contains(row.group), qPrintable(row.id));
        }
        QCOMPARE(&Shortcuts::table(), &table);  // loaded once
    }

    // ---- Search ----

    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        // The groups follow the file's groups list and the rows keep file order within a group.
        // That puts crop last although it is the first row of the file. The row in "Secret" is
        // absent because that group is not listed.
        const QStringList all{u"Viewer/zoom"_s, u"Viewer/cafe"_s, u"Editing/crop"_s};
        QTest::newRow("empty") << QString() << all;
        QTest::newRow("spaces and tabs") << u" \t  "_s << all;
        // The letters sit inside "Straighten", so a match may begin in the middle of a word.
        QTest::newRow("middle of a word, any case") << u"RAIGH"_s << QStringList{u"Editing/crop"_s};
        QTest::newRow("trimmed") << u"  raigh\t"_s << QStringList{u"Editing/crop"_s};
        // A match on the group's name brings in the rows of that group, whether or not their own
        // text matches.
        QTest::newRow("a group's name") << u"viewer"_s << QStringList{u"Viewer/zoom"_s, u"Viewer/cafe"_s};
        QTest::newRow("the note") << u"photo is"_s << QStringList{u"Viewer/zoom"_s};
        // The unlisted row has "Ctrl+H" and would match too, but its group keeps it out, which
        // leaves crop with "Ctrl+R".
        QTest::newRow("keys text") << u"ctrl+"_s << QStringList{u"Editing/crop"_s};
        // Case is folded but accents are not, so "cafe" does not find "Café mode". The row's id is
        // "cafe", so this also shows that ids are not searched.
        QTest::newRow("accent kept") << u"cafe"_s << QStringList{};
        QTest::newRow("accent matches itself") << u"CAFÉ"_s << QStringList{u"Viewer/cafe"_s};
        QTest::newRow("source not searched") << u"keymagic"_s << QStringList{};
        QTest::newRow("unlisted group never") << u"hidden"_s << QStringList{};
        // The search is one piece of text, not a set of words: "Zoom to 100 %" contains both words
        // but not "zoom 100" in a row.
        QTest::newRow("words not split") << u"zoom 100"_s << QStringList{};
    }
    void search() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        QCOMPARE(ids(Shortcuts::grouped(Shortcuts::decode(searchFile), search)), found);
    }

    // ---- The menu comparison ----

    void oneRowAgainstOneItem_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("modifiers");
        QTest::addColumn<QKeySequence>("item");
        QTest::addColumn<bool>("covered");
        const QStringList command{u"command"_s};
        // A capital letter implies Shift by itself, so this row and the next one describe the same
        // shortcut in two ways.
        QTest::newRow("N with command: Ctrl+Shift+N") << u"N"_s << command << QKeySequence(u"Ctrl+Shift+N"_s) << true;
        QTest::newRow("n with command and shift: Ctrl+Shift+N")
            << u"n"_s << QStringList{u"command"_s, u"shift"_s} << QKeySequence(u"Ctrl+Shift+N"_s) << true;
        QTest::newRow("n with command: Ctrl+N") << u"n"_s << command << QKeySequence(u"Ctrl+N"_s) << true;
        QTest::newRow("N with command is not Ctrl+N") << u"N"_s << command << QKeySequence(u"Ctrl+N"_s) << false;
        QTest::newRow("option is Alt") << u"s"_s << QStringList{u"command"_s, u"option"_s}
                                       << QKeySequence(u"Ctrl+Alt+S"_s) << true;
        QTest::newRow("control is Meta") << u"k"_s << QStringList{u"control"_s} << QKeySequence(u"Meta+K"_s) << true;
        // Modifier names are matched exactly. "Command" is not recognised and is dropped, which
        // leaves a plain y that covers the item Y.
        QTest::newRow("a capitalised name adds nothing")
            << u"y"_s << QStringList{u"Command"_s} << QKeySequence(u"Y"_s) << true;
        // Here "cmd" is dropped in the same way, so the row again means plain Y and does not cover
        // Ctrl+Y.
        QTest::newRow("an abbreviated name adds nothing")
            << u"y"_s << QStringList{u"cmd"_s} << QKeySequence(u"Ctrl+Y"_s) << false;
        QTest::newRow("punctuation") << u","_s << command << QKeySequence(u"Ctrl+,"_s) << true;
        QTest::newRow("a named key") << u"f11"_s << QStringList{} << QKeySequence(Qt::Key_F11) << true;
    }
    void oneRowAgainstOneItem() {
        QFETCH(QString, key);
        QFETCH(QStringList, modifiers);
        QFETCH(QKeySequence, item);
        QFETCH(bool, covered);
        Menu menu;
        menu.add(u"&Item"_s, item);
        const Shortcuts::Mismatches found = menu.compare(menuTable({{key, modifiers, u"Row keys"_s}}));
        if (covered) {
            QCOMPARE(found.unlisted, QStringList{});
            QCOMPARE(found.missing, QStringList{});
        } else {
            // One disagreement shows on both sides. For N with command against Ctrl+N, the item is
            // unlisted as "Item (Ctrl+N)" and the row is missing as "Row keys". The portable form
            // keeps the text the same on each platform.
            QCOMPARE(found.unlisted, QStringList{u"Item ("_s + item.toString(QKeySequence::PortableText) + u")"_s});
            QCOMPARE(found.missing, QStringList{u"Row keys"_s});
        }
    }

    // The key 1-9 with command covers Ctrl+1 to Ctrl+9. The two further items lie just outside: 0
    // is below the range, and plain 5 is inside it but lacks the modifier.
    void aRangeRowCoversItsKeys() {
        Menu menu;
        for (int i = 1; i <= 9; ++i)
            menu.add(u"Workspace "_s + QString::number(i), MenuCommands::workspaceShortcut(i));
        menu.add(u"Zero"_s, QKeySequence(u"Ctrl+0"_s));
        menu.add(u"Plain five"_s, QKeySequence(u"5"_s));
        // The key uses a plain hyphen, which is what makes it a range. The en dash belongs to the
        // display text, which is not parsed.
        const Shortcuts::Mismatches found = menu.compare(menuTable({{u"1-9"_s, {u"command"_s}, u"Ctrl+1–9"_s}}));
        QCOMPARE(found.unlisted, QStringList({u"Zero (Ctrl+0)"_s, u"Plain five (5)"_s}));
        QCOMPARE(found.missing, QStringList{});
        // Never missing, even without a single item in the range.
        Menu empty;
        QCOMPARE(empty.compare(menuTable({{u"1-9"_s, {u"command"_s}, u"Ctrl+1–9"_s}})).missing, QStringList{});
    }

    // The workspace row is written with the modifier the menus use.
    void theShippedWorkspaceRow() {
        Menu menu;
        for (int i = 1; i <= 9; ++i)
            menu.add(u"Workspace "_s + QString::number(i), MenuCommands::workspaceShortcut(i));
        // The menu holds nothing but the nine workspace items, so other menu rows of the shipped
        // table can turn up as missing. The test therefore looks for this one row's text and does
        // not compare the whole list.
        const Shortcuts::Mismatches found = menu.compare(Shortcuts::table(), true);
        QCOMPARE(found.unlisted, QStringList{});
        QVERIFY(!found.missing.contains(u"Ctrl+1–9"_s));
    }

    // A range must run upwards. "9-1" is taken as the name of a single key that no item has, so
    // the row is missing and Ctrl+9 stays unlisted.
    void aReversedRangeIsLiteral() {
        Menu menu;
        menu.add(u"Nine"_s, QKeySequence(u"Ctrl+9"_s));
        const Shortcuts::Mismatches found = menu.compare(menuTable({{u"9-1"_s, {u"command"_s}, u"Ctrl+9-1"_s}}));
        QCOMPARE(found.missing, QStringList{u"Ctrl+9-1"_s});
        QCOMPARE(found.unlisted, QStringList{u"Nine (Ctrl+9)"_s});
    }

    // Capital P with command and small p with shift and command both come to Ctrl+Shift+P. The
    // menu is empty, so the shortcut is missing, and it is reported once with the text of the
    // later row.
    void twoRowsWithOneKeyAreReportedOnce() {
        Menu menu;
        const Shortcuts::Mismatches found = menu.compare(
            menuTable({{u"P"_s, {u"command"_s}, u"first"_s}, {u"p"_s, {u"shift"_s, u"command"_s}, u"second"_s}}));
        QCOMPARE(found.missing, QStringList{u"second"_s});
    }

    // Items in walk order (a submenu right after its item), their titles
    // without "&"; missing rows sorted by code point; other sources ignored.
    void orderAndForm() {
        Menu menu;
        menu.add(u"&Zed"_s, QKeySequence(u"Ctrl+Shift+Z"_s));
        QMenu* sub = menu.menu.addMenu(u"&More"_s);
        sub->addAction(u"Deep &One"_s)->setShortcut(QKeySequence(u"Alt+1"_s));
        menu.menu.addSeparator();
        // This item has no shortcut, so it must not appear among the unlisted ones.
        menu.add(u"Plain"_s, QKeySequence());
        menu.add(u"After"_s, QKeySequence(u"Ctrl+Q"_s));
        // The rows are given out of order on purpose. In UTF-16 the emoji is stored as surrogates
        // beginning with D83D, which would sort before FFFD; by code point 1F600 comes after it.
        // The expected order therefore tells the two ways of sorting apart.
        Shortcuts::Table table = menuTable({{u"b"_s, {u"command"_s}, u"Ctrl+B"_s},
                                            {u"x"_s, {u"command"_s}, u"\U0001F600 last"_s},
                                            {u"c"_s, {u"command"_s}, u"\uFFFD before"_s},
                                            {u"a"_s, {u"command"_s}, u"Ctrl+A"_s}});
        // No item has the key W, yet the row must not be reported as missing, because its source
        // is "window" and not "menu".
        table.shortcuts.push_back({.id = u"w"_s,
                                   .group = u"Menus"_s,
                                   .action = u"w"_s,
                                   .keys = u"W"_s,
                                   .source = u"window"_s,
                                   .key = u"w"_s,
                                   .modifiers = std::nullopt,
                                   .when = std::nullopt});
        const Shortcuts::Mismatches found = menu.compare(table);
        QCOMPARE(found.unlisted,
                 QStringList({u"Zed (Ctrl+Shift+Z)"_s, u"Deep One (Alt+1)"_s, u"After (Ctrl+Q)"_s}));
        QCOMPARE(found.missing,
                 QStringList({u"Ctrl+A"_s, u"Ctrl+B"_s, u"\uFFFD before"_s, u"\U0001F600 last"_s}));
    }

    // The same table is compared three times: F1 is excused without a website, demanded with one,
    // and satisfied once an item carries the key.
    void theManualKeyIsExcusedWithoutAWebsite() {
        Menu menu;
        const Shortcuts::Table table = menuTable({{u"f1"_s, {}, u"F1"_s}});
        QCOMPARE(menu.compare(table, false).missing, QStringList{});
        QCOMPARE(menu.compare(table, true).missing, QStringList{u"F1"_s});
        menu.add(u"Manual"_s, QKeySequence(Qt::Key_F1));
        QCOMPARE(menu.compare(table, true).missing, QStringList{});
    }

    // An object without version, groups and rows is rejected by the loader, so this is the table
    // left after a failed load. The comparison must still work on it, with each item unlisted and
    // nothing missing.
    void anEmptyTableListsEveryItem() {
        Menu menu;
        menu.add(u"One"_s, QKeySequence(u"Ctrl+1"_s));
        const Shortcuts::Mismatches found = menu.compare(Shortcuts::decode("{}"));
        QCOMPARE(found.unlisted, QStringList{u"One (Ctrl+1)"_s});
        QCOMPARE(found.missing, QStringList{});
    }

    // The application's own menu bar agrees with the shipped table, without
    // and with a website (whose manual item carries F1).
    void theRealMenuBar() {
        StoreFixture fixture;
        QTemporaryDir dir;
        // The settings live in a temporary folder, so the test neither reads nor changes the
        // user's own. Locals are destroyed in reverse order, so the window goes before the layout,
        // settings and fixture it was built from.
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        LayoutStore layout(defaults, {}, fixture.dialogs);
        MainWindow window(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return true; },
                .catalogFolder = [] { return u"/catalogue"_s; },
                .frames = nullptr,
                .filmstrip = {},
            },
            AppMode::Edit, false);
        const Shortcuts::Mismatches found = Shortcuts::mismatches(*window.menus());
        QCOMPARE(found.unlisted, QStringList{});
        QCOMPARE(found.missing, QStringList{});

        // With saved workspaces and a website.
        layout.saveWorkspace(u"One"_s);
        // Both workspaces are saved before the second menu bar is built, so it is constructed with
        // them already in the layout.
        layout.saveWorkspace(u"Two"_s);
        QMainWindow other;
        MenuBar withWebsite(MenuBar::Parts{.store = fixture.store(),
                                           .layout = layout,
                                           .window = other,
                                           .undo = window.undoManager(),
                                           .catalog = MenuBar::Catalog::library(),
                                           .info = QVariantMap{{u"QVWebsiteURL"_s, u"https://orvane.example"_s}},
                                           .hooks = {}});
        // Confirms that the website entry produced the manual item before the comparison below,
        // with website set to true, demands F1.
        QVERIFY(withWebsite.action(u"manual"_s) != nullptr);
        const Shortcuts::Mismatches both = Shortcuts::mismatches(Shortcuts::table(), withWebsite, true);
        QCOMPARE(both.unlisted, QStringList{});
        QCOMPARE(both.missing, QStringList{});
    }

    // ---- The reference list and sheet ----

    void aSearchOfSpacesShowsEveryRow() {
        const Shortcuts::Table table = Shortcuts::decode(searchFile);
        ShortcutsList list(table);
        // Spaces are trimmed before matching, so this behaves as an empty search and the three
        // rows in listed groups appear.
        list.setQuery(u"   "_s);
        QCOMPARE(rowsShown(list), QStringList({u"zoom"_s, u"cafe"_s, u"crop"_s}));
        QVERIFY(list.findChild<QLabel*>(u"noMatch"_s) == nullptr);
        QCOMPARE(list.findChild<QLabel*>(u"plainKeysNote"_s)->text(),
                 u"Plain keys (no Ctrl) work when you're not typing in a field."_s);
        QCOMPARE(list.searchField()->placeholderText(), u"Search: an action, a key or a tool"_s);
    }

    void noMatchQuotesTheSearchAsTyped() {
        const Shortcuts::Table table = Shortcuts::decode(searchFile);
        ShortcutsList list(table);
        // Typing into the field covers the path from key presses to the list, which setQuery would
        // bypass. Matching trims the spaces, but the message must keep them, so the quoted text
        // has two before zz and one after.
        QTest::keyClicks(list.searchField(), u"  zz "_s);
        QCOMPARE(rowsShown(list), QStringList{});
        QCOMPARE(list.findChild<QLabel*>(u"noMatch"_s)->text(), u"No shortcut matches \u201c  zz \u201d."_s);
        // An empty table shows the message with nothing quoted.
        const Shortcuts::Table none;
        ShortcutsList empty(none);
        QCOMPARE(empty.findChild<QLabel*>(u"noMatch"_s)->text(), u"No shortcut matches \u201c\u201d."_s);
    }

    void aNoteShowsUnderItsAction() {
        const Shortcuts::Table table = Shortcuts::decode(searchFile);
        ShortcutsList list(table);
        // The positions and widths below exist only after the layout has run, so the list is given
        // a size, shown and waited for first.
        list.resize(460, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto* note = list.findChild<QLabel*>(u"when:zoom"_s);
        QVERIFY(note != nullptr);
        QCOMPARE(note->text(), u"While a photo is shown."_s);
        QVERIFY(list.findChild<QLabel*>(u"when:crop"_s) == nullptr);
        auto* action = list.findChild<QLabel*>(u"action:zoom"_s);
        // Both positions are mapped to the list, because the labels' own coordinates are relative
        // to their parents and could not be compared directly.
        QVERIFY(note->mapTo(&list, QPoint()).y() > action->mapTo(&list, QPoint()).y());
        // "Z" and "Ctrl+R" differ in length and belong to different groups, so equal widths show
        // that the key column is fixed and not sized to its text.
        QCOMPARE(list.findChild<QLabel*>(u"keys:zoom"_s)->width(), ShortcutsList::keyColumnWidth);
        QCOMPARE(list.findChild<QLabel*>(u"keys:crop"_s)->width(), ShortcutsList::keyColumnWidth);
        QVERIFY(action->wordWrap());
    }

    void theSheet() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QWidget window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // From here the store's flag drives the sheet: setting it makes a sheet appear under the
        // window, and closing the sheet clears it again. The test goes round that loop twice.
        ShortcutsSheet::follow(store, &window);
        store.setShowShortcuts(true);
        QTRY_VERIFY(window.findChild<ShortcutsSheet*>() != nullptr);
        ShortcutsSheet* sheet = window.findChild<ShortcutsSheet*>();
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->size(), ShortcutsSheet::sheetSize);
        QCOMPARE(sheet->findChild<QLabel*>(u"settingsNote"_s)->text(), u"Also in Settings \u203a Shortcuts."_s);
        QVERIFY(sheet->findChild<QPushButton*>(u"websiteLink"_s) == nullptr);  // this build has no website
        // Leaves a search behind, so that the empty query after reopening shows that it was not
        // carried over.
        sheet->list()->setQuery(u"zoom"_s);
        QTest::keyClick(sheet, Qt::Key_Return);  // Done is the default button
        QTRY_VERIFY(!store.showShortcuts());

        // Reopened: a new sheet with an empty search.
        store.setShowShortcuts(true);
        // The search for the sheet is repeated on each try, because there may be no sheet yet and
        // a pointer kept from the first one may no longer be valid.
        QTRY_VERIFY(window.findChild<ShortcutsSheet*>() != nullptr &&
                    window.findChild<ShortcutsSheet*>()->isVisible());
        QCOMPARE(window.findChild<ShortcutsSheet*>()->list()->query(), QString());
        QTest::mouseClick(window.findChild<ShortcutsSheet*>()->findChild<QPushButton*>(u"done"_s), Qt::LeftButton);
        QTRY_VERIFY(!store.showShortcuts());
    }

    // The opener records addresses instead of opening a browser. The base address ends in a slash
    // here, and the expected result has a single slash before "shortcuts".
    void theWebsiteLink() {
        RecordingOpener opener;
        ShortcutsSheet without({.opener = opener, .info = {}, .table = nullptr});
        QVERIFY(without.findChild<QPushButton*>(u"websiteLink"_s) == nullptr);
        ShortcutsSheet with(
            {.opener = opener, .info = {{u"QVWebsiteURL"_s, u"https://orvane.example/"_s}}, .table = nullptr});
        auto* link = with.findChild<QPushButton*>(u"websiteLink"_s);
        QVERIFY(link != nullptr);
        QCOMPARE(link->text(), u"On the Website"_s);
        link->click();
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(u"https://orvane.example/shortcuts"_s)});
    }
};

#include "support/TestMain.h"
TEST_MAIN(ShortcutsTest)
#include "ShortcutsTest.moc"
