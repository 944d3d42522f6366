// Time for the waits of the document model: a monotonic "now" and single-shot
// callbacks on the GUI thread. `SystemClock` runs them with Qt timers; tests
// use a manual clock that fires due waits only when told to advance.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

class Clock {
  public:
    using Duration = std::chrono::milliseconds;
    using WaitId = std::uint64_t;

    virtual ~Clock() = default;

    // Monotonic time since some fixed point; keeps counting while the
    // machine sleeps.
    virtual Duration now() const = 0;
    // Calls `fire` once on the GUI thread, `after` from now, unless the wait
    // is cancelled first. Ids are never reused.
    virtual WaitId schedule(Duration after, std::function<void()> fire) = 0;
    // Cancels a pending wait; an id that already fired or is unknown is
    // ignored.
    virtual void cancel(WaitId id) = 0;
};

// The process's clock: QTimer single-shots on the calling (GUI) thread and
// the boot-time clock, which counts while suspended.
class SystemClock final : public Clock {
  public:
    SystemClock();
    ~SystemClock() override;
    Duration now() const override;
    WaitId schedule(Duration after, std::function<void()> fire) override;
    void cancel(WaitId id) override;

  private:
    struct Waits;
    Waits* waits_;
};
