// The pointer feed of the zoomed viewer's overlay: what the pointer view
// sends for presses, drags, releases and leaving, in document points, and
// the feed's queue and count.
#include <QMouseEvent>
#include <QTest>

#include "app/viewer/OverlayPointerView.h"
#include "app/viewer/PointerFeed.h"

using Event = PointerFeed::Event;
using Kind = PointerFeed::Event::Kind;

namespace {

// The position is in the widget's own coordinates; turning it into document points is the view's
// work, which the tests check.
void sendToFeed(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A drag from `from` to `to` and release there.
void dragOnFeed(QWidget* widget, QPointF from, QPointF to) {
    sendToFeed(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move changes no button, so the drag shows only in the buttons held.
    sendToFeed(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendToFeed(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

class ZoomFeedTest : public QObject {
    Q_OBJECT

  private slots:
    void aDragIsDownHoverDragUp_data() {
        QTest::addColumn<double>("magnification");
        QTest::addColumn<double>("scale");
        QTest::newRow("at 100 %") << 1.0 << 1.0;
        // The mouse goes to twice the document point: (12, 15) is sent as (24, 30) and must come
        // back from the queue as (12, 15).
        QTest::newRow("at 200 %: document points") << 2.0 << 2.0;
    }
    void aDragIsDownHoverDragUp() {
        QFETCH(double, magnification);
        QFETCH(double, scale);
        PointerFeed feed;
        OverlayPointerView view(feed);
        view.setMagnification(magnification);
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Draining empties the queue but leaves the count, which is why the count is read
        // separately below and compared as a difference.
        feed.drain();  // the pointer entering as the window appeared
        int told = 0;
        connect(&feed, &PointerFeed::countChanged, this, [&] { ++told; });
        const int before = feed.count();
        dragOnFeed(&view, QPointF(10, 10) * scale, QPointF(12, 15) * scale);
        // Three mouse events make four feed events: the move with the button held gives a hover
        // and then a drag at the same point. The comparison covers the order too.
        const std::vector<Event> expected{{Kind::down, QPointF(10, 10)},
                                          {Kind::hover, QPointF(12, 15)},
                                          {Kind::drag, QPointF(12, 15)},
                                          {Kind::up, QPointF(12, 15)}};
        QCOMPARE(feed.queue(), expected);
        QCOMPARE(feed.count(), before + 4);
        // The signal comes once for every event queued, so the single move accounts for two of the
        // four.
        QCOMPARE(told, 4);
    }

    void leavingSendsAHoverWithoutAPoint() {
        PointerFeed feed;
        OverlayPointerView view(feed);
        view.resize(200, 200);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Entry events from showing and activating the window would otherwise stand ahead of the
        // two expected hovers.
        feed.drain();
        sendToFeed(&view, QEvent::MouseMove, QPointF(30, 40), Qt::NoButton, Qt::NoButton);
        // A leave event carries no position, so the feed gets a hover whose point is empty,
        // telling its reader that the pointer is gone.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        const std::vector<Event> expected{{Kind::hover, QPointF(30, 40)}, {Kind::hover, std::nullopt}};
        QCOMPARE(feed.queue(), expected);
    }

    void aDrainTakesTheQueueAndKeepsTheCount() {
        PointerFeed feed;
        // Sent straight to the feed, with no view, so the queue and count are tested alone.
        feed.send({Kind::down, QPointF(1, 2)});
        feed.send({Kind::up, QPointF(1, 2)});
        const std::vector<Event> taken = feed.drain();
        QCOMPARE(taken.size(), 2u);
        // Events come out in the order they were sent.
        QCOMPARE(taken.front().kind, Kind::down);
        QVERIFY(feed.queue().empty());
        // The count is a running total of events sent, not the length of the queue: it stays at 2
        // after the drain and goes to 3 with the next send.
        QCOMPARE(feed.count(), 2);
        // Sending while handling goes into the new queue.
        feed.send({Kind::hover, std::nullopt});
        QCOMPARE(feed.queue().size(), 1u);
        QCOMPARE(feed.count(), 3);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ZoomFeedTest)
#include "ZoomFeedTest.moc"
