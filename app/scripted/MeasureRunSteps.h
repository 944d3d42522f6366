// The steps of a scripted run for then-open timing, the watch folder, the camera, the wait for frames, the harnesses and auto tone: each one a case of `perform`,
// on the document store and the run host.
//
// The waits poll the store between sleeps of the run's clock and never print
// when they give up. Times in report lines are read from the same monotonic
// clock; the camera wait's deadline is one too, at most ten minutes away.
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "app/scripted/MeasureLines.h"
#include "app/scripted/StoreRunSteps.h"

class CaptureManager;
class RollStore;

class MeasureRunSteps {
  public:
    MeasureRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed);

    // Performs one of this group's steps; other steps do nothing.
    RunTask<> perform(Step step);

    // The longest wait "--wait-camera" makes, whatever it asks for.
    static constexpr std::chrono::minutes longestCameraWait{10};
    // How long "--wait-camera" waits for `seconds`: nothing for zero, a
    // negative number or NaN; at most `longestCameraWait`.
    static std::chrono::milliseconds cameraWait(double seconds);

    // The camera line's values as the capture manager holds them now; the
    // focus area in the live frame's pixels.
    static MeasureLines::CameraLook cameraLook(const CaptureManager& capture);
    // The frames of the open roll with their thumbnail or marked unreadable,
    // and all of them; both 0 without an open roll.
    static std::pair<int, int> readyFrames(const RollStore& store);
    // "--wait-frames": the open roll holds at least `wanted` frames, each
    // ready, nothing is loading and the current frame has its picture or is
    // unreadable.
    static bool framesArrived(const RollStore& store, std::int64_t wanted);

  private:
    RunTask<> thenOpen();
    RunTask<> waitCamera();
    RunTask<> autoTone();
    RunTask<> waitFrames();
    // Says it waits (an empty "<file>.asked" beside the file) and waits
    // until the file is there: a cue from whoever runs the program.
    RunTask<> waitFor();
    QString rollName() const;
    // The open roll is the folder's (paths compared standardised).
    bool showsFolder(const QString& folder) const;

    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
