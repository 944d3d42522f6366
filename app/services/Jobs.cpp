#include "app/services/Jobs.h"

#include <algorithm>
#include <optional>

// oneTBB names a function `emit`, which Qt defines away.
#pragma push_macro("emit")
#undef emit
#include <oneapi/tbb/task_arena.h>
#pragma pop_macro("emit")

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

namespace {

QEvent::Type deliveryType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A result on its way to the GUI thread.
class Delivery final : public QEvent {
  public:
    explicit Delivery(std::move_only_function<void()> delivery) : QEvent(deliveryType()), body(std::move(delivery)) {}
    std::move_only_function<void()> body;
};

constexpr std::size_t index(Lane lane) { return static_cast<std::size_t>(lane); }

// The engine splits its pixel loops over one process-wide pool. Each lane's
// threads run their work in an arena of the lane's standing, so that the
// pool's workers serve the viewer's loops before those of thumbnails, Look
// tiles and background work; a lane's thread never serves another lane.
tbb::task_arena::priority arenaPriority(Lane lane) {
    switch (lane) {
    case Lane::viewer:
        return tbb::task_arena::priority::high;
    case Lane::thumbnails:
    case Lane::utility:
    case Lane::background:
        return tbb::task_arena::priority::low;
    }
    return tbb::task_arena::priority::normal;
}

class LaneWork final : public QRunnable {
  public:
    LaneWork(Lane lane, std::move_only_function<void()> body) : lane_(lane), body_(std::move(body)) {
        setAutoDelete(true);
    }
    void run() override {
        thread_local std::optional<tbb::task_arena> arena;
        // The thread count is passed as a value: the library declares the
        // constant without defining it, so binding it to a reference (as
        // emplace does) leaves an unoptimised build unable to link.
        if (!arena)
            arena.emplace(int{tbb::task_arena::automatic}, 1, arenaPriority(lane_));
        arena->execute([this] { body_(); });
    }

  private:
    Lane lane_;
    std::move_only_function<void()> body_;
};

// The viewer's work runs ahead of everything else; fingerprints and indexing
// only when nothing else wants the processor. (Linux applies the lowest
// step only; the others keep the order for systems that honour them.)
QThread::Priority priority(Lane lane) {
    switch (lane) {
    case Lane::viewer:
        return QThread::NormalPriority;
    case Lane::thumbnails:
        return QThread::LowPriority;
    case Lane::utility:
        return QThread::LowPriority;
    case Lane::background:
        return QThread::LowestPriority;
    }
    return QThread::NormalPriority;
}

const char* laneName(Lane lane) {
    switch (lane) {
    case Lane::viewer:
        return "Viewer";
    case Lane::thumbnails:
        return "Thumbnails";
    case Lane::utility:
        return "Utility";
    case Lane::background:
        return "Background";
    }
    return "Jobs";
}

}  // namespace

Jobs::Jobs(QObject* parent) : QObject(parent) {
    const int cores = QThread::idealThreadCount();
    for (const Lane lane : {Lane::viewer, Lane::thumbnails, Lane::utility, Lane::background}) {
        auto pool = std::make_unique<QThreadPool>();
        pool->setObjectName(QString::fromLatin1(laneName(lane)));
        pool->setMaxThreadCount(workers(lane, cores));
        pool->setThreadPriority(priority(lane));
        pools_[index(lane)] = std::move(pool);
    }
}

Jobs::~Jobs() { shutdown(); }

void Jobs::shutdown() { shutdown(std::chrono::milliseconds::max()); }

bool Jobs::shutdown(std::chrono::milliseconds patience) {
    shutDown_ = true;
    for (auto& pool : pools_)
        pool->clear();
    // The longest patience never runs out (-1: no deadline).
    const QDeadlineTimer deadline(patience);
    bool done = true;
    for (auto& pool : pools_)
        done = pool->waitForDone(static_cast<int>(deadline.remainingTime())) && done;
    if (!done)
        return false;  // what is still delivered is dropped on arrival
    QCoreApplication::removePostedEvents(this, deliveryType());
    pending_.store(0);
    return true;
}

int Jobs::renderWorkers(int cores) { return cores < 8 ? 3 : std::min(cores / 2, 6); }

int Jobs::workers(Lane lane, int cores) {
    switch (lane) {
    case Lane::viewer:
    case Lane::thumbnails:
        return renderWorkers(cores);
    case Lane::utility:
        // Hit renders, close-ups and markers: at most three at a time.
        return 3;
    case Lane::background:
        // One fingerprinting or indexing pass at a time.
        return 1;
    }
    return 1;
}

void Jobs::reserve(Lane lane, int workers) {
    QThreadPool& pool = *pools_[index(lane)];
    if (pool.maxThreadCount() < workers)
        pool.setMaxThreadCount(workers);
}

void Jobs::start(Lane lane, std::move_only_function<void()> work) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (shutDown_)
        return;
    pending_.fetch_add(1);
    pools_[index(lane)]->start(new LaneWork(lane, std::move(work)));
}

void Jobs::deliver(std::move_only_function<void()> delivery) {
    QCoreApplication::postEvent(this, new Delivery(std::move(delivery)));
}

bool Jobs::event(QEvent* event) {
    if (event->type() != deliveryType())
        return QObject::event(event);
    auto body = std::move(static_cast<Delivery*>(event)->body);
    struct Done {
        std::atomic<int>& pending;
        ~Done() { pending.fetch_sub(1); }
    } done{pending_};
    // Results of work that outlived a shutdown go nowhere.
    if (!shutDown_)
        body();
    return true;
}

void Jobs::waitForIdle() {
    Q_ASSERT(QThread::currentThread() == thread());
    while (pending_.load() > 0) {
        for (auto& pool : pools_)
            pool->waitForDone();
        QCoreApplication::sendPostedEvents(this, deliveryType());
    }
}
