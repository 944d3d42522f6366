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
}  // namespace

DecodeBudget::DecodeBudget(std::uint64_t total) : total_(total) {}

DecodeBudget::Share::Share(Share&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Share::~Share() {
    if (budget_ != nullptr) budget_->give_back(bytes_);
}

void DecodeBudget::Share::keep(std::uint64_t bytes) {
    if (budget_ == nullptr || bytes >= bytes_) return;
    budget_->give_back(bytes_ - bytes);
    bytes_ = bytes;
}

std::optional<DecodeBudget::Share> DecodeBudget::take(std::uint64_t bytes, DecodePriority priority) {
    if (bytes > total_) return std::nullopt;
    std::unique_lock lock(mutex_);
    const bool foreground = priority == DecodePriority::Foreground;
    const auto fits = [&] { return held_ + bytes <= total_ && (foreground || waiting_foreground_ == 0); };
    if (!fits()) {
        ++waiting_;
        if (foreground) ++waiting_foreground_;
        bool stopped = false;
        while (!fits()) {
            if (thread_stop != nullptr) {
                freed_.wait_for(lock, stop_look);
                if (decode_stopped()) {
                    stopped = true;
                    break;
                }
            } else {
                freed_.wait(lock);
            }
        }
        --waiting_;
        if (foreground) {
            --waiting_foreground_;
            // Background decodes may have waited behind this one, and may
            // now fit where it waited.
            freed_.notify_all();
        }
        if (stopped) return std::nullopt;
    }
    held_ += bytes;
    return Share(this, bytes);
}

void DecodeBudget::give_back(std::uint64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

std::uint64_t DecodeBudget::held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

int DecodeBudget::waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

bool DecodeBudget::foreground_waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_foreground_ > 0;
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

bool decode_stopped() {
    if (thread_stop == nullptr) return false;
    // The owner writes the flag from another thread.
    return std::atomic_ref<std::int32_t>(*const_cast<std::int32_t*>(thread_stop)).load(std::memory_order_relaxed) != 0;
}

Error stopped_error() { return Error::read(ReadKind::Decoding, "the decode was stopped: its image is no longer wanted"); }

DecodePriorityScope::DecodePriorityScope(DecodePriority priority, const std::int32_t* stop)
    : before_(thread_priority), stop_before_(thread_stop) {
    watch_decodes(priority, stop);
}

DecodePriorityScope::~DecodePriorityScope() { watch_decodes(before_, stop_before_); }

}  // namespace corvel_engine::raw
