// The menu, roll-lock and export groups of the self check in process: the
// menus compared with a shortcut table and their clashes over small fixture
// menu bars, the website check, the redaction fixture, the last mode put back,
// the contrast-clip rule and the small-copy name, the roll's lock keys put
// back, the error texts, and the roll-lock group over a fixture store leaving
// every frame and every "rollLock.*" key as it found them.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/preferences/Shortcuts.h"
#include "app/selfcheck/ExportChecks.h"
#include "app/selfcheck/MenuChecks.h"
#include "app/selfcheck/RollLockChecks.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/AppDefaults.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One menu item of a fixture: its menu, title, shortcut and whether it is
// shown.
struct MenuItemSpec {
    // The title the item hangs under; items that share it land in one menu, even when they are not
    // neighbours in the list.
    QString menu;
    QString title;
    // An empty sequence stands for an item without a shortcut, as the View items and Undo use it.
    QKeySequence keys;
    bool visible = true;
};
using MenuSpec = QList<MenuItemSpec>;

// A menu bar of the items, menus made in order of first use; a separator
// after every menu's first item.
std::unique_ptr<QMenuBar> fixtureMenuBar(const MenuSpec& spec) {
    auto bar = std::make_unique<QMenuBar>();
    QMap<QString, QMenu*> menus;
    for (const MenuItemSpec& item : spec) {
        // The map inserts a null pointer for a title it has not met. Binding a reference to that
        // slot lets the assignment below store the new menu for later items of the same title.
        QMenu*& menu = menus[item.menu];
        // Read before the menu is made, because afterwards the pointer is no longer null and the
        // separator at the end of the loop would never be added.
        const bool first = menu == nullptr;
        if (first)
            menu = bar->addMenu(item.menu);
        QAction* action = menu->addAction(item.title);
        action->setShortcut(item.keys);
        action->setVisible(item.visible);
        if (first)
            menu->addSeparator();
    }
    return bar;
}

// The rows of a fixture table: one menu row per shortcut given (keys in the
// menus' own form), then plain rows up to 31.
Shortcuts::Table fixtureTable(const QList<QPair<QString, QKeySequence>>& rows) {
    Shortcuts::Table table;
    table.version = 1;
    table.groups = {u"File"_s};
    for (const auto& [id, keys] : rows) {
        // Only the first combination of a sequence is used, so a chord of several strokes would
        // lose the rest.
        const QKeyCombination combination = keys[0];
        QStringList modifiers;
        if (combination.keyboardModifiers() & Qt::ControlModifier)
            modifiers << u"command"_s;
        if (combination.keyboardModifiers() & Qt::ShiftModifier)
            modifiers << u"shift"_s;
        if (combination.keyboardModifiers() & Qt::AltModifier)
            modifiers << u"option"_s;
        // One shortcut is written in two forms. For Ctrl+Shift+S the keys text is "Ctrl+Shift+S",
        // while key is "s" and modifiers are command and shift. The control modifier goes by the
        // name "command" here.
        table.shortcuts.push_back(ShortcutEntry{
            .id = id,
            .group = u"File"_s,
            .action = id,
            .keys = QKeySequence(combination).toString(QKeySequence::PortableText),
            .source = u"menu"_s,
            .key = QKeySequence(combination.key()).toString(QKeySequence::PortableText).toLower(),
            .modifiers = modifiers,
            .when = std::nullopt,
        });
    }
    // Counting starts at the rows already there, so two shortcuts give plain2 to plain30: 29
    // fillers, 31 rows in all and no id used twice. The fillers carry no key or modifiers and
    // their source is "viewer", so they call for no menu item.
    for (int n = static_cast<int>(table.shortcuts.size()); n < 31; ++n)
        table.shortcuts.push_back(ShortcutEntry{u"plain%1"_s.arg(n), u"File"_s, u"Gesture"_s, u"Drag"_s, u"viewer"_s,
                                                std::nullopt, std::nullopt, std::nullopt});
    return table;
}

// Both the table and the menu bars are built from these same two sequences, so a row of the test
// data disagrees with the table only where it names other keys.
const QKeySequence saveAsKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
const QKeySequence openKeys(Qt::CTRL | Qt::Key_O);

// The View menu's three views, without shortcuts.
MenuSpec withViews(MenuSpec spec) {
    // Appended after the caller's items, so the View menu comes last and its items have no
    // shortcuts to clash.
    for (const QString& title : {u"Before/After Split"_s, u"After"_s, u"Before"_s})
        spec << MenuItemSpec{u"View"_s, title, {}};
    return spec;
}

