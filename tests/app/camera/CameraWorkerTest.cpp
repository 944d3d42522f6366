/*
 * Checks that posted jobs run one after another on a single thread of the worker's own, and that a
 * cancellation reaches the jobs posted before it and not the one posted after. Promises and
 * futures hold a job at a known point, so the order of events doesn't depend on timing. In inline
 * mode the job runs inside post() itself.
 */
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <QTest>

#include "app/camera/CameraWorker.h"

class CameraWorkerTest : public QObject {
    Q_OBJECT

  private slots:
    void jobsRunInOrderOnOneOtherThread() {
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        {
            CameraWorker worker;
            for (int i = 0; i < 20; ++i)
                worker.post([&, i] {
                    order.push_back(i);
                    threads.push_back(std::this_thread::get_id());
                });
            // The empty job runs after the twenty before it, so once it is done the vectors are
            // complete and can be read without a lock.
            QVERIFY(worker.postAndWait([] {}, 3600));
        }
        QCOMPARE(order.size(), std::size_t(20));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(order.at(static_cast<std::size_t>(i)), i);
        for (const auto id : threads) {
            QCOMPARE(id, threads.front());
            QVERIFY(id != std::this_thread::get_id());
        }
    }

    void cancelReachesOnlyEarlierJobs() {
        CameraWorker worker;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> runningCancelled{false};
        std::atomic<bool> queuedCancelled{false};
        // Starts as true, so a job that never ran would fail the test.
        std::atomic<bool> laterCancelled{true};
        const auto check = worker.cancelCheck();
        worker.post([&] {
            released.wait();
            runningCancelled = check();
        });
        worker.post([&] { queuedCancelled = worker.cancelled(); });
        // Busy: a job posted now does not end within no time at all.
        QVERIFY(!worker.postAndWait([] {}, 0));
        worker.cancel();
        worker.post([&] { laterCancelled = check(); });
        // Released after cancel() and the third post, so the first job is still running and the
        // second still queued when the cancellation comes. The same check gives true in the first
        // job and false in the third: it answers for the job that calls it.
        release.set_value();
        QVERIFY(worker.postAndWait([] {}, 3600));
        QVERIFY(runningCancelled);
        QVERIFY(queuedCancelled);
        QVERIFY(!laterCancelled);
        QVERIFY(!worker.cancelled());  // outside any job
    }

    void inlineRunsAtOnce() {
        CameraWorker worker(CameraWorker::Mode::inline_);
        bool ran = false;
        bool cancelledInside = true;
        worker.post([&] {
            ran = true;
            cancelledInside = worker.cancelled();
        });
        QVERIFY(ran);
        QVERIFY(!cancelledInside);
        // A limit of 0 is enough here, because the job has already ended when the wait would
        // begin.
        QVERIFY(worker.postAndWait([] {}, 0));
    }

    void destroyingABusyWorkerCancelsItsJob() {
        auto held = std::make_shared<int>(7);
        std::promise<void> started;
        std::promise<int> seen;
        std::future<int> result = seen.get_future();
        {
            CameraWorker worker;
            // The job owns the check and the shared value, and both promises outlive the worker,
            // so it can still finish while the destructor runs.
            worker.post([held = std::move(held), check = worker.cancelCheck(), &started, &seen] {
                started.set_value();
                while (!check())  // a device call that only a cancellation ends
                    std::this_thread::yield();
                seen.set_value(*held);
            });
            // Makes sure the job is running before the worker is destroyed; a job still in the
            // queue would test something else.
            started.get_future().wait();
        }
        QCOMPARE(result.get(), 7);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(CameraWorkerTest)
#include "CameraWorkerTest.moc"
