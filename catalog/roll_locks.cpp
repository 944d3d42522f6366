/*
 * Keeps the ids of held rolls in one set under a mutex: a caller sleeps until its id has left the
 * set, and the guard's destructor takes it out and wakes the waiters.
 */
#include "catalog/roll_locks.hpp"

#include <utility>

namespace corvel_engine::catalog {

// The moved-from guard is left with a null pointer, so its destructor releases nothing.
RollLocks::Guard::Guard(Guard&& other) noexcept
    : locks_(std::exchange(other.locks_, nullptr)), roll_id_(std::move(other.roll_id_)) {}

RollLocks::Guard::~Guard() {
    if (locks_ != nullptr) locks_->release(roll_id_);
}

RollLocks::Guard RollLocks::lock(std::string_view roll_id) {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !held_.contains(roll_id); });
    held_.emplace(roll_id);
    return Guard(*this, std::string(roll_id));
}

void RollLocks::release(const std::string& roll_id) {
    {
        const std::lock_guard lock(mutex_);
        held_.erase(roll_id);
    }
    released_.notify_all();
}

}  // namespace corvel_engine::catalog