// The five names are compared whole, in the order the checks report them. A failing check may add
// its details in brackets after the name.
const QString allListed = u"every menu shortcut is in Shortcuts.json"_s;
const QString allCarried = u"and every one it lists is in the menus"_s;
const QString idsUnique = u"its ids are unique"_s;
const QString noClash = u"no two menu items share a shortcut"_s;
const QString viewNames = u"the View menu names the views Before/After Split, After and Before (F-22)"_s;

// Keeps the order of reporting, which the tests rely on when they pick a line by its position: 0
// for the listed shortcuts, 1 for the carried ones, 2 for the ids.
QStringList checkLines(const QMenuBar& bar, const Shortcuts::Table& table, bool hasWebsite) {
    QStringList lines;
    MenuChecks::menuBarChecks(bar, table, hasWebsite, [&lines](const QString& name, bool passed) {
        lines << (passed ? u"PASS "_s : u"FAIL "_s) + name;
    });
    return lines;
}

// A defaults store of its own in a temporary folder.
struct OwnSettings {
    // Declared before the settings, whose file path is taken from it. Destruction runs the other
    // way round, so the settings are finished with their file before the folder is removed.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"defaults.ini"_s), QSettings::IniFormat};
};

// The keys of a store with their values, as text.
QStringList everyKey(const QSettings& store) {
    // Each value is read both as a list and as plain text, because neither reading covers all
    // types: a list of two gives no text, and a bool gives no list. A plain string shows up twice,
    // so lastMode with Edit reads "lastMode=EditEdit". That does no harm, as results are only
    // compared with each other.
    QStringList all;
    for (const QString& key : store.allKeys())
        all << key + u'=' + store.value(key).toStringList().join(u',') + store.value(key).toString();
    // Sorted so that two snapshots compare equal whatever order the store lists its keys in.
    all.sort();
    return all;
}

// What the catalogue holds of the roll's images: settings, rating, mark.
QStringList catalogued(const Roll& roll) {
    // A roll without a catalogue id is looked up under an empty one. An image without stored
    // settings reads, for example, "none rating 0 unedited", which differs from one whose settings
    // were written and then reset.
    QStringList kept;
    for (const CorvelCore::ImageRecord& record :
         Library::catalog()->rollImages(roll.catalogID().value_or(QString()).toStdString()))
        kept << QString::fromStdString(record.settingsJson.value_or("none")) + u" rating %1 %2"_s.arg(record.rating).arg(
                    record.edited ? u"edited"_s : u"unedited"_s);
    return kept;
}

}  // namespace

// Needed for the specs to be a column of test data, which is stored by meta type. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MenuSpec)

class SelfTestMenusTest : public QObject {
    Q_OBJECT

