// The clock of the camera worker's waits: readiness polls, the capture's
// deadline and settle time. Tests hand in a virtual clock that jumps instead
// of sleeping.
#pragma once

#include <functional>

class CaptureClock {
  public:
    virtual ~CaptureClock() = default;
    // Seconds on a monotonic scale.
    virtual double now() = 0;
    // Waits until `instant`; false when the wait was cancelled.
    virtual bool pauseUntil(double instant) = 0;
};

// The real monotonic clock. A pause ends early, with false, as soon as
// `cancelled` says so (it is asked every few milliseconds).
class SteadyCaptureClock final : public CaptureClock {
  public:
    explicit SteadyCaptureClock(std::function<bool()> cancelled = {});
    double now() override;
    bool pauseUntil(double instant) override;

  private:
    std::function<bool()> cancelled_;
};
