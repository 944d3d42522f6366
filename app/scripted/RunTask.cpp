/*
 * Puts the sleeps of a run on the clock and lets a cancelled run cut them short. A suspended sleep
 * stands in `sleeping_` until its timer fires or its coroutine is destroyed, and poll is built
 * from such sleeps.
 */
#include "app/scripted/RunTask.h"

RunContext::RunContext(Clock& clock) : clock_(clock) {}

RunContext::~RunContext() = default;

void RunContext::cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    const std::set<Sleep*> sleeping = sleeping_;
    for (Sleep* sleep : sleeping)
        sleep->endNow();
}

void RunContext::cancelWhenDestroyed(QObject* object) {
    QObject::connect(object, &QObject::destroyed, &connections_, [this] { cancel(); });
}

RunContext::Sleep RunContext::sleep(Clock::Duration duration) { return Sleep(*this, duration); }

RunContext::Sleep::~Sleep() {
    // `wait_` is set only while a timer is pending; cancelling it keeps the callback from reaching
    // a destroyed sleep.
    if (wait_)
        run_.clock().cancel(*wait_);
    run_.sleeping_.erase(this);
}

void RunContext::Sleep::await_suspend(std::coroutine_handle<> waiting) {
    waiting_ = waiting;
    run_.sleeping_.insert(this);
    schedule(duration_);
}

void RunContext::Sleep::schedule(Clock::Duration after) {
    wait_ = run_.clock().schedule(after, [this] {
        // Both records go before the resume, which may destroy this sleep.
        wait_.reset();
        run_.sleeping_.erase(this);
        waiting_.resume();
    });
}

void RunContext::Sleep::endNow() {
    if (!wait_)
        return;
    run_.clock().cancel(*wait_);
    // Rescheduled at zero instead of resumed here, so the coroutine continues from the clock and
    // not inside cancel().
    schedule(Clock::Duration{0});
}

RunTask<bool> poll(RunContext& run, std::function<bool()> condition, Clock::Duration period, int maxSleeps,
                   bool sleepFirst) {
    if (!sleepFirst && condition())
        co_return true;
    for (int sleeps = 0; sleeps < maxSleeps; ++sleeps) {
        co_await run.sleep(period);
        if (condition())
            co_return true;
    }
    co_return false;
}
