// A handle on delayed or background work that the store may call off.
// Cancelling only marks it: work that finds its handle cancelled when it
// comes back to the GUI thread drops its result. A cancelled handle stays
// cancelled.
#pragma once

#include <atomic>
#include <memory>

class Task {
  public:
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  private:
    std::atomic_bool cancelled_{false};
};

using TaskHandle = std::shared_ptr<Task>;

inline TaskHandle newTask() {
    return std::make_shared<Task>();
}

// Cancels the held task, if any, and forgets it.
inline void cancelTask(TaskHandle& task) {
    if (task)
        task->cancel();
    task.reset();
}
