// The lesson callout: its geometry, the targets it finds, what it draws and
// hides, the announcements a screen reader hears, and the Escape key.
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/preferences/TrainingBubble.h"
#include "app/preferences/TrainingKeys.h"
#include "app/preferences/TrainingLayer.h"
#include "app/preferences/TrainingScroll.h"
#include "app/shell/MainWindow.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PillButton.h"
#include "app/widgets/Training.h"
#include "app/widgets/TrainingTargets.h"
#include "support/ManualClock.h"
#include "support/PanelWindow.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using Edge = TrainingEdge;

// The test-data columns in sides_data carry this enum through Qt's meta-type system. The macro has
// to stand outside any namespace, so it comes before the anonymous one.
Q_DECLARE_METATYPE(TrainingEdge)

namespace {

// The alerts posted while the test's update handler is installed.
QStringList alerts;

// Qt takes a plain function pointer here with no room for context, so the alerts are collected in
// a variable at namespace level that the test clears first.
void recordAlert(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Alert)
        return;
    // The event's object may be null or not a widget; the cast then gives null and the alert is
    // skipped.
    if (auto* widget = qobject_cast<QWidget*>(event->object()))
        alerts << widget->accessibleDescription();
}

// A fixed-size window with a content widget, the lesson layer over it and
// a few tagged controls; a controller over defaults of its own.
struct Scene {
    // The order of the members matters. They are built from top to bottom and destroyed from
    // bottom to top, so the window and the layer inside it go before the controller, which goes
    // before its settings and their folder.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    Training training{defaults, false};
    QWidget window;
    // This and the widgets below belong to the window through their parents, so the raw pointers
    // need no deleting.
    QWidget* content = new QWidget(&window);
    QWidget* filmType = new QWidget(content);
    QWidget* section = new QWidget(content);
    QLineEdit* field = new QLineEdit(content);
    QWidget* viewer = new QWidget(content);
    TrainingLayer* layer = nullptr;

    explicit Scene(QSize size = {1000, 700}) {
        // A fixed size keeps the expected rectangles and the choice of side independent of the
        // window system.
        window.setFixedSize(size);
        content->setGeometry(0, 0, size.width(), size.height());
        // Starting at x = 600 leaves ample room on the left for a bubble 280 wide, so a step that
        // prefers the leading side gets it.
        filmType->setGeometry(600, 100, 200, 24);
        section->setGeometry(500, 300, 260, 300);
        field->setGeometry(10, 10, 100, 24);
        viewer->setGeometry(10, 60, 100, 100);
        // Lets this plain widget take focus, which gives the Escape tests a focused control that
        // is not a text field.
        viewer->setFocusPolicy(Qt::StrongFocus);
        trainingTarget(filmType, TrainingTarget::filmType);
        trainingTarget(section, TrainingTarget::conversion);
        // The layer is a child of the content widget, and the rectangles it reports are in that
        // widget's coordinates. They can be compared directly with the geometries set above.
        layer = new TrainingLayer(training, content);
        window.show();
        window.activateWindow();
        // Focus needs an active window. A failure is only a warning here, so tests that do not
        // depend on focus can still run.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        settle();
    }

    // Lets queued refreshes run.
    void settle() {
        // Pending events run first, so moves and hides have taken effect; the direct refresh then
        // brings the layer up to date even if none was queued.
        QCoreApplication::processEvents();
        layer->refresh();
    }
    // The controller gets its context first and may choose a lesson from it; show then puts up
    // exactly the flow and step the test asks for.
    void open(TrainingFlow flow, int step) {
        training.evaluate({.mode = AppMode::Edit, .tab = 0, .readable = true, .panel = true});
        training.show(flow, step);
        settle();
    }
    // Repeats the context that open uses and changes only the sheet flag, so a difference in the
    // result comes from the sheet alone.
    void setSheet(bool up) {
        training.evaluate({.mode = AppMode::Edit, .tab = 0, .readable = true, .panel = true, .sheet = up});
        settle();
    }
};

// The process's one controller, every lesson unseen and lessons on.
Training& freshLessons() {
    // The shared controller outlives a single test, so lessons seen or switched off earlier would
    // carry over without this reset.
    Training& training = Training::shared();
    training.forgetAll();
    training.setEnabled(true);
    return training;
}

}  // namespace

