/*
 * Reads the steady clock as seconds and waits in short slices; the cancel check comes before the
 * time check, so a cancelled wait returns false even when its instant has already passed.
 */
#include "app/camera/CaptureClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

SteadyCaptureClock::SteadyCaptureClock(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}

double SteadyCaptureClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SteadyCaptureClock::pauseUntil(double instant) {
    // Short slices, so that a cancelled worker ends its wait promptly.
    constexpr double slice = 0.01;
    for (;;) {
        if (cancelled_ && cancelled_())
            return false;
        const double left = instant - now();
        if (left <= 0)
            return true;
        // With 0.025 s left, the sleeps are about 0.01, 0.01 and 0.005 s.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, slice)));
    }
}