  private slots:
    void menusAndTableAreCompared_data() {
        QTest::addColumn<MenuSpec>("menus");
        QTest::addColumn<QStringList>("lines");
        // The baseline: its two shortcuts are exactly the two the table lists. The other rows each
        // change one thing about it.
        const MenuSpec agreeing = withViews({{u"File"_s, u"Open…"_s, openKeys}, {u"File"_s, u"Save As…"_s, saveAsKeys}});
        QTest::newRow("menus and table agree")
            << agreeing
            << QStringList{u"PASS "_s + allListed, u"PASS "_s + allCarried, u"PASS "_s + idsUnique,
                           u"PASS "_s + noClash, u"PASS "_s + viewNames};
        // Export's keys are in the table through Save As, so only the clash check fails. Its
        // detail names the item that comes first in the menus before the later one.
        QTest::newRow("a duplicated Ctrl+Shift+S")
            << withViews({{u"File"_s, u"Open…"_s, openKeys},
                          {u"File"_s, u"Save As…"_s, saveAsKeys},
                          {u"Photo"_s, u"Export"_s, saveAsKeys}})
            << QStringList{u"PASS "_s + allListed, u"PASS "_s + allCarried, u"PASS "_s + idsUnique,
                           u"FAIL "_s + noClash + u" ([\"Save As… / Export\"])"_s, u"PASS "_s + viewNames};
        // Each later item is paired with the first holder of the shortcut, not with the other
        // later ones, so three items give two pairs and not three.
        QTest::newRow("three items on one shortcut")
            << withViews({{u"File"_s, u"Open…"_s, openKeys},
                          {u"File"_s, u"Save As…"_s, saveAsKeys},
                          {u"Photo"_s, u"Export"_s, saveAsKeys},
                          {u"Help"_s, u"Send"_s, saveAsKeys}})
            << QStringList{u"PASS "_s + allListed, u"PASS "_s + allCarried, u"PASS "_s + idsUnique,
                           u"FAIL "_s + noClash + u" ([\"Save As… / Export\", \"Save As… / Send\"])"_s,
                           u"PASS "_s + viewNames};
        // The same items as the duplicate row, but with Export not visible, which is the only
        // reason the clash check passes.
        QTest::newRow("a hidden item never clashes")
            << withViews({{u"File"_s, u"Open…"_s, openKeys},
                          {u"File"_s, u"Save As…"_s, saveAsKeys},
                          {u"Photo"_s, u"Export"_s, saveAsKeys, false}})
            << QStringList{u"PASS "_s + allListed, u"PASS "_s + allCarried, u"PASS "_s + idsUnique,
                           u"PASS "_s + noClash, u"PASS "_s + viewNames};
        // One changed shortcut fails both directions. Ctrl+K is in a menu but not in the table,
        // and is reported with its item's title; Ctrl+O is in the table but in no menu, and is
        // reported by its keys alone.
        QTest::newRow("a menu shortcut the table lacks, a row no menu has")
            << withViews({{u"File"_s, u"Open…"_s, QKeySequence(Qt::CTRL | Qt::Key_K)},
                          {u"File"_s, u"Save As…"_s, saveAsKeys}})
            << QStringList{u"FAIL "_s + allListed + u" (not listed: [\"Open… (Ctrl+K)\"])"_s,
                           u"FAIL "_s + allCarried + u" (missing: [\"Ctrl+O\"])"_s, u"PASS "_s + idsUnique,
                           u"PASS "_s + noClash, u"PASS "_s + viewNames};
        // "After Only" in place of "After" fails the names check alone, and that failure carries
        // no details.
        QTest::newRow("a retired view name")
            << MenuSpec{{u"File"_s, u"Open…"_s, openKeys},
                        {u"File"_s, u"Save As…"_s, saveAsKeys},
                        {u"View"_s, u"Before/After Split"_s, {}},
                        {u"View"_s, u"After Only"_s, {}},
                        {u"View"_s, u"Before"_s, {}}}
            << QStringList{u"PASS "_s + allListed, u"PASS "_s + allCarried, u"PASS "_s + idsUnique,
                           u"PASS "_s + noClash, u"FAIL "_s + viewNames};
    }
    void menusAndTableAreCompared() {
        QFETCH(MenuSpec, menus);
        QFETCH(QStringList, lines);
        const Shortcuts::Table table = fixtureTable({{u"open"_s, openKeys}, {u"saveAs"_s, saveAsKeys}});
        const std::unique_ptr<QMenuBar> bar = fixtureMenuBar(menus);
        // The whole list is compared, so an extra line, a missing one or a changed order fails as
        // well as a wrong verdict.
        QCOMPARE(checkLines(*bar, table, false), lines);
    }

    // The table's own faults: too few rows, a repeated id.
    void theTableItselfIsChecked() {
        const std::unique_ptr<QMenuBar> bar = fixtureMenuBar(withViews({{u"File"_s, u"Open…"_s, openKeys}}));
        Shortcuts::Table shortTable = fixtureTable({{u"open"_s, openKeys}});
        // Takes away a filler row, leaving 30. Open is still listed, so the first check fails on
        // the row count alone and its line has no "not listed" detail.
        shortTable.shortcuts.pop_back();
        QCOMPARE(checkLines(*bar, shortTable, false).first(), u"FAIL "_s + allListed);
        Shortcuts::Table repeated = fixtureTable({{u"open"_s, openKeys}});
        // Renames the last filler, plain30, so the row count stays at 31 and only the ids are at
        // fault.
        repeated.shortcuts.back().id = u"open"_s;
        QCOMPARE(checkLines(*bar, repeated, false).at(2), u"FAIL "_s + idsUnique);
        // An empty table: nothing is missing, every menu shortcut unlisted.
        const QStringList empty = checkLines(*bar, Shortcuts::Table{}, false);
        // Having no rows at all also means no repeated id, so the third check passes.
        QCOMPARE(empty.mid(0, 3), (QStringList{u"FAIL "_s + allListed + u" (not listed: [\"Open… (Ctrl+O)\"])"_s,
                                               u"PASS "_s + allCarried, u"PASS "_s + idsUnique}));
    }

