// The spot list: the header counts and Clear All, the empty note, spot rows
// with their size and status, at most 200 mark rows and the note counting
// the rest, clicks that select, show or hide, heal and unmark, the options
// menu, and the selection that follows a removed spot.
#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "HealSetup.h"
#include "app/inspector/SpotDelegate.h"

using namespace Qt::StringLiterals;
using CorvelCore::Spot;
using Part = SpotDelegate::Part;

namespace {

// A row or role that doesn't exist gives an empty string and no error, so a wrong index shows up
// as a failed comparison of texts.
QString role(const SpotList* list, int row, int which) {
    return list->model()->index(row).data(which).toString();
}

// A click on a part of a row of the list, as the user makes it.
void clickRow(SpotList* list, int row, Part part) {
    QListView* view = list->view();
    QCoreApplication::processEvents();
    // Rows may have come or gone since the last layout. Pending events are handled and the layout
    // is forced, so that visualRect gives the row's place as it is now.
    view->doItemsLayout();
    const QRect rect = view->visualRect(list->model()->index(row));
    QPoint point = SpotDelegate::partRect(rect, part).center();
    // A click on the row itself uses a fixed point near its top left corner instead of the middle
    // of a part: a row at (0, 100) is clicked at (60, 110).
    if (part == Part::row) point = QPoint(rect.left() + 60, rect.top() + 10);
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the view around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

// Each row's accessible element of the real list view, as "name: description".
QStringList rowElements(SpotList* list) {
    QCoreApplication::processEvents();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list->view());
    // The failures return readable text in place of an empty list, so a failed comparison tells
    // whether the table or a single cell was absent.
    if (!view || !view->tableInterface()) return {u"(no table element)"_s};
    QStringList rows;
    for (int row = 0; row < view->tableInterface()->rowCount(); ++row) {
        QAccessibleInterface* cell = view->tableInterface()->cellAt(row, 0);
        rows << (cell ? cell->text(QAccessible::Name) + u": "_s + cell->text(QAccessible::Description) : u"(none)"_s);
    }
    return rows;
}

}  // namespace