class TrainingLayerTest : public QObject {
    Q_OBJECT

private slots:
    void ringAndHeaderStrip() {
        // The ring lies 3 px outside its target on each side: 100 − 3 and 50 − 3 for the corner,
        // 40 + 6 and 20 + 6 for the size.
        QCOMPARE(TrainingLayer::ringRect(QRectF(100, 50, 40, 20)), QRectF(97, 47, 46, 26));
        const QRectF strip = TrainingLayer::headerStrip(QRectF(20, 30, 260, 300));
        // The strip is inset 8 px from the left and right and starts 6 px down: 20 + 8 = 28, 30 +
        // 6 = 36 and 260 − 16 = 244, with a height of 28.
        QCOMPARE(strip, QRectF(28, 36, 244, 28));
        QCOMPARE(strip.left(), 20.0 + 8);
        QCOMPARE(strip.right(), 20.0 + 252);
        QCOMPARE(strip.top(), 30.0 + 6);
        QCOMPARE(strip.bottom(), 30.0 + 34);
        QCOMPARE(TrainingLayer::ringRect(strip).size(), QSizeF(250, 34));
        // In a section only 10 wide, the two insets of 8 would leave −6, so the width is held at
        // 1. The height comes down from 28 to 8 in a section 20 high.
        QCOMPARE(TrainingLayer::headerStrip(QRectF(0, 0, 10, 20)), QRectF(8, 6, 1, 8));
    }

    void sides_data() {
        // Taken together, the cases fix an order: the preferred side, then leading, trailing, top
        // and bottom. If none of them has room, the preferred side is kept even though it does not
        // fit.
        QTest::addColumn<Edge>("preferred");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<Edge>("side");
        // In a 1000 × 700 space.
        QTest::newRow("leading fits") << Edge::leading << QRectF(400, 300, 50, 20) << Edge::leading;
        QTest::newRow("near the left: trailing") << Edge::leading << QRectF(20, 300, 50, 20) << Edge::trailing;
        // The target ends at 720 and leaves 280 on its right, which is the bubble's own width with
        // nothing for the gap. There is room both above and below, and top is tried first.
        QTest::newRow("left, wide: top") << Edge::leading << QRectF(20, 300, 700, 20) << Edge::top;
        QTest::newRow("left, wide, high: bottom") << Edge::leading << QRectF(20, 100, 700, 20) << Edge::bottom;
        // With 100 px above the target and 150 below, neither is enough for the bubble.
        QTest::newRow("nothing fits: stays") << Edge::leading << QRectF(20, 100, 700, 450) << Edge::leading;
        QTest::newRow("bottom fits") << Edge::bottom << QRectF(600, 40, 60, 30) << Edge::bottom;
        // Only 700 − 550 = 150 px remain below. Both the left, with 600, and the right, with 340,
        // have room, and leading comes first.
        QTest::newRow("low sync: leading") << Edge::bottom << QRectF(600, 520, 60, 30) << Edge::leading;
        QTest::newRow("low sync on the left: trailing") << Edge::bottom << QRectF(100, 520, 60, 30) << Edge::trailing;
        QTest::newRow("low and wide: top") << Edge::bottom << QRectF(100, 520, 700, 30) << Edge::top;
        QTest::newRow("low, wide, tall: stays below") << Edge::bottom << QRectF(100, 100, 700, 500) << Edge::bottom;
        QTest::newRow("top fits") << Edge::top << QRectF(400, 600, 60, 30) << Edge::top;
        // There are 570 px free below the target, but leading is tried before bottom and fits.
        QTest::newRow("top too high: leading") << Edge::top << QRectF(400, 100, 60, 30) << Edge::leading;
    }
    void sides() {
        QFETCH(Edge, preferred);
        QFETCH(QRectF, target);
        QFETCH(Edge, side);
        QCOMPARE(TrainingLayer::side(preferred, target, QSizeF(1000, 700)), side);
    }

