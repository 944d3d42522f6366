/*
 * Drives LaunchTask against a recorder and a manual clock, and checks which launch steps run, in
 * what order and under which options. The recorder logs step names in one list and keeps the
 * callbacks of the two waiting steps, the roll restore and the scripted run. A test therefore
 * starts the task, reads the list up to the wait, calls the kept callback and reads on. Time
 * passes only when a test advances the clock, so the delayed fingerprinting needs no real waiting.
 */
#include <QSignalSpy>
#include <QTest>

#include "app/launch/LaunchSteps.h"
#include "app/launch/LaunchTask.h"
#include "support/ManualClock.h"

using namespace Qt::StringLiterals;

namespace {

// Records each step; the two waits end when the test says so.
class RecordingSteps final : public LaunchSteps {
public:
    QStringList calls;
    // Empty until the matching step has run; calling an empty std::function throws, so a test may
    // call these only after the task has reached that wait.
    std::function<void()> restored, scripted;
    // Without a value there is no problem to report. Tests set these before start().
    std::optional<QString> open, copy;

    void reportCatalogFailures() override { calls << u"reportCatalogFailures"_s; }
    // Logs the argument as one of two names, so the list shows the decision and not just the call.
    void setShowWelcome(bool show) override { calls << (show ? u"showWelcome"_s : u"noWelcome"_s); }
    void hookSelectAll() override { calls << u"hookSelectAll"_s; }
    void hookOpenFolder() override { calls << u"hookOpenFolder"_s; }
    // Keeps the callback without calling it, which holds the launch at this point until the test
    // ends the wait.
    void restoreRolls(std::function<void()> done) override {
        calls << u"restoreRolls"_s;
        restored = std::move(done);
    }
    void setUpCapture() override { calls << u"setUpCapture"_s; }
    void fingerprintInBackground() override { calls << u"fingerprint"_s; }
    void refreshFolderIndex() override { calls << u"refreshFolderIndex"_s; }
    void backUpIfDue() override { calls << u"backUpIfDue"_s; }
    void backUpWhileOpen() override { calls << u"backUpWhileOpen"_s; }
    // The two questions are not logged, so the expected lists hold only steps that do something.
    std::optional<QString> openProblem() override { return open; }
    std::optional<QString> copyProblem() override { return copy; }
    void setCatalogProblem(const QString& problem) override { calls << u"problem: "_s + problem; }
    void runScripted(std::function<void()> done) override {
        calls << u"runScripted"_s;
        scripted = std::move(done);
    }
};

// Default options and a single argument; tests add to the result what their case needs.
LaunchTask::Launch plain(bool didWelcome) {
    return {LaunchOptions{}, didWelcome, {u"orvane"_s}};
}

}  // namespace

class LaunchTest : public QObject {
    Q_OBJECT

private slots:
    void anOrdinaryLaunchRunsEveryStepInOrder() {
        RecordingSteps steps;
        ManualClock clock;
        LaunchTask task(steps, clock, plain(false));
        QSignalSpy done(&task, &LaunchTask::done);
        task.start();
        QCOMPARE(steps.calls, QStringList({u"reportCatalogFailures"_s, u"showWelcome"_s, u"hookSelectAll"_s,
                                           u"hookOpenFolder"_s, u"restoreRolls"_s}));
        steps.restored();
        // mid(5) skips the five steps already checked, leaving what ran after the restore ended.
        QCOMPARE(steps.calls.mid(5), QStringList({u"setUpCapture"_s, u"refreshFolderIndex"_s, u"backUpIfDue"_s,
                                                  u"backUpWhileOpen"_s, u"runScripted"_s}));
        // Reaching the scripted run is not the end: done comes only when that run reports back.
        QCOMPARE(done.count(), 0);
        steps.scripted();
        QCOMPARE(done.count(), 1);
        QVERIFY(task.finished());

        // Fingerprinting 15 s after the capture set-up, on its own.
        clock.advance(14999);
        QVERIFY(!steps.calls.contains(u"fingerprint"_s));
        clock.advance(1);
        QCOMPARE(steps.calls.last(), u"fingerprint"_s);
        task.start();  // once only
        QCOMPARE(steps.calls.count(u"restoreRolls"_s), 1);
    }