// The list shows spots first and marks after them in one model, so a mark's row is its place among
// the marks plus the number of spots. Titles of spots follow the row, while a speck keeps the
// number it was found with. Clicks go through the delegate's part rectangles, and results are read
// from the store, the model and the undo stack.
class InspectorHealSpotsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void noSpotsNoMarks() {
        HealSetup setup;
        SpotList* list = setup.list();
        QCOMPARE(list->title()->text(), u"Spots (0)"_s);
        QVERIFY(list->clearAllButton()->isHidden());
        QVERIFY(!list->emptyNote()->isHidden());
        QCOMPARE(list->emptyNote()->text(), u"Healed spots are listed here, with a close-up of each."_s);
        // With neither spots nor marks the model is empty and the note stands in for the rows.
        QCOMPARE(list->model()->rowCount(), 0);
        QVERIFY(list->moreNote()->isHidden());
    }

    void marksOnly() {
        HealSetup setup(specks(3));
        setup.find();
        SpotList* list = setup.list();
        // Once there are marks the title changes from one number to healed and marked counts, even
        // with 0 healed. Clear All stays hidden, as it removes spots and there are none.
        QCOMPARE(list->title()->text(), u"Spots (0 healed, 3 marked)"_s);
        QVERIFY(list->clearAllButton()->isHidden());
        QVERIFY(list->emptyNote()->isHidden());
        QCOMPARE(list->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(role(list, row, SpotListModel::TitleRole), u"Speck %1"_s.arg(row + 1));
            QCOMPARE(role(list, row, SpotListModel::DetailRole), u"Marked, not healed"_s);
        }
    }

    // 250 marks: 200 rows and a note for the other 50; the header counts
    // all of them.
    void twoHundredMarkRows() {
        HealSetup setup(specks(250));
        // On negatives a search stops at 120 marks, too few to reach the 200 row limit. Slide film
        // allows 400, so all 250 are kept.
        setup.store.setFilmType(CorvelCore::FilmType::slide);
        setup.settle(0);
        setup.find();
        QCOMPARE(setup.store.dustCandidates().size(), 250u);
        SpotList* list = setup.list();
        QCOMPARE(list->model()->rowCount(), 200);
        QVERIFY(!list->moreNote()->isHidden());
        QCOMPARE(list->moreNote()->text(), u"50 more marked on the photo."_s);
        QCOMPARE(list->title()->text(), u"Spots (0 healed, 250 marked)"_s);
        // The view is as tall as all its rows together, gaps included, so it has nothing to scroll
        // by itself.
        QCOMPARE(list->view()->height(), 200 * (SpotDelegate::rowHeight + SpotDelegate::rowGap));
    }

    void spotRows() {
        HealSetup setup;
        setup.scanSize(6000, 4000);
        Spot stroke = heal(0.5F, 0.5F, 0.004F);
        stroke.path = {{0.45F, 0.5F}, {0.55F, 0.5F}};
        Spot hidden = heal(0.6F, 0.6F, 0.004F);
        hidden.hidden = true;
        // Four kinds in a known order: a plain heal, a heal stroke, a clone and a hidden heal are
        // rows 0 to 3 below.
        setup.spots({heal(0.2F, 0.2F, 0.004F), stroke, clone(0.3F, 0.7F, 0.002F), hidden});
        SpotList* list = setup.list();
        QCOMPARE(list->title()->text(), u"Spots (4)"_s);
        QVERIFY(!list->clearAllButton()->isHidden());
        QVERIFY(list->emptyNote()->isHidden());
        QCOMPARE(role(list, 0, SpotListModel::TitleRole), u"Spot 1"_s);
        QCOMPARE(role(list, 0, SpotListModel::DetailRole), u"Heal · 24 px"_s);
        QCOMPARE(role(list, 0, SpotListModel::StatusRole), u"Healed"_s);
        QCOMPARE(role(list, 1, SpotListModel::DetailRole), u"Heal stroke · 24 px"_s);
        // 0.002 × 6000 = 12 px. The other three have radius 0.004 and so 24 px.
        QCOMPARE(role(list, 2, SpotListModel::DetailRole), u"Clone · 12 px"_s);
        QCOMPARE(role(list, 2, SpotListModel::StatusRole), u"Cloned"_s);
        // Being hidden takes the place of "Healed" in the status. The click on the eye below
        // brings that word back.
        QCOMPARE(role(list, 3, SpotListModel::StatusRole), u"Hidden"_s);
        QCOMPARE(SpotDelegate::partHelp(Part::eye, true, true), u"Show this heal"_s);
        QCOMPARE(SpotDelegate::partHelp(Part::eye, false, true), u"Hide this heal (kept, not applied) to compare"_s);
        QCOMPARE(SpotDelegate::partName(Part::menu, false, u"Spot 3"_s), u"Spot 3 options"_s);
        QCOMPARE(list->clearAllButton()->toolTip(), u"Removes every heal and clone on this frame. Ctrl+Z undoes it."_s);

        // A click on the eye shows the hidden spot again, as one step.
        const int steps = setup.undo.undoCount();
        clickRow(list, 3, Part::eye);
        QVERIFY(!setup.settings().spots[3].hidden);
        QCOMPARE(role(list, 3, SpotListModel::StatusRole), u"Healed"_s);
        QCOMPARE(setup.undo.undoCount(), steps + 1);

        // Cropped away.
        setup.change([](CorvelCore::ConversionSettings& s) { s.crop = CorvelCore::CropRect{0.5F, 0, 1, 1}; });
        setup.settle(0);
        QCOMPARE(role(list, 0, SpotListModel::StatusRole), u"Outside the crop"_s);
    }

    // Each row's accessible element is named by its title and described by
    // the names of its two buttons.
    void theRowsNameTheirButtons() {
        HealSetup setup;
        // One spot shown and one hidden, because the eye's name says what a click would do: "Hide"
        // for the first and "Show" for the second.
        Spot hidden = heal(0.6F, 0.6F, 0.004F);
        hidden.hidden = true;
        setup.spots({heal(0.2F, 0.2F, 0.004F), hidden});
        QCOMPARE(rowElements(setup.list()),
                 (QStringList{u"Spot 1: Hide this heal, Spot 1 options"_s, u"Spot 2: Show this heal, Spot 2 options"_s}));
        // Marks need a setup of their own: their rows carry the heal and unmark buttons where spot
        // rows have the eye and the menu.
        HealSetup marked(specks(2));
        marked.find();
        QCOMPARE(rowElements(marked.list()), (QStringList{u"Speck 1: Heal this speck, Unmark this speck"_s,
                                                          u"Speck 2: Heal this speck, Unmark this speck"_s}));
    }

    // While the scan is being read its size is unknown: 0 px, and no spot
    // can be placed on the picture.
    void whileTheScanIsRead() {
        HealSetup setup;
        CorvelCore::ConversionSettings settings = setup.editing.frame(1)->settings();
        settings.spots = {heal(0.5F, 0.5F, 0.004F)};
        // The spot is put on frame 1 before that frame is selected, so the list has a row to show
        // while the scan is still held back.
        setup.editing.frame(1)->setSettings(settings);
        setup.editing.fixture.engine.openLatch().hold();
        setup.store.select(1);
        SpotList* list = setup.list();
        // An unknown size counts as a long edge of 1, so 0.004 rounds to 0 px. A spot that can't
        // be placed gets the same status as one cropped away.
        QCOMPARE(role(list, 0, SpotListModel::DetailRole), u"Heal · 0 px"_s);
        QCOMPARE(role(list, 0, SpotListModel::StatusRole), u"Outside the crop"_s);
        setup.editing.fixture.engine.openLatch().release();
        setup.settle(0);
        // 2 px follows from the small test scan: 0.004 of its long edge rounds to 2, as it does
        // for an edge of 500.
        QCOMPARE(role(setup.list(), 0, SpotListModel::DetailRole), u"Heal · 2 px"_s);
        QCOMPARE(role(setup.list(), 0, SpotListModel::StatusRole), u"Healed"_s);
    }

    // Healing mark 3 of 5 leaves 1, 2, 4 and 5 and lists it last among
    // the spots, with its close-up already there.
    void healingOneMark() {
        HealSetup setup(specks(5));
        // One spot is there before the search, so it takes row 0 and the five marks take rows 1 to
        // 5.
        setup.spots({heal(0.9F, 0.9F, 0.01F)});
        setup.find();
        setup.settle(250);
        SpotList* list = setup.list();
        const CorvelCore::DustCandidate third = setup.store.dustCandidates()[2];
        // The key is made from a spot with the mark's own place and radius. Healing the mark gives
        // a spot with the same key, so the close-up made for the mark serves the spot too.
        const QString thumb = RollStore::thumbKey(Spot{.x = third.x, .y = third.y, .radius = third.radius, .source = {}});
        QVERIFY(setup.store.spotThumbs().contains(thumb));
        // Row 1 + 2 is one spot plus two marks before it, so this is Speck 3.
        clickRow(list, 1 + 2, Part::heal);
        QCOMPARE(setup.undo.undoActionName(), u"Heal Speck"_s);
        // Still six rows: one mark fewer and one spot more. The new spot is row 1 and the marks
        // now start at row 2.
        QCOMPARE(list->model()->rowCount(), 6);
        QCOMPARE(role(list, 1, SpotListModel::TitleRole), u"Spot 2"_s);
        const QStringList specks{u"Speck 1"_s, u"Speck 2"_s, u"Speck 4"_s, u"Speck 5"_s};
        for (int i = 0; i < 4; ++i) QCOMPARE(role(list, 2 + i, SpotListModel::TitleRole), specks[i]);
        // Nothing has settled since the click, so an image here can only be the one already at
        // hand.
        QVERIFY(!list->model()->index(1).data(SpotListModel::ThumbRole).value<QImage>().isNull());
        QCOMPARE(list->title()->text(), u"Spots (2 healed, 4 marked)"_s);

        // Unmarking leaves the spots alone.
        clickRow(list, 2, Part::unmark);
        QCOMPARE(setup.undo.undoActionName(), u"Unmark Speck"_s);
        QCOMPARE(setup.settings().spots.size(), 2u);
        QCOMPARE(role(list, 2, SpotListModel::TitleRole), u"Speck 2"_s);
    }

    // Clicking a row selects its spot, clicking it again clears it; while
    // zoomed the viewer is asked to go there.
    void selectingAndPanning() {
        HealSetup setup(specks(1));
        setup.spots({heal(0.2F, 0.2F, 0.01F), heal(0.7F, 0.4F, 0.01F)});
        setup.find();
        SpotList* list = setup.list();
        clickRow(list, 1, Part::row);
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(1));
        QVERIFY(list->model()->index(1).data(SpotListModel::SelectedRole).toBool());
        // At the normal zoom selecting a spot must not ask the viewer to move.
        QVERIFY(!setup.store.panRequest());
        QVERIFY(setup.panel()->spotEditor());
        clickRow(list, 1, Part::row);
        QVERIFY(!setup.store.selectedSpot());

        setup.store.setZoom(2.0);
        setup.settle(0);
        clickRow(list, 0, Part::row);
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(0));
        QVERIFY(setup.store.panRequest());
        // Kept so that the next click can be shown to make a new request and not just leave this
        // one in place.
        const auto first = setup.store.panRequest();
        // A mark's row only goes there.
        clickRow(list, 2, Part::row);
        // Row 2 is the mark, after the two spots. It can't be selected, so the spot chosen before
        // stays selected while the viewer moves.
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(0));
        QVERIFY(setup.store.panRequest() != first);
    }

    // Removing spot 2 with spot 5 selected keeps the same spot selected;
    // removing the selected one clears the selection.
    void theOptionsMenu() {
        HealSetup setup;
        setup.spots({heal(0.1F, 0.1F, 0.01F), heal(0.2F, 0.2F, 0.01F), heal(0.3F, 0.3F, 0.01F),
                     heal(0.4F, 0.4F, 0.01F), heal(0.5F, 0.5F, 0.01F)});
        setup.store.setSelectedSpot(4);
        SpotList* list = setup.list();
        // The caller owns the menu that optionsMenu returns, hence the unique_ptr. Each reset
        // below deletes the old menu and takes one built from the current spots.
        std::unique_ptr<QMenu> menu(list->optionsMenu(1));
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), u"Change to Clone"_s);
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->text(), u"Remove"_s);
        items[2]->trigger();
        QCOMPARE(setup.undo.undoActionName(), u"Remove Spot"_s);
        QCOMPARE(setup.settings().spots.size(), 4u);
        // The selection is an index, so removing a spot before it must lower it by one: 4 becomes
        // 3. The x of 0.5 confirms that it still means the same spot.
        QCOMPARE(setup.store.selectedSpot(), std::optional<int>(3));
        QCOMPARE(setup.settings().spots[3].x, 0.5F);
        QCOMPARE(setup.panel()->spotEditor()->title()->text(), u"Spot 4"_s);

        // Row 3 is the selected spot now. Its index must not pass to a neighbour when it is
        // removed, so the selection is cleared.
        menu.reset(list->optionsMenu(3));
        menu->actions()[2]->trigger();
        QVERIFY(!setup.store.selectedSpot());

        menu.reset(list->optionsMenu(0));
        menu->actions()[0]->trigger();
        // A cleared `fill` is what makes a spot a clone; the status and the menu's first item
        // follow from it.
        QVERIFY(!setup.settings().spots[0].fill);
        QCOMPARE(role(list, 0, SpotListModel::StatusRole), u"Cloned"_s);
        menu.reset(list->optionsMenu(0));
        QCOMPARE(menu->actions()[0]->text(), u"Change to Heal"_s);

        // A spot is selected first, so that Clear All has a selection to clear along with the
        // spots.
        clickRow(list, 0, Part::row);
        QTest::mouseClick(list->clearAllButton(), Qt::LeftButton);
        QVERIFY(setup.settings().spots.empty());
        QVERIFY(!setup.store.selectedSpot());
        QCOMPARE(setup.undo.undoActionName(), u"Clear All Spots"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(InspectorHealSpotsTest)
#include "InspectorHealSpotsTest.moc"
