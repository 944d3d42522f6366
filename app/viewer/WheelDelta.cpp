/*
 * Reads a wheel event as one delta: an angle of 240 becomes 2 lines. The Alt swap comes last, so
 * it covers both kinds.
 */
#include "app/viewer/WheelDelta.h"

#include <utility>

#include <QWheelEvent>

WheelDelta::Delta WheelDelta::of(const QWheelEvent& event) {
    Delta result;
    if (!event.pixelDelta().isNull()) {
        result.delta = QPointF(event.pixelDelta());
        result.precise = true;
    } else {
        result.delta = QPointF(event.angleDelta()) / 120.0;
    }
    if (event.modifiers().testFlag(Qt::AltModifier))
        result.delta = QPointF(result.delta.y(), result.delta.x());
    return result;
}
