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
      kept_(std::exchange(other.kept_, false)) {}

DecodeBudget::Share::~Share() {
    if (budget_ != nullptr) budget_->give_back(bytes_, kept_);
}

void DecodeBudget::Share::keep(std::uint64_t bytes) {
    if (budget_ == nullptr) return;
    const std::uint64_t kept = std::min(bytes, bytes_);
    if (!kept_) {
        budget_->keep(bytes_, kept);
        kept_ = true;
    } else if (kept < bytes_) {
        budget_->give_back(bytes_ - kept, true);
    }
    bytes_ = kept;
}

std::optional<DecodeBudget::Share> DecodeBudget::take(std::uint64_t bytes, DecodePriority priority) {
    std::unique_lock lock(mutex_);
    if (bytes > total() || closed()) return std::nullopt;
    const bool foreground = priority == DecodePriority::Foreground;
    // What the frame on screen keeps never holds background work back for
    // good: a background decode that only kept images keep out goes ahead
    // when no other decode runs, so one at a time.
    const auto fits = [&] {
        if (bytes > total()) return false;
        const bool beside_all = taken_ + kept_ + bytes <= total();
        if (foreground) return beside_all;
        return waiting_foreground_ == 0 && (beside_all || taken_ == 0);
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
    return Share(this, bytes);
}

void DecodeBudget::keep(std::uint64_t taken, std::uint64_t kept) {
    {
        // In one step: were the rest given back first and this part kept
        // after, a waiter that looked in between would still find the share
        // running and, without a stop flag, never look again.
        const std::lock_guard lock(mutex_);
        taken_ -= taken;
        kept_ += kept;
    }
    // The running share is gone: background decodes waiting behind it may
    // go ahead now.
    freed_.notify_all();
}

void DecodeBudget::give_back(std::uint64_t bytes, bool kept) {
    {
        const std::lock_guard lock(mutex_);
        (kept ? kept_ : taken_) -= bytes;
    }
    freed_.notify_all();
}

std::uint64_t DecodeBudget::held() const {
    const std::lock_guard lock(mutex_);
    return taken_ + kept_;
}

std::uint64_t DecodeBudget::kept() const {
    const std::lock_guard lock(mutex_);
    return kept_;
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

void watch_decodes(DecodePriority priority, const std::int32_t* stop) {
    thread_priority = priority;
    thread_stop = stop;
}

bool decode_stopped() { return flag_set(thread_stop) || DecodeBudget::process().closed(); }

Error stopped_error() { return Error::read(ReadKind::Decoding, "the decode was stopped: its image is no longer wanted"); }

DecodePriorityScope::DecodePriorityScope(DecodePriority priority, const std::int32_t* stop)
    : before_(thread_priority), stop_before_(thread_stop) {
    watch_decodes(priority, stop);
}

DecodePriorityScope::~DecodePriorityScope() { watch_decodes(before_, stop_before_); }

}  // namespace corvel_engine::raw
