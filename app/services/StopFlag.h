// A flag the GUI thread raises when background work is no longer wanted
// (its frame or roll was left, its export or contact sheet cancelled). The
// engine's scan openings watch it (`OpenWatch::stop`): a raised flag ends
// their wait for memory, or their decode, at once. Copies share one flag,
// which lives as long as any of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class StopFlag {
  public:
    StopFlag() : flag_(std::make_shared<std::int32_t>(0)) {}

    void raise() const { std::atomic_ref<std::int32_t>(*flag_).store(1); }
    bool raised() const { return std::atomic_ref<std::int32_t>(*flag_).load() != 0; }
    // What the engine watches; valid while a copy of this flag lives.
    const std::int32_t* get() const { return flag_.get(); }

    friend bool operator==(const StopFlag& a, const StopFlag& b) { return a.flag_ == b.flag_; }

  private:
    std::shared_ptr<std::int32_t> flag_;
};
