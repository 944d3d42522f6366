// The film-roll list: the filter field, the chips, the filter-and-sort
// menu, the summary and no-match lines, year groups, and the rows with
// their texts, menu and clicks.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/services/AppDefaults.h"
#include "app/sidebar/RollFilterMenu.h"
#include "app/sidebar/RollListView.h"
#include "app/sidebar/RollRow.h"
#include "client/Engine.h"
#include "SidebarSetup.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// A folder name that carries a roll code, 25-028, and a film stock. Rows show it whole as the
// title, while the code and the stock can also appear in the subtitle, so tests compare against
// both forms.
const QString coded = u"25-028_cayman_mp_portra400"_s;

// Five rolls: one in a roll-code folder, two cameras that differ only in
// letter case, two rolls without a date.
void fiveRolls(SidebarSetup& setup) {
    // The years are 2025, 2024, none, 2024 and none, which gives the menu counts "2025 (1)" and
    // "2024 (2)" and the groups 2025, 2024 and Undated. Changing a year, camera or stock here
    // changes the expected texts of several tests below.
    auto a = SidebarSetup::shell(u"/film/"_s + coded, 2025);
    a->setDetails(cameraDetails(u"Leica M6"_s));
    auto b = SidebarSetup::shell(u"/film/Summer"_s, 2024);
    b->setDetails(cameraDetails(u"leica m6"_s));
    b->setCustomStock(u"Gold 200"_s);
    // Only this roll is given a film type outright, and only this one a stock by hand; the filter
    // tests that combine type, stock, year and camera are built to match it.
    b->setCatalogFilmType(FilmType::colorNegative);
    auto c = SidebarSetup::shell(u"/film/Winter"_s);
    auto d = SidebarSetup::shell(u"/film/Trip"_s, 2024);
    auto e = SidebarSetup::shell(u"/film/Old"_s);
    setup.store.setRolls({a, b, c, d, e});
    // Callers read the rows as soon as this returns, so the list has to catch up with the store
    // first.
    SidebarSetup::settle();
}

