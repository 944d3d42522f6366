// Scripted tasks: sleeps and polls on the manual clock, cancellation,
// awaiting futures and other tasks, and one real sleep during which the
// event loop keeps running.
#include <chrono>

#include <QElapsedTimer>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/scripted/RunTask.h"
#include "support/ManualClock.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Counts the sleeps a poll takes: each one ends the way the clock ends them.
RunTask<> pollInto(RunContext& run, int& tests, int limit, bool sleepFirst, bool& met, int holdsAt = -1) {
    // The count starts at 0 and is raised before it is compared, so a holdsAt of 3 holds on the
    // third test and the default of -1 never does. The task keeps references to its arguments,
    // which must outlive it.
    met = co_await poll(
        run, [&tests, holdsAt] { return ++tests == holdsAt; }, 100ms, limit, sleepFirst);
}

// The value given to co_return becomes the result of the caller's co_await, and both tasks append
// to the same list.
RunTask<int> doubled(RunContext& run, int value, QStringList& steps) {
    steps << u"inner sleeps"_s;
    co_await run.sleep(500ms);
    steps << u"inner wakes"_s;
    co_return value * 2;
}

// Uncancelled, the run takes 13 s of clock time: 1.5 s, five polls of 200 ms, 0.5 s in the inner
// task, then 10 s. It records seven steps.
RunTask<> sequence(RunContext& run, QStringList& steps) {
    steps << u"begin"_s;
    co_await run.sleep(1500ms);
    steps << u"slept"_s;
    const bool ready = co_await poll(run, [] { return false; }, 200ms, 5, true);
    steps << (ready ? u"ready"_s : u"gave up"_s);
    const int four = co_await doubled(run, 2, steps);
    steps << u"got %1"_s.arg(four);
    co_await run.sleep(10s);
    steps << u"end"_s;
}

}  // namespace