    void placement() {
        // Centred at x = 300 in a 400-wide space, bubble below.
        TrainingLayer::Placement placed =
            TrainingLayer::place(QRectF(290, 40, 20, 20), Edge::bottom, QSizeF(280, 150), QSizeF(400, 600));
        // A bubble 280 wide centred on 300 would run from 160 to 440. The margin of 8 at the right
        // edge pulls it back to 112 to 392. Its top is the target's bottom plus a gap of 12: 60 +
        // 12 = 72.
        QCOMPARE(placed.bubble, QRectF(112, 72, 280, 150));
        QCOMPARE(placed.bubble.right(), 400.0 - 8);
        // The arrow stays on the target's centre although the bubble was shifted. It spans 63 to
        // 73 vertically, so its centre is at 68.
        QCOMPARE(placed.arrow.center(), QPointF(300, 68));
        QCOMPARE(placed.arrow.size(), QSizeF(18, 10));
        // The arrow's direction is the reverse of the bubble's side: a bubble below its target
        // points up.
        QCOMPARE(placed.pointing, Edge::top);
        // The arrow's tip ends 3 px short of the target, its base 1 px in.
        QCOMPARE(placed.arrow.top(), 60.0 + 3);
        QCOMPARE(placed.arrow.bottom(), 72.0 + 1);
        // Centred at x = 385: the arrow stops 14 px from the bubble's corner.
        placed = TrainingLayer::place(QRectF(375, 40, 20, 20), Edge::bottom, QSizeF(280, 150), QSizeF(400, 600));
        // The bubble cannot move right of 112 to 392, so the arrow's centre is held at 392 − 14 =
        // 378 instead of following the target to 385.
        QCOMPARE(placed.arrow.center().x(), 378.0);
        // Leading: the bubble 12 px left of the target, clamped vertically.
        placed = TrainingLayer::place(QRectF(500, 10, 100, 20), Edge::leading, QSizeF(280, 120), QSizeF(1000, 700));
        // The left edge is 500 − 12 − 280 = 208. Centred on y = 20, the bubble would start at −40,
        // so the top margin holds it at 8.
        QCOMPARE(placed.bubble, QRectF(208, 8, 280, 120));
        // The corner distance applies vertically too: the target's centre is at 20, but the arrow
        // may go no higher than 8 + 14 = 22.
        QCOMPARE(placed.arrow.center(), QPointF(492, 22));
        QCOMPARE(placed.arrow.size(), QSizeF(10, 18));
        QCOMPARE(placed.pointing, Edge::trailing);
        // Top and trailing.
        placed = TrainingLayer::place(QRectF(500, 400, 100, 20), Edge::top, QSizeF(280, 100), QSizeF(1000, 700));
        // Nothing is clamped here: 550 − 140 = 410 across, and 400 − 12 − 100 = 288 down.
        QCOMPARE(placed.bubble, QRectF(410, 288, 280, 100));
        QCOMPARE(placed.arrow.center(), QPointF(550, 392));
        placed = TrainingLayer::place(QRectF(100, 400, 100, 20), Edge::trailing, QSizeF(280, 100), QSizeF(1000, 700));
        // The bubble starts 12 px after the target's right edge, 200 + 12 = 212, and is centred on
        // 410, so its top is 410 − 50 = 360.
        QCOMPARE(placed.bubble.topLeft(), QPointF(212, 360));
        QCOMPARE(placed.arrow.center(), QPointF(208, 410));
    }

    void arrowPaths() {
        const QRectF box(0, 0, 18, 10);
        const QPainterPath up = TrainingLayer::arrowPath(box, Edge::top, false);
        // A closed arrow has four elements, because closing the path adds a line back to the
        // start. The open form below has three. In both, element 1 is the tip.
        QCOMPARE(up.elementCount(), 4);
        QCOMPARE(QPointF(up.elementAt(0)), QPointF(0, 10));
        QCOMPARE(QPointF(up.elementAt(1)), QPointF(9, 0));
        QCOMPARE(QPointF(up.elementAt(2)), QPointF(18, 10));
        // The tip moves to the middle of the right side, (10, 9), and the path is left open so
        // that no line is drawn across the base.
        const QPainterPath open = TrainingLayer::arrowPath(QRectF(0, 0, 10, 18), Edge::trailing, true);
        QCOMPARE(open.elementCount(), 3);
        QCOMPARE(QPointF(open.elementAt(1)), QPointF(10, 9));
    }

