#include "raw/decode_budget.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "raw/raster.hpp"

namespace corvel_engine::raw {

namespace {
thread_local DecodePriority thread_priority = DecodePriority::Background;
thread_local const std::int32_t* thread_stop = nullptr;
thread_local bool thread_converts = false;

// How often a waiting decode looks at its stop flag, which is set without
// waking anyone.
constexpr std::chrono::milliseconds stop_look{25};

bool flag_set(const std::int32_t* stop) {
    // The owner writes the flag from another thread.
    return stop != nullptr &&
           std::atomic_ref<std::int32_t>(*const_cast<std::int32_t*>(stop)).load(std::memory_order_relaxed) != 0;
}
}  // namespace

DecodeBudget::DecodeBudget(std::uint64_t total) : total_(total) {}

DecodeBudget::Share::Share(Share&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      screen_(other.screen_),
      state_(other.state_) {}

DecodeBudget::Share::~Share() {
    if (budget_ != nullptr) budget_->give_back(bytes_, state_);
}

void DecodeBudget::Share::keep(std::uint64_t bytes) {
    if (budget_ == nullptr) return;
    const std::uint64_t kept = std::min(bytes, bytes_);
    if (state_ == State::running) {
        state_ = screen_ ? State::kept : State::working;
        budget_->keep(bytes_, kept, state_);
    } else if (kept < bytes_) {
        budget_->give_back(bytes_ - kept, state_);
    }
    bytes_ = kept;
}

DecodeBudget::Share DecodeBudget::Share::split(std::uint64_t bytes) {
    const std::uint64_t moved = std::min(bytes, bytes_);
    bytes_ -= moved;
    return Share(budget_, moved, screen_, state_);
}

std::uint64_t& DecodeBudget::counter(Share::State state) {
    switch (state) {
        case Share::State::running:
            return taken_;
        case Share::State::working:
            return working_;
        case Share::State::kept:
            break;
    }
    return kept_;
}

std::optional<DecodeBudget::Share> DecodeBudget::take(std::uint64_t bytes, DecodePriority priority) {
    std::unique_lock lock(mutex_);
    if (bytes > total() || closed()) return std::nullopt;
    const bool foreground = priority == DecodePriority::Foreground;
    // What the frame on screen keeps never holds background work back for
    // good: a background decode that only the frame on screen's images keep
    // out goes ahead when no other decode runs and no image of background
    // work is held, so one at a time.
    const auto fits = [&] {
        if (bytes > total()) return false;
        const bool beside_all = taken_ + working_ + kept_ + bytes <= total();
        if (foreground) return beside_all;
        return waiting_foreground_ == 0 && (beside_all || (taken_ == 0 && working_ == 0));
    };
    if (!fits()) {
        const std::int32_t* stop = thread_stop;
        waiters_.push_back(stop);
        if (foreground) ++waiting_foreground_;
        bool stopped = false;
        while (!fits()) {
            if (closed() || flag_set(stop) || bytes > total()) {
                stopped = true;
                break;
            }
            // A stop flag is set without waking anyone; closing and every
            // share given back wake the waiters.
            if (stop != nullptr)
                freed_.wait_for(lock, stop_look);
            else
                freed_.wait(lock);
        }
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), stop));
        if (foreground) {
            --waiting_foreground_;
            // Background decodes may have waited behind this one, and may
            // now fit where it waited.
            freed_.notify_all();
        }
        if (stopped) return std::nullopt;
    }
    taken_ += bytes;
    return Share(this, bytes, foreground, Share::State::running);
}

DecodeBudget::Share DecodeBudget::add(std::uint64_t bytes, DecodePriority priority) {
    const bool screen = priority == DecodePriority::Foreground;
    const Share::State state = screen ? Share::State::kept : Share::State::working;
    const std::lock_guard lock(mutex_);
    counter(state) += bytes;
    return Share(this, bytes, screen, state);
}

void DecodeBudget::keep(std::uint64_t taken, std::uint64_t kept, Share::State state) {
    {
        // In one step: were the rest given back first and this part kept
        // after, a waiter that looked in between would still find the share
        // running and, without a stop flag, never look again.
        const std::lock_guard lock(mutex_);
        taken_ -= taken;
        counter(state) += kept;
    }
    // The running share is gone: decodes waiting behind it may go ahead now.
    freed_.notify_all();
}

void DecodeBudget::give_back(std::uint64_t bytes, Share::State state) {
    {
        const std::lock_guard lock(mutex_);
        counter(state) -= bytes;
    }
    freed_.notify_all();
}

std::uint64_t DecodeBudget::held() const {
    const std::lock_guard lock(mutex_);
    return taken_ + working_ + kept_;
}

std::uint64_t DecodeBudget::kept() const {
    const std::lock_guard lock(mutex_);
    return kept_;
}

std::uint64_t DecodeBudget::working() const {
    const std::lock_guard lock(mutex_);
    return working_;
}

int DecodeBudget::waiting() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(waiters_.size());
}

bool DecodeBudget::foreground_waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_foreground_ > 0;
}

bool DecodeBudget::waiting_for(const std::int32_t* stop) const {
    if (stop == nullptr) return false;
    const std::lock_guard lock(mutex_);
    return std::find(waiters_.begin(), waiters_.end(), stop) != waiters_.end();
}

void DecodeBudget::set_total(std::uint64_t total) {
    {
        const std::lock_guard lock(mutex_);
        total_.store(total, std::memory_order_relaxed);
    }
    freed_.notify_all();
}

void DecodeBudget::close() {
    {
        const std::lock_guard lock(mutex_);
        closed_.store(true, std::memory_order_relaxed);
    }
    freed_.notify_all();
}

DecodeBudget& DecodeBudget::process() {
    static DecodeBudget budget(budget_for(raster::physical_memory()));
    return budget;
}

std::uint64_t budget_for(std::uint64_t physical_bytes) {
    if (physical_bytes == 0) return raster::memory_ceiling;
    return std::min(raster::memory_ceiling, physical_bytes / 2);
}

DecodePriority current_decode_priority() { return thread_priority; }

const std::int32_t* current_decode_stop() { return thread_stop; }

bool current_decode_converts() { return thread_converts; }

std::uint64_t conversion_share(std::uint64_t image_bytes) { return thread_converts ? image_bytes : 0; }

void watch_decodes(DecodePriority priority, const std::int32_t* stop, bool converts) {
    thread_priority = priority;
    thread_stop = stop;
    thread_converts = converts;
}

bool decode_stopped() { return flag_set(thread_stop) || DecodeBudget::process().closed(); }

Error stopped_error() { return Error::read(ReadKind::Decoding, "the decode was stopped: its image is no longer wanted"); }

DecodePriorityScope::DecodePriorityScope(DecodePriority priority, const std::int32_t* stop, bool converts)
    : before_(thread_priority), stop_before_(thread_stop), converts_before_(thread_converts) {
    watch_decodes(priority, stop, converts);
}

DecodePriorityScope::~DecodePriorityScope() { watch_decodes(before_, stop_before_, converts_before_); }

}  // namespace corvel_engine::raw
