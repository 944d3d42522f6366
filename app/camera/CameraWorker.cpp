/*
 * Runs posted jobs in order on one detached thread, or at once on the caller's thread in inline
 * mode. The worker object and its thread share the state through a shared pointer, so either may
 * end first. Cancelling interrupts nothing: it raises a number limit that running jobs can ask
 * about.
 */
#include "app/camera/CameraWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct CameraWorker::State {
    Mode mode = Mode::thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::pair<std::uint64_t, std::function<void()>>> jobs;
    bool stopping = false;
    bool finished = false;
    std::uint64_t nextSequence = 1;
    std::atomic<std::uint64_t> running{0};         // the sequence number of the running job
    std::atomic<std::uint64_t> cancelledBelow{0};  // jobs numbered below this are cancelled

    // After jobs 1 to 3 are posted, cancel stores 4: those three count as cancelled, and the next
    // job, number 4, does not. A running number of 0 means no job is running.
    bool isCancelled() const {
        const std::uint64_t job = running.load();
        return job != 0 && job < cancelledBelow.load();
    }

    // An inline job may post another, which runs nested; restoring the outer number lets the first
    // job's cancel check work again afterwards.
    void run(std::uint64_t sequence, const std::function<void()>& job) {
        const std::uint64_t outer = running.exchange(sequence);
        job();
        running.store(outer);
    }

    static void loop(const std::shared_ptr<State>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->wake.wait(lock, [&] { return self->stopping || !self->jobs.empty(); });
            // Stopping ends the loop only once the queue is empty, so jobs already queued still
            // run.
            if (self->jobs.empty())
                break;
            auto [sequence, job] = std::move(self->jobs.front());
            self->jobs.pop_front();
            lock.unlock();
            self->run(sequence, job);
            job = nullptr;  // what the job captured ends here, on the worker
            lock.lock();
        }
        self->finished = true;
        self->idle.notify_all();
    }
};

CameraWorker::CameraWorker(Mode mode) : state_(std::make_shared<State>()) {
    state_->mode = mode;
    if (mode == Mode::thread)
        std::thread([state = state_] { State::loop(state); }).detach();
}

CameraWorker::~CameraWorker() {
    if (state_->mode != Mode::thread)
        return;
    // Must come before the lock below, since cancel takes the same non-recursive mutex.
    cancel();
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
    // A cancelled job normally ends within a few milliseconds; one stuck in
    // a device call is left behind with the state it shares.
    state_->idle.wait_for(lock, std::chrono::seconds(1), [&] { return state_->finished; });
}

void CameraWorker::post(std::function<void()> job) {
    std::unique_lock lock(state_->mutex);
    const std::uint64_t sequence = state_->nextSequence++;
    if (state_->mode == Mode::inline_) {
        // Released first, because the job itself may call post or cancel.
        lock.unlock();
        state_->run(sequence, job);
        return;
    }
    state_->jobs.emplace_back(sequence, std::move(job));
    state_->wake.notify_one();
}

bool CameraWorker::postAndWait(std::function<void()> job, double timeout) {
    struct Done {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    };
    // Shared with the job, which may finish after a timeout has ended this call. Calling this from
    // a job on the worker thread would wait out the whole timeout.
    auto done = std::make_shared<Done>();
    post([job = std::move(job), done] {
        job();
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->signal.notify_all();
    });
    std::unique_lock lock(done->mutex);
    return done->signal.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return done->done; });
}

void CameraWorker::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->cancelledBelow.store(state_->nextSequence);
    // Jobs still queued run as cancelled, so their waits end at once.
}

bool CameraWorker::cancelled() const {
    return state_->isCancelled();
}

std::function<bool()> CameraWorker::cancelCheck() const {
    return [state = state_] { return state->isCancelled(); };
}
