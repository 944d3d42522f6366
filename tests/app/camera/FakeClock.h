// A virtual clock for the camera worker's waits: a pause jumps ahead.
#pragma once

#include <algorithm>

#include "app/camera/CaptureClock.h"

class FakeClock final : public CaptureClock {
  public:
    double now() override { return time; }
    bool pauseUntil(double instant) override {
        ++pauses;
        time = std::max(time, instant);
        return !cancelled;
    }

    double time = 1000;
    int pauses = 0;
    bool cancelled = false;
};
