#include <QAbstractItemModelTester>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "app/document/FramesModel.h"
#include "app/document/Roll.h"
#include "app/shell/FilmstripRoles.h"
#include "app/shell/FilmstripView.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/shell/Thumb.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QStandardItemModel> frames(int count, int current) {
    using namespace FilmstripRoles;
    auto model = std::make_unique<QStandardItemModel>();
    for (int i = 0; i < count; ++i) {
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

void makeCurrent(QStandardItemModel& model, int row) {
    for (int i = 0; i < model.rowCount(); ++i)
        model.item(i)->setData(i == row, FilmstripRoles::Current);
}

struct Click {
    int index;
    Qt::KeyboardModifiers modifiers;
    friend bool operator==(const Click&, const Click&) = default;
};

}  // namespace

class StripTest : public QObject {
    Q_OBJECT

private slots:
    void clicksReachTheActionWithTheirModifiers() {
        auto model = frames(12, 7);
        std::vector<Click> clicks;
        FilmstripView::Actions actions;
        actions.click = [&](int i, Qt::KeyboardModifiers m) { clicks.push_back({i, m}); };
        FilmstripView view(model.get(), actions);
        view.resize(1200, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* strip = view.strip();
        auto centre = [&](int row) { return strip->visualRect(model->index(row, 0)).center(); };
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(4));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, centre(0));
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
        QCOMPARE(second.left() - first.right() - 1, 10);
        const QPoint inStrip = view.strip()->viewport()->mapTo(view.strip(), first.topLeft());
        QCOMPARE(inStrip.x(), 14);
        QCOMPARE(inStrip.y(), (150 - Thumb::size().height()) / 2);
    }

    void theLastOf200FramesScrollsIntoView() {
        auto model = frames(200, 0);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        FilmstripView view(model.get(), {});
        view.resize(1200, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* strip = view.strip();
        const QRect visible = strip->viewport()->rect();
        QVERIFY(!visible.contains(strip->visualRect(model->index(199, 0))));
        makeCurrent(*model, 199);
        QCOMPARE(view.currentRow(), 199);
        QVERIFY(visible.contains(strip->visualRect(model->index(199, 0))));
        // The smallest movement: the cell ends at the viewport's right edge.
        QCOMPARE(strip->visualRect(model->index(199, 0)).right(), visible.right());
        makeCurrent(*model, 3);
        QVERIFY(visible.contains(strip->visualRect(model->index(3, 0))));
    }

    void theToolsBarNeedsACurrentFrame() {
        auto model = frames(3, -1);
        FilmstripView view(model.get(), {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.toolsBar()->isVisible());
        makeCurrent(*model, 1);
        QVERIFY(view.toolsBar()->isVisible());
        model->clear();
        QVERIFY(!view.toolsBar()->isVisible());
    }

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
        actions.chooseViewMode = [&](ViewMode m) { chosen << m; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (QToolButton* button : {view.splitButton(), view.afterButton(), view.beforeButton()})
            button->click();
        QTEST(chosen, "chosen");
        QCOMPARE(view.splitButton()->isEnabled(), !locked);
        QCOMPARE(view.splitButton()->property("active").toBool(), shown == ViewMode::split);
        QCOMPARE(view.afterButton()->property("active").toBool(), shown == ViewMode::after);
        QCOMPARE(view.splitButton()->toolTip().endsWith(u" Zoomed in, it goes back to Fit to show it."_s),
                 zoomed && !locked);
        if (locked)
            QCOMPARE(view.beforeButton()->toolTip(),
                     u"Crop and Heal show After only; Before comes back on the Adjust tab."_s);
    }

    void theExportsProgress_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 of 12") << 5 << 12 << 12 << u"Exporting 5/12"_s;
        QTest::newRow("0 of 0") << 0 << 0 << 1 << u"Exporting 0/0"_s;
    }
    void theExportsProgress() {
        QFETCH(int, done);
        QFETCH(int, total);
        auto model = frames(3, 0);
        std::optional<Progress> progress;
        FilmstripView::Actions actions;
        actions.exporting = [&] { return progress; };
        FilmstripView view(model.get(), actions);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.exportBar()->isVisible());
        progress = Progress{done, total};
        view.refreshExport();
        QVERIFY(view.exportBar()->isVisible());
        QCOMPARE(view.exportBar()->value(), done);
        QTEST(view.exportBar()->maximum(), "maximum");
        QTEST(view.exportText()->text(), "text");
        QCOMPARE(view.exportBar()->width(), 120);
        progress.reset();
        view.refreshExport();
        QVERIFY(!view.exportText()->isVisible());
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
            strip->scrollTo(model.index(row, 0));
            QTest::mouseClick(strip->viewport(), Qt::LeftButton, modifiers,
                              strip->visualRect(model.index(row, 0)).center());
        };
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
        click(2, Qt::ShiftModifier);
        QCOMPARE(store.selected(), 2);
        QCOMPARE(selected(), (QList<int>{2, 3, 4, 5, 6, 7}));
        QVERIFY(model.index(4, 0).data(FilmstripRoles::Selected).toBool());

        // Ctrl-clicking a frame of a two-frame selection removes it; the
        // current frame stays.
        click(0, {});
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
        QTest::keyClick(view.strip(), Qt::Key_Right);
        QCOMPARE(store.selected(), 6);
    }
};

QTEST_MAIN(StripTest)
#include "StripTest.moc"