    void laterTagWinsAndHiddenDropOut() {
        QWidget window;
        window.resize(300, 300);
        auto* page = new QWidget(&window);
        auto* first = new QWidget(page);
        auto* second = new QWidget(page);
        auto* byProperty = new QWidget(&window);
        trainingTarget(first, TrainingTarget::sync);
        trainingTarget(second, TrainingTarget::sync);
        // The tag can also be given by name as a dynamic property instead of through
        // trainingTarget. This widget sits directly in the window, so hiding the page later leaves
        // it visible.
        byProperty->setProperty("trainingTarget", u"camera"_s);
        window.show();
        QCOMPARE(TrainingTargets::find(&window, TrainingTarget::sync), second);
        // With two visible widgets under one tag, the later one is found; hiding it brings the
        // earlier one back.
        second->hide();
        QCOMPARE(TrainingTargets::find(&window, TrainingTarget::sync), first);
        // Neither widget is found now, though first was not hidden itself. A target must be
        // visible, and a hidden parent rules that out.
        page->hide();
        QCOMPARE(TrainingTargets::find(&window, TrainingTarget::sync), nullptr);
        QCOMPARE(TrainingTargets::find(&window, TrainingTarget::camera), byProperty);
        QCOMPARE(TrainingTargets::targetOf(byProperty), TrainingTarget::camera);
        QCOMPARE(TrainingTargets::find(&window, TrainingTarget::saveTo), nullptr);
        // A deleted widget must drop out of the search, so a lookup after this gives null and not
        // a stale pointer.
        delete byProperty;
        QCOMPARE(TrainingTargets::find(&window, TrainingTarget::camera), nullptr);
    }

    void drawsTheStepAtItsTarget() {
        Scene scene;
        // Building the layer draws nothing; it stays hidden until a lesson has a step to show.
        QVERIFY(!scene.training.drawn());
        QVERIFY(scene.layer->isHidden());
        scene.open(TrainingFlow::conversion, 0);
        QCOMPARE(scene.layer->shownTarget(), TrainingTarget::filmType);
        QCOMPARE(scene.layer->targetRect(), QRectF(600, 100, 200, 24));
        QCOMPARE(scene.layer->shownSide(), Edge::leading);
        // The layer reports back to the controller what it drew and where, so other code can ask
        // the controller whether a callout is really on screen.
        QCOMPARE(scene.training.drawn(), (Training::Drawn{TrainingTarget::filmType, QRectF(600, 100, 200, 24)}));
        TrainingBubble* bubble = scene.layer->bubble();
        QVERIFY(bubble->isVisible());
        QCOMPARE(bubble->progressLabel()->text(), u"Conversion · 1 of 5"_s);
        QCOMPARE(bubble->titleLabel()->text(), u"Film type"_s);
        QVERIFY(bubble->skip()->isVisible());
        QCOMPARE(bubble->next()->text(), u"Next"_s);
        QCOMPARE(bubble->accessibleName(), u"Lesson: Conversion, step 1 of 5"_s);
        QCOMPARE(bubble->width(), 280);
        // The bubble ends 12 px before the target, at 588, which agrees with the gap checked in
        // the placement test.
        QCOMPARE(bubble->geometry().x() + bubble->width(), 600 - 12);

        // The first target gone: the section's header strip.
        scene.filmType->hide();
        // The step has a second choice of target. For a whole section the callout marks its header
        // strip, here 500 + 8, 300 + 6, 260 − 16 and 28, and not the full rectangle.
        scene.settle();
        QCOMPARE(scene.layer->shownTarget(), TrainingTarget::conversion);
        QCOMPARE(scene.layer->targetRect(), QRectF(508, 306, 244, 28));

        // Next from the bubble.
        QTest::mouseClick(bubble->next(), Qt::LeftButton);
        QCOMPARE(scene.training.step(), 1);
        // A step with no target shown draws nothing; the lesson stays.
        scene.training.show(TrainingFlow::conversion, 4);
        // Being active and being drawn are separate states: the lesson keeps its place while its
        // target is absent and nothing is on screen.
        scene.settle();
        QVERIFY(!scene.training.drawn());
        QVERIFY(bubble->isHidden());
        QCOMPARE(scene.training.active(), TrainingFlow::conversion);
    }