    void theMenuWalkAndItsKeys() {
        // Every item is listed in menu order, each followed by its submenu's.
        const std::unique_ptr<QMenuBar> bar =
            fixtureMenuBar({{u"File"_s, u"Open…"_s, openKeys}, {u"Edit"_s, u"Undo"_s, {}}});
        QStringList titles;
        // Separators are part of the walk but have no title, so they are shown as a dash.
        for (const QAction* item : MenuChecks::items(*bar))
            titles << (item->isSeparator() ? u"-"_s : MenuChecks::titleOf(*item));
        // A menu's own entry in the bar counts as an item and comes before its contents, which is
        // why File and Edit appear in the list.
        QCOMPARE(titles, (QStringList{u"File"_s, u"Open…"_s, u"-"_s, u"Edit"_s, u"Undo"_s, u"-"_s}));
        // Index 1 is Open…, after File itself. The key is the lower-case letter, a bar and the
        // modifiers as a decimal number.
        QCOMPARE(MenuChecks::shortcutKey(*MenuChecks::items(*bar).at(1)), u"o|%1"_s.arg(int(Qt::ControlModifier)));
        // Quotes and backslashes inside a title are escaped, so a title containing either cannot
        // be mistaken for the end of its entry.
        QCOMPARE(MenuChecks::listed({u"a \"b\""_s, u"c\\d"_s}), u"[\"a \\\"b\\\"\", \"c\\\\d\"]"_s);
    }

