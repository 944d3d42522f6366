// Background work of the document model, by lane: the viewer's decodes and
// renders, thumbnails, small utility work (failure markers, close-ups,
// counting) and background work (fingerprints, indexing). `run` hands `work`
// to the lane's pool and, back on the GUI thread, `done` its result — or the
// user's sentence for the exception it threw — unless `context` has been
// destroyed meanwhile. Work gets copies (paths, settings, shared scans),
// never a Frame or a Roll; `done` checks that what it was started for is
// still current before it writes anything.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/services/ErrorText.h"

// viewer: decodes, the viewer's renders, auto tone, dust searches and maps,
// roll measurements, searches (as many workers as render workers);
// thumbnails: frame thumbnail renders (as many); utility: hit renders,
// close-ups, Look tiles, failure markers, counting (three); background:
// fingerprints and indexing (one at a time).
enum class Lane { viewer, thumbnails, utility, background };

class QThreadPool;

// Made and used on the GUI thread; `run` may also be called from a delivery.
class Jobs : public QObject {
    Q_OBJECT

  public:
    explicit Jobs(QObject* parent = nullptr);
    // Work that has not started yet is dropped, the running work is waited
    // for, and undelivered results are dropped.
    ~Jobs() override;

    // `done` receives `std::expected<R, QString>`, R being what `work`
    // returns (void too); a null `context` never gets a delivery.
    template <class Work, class Done>
    void run(Lane lane, QObject* context, Work work, Done done);

    // Tests and quitting: waits until no work runs and every result has been
    // delivered (results may start further work; that is waited for too).
    void waitForIdle();

    // Quitting: work not yet started on any lane is dropped, running work is
    // waited for and its results are dropped undelivered; `run` starts
    // nothing afterwards. What the work uses (the engine, the store's
    // services) may go once this returns.
    void shutdown();
    // The same, waiting at most `patience` for the running work (for good
    // when it is `milliseconds::max()`): false when some still runs then,
    // and what it uses must stay (the process ends without taking anything
    // down).
    bool shutdown(std::chrono::milliseconds patience);

    // The render workers: 3 below 8 cores, else half the cores, at most 6.
    static int renderWorkers(int cores);
    // How many pieces of work a lane runs at once on a machine of `cores`.
    static int workers(Lane lane, int cores);

    // Lets the lane run at least `workers` pieces of work at once (a caller
    // that caps its own work by another processor count than the machine's).
    void reserve(Lane lane, int workers);

    // Started work whose delivery has not run (or been dropped) yet.
    int pending() const { return pending_.load(); }

  protected:
    bool event(QEvent* event) override;

  private:
    void start(Lane lane, std::move_only_function<void()> work);
    // From any thread: queues `delivery` for the GUI thread.
    void deliver(std::move_only_function<void()> delivery);

    std::array<std::unique_ptr<QThreadPool>, 4> pools_;
    std::atomic<int> pending_{0};
    bool shutDown_ = false;
};

template <class Work, class Done>
void Jobs::run(Lane lane, QObject* context, Work work, Done done) {
    using Result = std::remove_cvref_t<std::invoke_result_t<Work&>>;
    QPointer<QObject> guard(context);
    start(lane, [this, guard, work = std::move(work), done = std::move(done)]() mutable {
        std::expected<Result, QString> result = [&]() -> std::expected<Result, QString> {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    return {};
                } else {
                    return work();
                }
            } catch (const std::exception& error) {
                return std::unexpected(ErrorText::plain(error));
            } catch (...) {
                return std::unexpected(QStringLiteral("An unknown error occurred."));
            }
        }();
        deliver([guard = std::move(guard), done = std::move(done), result = std::move(result)]() mutable {
            if (guard)
                done(std::move(result));
        });
    });
}
