// The task type of scripted sequences: a C++ coroutine that runs on the GUI
// thread and waits by suspending, never by blocking or by a nested event
// loop. It is resumed by the clock's timers (sleeps and polls), by a
// QFutureWatcher (awaiting a QFuture) or by the end of another task it
// awaits, so the window stays live during every wait.
//
//     RunTask<> steps(RunContext& run) {
//         co_await run.sleep(1500ms);
//         const bool ready = co_await poll(run, [&] { return done(); }, 200ms, 50, true);
//         const int n = co_await finished(count());   // a QFuture<int>
//         co_await otherSteps(run);                    // a RunTask<>
//     }
//
// GCC 12 destroys a lambda made inside a `co_await` expression twice. That
// is harmless for a lambda that captures only references, `this` or plain
// numbers, but one that captures a QString, a shared_ptr or anything else
// with a destructor by value must be named before the `co_await`:
//
//     auto arrived = [names] { return ...; };
//     co_await poll(run, arrived, 200ms, 50, true);
//
// A task starts when it is awaited, or with `start` when nothing awaits it;
// destroying a task object ends its coroutine where it waits (its timers and
// watchers go with it). A task's context must outlive it.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include "app/services/Clock.h"

class RunContext;

namespace RunTaskDetail {

template <class T>
struct Result {
    std::optional<T> value;
    void return_value(T result) { value.emplace(std::move(result)); }
    T take() { return std::move(*value); }
};

template <>
struct Result<void> {
    void return_void() {}
    void take() {}
};

}  // namespace RunTaskDetail

template <class T = void>
class [[nodiscard]] RunTask {
  public:
    struct promise_type : RunTaskDetail::Result<T> {
        std::coroutine_handle<> continuation;
        std::function<void()> whenDone;

        RunTask get_return_object() { return RunTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle finished) noexcept {
                    promise_type& promise = finished.promise();
                    if (promise.continuation)
                        return promise.continuation;
                    // The callback may destroy the task, so nothing of the
                    // frame is touched after it.
                    const std::function<void()> done = std::move(promise.whenDone);
                    if (done)
                        done();
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    RunTask(RunTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    RunTask& operator=(RunTask&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~RunTask() { reset(); }

    // Runs a task nothing awaits up to its first wait; `done` is called once
    // it has ended (the task object may be destroyed from it).
    void start(std::function<void()> done = {}) {
        if (!handle_ || started_)
            return;
        started_ = true;
        handle_.promise().whenDone = std::move(done);
        handle_.resume();
    }
    bool done() const { return handle_ && handle_.done(); }
    // The result of a task that has ended.
    T result() requires(!std::is_void_v<T>) { return handle_.promise().take(); }

    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle task;
            bool await_ready() const noexcept { return !task || task.done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> waiting) noexcept {
                task.promise().continuation = waiting;
                return task;
            }
            T await_resume() { return task.promise().take(); }
        };
        return Awaiter{handle_};
    }

  private:
    explicit RunTask(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
    bool started_ = false;
};

// What the tasks of one run share: the clock their sleeps go through and
// whether the run was cancelled. Once cancelled, every later sleep ends at
// once and a pending one ends on the clock's next turn; the steps themselves
// still run, in order. GUI thread only.
class RunContext {
  public:
    class Sleep;

    explicit RunContext(Clock& clock);
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Clock& clock() const { return clock_; }
    bool cancelled() const { return cancelled_; }
    void cancel();
    // Cancels the run when `object` is destroyed (the main window).
    void cancelWhenDestroyed(QObject* object);

    // A wait of `duration` on the clock (timers of the clock are precise).
    Sleep sleep(Clock::Duration duration);

    class Sleep {
      public:
        Sleep(RunContext& run, Clock::Duration duration) : run_(run), duration_(duration) {}
        ~Sleep();
        Sleep(const Sleep&) = delete;
        Sleep& operator=(const Sleep&) = delete;

        bool await_ready() const noexcept { return run_.cancelled(); }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() noexcept {}

      private:
        friend class RunContext;
        void schedule(Clock::Duration after);
        void endNow();

        RunContext& run_;
        Clock::Duration duration_;
        std::coroutine_handle<> waiting_;
        std::optional<Clock::WaitId> wait_;
    };

  private:
    Clock& clock_;
    bool cancelled_ = false;
    std::set<Sleep*> sleeping_;
    QObject connections_;  // ends the destroyed-object hooks with the context
};

// Tests `condition` after each of at most `maxSleeps` sleeps of `period`,
// and, unless `sleepFirst`, once more before the first sleep. True as soon
// as the condition holds; false once the sleeps are used up, so a condition
// that never holds costs exactly `maxSleeps` sleeps.
RunTask<bool> poll(RunContext& run, std::function<bool()> condition, Clock::Duration period, int maxSleeps,
                   bool sleepFirst);

// Waits, without blocking, until the future has finished; gives its result.
template <class T>
auto finished(QFuture<T> future) {
    struct Awaiter {
        QFuture<T> future;
        std::unique_ptr<QFutureWatcher<T>> watcher;

        bool await_ready() const { return future.isFinished(); }
        void await_suspend(std::coroutine_handle<> waiting) {
            watcher = std::make_unique<QFutureWatcher<T>>();
            QObject::connect(watcher.get(), &QFutureWatcherBase::finished, watcher.get(), [this, waiting] {
                // The watcher must not die inside its own signal.
                watcher.release()->deleteLater();
                waiting.resume();
            });
            watcher->setFuture(future);
        }
        T await_resume() {
            if constexpr (!std::is_void_v<T>)
                return future.result();
        }
    };
    return Awaiter{std::move(future), nullptr};
}
