/*
 * Checks FilmstripView with simulated clicks and keys, reading back its strip, tools bar,
 * animation, tooltips and accessible texts. Most tests build a small item model with frames(),
 * hand the view an Actions object of lambdas that record calls or return a local variable, and
 * then compare the records. The later ones put a FramesModel and storeFilmstripActions over a
 * RollStore, so a click travels through the store and back to the view. The view reads its state
 * through those actions, so a test that changes a captured local must then trigger a refresh, by a
 * model change or a refresh call. Models, stores and captured locals are declared before the view
 * because it keeps using them until it is destroyed.
 */
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <QToolButton>

#include "app/document/FilmstripRoles.h"
#include "app/document/Frame.h"
#include "app/document/FramesModel.h"
#include "app/document/Roll.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/widgets/EdgeLine.h"
#include "app/widgets/FilmstripView.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/LabelButton.h"
#include "app/widgets/RatingBar.h"
#include "app/widgets/Theme.h"
#include "app/widgets/Thumb.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a model of count rows in which the row equal to current carries the Current role; -1
// matches no row and so gives a strip without a current frame. Rows count from 0 but names and
// numbers from 1: row 0 is f001.tif with Number 1, row 199 is f200.tif with Number 200. The Label
// role is left unset.
std::unique_ptr<QStandardItemModel> frames(int count, int current) {
    using namespace FilmstripRoles;
    auto model = std::make_unique<QStandardItemModel>();
    for (int i = 0; i < count; ++i) {
        // The model takes ownership of the item in appendRow, so nothing here deletes it.
        auto* item = new QStandardItem;
        const QString name = u"f%1.tif"_s.arg(i + 1, 3, 10, QChar(u'0'));
        item->setData(i + 1, Number);
        item->setData(name, Name);
        item->setData(u"/rolls/r1/"_s + name, FilePath);
        item->setData(0, Rating);
        item->setData(i == current, Current);
        item->setData(false, Selected);
        item->setData(false, Offline);
        model->appendRow(item);
    }
    return model;
}

// Moves the Current role by rewriting it on each row in ascending order. QStandardItem reports a
// change only where the value differs, so a move from 0 to 199 sends two changes. The order shows
// in between: going up, no row is current for a moment; going down, as from 199 to 3, two rows
// are.
void makeCurrent(QStandardItemModel& model, int row) {
    for (int i = 0; i < model.rowCount(); ++i)
        model.item(i)->setData(i == row, FilmstripRoles::Current);
}