    void lastStepAndSkip() {
        Scene scene;
        auto* sync = new QWidget(scene.content);
        sync->setGeometry(600, 20, 60, 24);
        trainingTarget(sync, TrainingTarget::sync);
        // Children added after their parent was shown stay hidden until shown themselves, and a
        // hidden widget is not a valid target.
        sync->show();
        // Steps count from 0 in the code and from 1 in the text, so step 2 reads "3 of 3". As the
        // last step it offers Done and no Skip.
        scene.open(TrainingFlow::rollAnalysis, 2);
        TrainingBubble* bubble = scene.layer->bubble();
        QCOMPARE(scene.layer->shownSide(), Edge::bottom);
        QCOMPARE(bubble->progressLabel()->text(), u"Roll Analysis · 3 of 3"_s);
        QVERIFY(bubble->skip()->isHidden());
        QCOMPARE(bubble->next()->text(), u"Done"_s);
        QTest::mouseClick(bubble->next(), Qt::LeftButton);
        QVERIFY(!scene.training.active());
        QVERIFY(scene.training.isSeen(TrainingFlow::rollAnalysis));
        scene.settle();
        QVERIFY(bubble->isHidden());

        scene.open(TrainingFlow::conversion, 0);
        // Skipping on the first step marks the lesson as seen just as finishing it does, and the
        // mark is written to the settings.
        QTest::mouseClick(bubble->skip(), Qt::LeftButton);
        QVERIFY(!scene.training.active());
        QVERIFY(scene.training.isSeen(TrainingFlow::conversion));
        QCOMPARE(scene.defaults.value(u"training.conversion.completed"_s).toBool(), true);
    }

    void sheetHidesAndRestores() {
        Scene scene;
        scene.open(TrainingFlow::conversion, 1);
        auto* base = new QWidget(scene.content);
        base->setGeometry(600, 140, 200, 24);
        trainingTarget(base, TrainingTarget::filmBase);
        base->show();
        // The lesson was already open when this control was added, so the new refresh is what lets
        // the layer find it.
        scene.settle();
        QCOMPARE(scene.layer->shownTarget(), TrainingTarget::filmBase);
        scene.setSheet(true);
        QVERIFY(!scene.training.drawn());
        QVERIFY(scene.layer->isHidden());
        // isHidden looks at the widget's own flag, so the bubble has been hidden itself and does
        // not rely on the hidden layer above it.
        QVERIFY(scene.layer->bubble()->isHidden());
        QCOMPARE(scene.training.active(), TrainingFlow::conversion);
        scene.setSheet(false);
        // The sheet leaves the lesson's position alone, so the callout returns at step 1 and not
        // at the start.
        QCOMPARE(scene.training.step(), 1);
        QCOMPARE(scene.layer->shownTarget(), TrainingTarget::filmBase);
        QVERIFY(scene.layer->bubble()->isVisible());
        QVERIFY(scene.training.drawn());
    }

    void callsFollowAMovedControl() {
        Scene scene;
        scene.open(TrainingFlow::conversion, 0);
        // No direct refresh follows, unlike in settle. The new rectangle can come only from the
        // layer noticing the move and updating by itself.
        scene.filmType->move(620, 200);
        QCoreApplication::processEvents();  // the move schedules a refresh
        QCOMPARE(scene.layer->targetRect(), QRectF(620, 200, 200, 24));
    }

    void switchingOffRemovesTheCallout() {
        Scene scene;
        scene.open(TrainingFlow::conversion, 0);
        QVERIFY(scene.training.drawn());
        // Switching lessons off ends the running one as well as removing its callout, and the
        // choice is stored in the settings.
        scene.training.setEnabled(false);
        scene.settle();
        QVERIFY(!scene.training.active());
        QVERIFY(!scene.training.drawn());
        QVERIFY(scene.layer->bubble()->isHidden());
        QCOMPARE(scene.defaults.value(u"training.enabled"_s).toBool(), false);
    }

    void announcesEachStepOnce() {
        Scene scene;
        QStringList spoken;
        // This replaces the real announcement with a recorder. The description must already be on
        // the bubble when the announcer is called, and the check inside makes sure of that.
        scene.layer->setAnnouncer([&spoken](TrainingFlow flow, int step, QWidget* bubble) {
            spoken << Training::announcement(flow, step);
            QCOMPARE(bubble->accessibleDescription(), spoken.last());
        });
        // Only the addresses of these two are used: they pass as two different frames.
        int one = 0;
        int two = 0;
        // The lesson is not opened by hand here. A negative in the context is enough for the
        // controller to raise the conversion lesson at step 0.
        scene.training.evaluate({.mode = AppMode::Edit, .frame = &one, .negative = true, .readable = true,
                                 .panel = true});
        scene.settle();
        QCOMPARE(scene.training.active(), TrainingFlow::conversion);
        QCOMPARE(spoken, QStringList{Training::announcement(TrainingFlow::conversion, 0)});
        // Another frame on the same step: nothing new.
        scene.training.evaluate({.mode = AppMode::Edit, .frame = &two, .negative = true, .readable = true,
                                 .panel = true});
        // Settling twice shows that neither a new frame nor a repeated refresh speaks the same
        // step again.
        scene.settle();
        scene.settle();
        QCOMPARE(spoken.size(), 1);
        scene.training.next();
        scene.settle();
        // The film base control appears after the lesson has moved on to its step. The count must
        // still go up by exactly one.
        auto* base = new QWidget(scene.content);
        base->setGeometry(600, 140, 200, 24);
        trainingTarget(base, TrainingTarget::filmBase);
        base->show();
        scene.settle();
        QCOMPARE(spoken.size(), 2);
        QCOMPARE(spoken.last(), Training::announcement(TrainingFlow::conversion, 1));
        // Hidden under a sheet and back: spoken again as it comes on screen.
        scene.setSheet(true);
        scene.setSheet(false);
        QCOMPARE(spoken.size(), 3);
    }

