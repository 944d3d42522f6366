/*
 * Moves the drag handles and clicks the pane buttons of a real MainWindow, then checks the panel
 * widths and flags that end up in its LayoutStore. Mouse events sent to a handle's hit area change
 * the store's current layout; the tests read the outcome from that layout and from the JSON saved
 * under "layout" in a settings file. The width arithmetic and the button texts come from static
 * functions, tested by table without a window. A HandlesWindow keeps its settings in a temporary
 * directory, so widths saved in one test don't reach the next.
 */
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ResizeHandle.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PaneButton.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using Pane = PaneButton::Pane;

namespace {

// A window in Edit over the fixture's store, with a layout and defaults of
// its own.
struct HandlesWindow {
    // Members are built in this order and destroyed in reverse: defaults needs the path from dir,
    // and layout needs defaults and the fixture's dialogs. The window comes last so that it goes
    // before the store, layout and defaults it was handed.
    StoreFixture fixture;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    std::unique_ptr<MainWindow> window;

    HandlesWindow() {
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return false; },
                .catalogFolder = [] { return QString(); },
                .frames = nullptr,
                .filmstrip = {},
            },
            AppMode::Edit, false);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    ResizeHandle* handle(const QString& name) const { return window->findChild<ResizeHandle*>(name); }

    // The widths stored under "layout".
    std::pair<double, double> stored() {
        defaults.sync();
        const QJsonObject json = QJsonDocument::fromJson(defaults.value(u"layout"_s).toByteArray()).object();
        // The fallback -1 is no possible width: with nothing saved, or a key missing, the pair
        // holds -1 and a comparison with a real width fails.
        return {json.value(u"sidebarWidth"_s).toDouble(-1), json.value(u"inspectorWidth"_s).toDouble(-1)};
    }
};

// sendEvent delivers the event before it returns, so a test can read the new layout right after a
// drag without running the event loop. The last argument is the button state after the event: left
// held for a press or move, none for the release.
void send(QWidget* target, QEvent::Type type, QPointF local, QPointF scene, Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, scene, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A drag of the handle's hit area by `dx` px, in steps, measured in window
// coordinates from where it began.
void drag(ResizeHandle* handle, const QList<double>& steps) {
    QWidget* hit = handle->hitArea();
    const QPointF local(4, 50);
    // Taken once, before the press. The handle travels with the panel's edge as the width changes,
    // so mapping again between steps would mix that travel into the distance.
    const QPointF scene = hit->mapTo(hit->window(), local);
    send(hit, QEvent::MouseButtonPress, local, scene, Qt::LeftButton);
    // Steps are offsets from the press, not increments: {10, 30, 50} ends 50 px away, not 90.
    for (double dx : steps)
        send(hit, QEvent::MouseMove, local + QPointF(dx, 0), scene + QPointF(dx, 0), Qt::LeftButton);
    // The release repeats the last offset, so it adds no movement of its own. Without steps the
    // drag is a press and release on the spot.
    const double last = steps.isEmpty() ? 0 : steps.last();
    send(hit, QEvent::MouseButtonRelease, local + QPointF(last, 0), scene + QPointF(last, 0), Qt::NoButton);
}

}  // namespace

