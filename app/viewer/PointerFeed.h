// The queue of pointer events from the zoomed viewer's pointer view to the
// overlay it covers. Every send appends one event and raises `count`; the
// overlay reacts to `countChanged` by draining the whole queue and handling
// the events in order. Points are in document points, y down.
#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QPointF>

class PointerFeed : public QObject {
    Q_OBJECT

  public:
    struct Event {
        // `hover` without a point: the pointer left the view.
        enum class Kind { hover, down, drag, up };
        Kind kind = Kind::hover;
        std::optional<QPointF> point;
        // The modifier keys held at a press.
        Qt::KeyboardModifiers modifiers = {};
        friend bool operator==(const Event&, const Event&) = default;
    };

    explicit PointerFeed(QObject* parent = nullptr) : QObject(parent) {}

    // The number of events ever sent.
    int count() const { return count_; }
    // The events sent and not yet drained, oldest first.
    const std::vector<Event>& queue() const { return queue_; }

    void send(Event event);
    // Takes the whole queue, leaving it empty; `count` keeps its value.
    std::vector<Event> drain();

  signals:
    void countChanged();

  private:
    int count_ = 0;
    std::vector<Event> queue_;
};