    void helpFollowsTheWebsite_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("passes");
        QTest::newRow("none") << QString() << u"Help's website items follow ORVANE_WEBSITE_URL (none, hidden)"_s
                              << true;
        // The trailing slash is dropped in the reported name.
        QTest::newRow("a host") << u"https://orvane.example/"_s
                                << u"Help's website items follow ORVANE_WEBSITE_URL (https://orvane.example)"_s << true;
        // The address is reported with its path, and the check is expected not to pass for it.
        QTest::newRow("a path of its own")
            << u"https://example.org/orvane"_s
            << u"Help's website items follow ORVANE_WEBSITE_URL (https://example.org/orvane)"_s << false;
    }
    void helpFollowsTheWebsite() {
        QFETCH(QString, website);
        QFETCH(QString, name);
        QFETCH(bool, passes);
        QVariantMap info;
        // No website is tested as an absent key, not as a key with an empty value.
        if (!website.isEmpty())
            info.insert(u"QVWebsiteURL"_s, website);
        const MenuChecks::Named checked = MenuChecks::websiteCheck(info);
        QCOMPARE(checked.name, name);
        QCOMPARE(checked.passed, passes);
    }

    void crashReportsAreRedacted() {
        QCOMPARE(MenuChecks::redactionFixture().size(), 56);
        QCOMPARE(MenuChecks::redactionExpected().size(), 54);
        // The empty string covers a run in which no home folder is known. The home is printed on
        // failure, since the loop would otherwise not show which one it was.
        for (const QString& home : {u"/root"_s, u"/home/builder"_s, u"/nonexistent"_s, QString()})
            QVERIFY2(MenuChecks::crashReportsRedacted(home), qPrintable(home));
    }

    void theLastModeIsPutBack_data() {
        // In both columns an empty string means that the key is not stored at all.
        QTest::addColumn<QString>("workflow");
        QTest::addColumn<QString>("lastMode");
        QTest::newRow("nothing stored") << QString() << QString();
        QTest::newRow("camera, Edit") << u"camera"_s << u"Edit"_s;
        QTest::newRow("flatbed, Print") << u"flatbed"_s << u"Print"_s;
        QTest::newRow("lab, Capture") << u"lab"_s << u"Capture"_s;
    }
    void theLastModeIsPutBack() {
        QFETCH(QString, workflow);
        QFETCH(QString, lastMode);
        OwnSettings own;
        if (!workflow.isEmpty())
            own.settings.setValue(u"workflow"_s, workflow);
        if (!lastMode.isEmpty())
            own.settings.setValue(u"lastMode"_s, lastMode);
        const QStringList before = everyKey(own.settings);
        QVERIFY(MenuChecks::lastModeReopened(own.settings));
        QCOMPARE(everyKey(own.settings), before);
        // With nothing stored before, the key must be absent again afterwards; one left behind
        // with an empty value would not do.
        QCOMPARE(own.settings.contains(u"lastMode"_s), !lastMode.isEmpty());
    }

    void theContrastClipRuleAndTheSmallCopyLine() {
        QVERIFY(RollLockChecks::clipRuleHolds());
        // Shares become percentages with one decimal: 0.1234 reads 12.3% and 0.2 reads 20.0%. The
        // last two arguments are the milliseconds of the small copy and of opening and measuring
        // the frame.
        QCOMPARE(RollLockChecks::smallCopyName(2, 0.1234f, 0.2f, 0.1f, 4, 120),
                 u"frame 2's small copy: 12.3% white at its own contrast, 20.0% at 0.6\u00d7, 10.0% at 1.3\u00d7 "
                 u"(4 ms vs 120 ms to open and measure it) (C-4)"_s);
    }

    // Added keys go, changed and removed ones come back, others stay.
    void theRollLockKeysArePutBack() {
        OwnSettings own;
        QSettings& store = own.settings;
        store.setValue(u"rollLock.contrast.own.7"_s, QStringList{u"a"_s, u"b"_s});
        store.setValue(u"rollLock.color.7"_s, true);
        // A roll can be keyed by its path, and QSettings treats the slashes in it as groups. Such
        // keys have to be found and put back as well as the flat ones.
        store.setValue(u"rollLock.contrast./tmp/Roll 1"_s, false);
        store.setValue(u"lastMode"_s, u"Edit"_s);
        const QStringList before = everyKey(store);
        const RollLockChecks::LockKeys kept = RollLockChecks::LockKeys::of(store);
        // Three and not four: lastMode is outside "rollLock." and must not be captured.
        QCOMPARE(kept.values().size(), 3);

        // From here one key gets a new value, two are removed and two are added, each kind with a
        // flat key or a path key among them.
        store.setValue(u"rollLock.contrast.own.7"_s, QStringList{u"c"_s});
        store.remove(u"rollLock.color.7"_s);
        store.remove(u"rollLock.contrast./tmp/Roll 1"_s);
        store.setValue(u"rollLock.contrast.own.8"_s, QStringList{u"d"_s});
        store.setValue(u"rollLock.contrast.own./tmp/Roll 2"_s, QStringList{u"e"_s});
        kept.putBack(store);
        QCOMPARE(everyKey(store), before);
    }

    void errorTextsAreToldApart() {
        QVERIFY(ExportChecks::errorsToldApart(ExportChecks::newExportFolder()));
        QVERIFY(ExportChecks::newExportFolder().contains(u"/CorvelSelfTest-"_s));
        // Each call gives a new name, so two runs do not share a folder.
        QVERIFY(ExportChecks::newExportFolder() != ExportChecks::newExportFolder());
        QCOMPARE(ExportChecks::entriesIn(ExportChecks::newExportFolder()), 0);
    }

    // The whole roll-lock group over four colour negatives: the frames, their
    // catalogue records and the lock keys end as they were, with a colour
    // lock stored, another roll's own-contrast list and one of this roll.
    void theRollLockGroupTakesBackWhatItChanges() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        UndoManager undo;
        // The group undoes the analysis and checks the result, so the store needs an undo manager
        // before the group starts.
        store.setUndoManager(&undo);
        const QString folder = fixture.makeRoll(u"locks"_s, {u"n1.tif"_s, u"n2.tif"_s, u"n3.tif"_s, u"n4.tif"_s});
        store.openFolder(folder);
        // Opening goes on in background jobs; the roll and its frames are read only once these are
        // done.
        fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && roll->frames().size() == 4);
        // Harder contrast whitens more, softer less.
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            fixture.engine.setWhiteShare(frame->file(), [](const CorvelCore::ConversionSettings& settings) {
                // The share is 0.02 divided by the roll range: 0.5 gives 4% white and 0.25 gives
                // 8%. The floor of 0.001 keeps a zero range from dividing by zero, and the clamp
                // turns the 20 it would give into 1. Without a roll range nothing is white.
                return settings.rollRange ? std::clamp(0.02f / std::max(*settings.rollRange, 0.001f), 0.f, 1.f) : 0.f;
            });

        // These are the application's defaults, which the group itself uses, so this test cannot
        // work on a store of its own as the key test does.
        QSettings& defaults = AppDefaults::store();
        defaults.setValue(RollStore::rollLockKey(*roll, u"color"_s), true);
        defaults.setValue(u"rollLock.contrast.own.elsewhere"_s, QStringList{u"x"_s});
        // The roll's own list already names a frame that has gone: it must be
        // there again afterwards, not removed.
        const QString ownKey = RollStore::rollLockKey(*roll, u"contrast.own"_s);
        defaults.setValue(ownKey, QStringList{u"gone.tif"_s});
        // Taken after the three keys above are stored, so that they count as the user's state that
        // the group has to bring back.
        const QStringList keysBefore = everyKey(defaults);
        const QStringList catalogueBefore = catalogued(*roll);
        QCOMPARE(catalogueBefore.size(), 4);
        // Copies of the settings, since the group changes the frames themselves.
        std::vector<CorvelCore::ConversionSettings> settingsBefore;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            settingsBefore.push_back(frame->settings());

        QStringList lines;
        RunContext context(fixture.clock);
        SelfCheckRun run(context, store, roll, [&lines](const QString& name, bool passed) {
            lines << (passed ? u"PASS "_s : u"FAIL "_s) + name;
        });
        RunTask<> task = rollLockChecks(run);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // The jobs are drained before each step of the clock, so that finished work has landed
        // before a pause or poll looks again. The 6000 steps of 50 ms allow 300 seconds of manual
        // time, after which a stuck group fails the test instead of hanging it.
        for (int step = 0; step < 6000 && !ended; ++step) {
            fixture.jobs.waitForIdle();
            fixture.clock.advance(50);
        }
        QVERIFY(ended);
        // Every step ran and held: the analysis, its undo, the small copy,
        // the opt-out and the second analysis.
        QCOMPARE(lines.size(), 9);
        for (const QString& line : lines)
            QVERIFY2(line.startsWith(u"PASS "_s), qPrintable(line));
        QCOMPARE(lines.first(), u"PASS Analyze Roll agrees and locks"_s);
        QVERIFY(lines.contains(u"PASS and Ctrl+Z puts the roll's contrast back on it"_s));
        QCOMPARE(catalogued(*roll), catalogueBefore);

        // Covers every key of the defaults and not only the lock keys, so a stray key of any name
        // would show up too.
        QCOMPARE(everyKey(defaults), keysBefore);
        for (std::size_t i = 0; i < settingsBefore.size(); ++i)
            QVERIFY2(roll->frames()[i]->settings() == settingsBefore[i], qPrintable(u"frame %1"_s.arg(i)));
        // The group has left these three in place as it should, so the test removes what it stored
        // itself.
        defaults.remove(RollStore::rollLockKey(*roll, u"color"_s));
        defaults.remove(u"rollLock.contrast.own.elsewhere"_s);
        defaults.remove(ownKey);
    }

    // While the thumbnails still guess the roll's film types the group
    // starts no analysis: a guess landing mid-run would change a frame
    // under it. Once the guessing ends it runs to its end.
    void theRollLockGroupWaitsForTheFilmTypeGuesses() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        UndoManager undo;
        store.setUndoManager(&undo);
        store.openFolder(fixture.makeRoll(u"guessing"_s, {u"g1.tif"_s, u"g2.tif"_s, u"g3.tif"_s, u"g4.tif"_s}));
        fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && roll->frames().size() == 4);
        // Marks the roll as still being guessed, without any thumbnails having to be made.
        store.setGuessingRoll(roll);

        RunContext context(fixture.clock);
        SelfCheckRun run(context, store, roll, [](const QString&, bool) {});
        RunTask<> task = rollLockChecks(run);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // 40 steps of 50 ms are 2 seconds of manual time, in which the group has its chances to
        // start too early.
        for (int step = 0; step < 40 && !ended; ++step) {
            fixture.jobs.waitForIdle();
            fixture.clock.advance(50);
        }
        QVERIFY(!ended);
        // Not having ended is not enough, as an analysis could be under way; there must be neither
        // a running one nor a report.
        QVERIFY(!roll->analyzing() && !roll->report());

        // A null roll means that no guessing is going on, which is what the group waits for.
        store.setGuessingRoll(nullptr);
        for (int step = 0; step < 6000 && !ended; ++step) {
            fixture.jobs.waitForIdle();
            fixture.clock.advance(50);
        }
        QVERIFY(ended);
        // The report shows that the group went on to analyse the roll and did not merely give up
        // waiting.
        QVERIFY(roll->report());
    }
};

#include "support/TestMain.h"
// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
TEST_MAIN(SelfTestMenusTest)
#include "SelfTestMenusTest.moc"