class RunTaskTest : public QObject {
    Q_OBJECT

private slots:
    void aPollSleepsExactlyItsLimit_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("sleepFirst");
        QTest::addColumn<int>("tests");
        // Testing first adds one test before the first sleep: three sleeps make four tests.
        // Sleeping first gives one test per sleep.
        QTest::newRow("limit 3, test first") << 3 << false << 4;
        QTest::newRow("limit 3, sleep first") << 3 << true << 3;
        QTest::newRow("limit 0, test first") << 0 << false << 1;
        // With no sleep allowed and none skipped, the condition is never tested and the poll
        // reports false.
        QTest::newRow("limit 0, sleep first") << 0 << true << 0;
        QTest::newRow("limit 1, sleep first") << 1 << true << 1;
    }
    void aPollSleepsExactlyItsLimit() {
        QFETCH(int, limit);
        QFETCH(bool, sleepFirst);
        QFETCH(int, tests);
        ManualClock clock;
        RunContext run(clock);
        int tested = 0;
        // Starts as true so that the last check proves the poll wrote false.
        bool met = true;
        RunTask<> task = pollInto(run, tested, limit, sleepFirst, met);
        task.start();
        // Without a first sleep the condition is tested at once.
        QCOMPARE(tested, sleepFirst ? 0 : 1);
        int sleeps = 0;
        // Each turn ends exactly one sleep, and the poll then either starts the next or finishes.
        // With a limit of 0 the task is done already and the loop is not entered.
        while (clock.pending() > 0) {
            QCOMPARE(clock.pending(), std::size_t{1});
            clock.advance(100ms);
            ++sleeps;
        }
        QVERIFY(task.done());
        QCOMPARE(sleeps, limit);
        QCOMPARE(tested, tests);
        QCOMPARE(clock.now(), Clock::Duration(100ms * limit));
        QVERIFY(!met);
    }

    void aPollEndsWhenItsConditionHolds() {
        ManualClock clock;
        RunContext run(clock);
        int tested = 0;
        bool met = false;
        RunTask<> task = pollInto(run, tested, 10, false, met, 3);
        task.start();
        // The tests fall at 0, 100 and 200 ms. The single advance goes well beyond that, so a poll
        // that went on after success would show a higher count.
        clock.advance(1s);
        QVERIFY(task.done());
        QVERIFY(met);
        QCOMPARE(tested, 3);
        QCOMPARE(clock.pending(), std::size_t{0});
    }

    void stepsRunInOrderOnTheClock() {
        ManualClock clock;
        RunContext run(clock);
        QStringList steps;
        RunTask<> task = sequence(run, steps);
        QVERIFY(steps.isEmpty());  // a task waits for its start
        bool ended = false;
        task.start([&ended] { ended = true; });
        QCOMPARE(steps, QStringList{u"begin"_s});
        // One millisecond short of the first sleep's end, so nothing may have moved yet.
        clock.advance(1499ms);
        QCOMPARE(steps.size(), 1);
        clock.advance(1ms);
        QCOMPARE(steps.size(), 2);
        // This one advance must also run the sleeps that begin while it is under way, each counted
        // from the end of the one before.
        clock.advance(1s + 500ms);  // five poll sleeps, then the inner task's
        QCOMPARE(steps, QStringList({u"begin"_s, u"slept"_s, u"gave up"_s, u"inner sleeps"_s, u"inner wakes"_s,
                                     u"got 4"_s}));
        QVERIFY(!ended);
        clock.advance(10s);
        QVERIFY(ended);
        QVERIFY(task.done());
        QCOMPARE(steps.last(), u"end"_s);
    }

    void aCancelledRunTakesEveryStepAtOnce() {
        ManualClock clock;
        RunContext run(clock);
        QStringList steps;
        RunTask<> task = sequence(run, steps);
        // Cancelling doesn't abandon the task: each sleep returns at once and the poll gives up,
        // so all seven steps still run, in order and without the clock moving.
        run.cancel();
        task.start();
        QVERIFY(task.done());
        QCOMPARE(steps, QStringList({u"begin"_s, u"slept"_s, u"gave up"_s, u"inner sleeps"_s, u"inner wakes"_s,
                                     u"got 4"_s, u"end"_s}));
        QCOMPARE(clock.now(), Clock::Duration(0));
        QCOMPARE(clock.pending(), std::size_t{0});
    }

    void destroyingTheWindowEndsAPendingSleep() {
        ManualClock clock;
        RunContext run(clock);
        auto* window = new QObject;
        run.cancelWhenDestroyed(window);
        QStringList steps;
        RunTask<> task = sequence(run, steps);
        task.start();
        // Stops 500 ms before the end of the first sleep, so the window is destroyed while a wait
        // is pending.
        clock.advance(1s);
        QCOMPARE(steps, QStringList{u"begin"_s});
        delete window;
        QVERIFY(run.cancelled());
        clock.advance(0ms);  // the pending sleep ends on the clock's next turn
        QVERIFY(task.done());
        QCOMPARE(steps.size(), 7);
        // The remaining steps took no clock time, though without the cancellation they would have
        // lasted until 13 s.
        QCOMPARE(clock.now(), Clock::Duration(1s));
    }

    void destroyingATaskDropsItsWait() {
        ManualClock clock;
        RunContext run(clock);
        QStringList steps;
        {
            RunTask<> task = sequence(run, steps);
            task.start();
            QCOMPARE(clock.pending(), std::size_t{1});
        }
        // The destroyed task must take its entry off the clock, or the clock would later resume a
        // coroutine that no longer exists.
        QCOMPARE(clock.pending(), std::size_t{0});
        // One minute is longer than the whole sequence, so any wait left behind would have added
        // steps.
        clock.advance(1min);
        QCOMPARE(steps, QStringList{u"begin"_s});
    }

    void aFutureIsAwaitedWithoutBlocking() {
        QPromise<QString> promise;
        QFuture<QString> future = promise.future();
        promise.start();
        QString got;
        // The lambda captures nothing, because a coroutine reaches captures through the lambda
        // object, which may be gone when it resumes. The future is passed by value and lives in
        // the coroutine's frame; the string is a reference and must outlive the task.
        auto waiter = [](QFuture<QString> awaited, QString& into) -> RunTask<> {
            into = co_await finished(std::move(awaited));
        };
        RunTask<> task = waiter(future, got);
        task.start();
        QVERIFY(!task.done());
        promise.addResult(u"decoded"_s);
        promise.finish();
        // The wait runs the event loop until the finished future has resumed the task.
        QTRY_VERIFY(task.done());
        QCOMPARE(got, u"decoded"_s);

        // A finished future gives its result without a wait.
        QString again;
        RunTask<> atOnce = waiter(future, again);
        atOnce.start();
        QVERIFY(atOnce.done());
        QCOMPARE(again, u"decoded"_s);
    }

    // The one test on the real clock: a 1 s sleep leaves the event loop
    // running, so a 10 ms timer keeps firing meanwhile.
    void theEventLoopRunsDuringASleep() {
        SystemClock clock;
        RunContext run(clock);
        int ticks = 0;
        int ticksWhenAwake = -1;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        // The counter is passed by reference so that it is read on waking, not when the task is
        // created.
        auto sleeper = [](RunContext& context, const int& counted, int& seen) -> RunTask<> {
            co_await context.sleep(1s);
            seen = counted;
        };
        RunTask<> task = sleeper(run, ticks, ticksWhenAwake);
        QElapsedTimer elapsed;
        // Started before the task, so the measured time can't come out shorter than the sleep
        // itself.
        elapsed.start();
        timer.start();
        task.start();
        QCOMPARE(ticksWhenAwake, -1);  // start returned at the sleep
        QTRY_VERIFY_WITH_TIMEOUT(task.done(), 20000);
        QVERIFY(elapsed.elapsed() >= 1000);
        // About 100 ticks fit into the second. Asking for 10 leaves room for a busy machine, while
        // a blocked event loop would give almost none.
        QVERIFY2(ticksWhenAwake >= 10, qPrintable(u"ticks during the sleep: %1"_s.arg(ticksWhenAwake)));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(RunTaskTest)
#include "RunTaskTest.moc"