// Searches depth first and compares an entry's own text before looking inside its submenu. A
// submenu's title therefore wins over an item of the same text that comes later. Returns null when
// nothing matches, so a caller that triggers the result at once relies on the entry being there.
QAction* actionIn(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = actionIn(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// Looks only at the top level and only at entries that open a menu. That tells the "Film Stock"
// submenu from the sort order of the same name, which actionIn() can't do.
QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Submenus are listed by their title and not entered. A separator has no text, so it shows up as
// an empty string and its place in the menu can be checked too.
QStringList texts(QMenu* menu) {
    QStringList found;
    for (const QAction* action : menu->actions())
        found << action->text();
    return found;
}

// Keeps the order of the rows on screen, so comparing with a list checks the sorting as well as
// the filtering.
QStringList titles(const RollListView& list) {
    QStringList found;
    for (const RollRow* row : list.rows())
        found << row->titleText();
    return found;
}

}  // namespace

// Each test builds a SidebarSetup of its own, takes the view from make(), changes the store or the
// widgets, and calls settle() where the list has to catch up before it is read. Where a check
// follows a change with no settle() between them, the test also requires that the change shows at
// once.
class RollListTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the first test. The expected texts are English, so the locale is fixed here
    // and the machine's own can't change them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aFilterOfSpacesListsEveryRoll() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        fiveRolls(setup);
        RollListView* list = sidebar.rollList();
        // The spaces are stored as typed, not trimmed. That is why the clear button appears, while
        // the list treats the filter as empty: no summary line, no "No rolls match." and all five
        // rows.
        QTest::keyClicks(list->filterField(), u"   "_s);
        SidebarSetup::settle();
        QCOMPARE(setup.store.rollFilter().text, u"   "_s);
        QVERIFY(!list->clearButton()->isHidden());
        QVERIFY(list->summaryLine()->isHidden());
        QVERIFY(list->noMatch()->isHidden());
        QCOMPARE(list->rows().size(), 5u);
        QTest::mouseClick(list->clearButton(), Qt::LeftButton);
        // Read without settle(): one click has to empty the store's filter, the field and the
        // button together.
        QCOMPARE(setup.store.rollFilter(), RollFilter{});
        QCOMPARE(list->filterField()->text(), QString());
        QVERIFY(list->clearButton()->isHidden());
    }

    void aFilterMatchingNothing() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        fiveRolls(setup);
        RollListView* list = sidebar.rollList();
        // Typed through the field rather than set in the store, so the path from key press to
        // filter is covered too.
        QTest::keyClicks(list->filterField(), u"zzz"_s);
        SidebarSetup::settle();
        QVERIFY(list->rows().empty());
        // With no rows left both lines show: the summary with its Show All button, and the
        // no-match note below the count.
        QVERIFY(!list->summaryLine()->isHidden());
        QCOMPARE(list->summary()->text(), u"0 of 5 rolls"_s);
        QCOMPARE(list->showAll()->text(), u"Show All"_s);
        QVERIFY(!list->noMatch()->isHidden());
        QCOMPARE(list->noMatch()->text(), u"No rolls match."_s);
        // Adds a year to the text, so that Show All is seen to clear the whole filter and not just
        // what was typed. The button is still on screen from the filter before.
        setup.store.setRollFilter(filterOf(u"zzz"_s, 2024));
        QTest::mouseClick(list->showAll(), Qt::LeftButton);
        SidebarSetup::settle();
        QCOMPARE(setup.store.rollFilter(), RollFilter{});
        QCOMPARE(list->rows().size(), 5u);
        QVERIFY(list->summaryLine()->isHidden());
    }

    void oneRollStillReadsRolls() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        setup.store.setRolls({SidebarSetup::shell(u"/film/Summer"_s)});
        SidebarSetup::settle();
        // The lower-case "sum" finds "Summer", so letter case doesn't matter to the text filter.
        // The one roll matches, yet the summary still shows, because it depends on a filter being
        // set and not on rolls being hidden.
        setup.store.setRollFilter(filterOf(u"sum"_s));
        SidebarSetup::settle();
        QCOMPARE(sidebar.rollList()->summary()->text(), u"1 of 1 rolls"_s);
        QVERIFY(sidebar.rollList()->noMatch()->isHidden());
    }

    // Gives one run per chip. The first column is the name chip() looks up and picks the field to
    // reset; the second is the label the chip must show, such as "Color negative" for
    // FilmType::colorNegative.
    void eachChipClearsItsOwnField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("type") << u"type"_s << u"Color negative"_s;
        QTest::newRow("stock") << u"stock"_s << u"Gold 200"_s;
        QTest::newRow("year") << u"year"_s << u"2024"_s;
        QTest::newRow("camera") << u"camera"_s << u"leica m6"_s;
    }
    void eachChipClearsItsOwnField() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        fiveRolls(setup);
        // Sets each field that has a chip, plus a text. The roll Summer meets them all: "s" is in
        // its name, and its type, stock, year and camera were set to these values. Clearing one
        // field leaves three chips, so the chip row must stay.
        const RollFilter full{.text = u"s"_s,
                              .type = FilmType::colorNegative,
                              .stock = u"Gold 200"_s,
                              .year = 2024,
                              .camera = u"leica m6"_s};
        setup.store.setRollFilter(full);
        SidebarSetup::settle();
        RollListView* list = sidebar.rollList();
        QWidget* chip = list->chip(field);
        QVERIFY(chip);
        // The label and the button are found by object name, so renaming "text" or "remove" in the
        // chip breaks these lookups.
        QCOMPARE(chip->findChild<QLabel*>(u"text"_s)->text(), text);
        QTest::mouseClick(chip->findChild<QToolButton*>(u"remove"_s), Qt::LeftButton);
        SidebarSetup::settle();
        // Starts from the full filter and resets the one field under test. Comparing whole filters
        // then shows that the chip cleared its own field and left the other three and the text
        // alone.
        RollFilter expected = full;
        if (field == u"type")
            expected.type.reset();
        else if (field == u"stock")
            expected.stock.reset();
        else if (field == u"year")
            expected.year.reset();
        else
            expected.camera.reset();
        QCOMPARE(setup.store.rollFilter(), expected);
        // Asked for again by name, since the pointer taken before the click belongs to a chip that
        // has been removed.
        QVERIFY(!list->chip(field));
        QVERIFY(!list->chips()->isHidden());
    }

    void theLastChipGoesWithItsRow() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        fiveRolls(setup);
        // One chip, for the year, beside a text that has none. Taking the chip away empties the
        // chip row, but the text "o" still filters, so the summary must remain.
        setup.store.setRollFilter(filterOf(u"o"_s, 2024));
        SidebarSetup::settle();
        RollListView* list = sidebar.rollList();
        QTest::mouseClick(list->chip(u"year"_s)->findChild<QToolButton*>(u"remove"_s), Qt::LeftButton);
        SidebarSetup::settle();
        QVERIFY(list->chips()->isHidden());
        QVERIFY(!list->summaryLine()->isHidden());
    }

    void camerasDifferingInCaseShowBothRolls() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        fiveRolls(setup);
        RollFilterMenu* menu = sidebar.filterMenu();
        // The menu isn't opened here, so it is rebuilt by hand before it is read. Submenus and
        // actions found before a rebuild are looked up again afterwards rather than reused.
        menu->rebuild();
        QMenu* cameras = submenu(menu->filterMenu(), u"Camera"_s);
        QVERIFY(cameras);
        // Each spelling keeps its own entry and its own count of 1. The filter ignores case, so
        // picking either one shows two rows, one more than the count beside it.
        QCOMPARE(texts(cameras), (QStringList{u"Any Camera"_s, u"Leica M6 (1)"_s, u"leica m6 (1)"_s}));
        for (const QString& item : {u"Leica M6 (1)"_s, u"leica m6 (1)"_s}) {
            // The pick in the previous pass changed the filter, so the second pass works on a
            // fresh menu.
            menu->rebuild();
            actionIn(menu->filterMenu(), item)->trigger();
            SidebarSetup::settle();
            // Both rows come in the order the store was given them: the coded roll first, then
            // Summer.
            QCOMPARE(titles(*sidebar.rollList()), (QStringList{coded, u"Summer"_s}));
        }
        // The last camera picked is still set, which the filled symbol reports; the plain one
        // returns once the filter is empty.
        QCOMPARE(menu->symbol(), u"line.3.horizontal.decrease.circle.fill"_s);
        // Clear Filters is only offered while a filter is set, so the menu has to be rebuilt after
        // the camera was picked.
        menu->rebuild();
        QVERIFY(actionIn(menu->filterMenu(), u"Clear Filters"_s));
        actionIn(menu->filterMenu(), u"Clear Filters"_s)->trigger();
        QCOMPARE(setup.store.rollFilter(), RollFilter{});
        QCOMPARE(menu->symbol(), u"line.3.horizontal.decrease.circle"_s);
    }

    void theMenuCountsEveryRoll() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        RollFilterMenu* menu = sidebar.filterMenu();
        // No rolls: only the film type and the order.
        menu->rebuild();
        // Film types are offered even with no rolls, while stock, year and camera need at least
        // one roll that has a value.
        QVERIFY(actionIn(menu->filterMenu(), u"Any Film Type"_s));
        QVERIFY(!submenu(menu->filterMenu(), u"Film Stock"_s));
        QVERIFY(!submenu(menu->filterMenu(), u"Year"_s));
        QVERIFY(!submenu(menu->filterMenu(), u"Camera"_s));
        // With no stock submenu, the only entry actionIn() can find under this text is the sort
        // order.
        QVERIFY(actionIn(menu->filterMenu(), u"Film Stock"_s));  // the order
        QVERIFY(!actionIn(menu->filterMenu(), u"Clear Filters"_s));

        fiveRolls(setup);
        // Filters by type before the counts are read, so the test can tell counts over the whole
        // list from counts over the rolls shown.
        RollFilter colourOnly;
        colourOnly.type = FilmType::colorNegative;
        setup.store.setRollFilter(colourOnly);
        menu->rebuild();
        QMenu* years = submenu(menu->filterMenu(), u"Year"_s);
        QVERIFY(years);
        // Newest year first, and no entry for the two rolls without a date. Summer and Trip make
        // up the 2 for 2024, though only Summer was given the type that is being filtered by.
        QCOMPARE(texts(years), (QStringList{u"Any Year"_s, u"2025 (1)"_s, u"2024 (2)"_s}));
        // The type filter leaves the year unset, so the year submenu still has its "Any" entry
        // checked.
        QVERIFY(actionIn(years, u"Any Year"_s)->isChecked());
        QMenu* stocks = submenu(menu->filterMenu(), u"Film Stock"_s);
        QVERIFY(stocks);
        // Looks for one entry instead of comparing the whole list, because the coded folder name
        // gives a stock of its own.
        QVERIFY(texts(stocks).contains(u"Gold 200 (1)"_s));
        QAction* colour = actionIn(menu->filterMenu(), u"Color negative (2)"_s);
        QVERIFY(colour);
        QVERIFY(colour->isChecked());
        // The type was the only field set, so choosing "Any" brings back a filter equal to an
        // empty one.
        actionIn(menu->filterMenu(), u"Any Film Type"_s)->trigger();
        QCOMPARE(setup.store.rollFilter(), RollFilter{});
    }

    // A stock or a camera with "&" in its name shows as typed ("&&" is how
    // a menu shows one "&") and still filters by the name itself.
    void namesWithAnAmpersandShowAsTyped() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        auto roll = SidebarSetup::shell(u"/film/Coast"_s, 2024);
        roll->setDetails(cameraDetails(u"Bell & Howell"_s));
        roll->setCustomStock(u"Salt & Pepper 100"_s);
        // The second roll has no camera, so the camera list below holds just "Any Camera" and the
        // one name under test.
        setup.store.setRolls({roll, SidebarSetup::shell(u"/film/Other"_s, 2023)});
        SidebarSetup::settle();
        RollFilterMenu* menu = sidebar.filterMenu();
        menu->rebuild();
        QMenu* cameras = submenu(menu->filterMenu(), u"Camera"_s);
        QVERIFY(cameras);
        // In a menu text a single "&" marks the next character as a shortcut and isn't drawn, so
        // the entry's raw text has to hold two.
        QCOMPARE(texts(cameras), (QStringList{u"Any Camera"_s, u"Bell && Howell (1)"_s}));
        QMenu* stocks = submenu(menu->filterMenu(), u"Film Stock"_s);
        QVERIFY(stocks);
        QVERIFY(texts(stocks).contains(u"Salt && Pepper 100 (1)"_s));
        actionIn(stocks, u"Salt && Pepper 100 (1)"_s)->trigger();
        QCOMPARE(setup.store.rollFilter().stock, std::optional(u"Salt & Pepper 100"_s));
    }

    void theDateOrderPutsUndatedLast() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        fiveRolls(setup);
        // The order a fresh sidebar starts with has no year headings, so the headings checked
        // below come from choosing Date.
        QVERIFY(sidebar.rollList()->groupTitles().isEmpty());
        sidebar.filterMenu()->rebuild();
        actionIn(sidebar.filterMenu()->filterMenu(), u"Date"_s)->trigger();
        SidebarSetup::settle();
        QCOMPARE(setup.store.rollSort(), RollSort::date);
        // The coded roll falls under 2025, Summer and Trip under 2024, Winter and Old under
        // Undated: 1 + 2 + 2 gives the five rows checked next.
        QCOMPARE(sidebar.rollList()->groupTitles(), (QStringList{u"2025"_s, u"2024"_s, u"Undated"_s}));
        QCOMPARE(sidebar.rollList()->rows().size(), 5u);
        // Set through the store this time, so the list must follow a change that didn't come from
        // the menu.
        setup.store.setRollSort(RollSort::recent);
        SidebarSetup::settle();
        QVERIFY(sidebar.rollList()->groupTitles().isEmpty());
    }

    void theOrderSurvivesARelaunch() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        // No rolls are set, so there is no stock submenu and "Film Stock" can only be the sort
        // order.
        sidebar.filterMenu()->rebuild();
        actionIn(sidebar.filterMenu()->filterMenu(), u"Film Stock"_s)->trigger();
        QCOMPARE(setup.store.rollSort(), RollSort::stock);
        // Settings may still be held in memory. They are written out before the probe runs, which
        // plays the relaunch and reports the order it reads.
        AppDefaults::store().sync();
        ProbeRun run = runProbe({u"sort"_s});
        QVERIFY2(run.ok, qPrintable(run.errors));
        QCOMPARE(run.values.value(u"rollSort"_s), u"Film Stock"_s);

        // A stored order that isn't recognised must not break the start: "Newest" reads back as
        // "Recently Opened".
        AppDefaults::store().setValue(u"rollSort"_s, u"Newest"_s);
        AppDefaults::store().sync();
        run = runProbe({u"sort"_s});
        QCOMPARE(run.values.value(u"rollSort"_s), u"Recently Opened"_s);
        // Removes the odd value, so that it isn't left in the stored settings for whatever runs
        // next.
        AppDefaults::store().remove(u"rollSort"_s);
    }

    void anOfflineRow() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        // Both rolls sit in folders called "Scans", so the subtitle adds the parent folder, "in
        // Trip A", to tell them apart.
        auto roll = SidebarSetup::shell(u"/film/Trip A/Scans"_s);
        roll->setOffline(true);
        setup.store.setRolls({roll, SidebarSetup::shell(u"/film/Trip B/Scans"_s)});
        SidebarSetup::settle();
        RollRow* row = sidebar.rollList()->rows().front();
        QCOMPARE(row->iconSymbol(), u"externaldrive.badge.xmark"_s);
        QCOMPARE(row->iconHelp(), u"Offline"_s);
        QCOMPARE(row->textOpacity(), RollRow::offlineOpacity);
        QCOMPARE(row->subtitleText(), u"Offline · in Trip A"_s);
        QCOMPARE(row->toolTip(), u"Scans\nOffline: /film/Trip A/Scans isn’t available. Right-click to locate it."_s);
        QCOMPARE(row->countText(), u"3"_s);
        // Made without a parent, so nothing else deletes the menu and the pointer here owns it.
        std::unique_ptr<QMenu> menu(row->makeMenu(nullptr));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.first()->text(), u"Locate…"_s);
        QVERIFY(!actionIn(menu.get(), u"Show in File Manager"_s)->isEnabled());
        // The empty string is the separator that sets removal apart from the other entries.
        // Locate… is there only while the roll is offline.
        QCOMPARE(texts(menu.get()),
                 (QStringList{u"Locate…"_s, u"Roll Details…"_s, u"Show in File Manager"_s, QString(),
                              u"Remove from Catalog…"_s}));

        // The same row has to follow the change at once, with no settle(). The menu does not: it
        // reflects the roll as it was when made, so a new one is built for the online state.
        roll->setOffline(false);
        QCOMPARE(row->textOpacity(), 1.0);
        QCOMPARE(row->iconSymbol(), u"film"_s);
        std::unique_ptr<QMenu> online(row->makeMenu(nullptr));
        QCOMPARE(online->actions().first()->text(), u"Roll Details…"_s);
        QAction* reveal = actionIn(online.get(), u"Show in File Manager"_s);
        QVERIFY(reveal->isEnabled());
        reveal->trigger();
        // The test's opener records the request, so the folder path can be checked and it need not
        // exist on disk.
        QCOMPARE(setup.fixture.opener.revealed.size(), 1u);
        QCOMPARE(setup.fixture.opener.revealed.front(), (QStringList{u"/film/Trip A/Scans"_s}));
        // Choosing removal only notes which roll is meant. The roll stays in the list, still two,
        // until the question that follows is answered.
        actionIn(online.get(), u"Remove from Catalog…"_s)->trigger();
        QCOMPARE(sidebar.removing(), roll);
        QVERIFY(setup.store.rolls().size() == 2);
    }

    // A name longer than the row is cut at its end with an ellipsis, which
    // ends inside the title's room, never cut off at the room's edge.
    void aLongNameEndsInAnEllipsis() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        setup.store.setRolls({SidebarSetup::shell(u"/film/holding the light on the coast in late summer, second roll"_s)});
        SidebarSetup::settle();
        RollRow* row = sidebar.rollList()->rows().front();
        const QLabel* title = row->findChild<QLabel*>(u"title"_s);
        QVERIFY(title);
        // Tries 17 widths, from 150 to 262 in steps of 7, because where the cut falls among the
        // letters changes with the width and a single width could pass by chance.
        for (int width = 150; width <= 262; width += 7) {
            row->resize(width, row->height());
            QApplication::processEvents();
            // Makes sure the full name doesn't fit at this width. If it did, an empty last column
            // would prove nothing about the cut.
            QVERIFY(title->width() < title->fontMetrics().horizontalAdvance(title->text()));
            const QImage image = row->grab().toImage();
            // The picture is of the whole row, so the title's rectangle is moved into the row's
            // coordinates before pixels are read.
            const QRect room(title->mapTo(row, QPoint()), title->size());
            int inked = 0;
            // Walks down the title's last pixel column and compares each pixel with the one at x =
            // 1 on the same line, taken as the background. A lightness difference above 40 counts
            // as ink: 250 against 200 does, 250 against 230 doesn't. An ellipsis that ends inside
            // the room leaves the column blank, while a letter cut at the edge leaves ink.
            for (int y = room.top(); y <= room.bottom(); ++y) {
                const QColor ground = image.pixelColor(1, y);
                const QColor seen = image.pixelColor(room.right(), y);
                inked += qAbs(seen.lightness() - ground.lightness()) > 40 ? 1 : 0;
            }
            QVERIFY2(inked == 0, qPrintable(u"%1 wide: the title is cut at its edge"_s.arg(width)));
        }
        // The cut is only in what is drawn; the row still returns the full name.
        QCOMPARE(row->titleText(), u"holding the light on the coast in late summer, second roll"_s);
    }

    void aRollNamedWithItsCodeShowsOnlyTheStock() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        auto roll = SidebarSetup::shell(u"/film/"_s + coded, 2025);
        setup.store.setRolls({roll});
        SidebarSetup::settle();
        // The expected name is taken from the core function instead of being spelled out, so the
        // test follows the stock table. value() throws if the folder name gives no stock.
        const QString stock = QString::fromStdString(CorvelCore::filmStockName(coded.toStdString()).value());
        QCOMPARE(sidebar.rollList()->rows().front()->subtitleText(), stock);
        // While the folder name is the title, the code is already on the row and the subtitle
        // leaves it out. A custom title hides it, so the subtitle then starts with "25-028".
        roll->setCustomTitle(u"Cayman"_s);
        SidebarSetup::settle();
        QCOMPARE(sidebar.rollList()->rows().front()->titleText(), u"Cayman"_s);
        QCOMPARE(sidebar.rollList()->rows().front()->subtitleText(), u"25-028 · "_s + stock);
    }

    void anUnloadedRollNeverOffersAnUpdate() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        auto roll = SidebarSetup::shell(u"/film/Old"_s);
        CorvelCore::ConversionSettings old = CorvelCore::defaultSettings();
        // Gives the frame settings of an old process version, so there is something to update and
        // only the unloaded state can hold the offer back.
        old.processVersion = 1;
        roll->setFrames({std::make_shared<Frame>(u"/film/Old/1.tif"_s, 1, old, true)});
        setup.store.setRolls({roll});
        SidebarSetup::settle();
        RollRow* row = sidebar.rollList()->rows().front();
        std::unique_ptr<QMenu> menu(row->makeMenu(nullptr));
        QVERIFY(!actionIn(menu.get(), u"Update Roll to Current Conversion"_s));
        // The first menu was made while the roll was unloaded, so a second one is needed to see
        // the entry appear.
        roll->setLoaded(true);
        std::unique_ptr<QMenu> loaded(row->makeMenu(nullptr));
        QAction* update = actionIn(loaded.get(), u"Update Roll to Current Conversion"_s);
        QVERIFY(update);
        QVERIFY(update->toolTip().startsWith(u"Its frames keep looking as they did until updated."_s));
    }

    void aDoubleClickAsksForTheDetailsAndStillOpens() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        // Makes a folder on disk with two photos, since here the roll is loaded and opened for
        // real rather than built in memory.
        const QString folder = setup.fixture.makeRoll(u"Beach"_s, {u"1.tif"_s, u"2.tif"_s});
        std::shared_ptr<Roll> roll = setup.store.loadRoll(folder, std::nullopt);
        setup.store.setRolls({roll});
        SidebarSetup::settle();
        // Settles and takes the first row anew at each use, because a click can make the list
        // rebuild its rows and leave an older pointer dangling.
        const auto row = [&] {
            SidebarSetup::settle();
            return sidebar.rollList()->rows().front();
        };
        QVERIFY(!row()->isOpen());
        // A single click opens the roll and must not start a rename, which is left to the double
        // click below.
        QTest::mouseClick(row(), Qt::LeftButton);
        QCOMPARE(setup.store.roll(), roll);
        QVERIFY(row()->isOpen());
        QVERIFY(!sidebar.renaming());
        // The roll is open already; the double click adds the request and must leave it open.
        QTest::mouseDClick(row(), Qt::LeftButton);
        QCOMPARE(sidebar.renaming(), roll);
        QCOMPARE(setup.store.roll(), roll);
        // While a library view is shown no row is marked.
        setup.store.setCollection(RollStore::libraryViews().front());
        QVERIFY(!row()->isOpen());
    }

    void aRowFollowsTheTypeItsFramesAreGuessedAs() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        // Built without shell(), so the roll starts with no film type and the row has nothing to
        // show yet.
        auto roll = std::make_shared<Roll>(u"/film/Positives"_s);
        FrameList frames;
        for (int number = 1; number <= 3; ++number)
            frames.push_back(std::make_shared<Frame>(u"/film/Positives/%1.tif"_s.arg(number), number,
                                                     CorvelCore::defaultSettings(), false));
        roll->setFrames(frames);
        setup.store.setRolls({roll});
        SidebarSetup::settle();
        RollRow* row = sidebar.rollList()->rows().front();
        // No type is known before the guesses: the row names none.
        QCOMPARE(row->iconHelp(), QString());
        QCOMPARE(row->subtitleText(), QString());
        // The guesses arrive after loading, frame by frame.
        for (const std::shared_ptr<Frame>& frame : frames) {
            // Runs before each guess, that is after 0, 1 and 2 of the three frames have theirs.
            // The row must name no type until the last frame has one.
            QCOMPARE(row->iconHelp(), QString());
            frame->setGuess(CorvelCore::FilmGuess{CorvelCore::FilmType::positive, true});
            // The guess alone isn't the frame's setting, so the type is also written into a copy
            // of the settings, which is then set back.
            CorvelCore::ConversionSettings settings = frame->settings();
            settings.filmType = CorvelCore::FilmType::positive;
            frame->setSettings(settings);
        }
        // Checked on the row taken before the guesses and without settle(), so the row itself has
        // to listen to its frames.
        QCOMPARE(row->iconHelp(), u"Positive"_s);
        QCOMPARE(row->subtitleText(), u"Positive"_s);
    }
};

#include "support/TestMain.h"
// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// file has to be included after it.
TEST_MAIN(RollListTest)
#include "RollListTest.moc"
