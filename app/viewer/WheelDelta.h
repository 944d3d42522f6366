// What a wheel event moved, as the hand moved it: precise pixel deltas when
// the device gives them (trackpads), else lines (a notch is one line).
// With Alt held the window system reports a vertical scroll as horizontal;
// it is turned back here.
#pragma once

#include <QPointF>

class QWheelEvent;

namespace WheelDelta {

struct Delta {
    QPointF delta;  // x right, y up (away from the user) positive
    bool precise = false;
};

Delta of(const QWheelEvent& event);

}  // namespace WheelDelta