// One recorded call of the click action. The defaulted equality lets QCOMPARE compare whole
// vectors of clicks, so order, row and modifiers are checked together.
struct Click {
    int index;
    Qt::KeyboardModifiers modifiers;
    friend bool operator==(const Click&, const Click&) = default;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data fills the table
// for its namesake, which then runs once per row. The class has no fields: each test builds what
// it needs as locals, so none relies on another having run before.
class StripTest : public QObject {
    Q_OBJECT

private slots:
    void clicksReachTheActionWithTheirModifiers() {
        auto model = frames(12, 7);
        std::vector<Click> clicks;
        FilmstripView::Actions actions;
        // Stores the row and the modifiers exactly as the view passes them, so the comparison
        // below also fails on an extra or missing call.
        actions.click = [&](int i, Qt::KeyboardModifiers m) { clicks.push_back({i, m}); };
        FilmstripView view(model.get(), actions);
        view.resize(1200, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* strip = view.strip();
        // visualRect answers in viewport coordinates, which is why the clicks go to the viewport
        // and not to the strip. The rectangle is asked for anew on each call, so it follows any
        // scrolling.
        auto centre = [&](int row) { return strip->visualRect(model->index(row, 0)).center(); };
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(4));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, centre(0));
        // This right click on row 1, and the left click in the viewport's top right corner after
        // it, must not reach the action: five clicks leave three records.
        QTest::mouseClick(strip->viewport(), Qt::RightButton, {}, centre(1));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, QPoint(strip->viewport()->width() - 2, 2));
        QCOMPARE(clicks, (std::vector<Click>{{2, Qt::ControlModifier}, {4, Qt::ShiftModifier}, {0, {}}}));
        // The strip keeps no selection of its own.
        QVERIFY(!strip->selectionModel()->hasSelection());
    }

    void cellsSitInTheirBand() {
        auto model = frames(3, 0);
        FilmstripView view(model.get(), {});
        view.resize(1200, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.strip()->height(), 150);
        QCOMPARE(view.toolsBar()->height(), 38);
        const QRect first = view.strip()->visualRect(model->index(0, 0));
        const QRect second = view.strip()->visualRect(model->index(1, 0));
        QCOMPARE(first.size(), Thumb::size());
        // QRect::right() is left + width - 1, so the free pixels between two cells are the
        // difference less one. A cell of width w starting at 0 has its right at w - 1; with a gap
        // of 10 the next starts at w + 10, and w + 10 - (w - 1) - 1 is 10.
        QCOMPARE(second.left() - first.right() - 1, 10);
        // Converts from the viewport to the strip, so that any offset of the viewport inside the
        // strip counts towards the 14 pixel side margin and the vertical centring.
        const QPoint inStrip = view.strip()->viewport()->mapTo(view.strip(), first.topLeft());
        QCOMPARE(inStrip.x(), 14);
        QCOMPARE(inStrip.y(), (150 - Thumb::size().height()) / 2);
    }

    void theLastOf200FramesScrollsIntoView() {
        auto model = frames(200, 0);
        // Watches the model for its whole life and fails the test if its signals or indexes
        // contradict each other, including during the clear and refill below.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        FilmstripView view(model.get(), {});
        view.resize(1200, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* strip = view.strip();
        // The viewport's own rectangle does not move when the strip scrolls; the cells' visual
        // rectangles do. One copy therefore serves every visibility check below.
        const QRect visible = strip->viewport()->rect();
        // Guards the setup: if all 200 cells fitted into the viewport, the scrolling checks would
        // prove nothing.
        QVERIFY(!visible.contains(strip->visualRect(model->index(199, 0))));
        makeCurrent(*model, 199);
        QCOMPARE(view.currentRow(), 199);
        // The strip glides there, eased out over 0.2 s.
        QVariantAnimation* glide = view.scrollAnimation();
        // Read straight after the model change without running the event loop, so the view has to
        // start the glide while it handles the change.
        QCOMPARE(glide->state(), QAbstractAnimation::Running);
        QCOMPARE(glide->duration(), 200);
        QCOMPARE(glide->easingCurve().type(), QEasingCurve::OutCubic);
        // The cell must still be out of sight here; a view that jumped and animated afterwards
        // would fail.
        QVERIFY(!visible.contains(strip->visualRect(model->index(199, 0))));
        // Sets the animation to its end time by hand, so the test neither waits 200 ms nor depends
        // on timer speed.
        glide->setCurrentTime(200);
        QCOMPARE(glide->state(), QAbstractAnimation::Stopped);
        QVERIFY(visible.contains(strip->visualRect(model->index(199, 0))));
        // The smallest movement: the cell ends at the viewport's right edge.
        QCOMPARE(strip->visualRect(model->index(199, 0)).right(), visible.right());
        // Scrolls the other way, to a cell left of the visible part, and again finishes the glide
        // by hand.
        makeCurrent(*model, 3);
        view.scrollAnimation()->setCurrentTime(200);
        QVERIFY(visible.contains(strip->visualRect(model->index(3, 0))));
        // New rows (another roll) scroll at once.
        model->clear();
        // Builds the new roll aside and moves it over row by row. takeRow hands the items out of
        // next and appendRow gives them to the model, so each item has one owner at a time. Row
        // 190 arrives already marked current, with nine rows still to follow, and the view must
        // end up showing it.
        auto next = frames(200, 190);
        while (next->rowCount() > 0)
            model->appendRow(next->takeRow(0));
        QCOMPARE(view.currentRow(), 190);
        // Looks at the same animation object as before: the position has to be reached without a
        // glide, so nothing is finished by hand here.
        QCOMPARE(glide->state(), QAbstractAnimation::Stopped);
        QVERIFY(visible.contains(strip->visualRect(model->index(190, 0))));
    }

    void theToolsBarNeedsACurrentFrame() {
        // With -1 no row is current, although the strip has three frames.
        auto model = frames(3, -1);
        FilmstripView view(model.get(), {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.toolsBar()->isVisible());
        makeCurrent(*model, 1);
        QVERIFY(view.toolsBar()->isVisible());
        // Emptying the model takes the current frame away without any Current role being set to
        // false, so the view must react to the reset itself.
        model->clear();
        QVERIFY(!view.toolsBar()->isVisible());
    }

    // Each row gives the mode shown, two flags, and the modes expected from clicking the three
    // buttons once each. A button whose mode is shown asks for after instead: with split shown,
    // the split button yields after, while the before button still yields before. In the locked
    // row three clicks yield one entry, from the after button.
    void theComparisonButtons_data() {
        QTest::addColumn<ViewMode>("shown");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<QList<ViewMode>>("chosen");  // by split, after, before
        QTest::newRow("after") << ViewMode::after << false << false
                               << QList<ViewMode>{ViewMode::split, ViewMode::after, ViewMode::before};
        QTest::newRow("split lit turns back") << ViewMode::split << false << false
                                              << QList<ViewMode>{ViewMode::after, ViewMode::after, ViewMode::before};
        QTest::newRow("before lit turns back") << ViewMode::before << false << true
                                               << QList<ViewMode>{ViewMode::split, ViewMode::after, ViewMode::after};
        QTest::newRow("locked") << ViewMode::after << true << false << QList<ViewMode>{ViewMode::after};
    }
    void theComparisonButtons() {
        QFETCH(ViewMode, shown);
        QFETCH(bool, locked);
        QFETCH(bool, zoomed);
        auto model = frames(3, 0);
        QList<ViewMode> chosen;
        FilmstripView::Actions actions;
        actions.shownMode = [&] { return shown; };
        actions.locked = [&] { return locked; };
        actions.zoomed = [&] { return zoomed; };
        // Records the request but leaves shown as it is, so all three clicks are judged against
        // the same mode and not against the result of the previous click.
        actions.chooseViewMode = [&](ViewMode m) { chosen << m; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (QToolButton* button : {view.splitButton(), view.afterButton(), view.beforeButton()})
            button->click();
        QTEST(chosen, "chosen");
        // click() does nothing on a disabled button, which is why the locked row expects no entry
        // from split.
        QCOMPARE(view.splitButton()->isEnabled(), !locked);
        QCOMPARE(view.splitButton()->property("active").toBool(), shown == ViewMode::split);
        QCOMPARE(view.afterButton()->property("active").toBool(), shown == ViewMode::after);
        // The hint about Fit is expected just when the view is zoomed and not locked; the leading
        // space shows that it is appended to another sentence.
        QCOMPARE(view.splitButton()->toolTip().endsWith(u" Zoomed in, it goes back to Fit to show it."_s),
                 zoomed && !locked);
        if (locked)
            QCOMPARE(view.beforeButton()->toolTip(),
                     u"Crop and Heal show After only; Before comes back on the Adjust tab."_s);
    }

    // The maximum column differs from total in one row: for 0 of 0 it is 1, because a QProgressBar
    // whose range is 0 to 0 shows a busy indicator instead of an empty bar. Stop is expected while
    // done is below total, so 0/1 waiting has it, and 0/0 and 3/3 do not.
    void theExportsProgress_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stop");
        QTest::newRow("5 of 12") << 5 << 12 << false << 12 << u"Exporting 5/12"_s << true;
        QTest::newRow("0 of 0") << 0 << 0 << false << 1 << u"Exporting 0/0"_s << false;
        QTest::newRow("waiting for memory")
            << 0 << 1 << true << 1 << u"Exporting 0/1 \u2014 waiting for memory"_s << true;
        QTest::newRow("all done") << 3 << 3 << false << 3 << u"Exporting 3/3"_s << false;
    }
    // The bar and text of a running export, what it waits for, and Stop
    // while frames are left.
    void theExportsProgress() {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(bool, waiting);
        QFETCH(bool, stop);
        auto model = frames(3, 0);
        // An empty optional means that no export runs. The lambda returns the current value, so
        // the test steers the view by assigning here and calling refreshExport.
        std::optional<Progress> progress;
        int stops = 0;
        FilmstripView::Actions actions;
        actions.exporting = [&] { return progress; };
        actions.cancelExport = [&] { ++stops; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.exportBar()->isVisible());
        QVERIFY(!view.exportStop()->isVisible());
        // The assignment alone tells the view nothing; the following refresh makes it ask the
        // action again.
        progress = Progress{done, total, waiting};
        view.refreshExport();
        QVERIFY(view.exportBar()->isVisible());
        QCOMPARE(view.exportBar()->value(), done);
        QTEST(view.exportBar()->maximum(), "maximum");
        QTEST(view.exportText()->text(), "text");
        QCOMPARE(view.exportBar()->width(), 120);
        QCOMPARE(view.exportStop()->isVisible(), stop);
        if (stop) {
            QCOMPARE(view.exportStop()->text(), u"Stop"_s);
            // The click counts as one cancel request and leaves progress untouched, so hiding the
            // bar afterwards is the work of the reset and refresh below.
            QTest::mouseClick(view.exportStop(), Qt::LeftButton);
            QCOMPARE(stops, 1);
        }
        progress.reset();
        view.refreshExport();
        QVERIFY(!view.exportText()->isVisible());
        QVERIFY(!view.exportStop()->isVisible());
    }
    // A hairline lies over the tools bar's top edge, taking no room.
    void aDividerTopsTheToolsBar() {
        auto model = frames(3, 0);
        FilmstripView view(model.get(), {});
        view.resize(900, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* line = view.toolsBar()->findChild<EdgeLine*>();
        QVERIFY(line != nullptr);
        // One pixel high at the very top and as wide as the bar. The bar's height staying at 38
        // shows that the line overlays the content and is not laid out as a row.
        QCOMPARE(line->geometry(), QRect(0, 0, view.toolsBar()->width(), 1));
        QCOMPARE(line->palette().color(QPalette::Window), Theme::stroke());
        QCOMPARE(view.toolsBar()->height(), 38);
    }

    void theOrientationButtonsTurnAndMirror() {
        auto model = frames(3, 0);
        QList<int> turns;
        int mirrors = 0;
        FilmstripView::Actions actions;
        // The argument is the direction in quarter turns: -1 is left, +1 is right.
        actions.rotate = [&](int d) { turns << d; };
        actions.flipHorizontal = [&] { ++mirrors; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.turnLeftButton()->click();
        view.turnRightButton()->click();
        view.mirrorButton()->click();
        QCOMPARE(turns, (QList<int>{-1, +1}));
        QCOMPARE(mirrors, 1);
        QCOMPARE(view.turnLeftButton()->toolTip(),
                 u"Turns this frame a quarter turn left. Ctrl+[ turns every selected frame."_s);
        QCOMPARE(view.turnRightButton()->toolTip(),
                 u"Turns this frame a quarter turn right. Ctrl+] turns every selected frame."_s);
        QVERIFY(view.mirrorButton()->toolTip().startsWith(u"Mirrors this frame left to right: "_s));
        // The shared symbol buttons, named by the symbol table.
        QCOMPARE(view.turnLeftButton()->accessibleName(), u"Rotate left"_s);
        QCOMPARE(view.turnRightButton()->accessibleName(), u"Rotate right"_s);
        QCOMPARE(view.mirrorButton()->accessibleName(), u"Flip horizontal"_s);
        QVERIFY(qobject_cast<IconButton*>(view.mirrorButton()) != nullptr);
        // The order along the bar: comparison, orientation, stars, labels.
        auto x = [&](QWidget* w) { return w->mapTo(view.toolsBar(), QPoint()).x(); };
        QVERIFY(x(view.beforeButton()) < x(view.turnLeftButton()));
        QVERIFY(x(view.turnLeftButton()) < x(view.turnRightButton()));
        QVERIFY(x(view.turnRightButton()) < x(view.mirrorButton()));
        QVERIFY(x(view.mirrorButton()) < x(view.ratingBar()));
        QVERIFY(x(view.ratingBar()) < x(view.labelButton(ColorLabel::red)));
        QVERIFY(x(view.labelButton(ColorLabel::blue)) < x(view.labelButton(ColorLabel::purple)));
        // Without actions the buttons do nothing.
        FilmstripView bare(model.get(), {});
        // These clicks have no expected result beyond returning normally: the view has to cope
        // with actions that were never set. click() works although this view is never shown.
        bare.turnLeftButton()->click();
        bare.mirrorButton()->click();
        bare.ratingBar()->star(2)->click();
        bare.labelButton(ColorLabel::red)->click();
    }

    // Stars count from 1. A star equal to the present rating sends 0, any other sends its own
    // number: rating 5 with star 3 sends 3, rating 3 with star 3 sends 0.
    void aStarSetsItsRatingOrClearsIt_data() {
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("star");
        QTest::addColumn<int>("set");
        QTest::newRow("third star of 3 clears") << 3 << 3 << 0;
        QTest::newRow("third star of 5") << 5 << 3 << 3;
        QTest::newRow("first star of none") << 0 << 1 << 1;
        QTest::newRow("top star of 5 clears") << 5 << 5 << 0;
    }
    void aStarSetsItsRatingOrClearsIt() {
        QFETCH(int, rating);
        QFETCH(int, star);
        auto model = frames(3, 0);
        QList<int> given;
        FilmstripView::Actions actions;
        actions.rating = [&] { return rating; };
        // Only records the value and does not change rating, so the owner's answer stays the old
        // one. After star 3 on a rating of 5, given is {3} and the bar must still show 5.
        actions.setRating = [&](int r) { given << r; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.ratingBar()->rating(), rating);
        view.ratingBar()->star(star)->click();
        QFETCH(int, set);
        QCOMPARE(given, QList<int>{set});
        // The bar shows what the owner says, not the click.
        QCOMPARE(view.ratingBar()->rating(), rating);
    }

    void aLabelButtonPassesItsLabel() {
        auto model = frames(3, 0);
        QList<ColorLabel> toggled;
        FilmstripView::Actions actions;
        actions.toggleLabel = [&](ColorLabel l) { toggled << l; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QList<ColorLabel> all{ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue,
                                    ColorLabel::purple};
        for (ColorLabel label : all) {
            // A real mouse click in the middle of the button, where other tests use click(), so
            // the small 13 by 13 area itself has to take the mouse.
            QTest::mouseClick(view.labelButton(label), Qt::LeftButton);
            QCOMPARE(view.labelButton(label)->size(), QSize(13, 13));
        }
        // Compares the whole list, so each button must send its own label exactly once and in the
        // order clicked.
        QCOMPARE(toggled, all);
        QCOMPARE(view.labelButton(ColorLabel::red)->accessibleName(), u"Red label"_s);
        QCOMPARE(view.labelButton(ColorLabel::purple)->accessibleName(), u"Purple label"_s);
        QCOMPARE(view.labelButton(ColorLabel::yellow)->toolTip(), FilmstripView::labelHelp(ColorLabel::yellow));
    }

    // The help text names a key for red and blue, but for purple it leaves the bracket out
    // altogether.
    void theLabelHelpNamesTheKey() {
        QCOMPARE(FilmstripView::labelHelp(ColorLabel::red),
                 u"Gives this frame a red label (key 6); click again to remove it. The Library can filter by label."_s);
        QCOMPARE(FilmstripView::labelHelp(ColorLabel::blue),
                 u"Gives this frame a blue label (key 9); click again to remove it. The Library can filter by label."_s);
        QCOMPARE(FilmstripView::labelHelp(ColorLabel::purple),
                 u"Gives this frame a purple label; click again to remove it. The Library can filter by label."_s);
    }

    void theRingMarksTheCarriedLabelOnly() {
        auto model = frames(3, 0);
        // Stands in for the owner's label; the view learns of a change when it next asks the label
        // action.
        std::optional<ColorLabel> carried = ColorLabel::blue;
        FilmstripView::Actions actions;
        actions.label = [&] { return carried; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The ring lies over the circle's left edge; the middle is the fill.
        auto ringed = [&](ColorLabel label) {
            // Draws the button into an image and judges it by two pixels at half height, one
            // column 1 and one in the middle. For a 13 by 13 image these are (1, 6) and (6, 6).
            // The answer is 1 for a ring, 0 for none, and -1 if the colours fit neither case, so a
            // wrongly drawn button fails both expectations.
            const QImage face = view.labelButton(label)->grab().toImage();
            const QColor edge = face.pixelColor(1, face.height() / 2);
            const QColor middle = face.pixelColor(face.width() / 2, face.height() / 2);
            const QColor fill = colorLabelColor(label);
            // Adds up the differences of the three channels and accepts less than 40, which leaves
            // room for blended edge pixels. Against white, (245, 245, 245) differs by 30 and
            // passes, while (240, 240, 240) differs by 45 and does not.
            auto near = [](QColor a, QColor b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                           std::abs(a.blue() - b.blue()) < 40;
            };
            if (!near(middle, fill))
                return -1;  // not drawn as expected
            if (near(edge, Qt::white))
                return 1;
            return near(edge, fill) ? 0 : -1;
        };
        QCOMPARE(ringed(ColorLabel::blue), 1);
        QCOMPARE(ringed(ColorLabel::red), 0);
        QVERIFY(view.labelButton(ColorLabel::blue)->isChecked());
        carried = ColorLabel::red;
        // The model change is what makes the view ask again, so carried has to be set before it.
        // The ring must then move from blue to red.
        model->item(0)->setData(u"red"_s, FilmstripRoles::Label);
        QCOMPARE(ringed(ColorLabel::red), 1);
        QCOMPARE(ringed(ColorLabel::blue), 0);
        QVERIFY(!view.labelButton(ColorLabel::blue)->isChecked());
        carried.reset();
        // Here nothing in the model changes, so the view has to be told to read the label again.
        view.refreshMarks();
        for (ColorLabel label : {ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue,
                                 ColorLabel::purple})
            QCOMPARE(ringed(label), 0);
    }

    void theStarsAndLabelsShowTheStoresCurrentFrame() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.openFolder(fixture.makeRoll(u"roll"_s, {u"a.tif"_s, u"b.tif"_s}));
        // The frames may arrive after openFolder has returned, so the test waits up to five
        // seconds for the roll to exist and hold both files before it touches them.
        QVERIFY(QTest::qWaitFor([&] { return store.roll() && store.roll()->frames().size() == 2; }, 5000));
        store.select(1);
        QVERIFY(store.frame());
        // Rating and label are set before the view exists, so the first checks show that it reads
        // them when it is built. The later setRating shows that it also follows a change while
        // open, without being shown.
        store.frame()->setRating(4);
        store.frame()->setLabel(ColorLabel::green);
        FramesModel model(store);
        FilmstripView view(&model, storeFilmstripActions(store));
        QCOMPARE(view.ratingBar()->rating(), 4);
        QVERIFY(view.labelButton(ColorLabel::green)->carried());
        QVERIFY(!view.labelButton(ColorLabel::red)->carried());
        store.frame()->setRating(2);
        QCOMPARE(view.ratingBar()->rating(), 2);
    }

    // A cell's accessible element is named by the file and tells its label
    // dot's name; a cell without a label tells nothing more.
    void theCellsTellTheirLabels() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.openFolder(fixture.makeRoll(u"dots"_s, {u"a.tif"_s, u"b.tif"_s}));
        QVERIFY(QTest::qWaitFor([&] { return store.roll() && store.roll()->frames().size() == 2; }, 5000));
        store.roll()->frames()[1]->setLabel(ColorLabel::green);
        FramesModel model(store);
        FilmstripView view(&model, storeFilmstripActions(store));
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(view.strip());
        QVERIFY(strip && strip->tableInterface());
        // Asks the accessible table for the cell anew on each call and joins name and description
        // with a slash. A cell without a label gives "a.tif / " with nothing after the slash, and
        // a missing element gives "(none)", so the two cannot be confused.
        const auto cell = [&](int row) {
            QAccessibleInterface* element = strip->tableInterface()->cellAt(row, 0);
            return element ? element->text(QAccessible::Name) + u" / "_s + element->text(QAccessible::Description)
                           : u"(none)"_s;
        };
        QCOMPARE(cell(0), u"a.tif / "_s);
        QCOMPARE(cell(1), u"b.tif / Green label"_s);
        // Changes the label after the strip has been queried once, so a description kept from the
        // first query would fail.
        store.roll()->frames()[0]->setLabel(ColorLabel::purple);
        QCOMPARE(cell(0), u"a.tif / Purple label"_s);
    }

    // The tools bar's stars and label dots rate and label the current frame
    // through the store; the star of the frame's rating clears it.
    void theStarsAndLabelsRateAndLabelTheCurrentFrame() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.openFolder(fixture.makeRoll(u"marks"_s, {u"a.tif"_s, u"b.tif"_s}));
        QVERIFY(QTest::qWaitFor([&] { return store.roll() && store.roll()->frames().size() == 2; }, 5000));
        store.select(1);
        FramesModel model(store);
        FilmstripView view(&model, storeFilmstripActions(store));
        view.ratingBar()->star(3)->click();
        QCOMPARE(store.frame()->rating(), 3);
        QCOMPARE(view.ratingBar()->rating(), 3);
        // The same star a second time: the rating is now 3, so the click sends 0.
        view.ratingBar()->star(3)->click();
        QCOMPARE(store.frame()->rating(), 0);
        view.labelButton(ColorLabel::blue)->click();
        QCOMPARE(store.frame()->label(), std::optional(ColorLabel::blue));
        view.labelButton(ColorLabel::blue)->click();
        QCOMPARE(store.frame()->label(), std::nullopt);
        // The other frame keeps its rating of 0, so the clicks touched the current frame and not
        // the first one.
        QCOMPARE(store.roll()->frames()[0]->rating(), 0);
    }

    void clicksOnTheStoresFramesSelectWithTheirModifiers() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QStringList names;
        for (int i = 1; i <= 10; ++i)
            names << u"f%1.tif"_s.arg(i, 2, 10, QChar(u'0'));
        store.openFolder(fixture.makeRoll(u"roll"_s, names));
        QVERIFY(QTest::qWaitFor([&] { return store.roll() && store.roll()->frames().size() == 10; }, 5000));
        FramesModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FilmstripView view(&model, storeFilmstripActions(store));
        view.resize(1600, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            QListView* strip = view.strip();
            // A cell must lie inside the viewport to be clicked, and its rectangle is valid only
            // for the present scroll position. Hence the scroll comes first and the rectangle is
            // read after it.
            strip->scrollTo(model.index(row, 0));
            QTest::mouseClick(strip->viewport(), Qt::LeftButton, modifiers,
                              strip->visualRect(model.index(row, 0)).center());
        };
        // Walks the rows in ascending order and keeps those whose file is in the store's
        // selection, so the result can be compared as a list whatever order the selection itself
        // has.
        auto selected = [&] {
            QList<int> rows;
            for (int row = 0; row < model.rowCount(); ++row)
                if (store.selection().contains(store.roll()->frames()[std::size_t(row)]->file()))
                    rows << row;
            return rows;
        };

        // Shift-clicking the third cell while the eighth frame is current.
        click(7, {});
        QCOMPARE(store.selected(), 7);
        QCOMPARE(view.currentRow(), 7);
        // The range runs from the frame that was current, 7, to the clicked one, both included,
        // and the clicked frame becomes current.
        click(2, Qt::ShiftModifier);
        QCOMPARE(store.selected(), 2);
        QCOMPARE(selected(), (QList<int>{2, 3, 4, 5, 6, 7}));
        QVERIFY(model.index(4, 0).data(FilmstripRoles::Selected).toBool());

        // Ctrl-clicking a frame of a two-frame selection removes it; the
        // current frame stays.
        click(0, {});
        // A plain click first reduces the selection to row 0. The Ctrl-click then adds row 5 and
        // makes it current, which sets up the removal of the other frame below.
        click(5, Qt::ControlModifier);
        QCOMPARE(store.selected(), 5);
        QCOMPARE(selected(), (QList<int>{0, 5}));
        click(0, Qt::ControlModifier);
        QCOMPARE(selected(), (QList<int>{5}));
        QCOMPARE(store.selected(), 5);
        // Ctrl-clicking the only selected frame keeps it.
        click(5, Qt::ControlModifier);
        QCOMPARE(selected(), (QList<int>{5}));

        // The arrow keys step.
        view.strip()->setFocus();
        // Row 5 is current and alone in the selection at this point, so one step to the right
        // leads to 6.
        QTest::keyClick(view.strip(), Qt::Key_Right);
        QCOMPARE(store.selected(), 6);
    }
};

#include "support/TestMain.h"
// The test class is declared in a source file and uses Q_OBJECT, so its moc output has to be
// included at the end, after the class is complete.
TEST_MAIN(StripTest)
#include "StripTest.moc"
