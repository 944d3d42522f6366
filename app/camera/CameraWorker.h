// The camera worker: one thread that runs every camera call, one job at a
// time, in the order the jobs were posted. Jobs hand their results back to
// the GUI thread themselves (queued calls).
//
// A job that is queued or running can be cancelled; the backend's long calls
// and the link's waits ask `cancelled()` and end early. A worker still busy
// when it is destroyed is cancelled and left to finish on its own: its thread
// is never killed and it keeps what its jobs hold alive.
//
// The inline form runs each job at once on the posting thread; tests use it
// to step the manager without a second thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class CameraWorker {
  public:
    enum class Mode { thread, inline_ };
    explicit CameraWorker(Mode mode = Mode::thread);
    ~CameraWorker();
    CameraWorker(const CameraWorker&) = delete;
    CameraWorker& operator=(const CameraWorker&) = delete;

    // Queues a job.
    void post(std::function<void()> job);
    // Queues a job and waits up to `timeout` seconds for it to end; false
    // when it did not end in time (it still runs later).
    bool postAndWait(std::function<void()> job, double timeout);
    // Cancels every job posted so far; jobs posted later run normally.
    void cancel();
    // Inside a job: the job was cancelled. Safe from any thread.
    bool cancelled() const;
    // A check that stays valid as long as any job or backend holds it.
    std::function<bool()> cancelCheck() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};