class TopBarHandlesTest : public QObject {
    Q_OBJECT

private slots:
    // The new width is the base plus the distance, or minus it for a panel that grows to the left,
    // made whole and held in the range. For instance 230 + 21.5 = 251.5 gives 252, and 230 - 57.6
    // = 172.4 is raised to 180. A leftward drag of 40 on the right panel adds: 320 + 40 = 360.
    void aDragWritesAWholeWidthWithinTheRange_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("growsRight");
        QTest::addColumn<double>("width");
        QTest::newRow("sidebar 230 + 50") << 230.0 << 50.0 << true << 280.0;
        QTest::newRow("right panel 320 dragged 50 right, held at 280") << 320.0 << 50.0 << false << 280.0;
        QTest::newRow("right panel dragged left grows") << 320.0 << -40.0 << false << 360.0;
        QTest::newRow("172.4 held at 180") << 230.0 << -57.6 << true << 180.0;
        QTest::newRow("251.5 rounds up") << 230.0 << 21.5 << true << 252.0;
        QTest::newRow("251.4 rounds down") << 230.0 << 21.4 << true << 251.0;
        QTest::newRow("past the upper bound") << 230.0 << 500.0 << true << 400.0;
    }
    void aDragWritesAWholeWidthWithinTheRange() {
        QFETCH(double, base);
        QFETCH(double, distance);
        QFETCH(bool, growsRight);
        const auto range = growsRight ? ResizeHandle::Range{180, 400} : ResizeHandle::Range{280, 480};
        QTEST(ResizeHandle::dragWidth(base, distance, range, growsRight), "width");
    }

    void theWindowsHandlesResizeTheirPanels() {
        HandlesWindow w;
        ResizeHandle* sidebar = w.handle(u"sidebarHandle"_s);
        ResizeHandle* right = w.handle(u"inspectorHandle"_s);
        QVERIFY(sidebar && right);
        QVERIFY(sidebar->hitArea()->isVisible());
        QCOMPARE(sidebar->hitArea()->width(), 9);
        QCOMPARE(sidebar->hitArea()->cursor().shape(), Qt::SizeHorCursor);
        QCOMPARE(sidebar->hitArea()->toolTip(), u"Drag to resize the panel; double-click for its standard width."_s);

        drag(sidebar, {10, 30, 50});
        QCOMPARE(w.layout.current().sidebarWidth, 280.0);
        QCOMPARE(w.stored().first, 280.0);
        // Dragging right narrows this panel: 320 - 50 = 270, held at its lower bound of 280.
        drag(right, {50});
        QCOMPARE(w.layout.current().inspectorWidth, 280.0);
        QCOMPARE(w.stored().second, 280.0);

        // Past the bound and back: no drift, the width follows the pointer.
        drag(sidebar, {200, 400, 150, 60});
        // Counted from the width at the press: 280 + 60 = 340. Had the clamped 400 become a new
        // base on the way, the steps back would have ended elsewhere.
        QCOMPARE(w.layout.current().sidebarWidth, 340.0);
        QVERIFY(!sidebar->dragStart().has_value());

        // Under a pixel is no drag.
        QSignalSpy changes(&w.layout, &LayoutStore::currentChanged);
        // 340 - 0.6 = 339.4 would round to 339, so the unchanged 340 shows that the small movement
        // was ignored, not rounded away.
        drag(sidebar, {0.4, -0.6});
        QCOMPARE(changes.count(), 0);
        QCOMPARE(w.layout.current().sidebarWidth, 340.0);

        // A double-click gives the standard width, also saved.
        QTest::mouseDClick(sidebar->hitArea(), Qt::LeftButton);
        QCOMPARE(w.layout.current().sidebarWidth, 230.0);
        QTest::mouseDClick(right->hitArea(), Qt::LeftButton);
        QCOMPARE(w.layout.current().inspectorWidth, 320.0);
        QCOMPARE(w.stored(), std::make_pair(230.0, 320.0));
    }

    void aHiddenPanelTakesItsHandleAlong() {
        HandlesWindow w;
        ResizeHandle* sidebar = w.handle(u"sidebarHandle"_s);
        PanelLayout hidden = w.layout.current();
        hidden.showSidebar = false;
        hidden.showInspector = false;
        w.layout.setCurrent(hidden);
        QVERIFY(!sidebar->hitArea()->isVisible());
        // findChild finds hidden widgets as well, so the handle is still there to ask.
        QVERIFY(!w.handle(u"inspectorHandle"_s)->hitArea()->isVisible());
        hidden.showSidebar = true;
        w.layout.setCurrent(hidden);
        QVERIFY(sidebar->hitArea()->isVisible());
        // Back in view, the hit area must share its centre column with the handle.
        QCOMPARE(sidebar->hitArea()->geometry().center().x(), sidebar->geometry().center().x());
    }

    // Label and help name what a click would do, so a shown pane reads Hide and a hidden one Show.
    // The symbol depends on the pane alone.
    void paneButtonsSayWhatAClickDoes_data() {
        QTest::addColumn<Pane>("pane");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("symbol");
        const QString tab = u". Tab hides or shows both side panels."_s;
        QTest::newRow("sidebar shown") << Pane::sidebar << true << u"Hide Sidebar"_s
                                       << u"Hide the sidebar (Ctrl+Alt+S)"_s + tab << u"sidebar.left"_s;
        QTest::newRow("sidebar hidden") << Pane::sidebar << false << u"Show Sidebar"_s
                                        << u"Show the sidebar (Ctrl+Alt+S)"_s + tab << u"sidebar.left"_s;
        QTest::newRow("inspector shown") << Pane::inspector << true << u"Hide Inspector"_s
                                         << u"Hide the inspector (Ctrl+Alt+I)"_s + tab << u"sidebar.right"_s;
        QTest::newRow("inspector hidden") << Pane::inspector << false << u"Show Inspector"_s
                                          << u"Show the inspector (Ctrl+Alt+I)"_s + tab << u"sidebar.right"_s;
    }
    void paneButtonsSayWhatAClickDoes() {
        QFETCH(Pane, pane);
        QFETCH(bool, shown);
        PanelLayout layout;
        (pane == Pane::sidebar ? layout.showSidebar : layout.showInspector) = shown;
        const PaneButton::Look look = PaneButton::look(pane, layout);
        QTEST(look.label, "label");
        QTEST(look.help, "help");
        QTEST(look.symbol, "symbol");
    }

    void aPaneButtonFlipsOnlyItsOwnFlag() {
        HandlesWindow w;
        PanelLayout start = w.layout.current();
        // A width other than the standard 230, and further fields set, so that a button writing
        // back anything but the current layout with its own flag flipped is noticed in the
        // comparisons below.
        start.sidebarWidth = 250;
        start.showFilmstrip = false;
        start.sections[u"tone"_s] = false;
        w.layout.setCurrent(start);
        auto* sidebarPane = w.window->findChild<PaneButton*>(u"sidebarPane"_s);
        QVERIFY(sidebarPane);
        QCOMPARE(sidebarPane->accessibleName(), u"Hide Sidebar"_s);
        QSignalSpy changes(&w.layout, &LayoutStore::currentChanged);
        QTest::mouseClick(sidebarPane, Qt::LeftButton);
        // One click must be one change, whatever the number of fields in the layout.
        QCOMPARE(changes.count(), 1);
        PanelLayout expected = start;
        expected.showSidebar = false;
        QCOMPARE(w.layout.current(), expected);

        auto* inspectorPane = w.window->findChild<PaneButton*>(u"inspectorPane"_s);
        QVERIFY(inspectorPane);
        QTest::mouseClick(inspectorPane, Qt::LeftButton);
        QCOMPARE(changes.count(), 2);
        expected.showInspector = false;
        QCOMPARE(w.layout.current(), expected);
        w.defaults.sync();
        const QJsonObject saved = QJsonDocument::fromJson(w.defaults.value(u"layout"_s).toByteArray()).object();
        // The fallback is true, so a missing key fails the check instead of passing for a hidden
        // panel.
        QCOMPARE(saved.value(u"showInspector"_s).toBool(true), false);
        QCOMPARE(saved.value(u"showSidebar"_s).toBool(true), false);
    }
};

#include "support/TestMain.h"
TEST_MAIN(TopBarHandlesTest)
#include "TopBarHandlesTest.moc"
