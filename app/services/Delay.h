// A restartable single-shot wait on the GUI thread: `start` (re)arms it, the
// action runs once the interval has passed since the last start, `cancel`
// disarms it. Destroying the delay cancels it. The notice's 3.5 s, the
// undo-merge and save delays and the render and thumbnail debounces are all
// one of these over the store's `Clock`.
#pragma once

#include <functional>
#include <optional>

#include "app/services/Clock.h"

class Delay {
  public:
    Delay(Clock& clock, Clock::Duration interval, std::function<void()> action);
    ~Delay();
    Delay(const Delay&) = delete;
    Delay& operator=(const Delay&) = delete;

    // Arms the wait for the interval (or `after`), dropping a pending one.
    void start();
    void start(Clock::Duration after);
    void cancel();
    bool pending() const { return wait_.has_value(); }
    Clock::Duration interval() const { return interval_; }

  private:
    Clock& clock_;
    Clock::Duration interval_;
    std::function<void()> action_;
    std::optional<Clock::WaitId> wait_;
};
