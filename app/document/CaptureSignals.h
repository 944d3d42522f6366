// One place that knows what the capture views read: every observed property
// of the capture manager but the live picture and its focus box (which come
// several times a second and are followed by the live area alone), and of the document store the roll on screen, the
// listed rolls, the capture roll, the two new-frame flags and the capture
// target's name, frames and newest thumbnail.
#pragma once

#include <functional>

class CaptureManager;
class QObject;
class RollStore;

namespace CaptureSignals {

// Calls `changed` whenever any of those may have changed, for as long as
// `receiver` lives. The target roll and its last frame are followed anew
// each time the target may have moved.
void follow(RollStore& store, CaptureManager& capture, QObject* receiver, std::function<void()> changed);

}  // namespace CaptureSignals
