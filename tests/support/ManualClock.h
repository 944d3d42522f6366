// A clock for tests: time stands still until `advance`, which fires the waits
// that fall due in deadline order (ties in the order they were scheduled),
// each at its own deadline, including waits scheduled by a firing wait.
#pragma once

#include <map>
#include <utility>

#include "app/services/Clock.h"

class ManualClock final : public Clock {
  public:
    Duration now() const override { return now_; }

    WaitId schedule(Duration after, std::function<void()> fire) override {
        const WaitId id = next_++;
        waits_.emplace(std::pair{now_ + std::max(after, Duration{0}), id}, std::move(fire));
        return id;
    }

    void cancel(WaitId id) override {
        for (auto it = waits_.begin(); it != waits_.end(); ++it)
            if (it->first.second == id) {
                waits_.erase(it);
                return;
            }
    }

    void advance(Duration by) {
        const Duration until = now_ + by;
        while (!waits_.empty() && waits_.begin()->first.first <= until) {
            auto first = waits_.begin();
            now_ = first->first.first;
            auto fire = std::move(first->second);
            waits_.erase(first);
            fire();
        }
        now_ = until;
    }
    void advance(int ms) { advance(Duration{ms}); }

    // Waits not yet fired.
    std::size_t pending() const { return waits_.size(); }

  private:
    Duration now_{0};
    WaitId next_ = 1;
    std::map<std::pair<Duration, WaitId>, std::function<void()>> waits_;
};