    void theFirstRunSheetRules_data() {
        QTest::addColumn<bool>("didWelcome");
        QTest::addColumn<int>("option");  // 0 none, 1 welcome, 2 open, 3 browse, 4 feedback
        QTest::addColumn<bool>("welcome");
        QTest::addColumn<bool>("ordinary");
        // An ordinary launch hooks folder opening and restores the rolls. The two columns are
        // independent: --welcome shows the sheet but is not ordinary, while --browse is ordinary
        // but shows no sheet even on a first run.
        QTest::newRow("first run") << false << 0 << true << true;
        QTest::newRow("welcomed") << true << 0 << false << true;
        QTest::newRow("--welcome forces it") << true << 1 << true << false;
        QTest::newRow("--open") << false << 2 << false << false;
        QTest::newRow("--browse only") << false << 3 << false << true;
        QTest::newRow("--feedback") << false << 4 << false << false;
    }
    void theFirstRunSheetRules() {
        QFETCH(bool, didWelcome);
        QFETCH(int, option);
        QFETCH(bool, welcome);
        QFETCH(bool, ordinary);
        LaunchTask::Launch launch = plain(didWelcome);
        switch (option) {
        case 1: launch.options.showWelcome = true; break;
        case 2: launch.options.open = u"/rolls/r1"_s; break;
        case 3: launch.options.browse = u"/rolls"_s; break;
        case 4: launch.options.showFeedback = true; break;
        default: break;
        }
        RecordingSteps steps;
        ManualClock clock;
        LaunchTask task(steps, clock, launch);
        task.start();
        // The sheet decision is the second step in each case, right after the catalog report.
        QCOMPARE(steps.calls.at(1), welcome ? u"showWelcome"_s : u"noWelcome"_s);
        QCOMPARE(steps.calls.contains(u"hookOpenFolder"_s), ordinary);
        QCOMPARE(steps.calls.contains(u"restoreRolls"_s), ordinary);
        QVERIFY(steps.calls.contains(u"hookSelectAll"_s));  // in every launch
        // Only an ordinary launch waits for the restore. In the others the callback was never set,
        // and the steps below must already have run within start().
        if (ordinary)
            steps.restored();
        QVERIFY(steps.calls.contains(u"setUpCapture"_s));
        QCOMPARE(steps.calls.last(), u"runScripted"_s);
    }

    void aScreenshotRunSkipsTheFolderIndex() {
        RecordingSteps steps;
        ManualClock clock;
        LaunchTask::Launch launch = plain(true);
        // The flag goes into the raw argument list, not into the parsed options, so that is where
        // the task must find it.
        launch.arguments << u"--screenshot"_s;
        LaunchTask task(steps, clock, launch);
        task.start();
        steps.restored();
        QVERIFY(!steps.calls.contains(u"refreshFolderIndex"_s));
        QVERIFY(steps.calls.contains(u"backUpIfDue"_s));
        QCOMPARE(steps.calls.last(), u"runScripted"_s);
    }

    void theOpenProblemWinsOverTheCopyProblem_data() {
        QTest::addColumn<QString>("open");  // null: none
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << u"not open"_s << u"not copied"_s << u"problem: not open"_s;
        QTest::newRow("copy only") << QString() << u"not copied"_s << u"problem: not copied"_s;
        QTest::newRow("none") << QString() << QString() << QString();
    }
    void theOpenProblemWinsOverTheCopyProblem() {
        QFETCH(QString, open);
        QFETCH(QString, copy);
        QFETCH(QString, shown);
        RecordingSteps steps;
        // Sets the optional only for a real text; a null string put in it would still count as a
        // problem.
        if (!open.isNull())
            steps.open = open;
        if (!copy.isNull())
            steps.copy = copy;
        ManualClock clock;
        LaunchTask task(steps, clock, plain(true));
        task.start();
        steps.restored();
        const QStringList problems = steps.calls.filter(u"problem: "_s);
        // At most one problem may be logged, so with both present the copy problem must not appear
        // even as a second entry.
        QCOMPARE(problems, shown.isNull() ? QStringList() : QStringList({shown}));
        // indexOf gives the first match, so equality with the last index proves the scripted run
        // came last and only once.
        QCOMPARE(steps.calls.indexOf(u"runScripted"_s), steps.calls.size() - 1);
    }

    void anEndedTaskMakesNoMoreSteps() {
        RecordingSteps steps;
        ManualClock clock;
        auto task = std::make_unique<LaunchTask>(steps, clock, plain(true));
        task->start();
        task.reset();  // the window went away during the restore
        // The recorder outlives the task and still holds its callback. Calling it now must have no
        // effect, so a late end of the restore cannot run steps for a closed window.
        steps.restored();
        QCOMPARE(steps.calls.last(), u"restoreRolls"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(LaunchTest)
#include "LaunchTest.moc"