    // Without a screen reader nothing is posted; with one, one alert on the
    // bubble carrying the announcement.
    void postsAnAlertOnlyForAScreenReader() {
        alerts.clear();
        // The handler is global to the process, so the previous one is kept and put back below.
        QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAlert);
        QWidget bubble;
        // With the last argument false, not even the description is set on the bubble, so there is
        // nothing left over for a reader to find later.
        Training::announce(TrainingFlow::heal, 2, &bubble, false);
        QCOMPARE(bubble.accessibleDescription(), QString());
        Training::announce(TrainingFlow::heal, 2, &bubble, true);
        QCOMPARE(bubble.accessibleDescription(), Training::announcement(TrainingFlow::heal, 2));
        QAccessible::installUpdateHandler(previous);
        // The bridge drops events while no screen reader is attached.
        if (QAccessible::isActive())
            QCOMPARE(alerts, QStringList{Training::announcement(TrainingFlow::heal, 2)});
        else
            QVERIFY(alerts.size() <= 1);
    }

    // Escape with the callout drawn, and the cases that pass it on.
    void escape_data() {
        // A case counts as a skip when the lesson has ended and is marked as seen; otherwise the
        // lesson must still be running and unmarked.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("skips");
        QTest::newRow("focus in the viewer") << u"viewer"_s << true;
        QTest::newRow("typing in a field") << u"field"_s << false;
        QTest::newRow("ctrl held") << u"ctrl"_s << false;
        QTest::newRow("auto-repeated") << u"repeat"_s << false;
        QTest::newRow("modal dialog up") << u"dialog"_s << false;
        QTest::newRow("clone source set") << u"clone"_s << false;
        QTest::newRow("spot selected") << u"spot"_s << false;
        QTest::newRow("selected spot gone") << u"goneSpot"_s << true;
        QTest::newRow("heal tab, nothing set") << u"heal"_s << true;
        QTest::newRow("callout not drawn") << u"undrawn"_s << false;
        QTest::newRow("other key") << u"other"_s << false;
        QTest::newRow("another window") << u"elsewhere"_s << false;
    }
    void escape() {
        QFETCH(QString, situation);
        QFETCH(bool, skips);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        Scene scene;
        // Built after the scene, so it is destroyed before the window and the controller that it
        // refers to.
        TrainingKeys keys(scene.window, &store, scene.training);
        scene.open(TrainingFlow::conversion, 0);
        if (situation == u"undrawn") {
            // Both have to go, because the step falls back to the section when the film type
            // control is hidden.
            scene.filmType->hide();
            scene.section->hide();
            scene.settle();
            QVERIFY(!scene.training.drawn());
        }
        QVERIFY(scene.training.active());
        if (situation == u"clone" || situation == u"spot" || situation == u"goneSpot" || situation == u"heal")
            store.setInspectorTab(3);
        if (situation == u"clone")
            store.setCloneSource(CorvelCore::Point{0.5f, 0.5f});
        if (situation == u"spot" || situation == u"goneSpot") {
            // One spot on the frame; a selection beyond it selects nothing.
            store.openFolder(fixture.makeRoll(u"roll"_s, {u"a.tif"_s}));
            fixture.jobs.waitForIdle();
            QVERIFY(store.frame() != nullptr);
            CorvelCore::ConversionSettings settings = store.frame()->settings();
            settings.spots.push_back(CorvelCore::Spot{});
            store.frame()->setSettings(settings);
            store.setInspectorTab(3);
            // The frame has a single spot, at index 0. Index 1 lies past the end, so it counts as
            // no selection and Escape still ends the lesson.
            store.setSelectedSpot(situation == u"spot" ? 0 : 1);
        }
        QWidget* focus = situation == u"field" ? static_cast<QWidget*>(scene.field) : scene.viewer;
        focus->setFocus();
        // Guards the field and viewer cases: if focus had not arrived, their results would say
        // nothing about typing.
        QCOMPARE(QApplication::focusWidget(), focus);
        std::unique_ptr<QDialog> dialog;
        if (situation == u"dialog") {
            dialog = std::make_unique<QDialog>(&scene.window);
            // Opened with open and not exec, so the dialog is modal but the test goes on running.
            dialog->setWindowModality(Qt::WindowModal);
            dialog->open();
            QVERIFY(QApplication::activeModalWidget() != nullptr);
        }
        const Qt::KeyboardModifiers modifiers = situation == u"ctrl" ? Qt::ControlModifier : Qt::NoModifier;
        const Qt::Key key = situation == u"other" ? Qt::Key_Space : Qt::Key_Escape;
        // The last argument marks the event as an auto-repeat, as sent while a key is held down.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), situation == u"repeat");
        // Another window: made only now, so that focus stays where it was.
        std::unique_ptr<QWidget> other;
        if (situation == u"elsewhere")
            other = std::make_unique<QWidget>();
        // The event goes straight to the widget and is handled before the call returns, so the
        // result can be checked at once. A modal dialog does not hold back an event sent this way,
        // so the key handling has to notice the dialog itself.
        QApplication::sendEvent(other ? other.get() : scene.viewer, &press);
        QCOMPARE(!scene.training.active().has_value(), skips);
        QCOMPARE(scene.training.isSeen(TrainingFlow::conversion), skips);
    }

    void escapeSentToTheWindowHandle() {
        Scene scene;
        // There is no store here, so Escape must work without a clone source or a spot to ask
        // about.
        TrainingKeys keys(scene.window, nullptr, scene.training);
        scene.open(TrainingFlow::conversion, 0);
        scene.viewer->setFocus();
        // The key goes to the native window and travels through Qt's own dispatch to the focused
        // widget, instead of being handed to that widget directly as in the test above.
        QTest::keyClick(scene.window.windowHandle(), Qt::Key_Escape);
        QVERIFY(!scene.training.active());
        QVERIFY(scene.training.isSeen(TrainingFlow::conversion));
    }

    // The main window feeds the one controller and shows its callout.
    void theMainWindowShowsLessons() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.openFolder(fixture.makeRoll(u"roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s}));
        fixture.jobs.waitForIdle();
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        // The reset must come before the window is built, because building it in capture mode
        // already raises the capture lesson, as the check below shows.
        Training& training = freshLessons();
        PanelWindow shown(fixture, defaults, AppMode::Capture);
        MainWindow& window = *shown;
        QCOMPARE(training.active(), TrainingFlow::capture);
        window.show();
        // The main window gives the controller this callback, through which a lesson can ask for
        // another mode.
        QVERIFY(training.switchMode);
        auto* layer = window.findChild<TrainingLayer*>(u"trainingLayer"_s);
        QVERIFY(layer);
        window.setMode(AppMode::Edit);
        QCOMPARE(training.context().mode, AppMode::Edit);
        QVERIFY(training.active() != TrainingFlow::capture);
        // The step is set directly, so the checks do not depend on which lesson the controller
        // picks for edit mode.
        training.show(TrainingFlow::conversion, 0);
        QCoreApplication::processEvents();
        layer->refresh();
        QCOMPARE(layer->shownTarget(), TrainingTarget::filmType);
        QVERIFY(training.drawn());
        QVERIFY(layer->bubble()->isVisible());
        // A sheet hides the callout.
        store.setShowShortcuts(true);
        QCoreApplication::processEvents();
        layer->refresh();
        QVERIFY(!training.drawn());
        store.setShowShortcuts(false);
        QCoreApplication::processEvents();
        // Leaves the shared controller without a running lesson or marks for the tests that
        // follow.
        training.finish();
        training.forgetAll();
    }

    // A lesson raised for a roll's film goes with the roll: opening a roll
    // of colour negatives after a roll of slides takes the positives lesson
    // off the screen, unmarked, and the negatives raise the conversion
    // lesson.
    void aRollsLessonGoesWithTheRoll() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString slides = fixture.makeRoll(u"slides"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString negatives = fixture.makeRoll(u"negatives"_s, {u"c.tif"_s, u"d.tif"_s});
        // The guesses are stored by full path and must be in place before the folder is opened.
        // The second roll gets none and relies on what the fixture reports by default.
        for (const QString& name : {u"a.tif"_s, u"b.tif"_s})
            fixture.engine.setGuess(slides + u'/' + name, CorvelCore::FilmGuess{CorvelCore::FilmType::slide, true});
        store.openFolder(slides);
        fixture.jobs.waitForIdle();
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        Training& training = freshLessons();
        PanelWindow shown(fixture, defaults, AppMode::Edit);
        MainWindow& window = *shown;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* layer = window.findChild<TrainingLayer*>(u"trainingLayer"_s);
        QTRY_COMPARE(training.active(), std::optional(TrainingFlow::positives));
        QCoreApplication::processEvents();
        layer->refresh();
        QVERIFY(layer->bubble()->isVisible());
        QCOMPARE(layer->shownTarget(), TrainingTarget::filmType);

        store.openFolder(negatives);
        fixture.jobs.waitForIdle();
        QCoreApplication::processEvents();
        // The first lesson must already be gone here, without waiting. It was withdrawn and not
        // completed, so it is not marked and can be raised again for another roll of slides.
        QVERIFY(training.active() != TrainingFlow::positives);
        QVERIFY(!training.isSeen(TrainingFlow::positives));
        // The conversion lesson may take longer to appear, so this check waits for it.
        QTRY_COMPARE(training.active(), std::optional(TrainingFlow::conversion));
        layer->refresh();
        QVERIFY(layer->bubble()->isVisible());
        training.finish();
        training.forgetAll();
    }

    void scrollsTheInspectorToTheSection() {
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"d.conf"_s), QSettings::IniFormat);
        Training training(defaults, false);
        // Time moves only when the test advances this clock, so the delay before scrolling passes
        // without real waiting.
        ManualClock clock;
        QScrollArea area;
        area.resize(300, 200);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* filler = new QLabel(u"filler"_s);
        // 500 px of filler and a section 400 high in an area 200 high put the section out of view
        // and leave room to scroll to it.
        filler->setFixedHeight(500);
        layout->addWidget(filler);
        auto* heal = new QWidget;
        heal->setFixedHeight(400);
        trainingTarget(heal, TrainingTarget::healSection);
        layout->addWidget(heal);
        area.setWidget(column);
        area.show();
        // The layout must have run before the section's position means anything.
        QCoreApplication::processEvents();
        TrainingScroll scroll(area, training, clock);
        const std::optional<int> offset = TrainingScroll::offsetOf(area, TrainingTarget::healSection);
        QVERIFY(offset);
        QCOMPARE(*offset, heal->y());
        QVERIFY(!TrainingScroll::offsetOf(area, TrainingTarget::tone));
        training.show(TrainingFlow::heal, 0);
        // Showing the step does not scroll at once; the animation starts only when the wait has
        // passed.
        QVERIFY(!scroll.animation());
        clock.advance(std::chrono::milliseconds(TrainingScroll::waitMs));
        // The animation may delete itself when it ends or is replaced, so it is held by a pointer
        // that then becomes null.
        QPointer<QPropertyAnimation> animation = scroll.animation();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 250);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutCubic);
        // The scroll bar cannot go past its maximum, so for a section near the end of the column
        // the maximum would be the target instead of the offset.
        QCOMPARE(animation->endValue().toInt(), std::min(*offset, area.verticalScrollBar()->maximum()));
        QCOMPARE(animation->targetObject(), area.verticalScrollBar());
        // The next step scrolls again, to the same section.
        training.next();
        clock.advance(std::chrono::milliseconds(TrainingScroll::waitMs));
        QVERIFY(scroll.animation() != nullptr);
        // A new animation could be given the address of the deleted one, so a null pointer to the
        // old one also counts as proof of a new scroll.
        QVERIFY(scroll.animation() != animation || !animation);
        // A step outside the inspector asks for no scroll.
        training.show(TrainingFlow::capture, 0);
        // The capture lesson's first step leaves no scroll request, so the inspector stays where
        // it is.
        QVERIFY(!training.scrollRequest());
    }
};

#include "support/TestMain.h"
TEST_MAIN(TrainingLayerTest)
#include "TrainingLayerTest.moc"
