/*
 * Runs each wait as a single-shot Qt timer, listed by id until it fires or is cancelled. The
 * timers are children of one owner object, so destroying the clock drops pending waits without
 * firing them.
 */
#include "app/services/Clock.h"

#include <ctime>
#include <map>

#include <QPointer>
#include <QTimer>

struct SystemClock::Waits {
    QObject owner;
    std::map<WaitId, QPointer<QTimer>> timers;
    WaitId next = 1;
};

SystemClock::SystemClock() : waits_(new Waits) {}

SystemClock::~SystemClock() { delete waits_; }

Clock::Duration SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::duration_cast<Duration>(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

Clock::WaitId SystemClock::schedule(Duration after, std::function<void()> fire) {
    const WaitId id = waits_->next++;
    auto* timer = new QTimer(&waits_->owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    Waits* waits = waits_;
    QObject::connect(timer, &QTimer::timeout, timer, [waits, id, timer, fire = std::move(fire)] {
        // The entry goes before the callback runs, so cancelling its own id there finds nothing.
        waits->timers.erase(id);
        // Deletion is deferred because the timer is still emitting its signal.
        timer->deleteLater();
        fire();
    });
    waits_->timers.emplace(id, timer);
    // A negative wait, say -5 ms, is raised to 0.
    timer->start(static_cast<int>(std::max<Duration::rep>(0, after.count())));
    return id;
}

void SystemClock::cancel(WaitId id) {
    const auto found = waits_->timers.find(id);
    if (found == waits_->timers.end())
        return;
    if (QTimer* timer = found->second) {
        timer->stop();
        timer->deleteLater();
    }
    waits_->timers.erase(found);
}
