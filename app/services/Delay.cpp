/*
 * Keeps at most one wait on the clock, since each start cancels the pending one.
 */
#include "app/services/Delay.h"

Delay::Delay(Clock& clock, Clock::Duration interval, std::function<void()> action)
    : clock_(clock), interval_(interval), action_(std::move(action)) {}

Delay::~Delay() { cancel(); }

void Delay::start() { start(interval_); }

void Delay::start(Clock::Duration after) {
    cancel();
    wait_ = clock_.schedule(after, [this] {
        // Cleared first, so the action may start the delay again.
        wait_.reset();
        action_();
    });
}

void Delay::cancel() {
    if (wait_) {
        clock_.cancel(*wait_);
        wait_.reset();
    }
}
