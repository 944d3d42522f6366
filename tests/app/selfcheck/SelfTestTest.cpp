// The self check's frame in process: the entry condition, the polls every
// group waits with, the order of the groups (also in a cancelled run, which
// must not wait at all), and the opening checks over a fixture store.
#include <chrono>
#include <memory>

#include <QRegularExpression>
#include <QTest>

#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/selfcheck/OpeningChecks.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/selfcheck/SelfTest.h"
#include "app/services/Library.h"
#include "support/ManualClock.h"
#include "support/StoreFixture.h"

#include "EditingSetup.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString cameraLine = u"SELFTEST PASS camera allowlist refuses card changes"_s;

// Starts the task and moves the clock on `step` at a time, letting the
// store's work finish in between, until the task ends or `limit` is used
// up. Whether it ended.
template <class Task>
bool runToEnd(Task& task, ManualClock& clock, Jobs& jobs, Clock::Duration limit, Clock::Duration step = 1ms) {
    bool ended = false;
    task.start([&ended] { ended = true; });
    for (Clock::Duration spent{0}; !ended && spent < limit; spent += step) {
        jobs.waitForIdle();
        clock.advance(step);
    }
    return ended;
}

// A group that says it ran and then waits as groups do: a long pause and a
// poll whose condition never clears.
SelfTest::Groups::Group waitingGroup(const QString& name) {
    return [name](SelfCheckRun& run) -> RunTask<> {
        run.check(name, true);
        co_await run.pause(800ms);
        co_await run.poll([] { return true; }, 100ms, 200);
    };
}

SelfTest::Groups recordingGroups(bool withCatalog, bool projectMade) {
    SelfTest::Groups groups;
    groups.opening = waitingGroup(u"opening"_s);
    groups.pasteUndo = [withCatalog, projectMade](SelfCheckRun& run) -> RunTask<bool> {
        run.check(u"paste and undo"_s, true);
        co_await run.pause(250ms);
        if (withCatalog)
            run.catalog = Library::catalog();
        co_return projectMade;
    };
    groups.stepping = waitingGroup(u"stepping"_s);
    groups.conversionDefaults = waitingGroup(u"conversion defaults"_s);
    groups.editedState = waitingGroup(u"edited state"_s);
    groups.menus = waitingGroup(u"menus"_s);
    groups.rollLocks = waitingGroup(u"roll locks"_s);
    groups.exports = waitingGroup(u"exports"_s);
    groups.libraryBrowsing = waitingGroup(u"library browsing"_s);
    groups.pressure = waitingGroup(u"pressure"_s);
    groups.polish = waitingGroup(u"polish"_s);
    return groups;
}

QStringList passLines(const QStringList& names) {
    QStringList lines{cameraLine};
    for (const QString& name : names)
        lines << u"SELFTEST PASS "_s + name;
    return lines;
}

}  // namespace

class SelfTestTest : public QObject {
    Q_OBJECT

  private slots:
    // Without a roll of three frames the run prints the camera line and
    // the missing frames, and nothing else, without waiting.
    void tooFewFramesEndTheRunAtOnce_data() {
        QTest::addColumn<int>("frames");
        QTest::newRow("no roll") << 0;
        QTest::newRow("two frames") << 2;
    }
    void tooFewFramesEndTheRunAtOnce() {
        QFETCH(int, frames);
        std::unique_ptr<EditingSetup> setup;
        StoreFixture bare;
        if (frames > 0)
            setup = std::make_unique<EditingSetup>(frames);
        RollStore& store = setup ? setup->store : bare.store();
        QCOMPARE(store.roll() != nullptr, frames > 0);

        ManualClock clock;
        RunContext context(clock);
        ReportLines::Capture capture;
        bool groupRan = false;
        SelfTest::Groups groups;
        groups.opening = [&groupRan](SelfCheckRun&) -> RunTask<> {
            groupRan = true;
            co_return;
        };
        RunTask<> task = SelfTest::run(context, store, groups);
        bool ended = false;
        task.start([&ended] { ended = true; });
        QVERIFY(ended);
        QVERIFY(!groupRan);
        QCOMPARE(capture.lines(), (QStringList{cameraLine, u"SELFTEST FAIL need 3 frames"_s}));
    }

    // A poll looks at most N times and pauses only while the condition
    // holds: never after the look at which it cleared.
    void aPollPausesOnlyWhileTheConditionHolds_data() {
        QTest::addColumn<int>("holdsFor");  // looks at which the condition holds; -1 always
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("pauses");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("clear at once") << 0 << 5 << 0 << true;
        QTest::newRow("clears at the third look") << 2 << 5 << 2 << true;
        QTest::newRow("clears at the last look") << 4 << 5 << 4 << true;
        QTest::newRow("never clears") << -1 << 5 << 5 << false;
        QTest::newRow("no tries") << -1 << 0 << 0 << false;
    }
    void aPollPausesOnlyWhileTheConditionHolds() {
        QFETCH(int, holdsFor);
        QFETCH(int, tries);
        QFETCH(int, pauses);
        QFETCH(bool, cleared);
        StoreFixture fixture;
        RunContext context(fixture.clock);
        SelfCheckRun run(context, fixture.store(), nullptr, [](const QString&, bool) {});
        int looks = 0;
        RunTask<bool> task = run.poll(
            [&looks, holdsFor] {
                ++looks;
                return holdsFor < 0 || looks <= holdsFor;
            },
            10ms, tries);
        bool ended = false;
        task.start([&ended] { ended = true; });
        int paused = 0;
        while (!ended && paused <= tries + 1) {
            QCOMPARE(fixture.clock.pending(), std::size_t{1});
            fixture.clock.advance(10);
            ++paused;
        }
        QVERIFY(ended);
        QCOMPARE(paused, pauses);
        QCOMPARE(fixture.clock.pending(), std::size_t{0});
        QCOMPARE(task.result(), cleared);
    }

    // Every group runs once, in the fixed order, through the one reporter;
    // a cancelled run does so at once, its pauses and polls not waiting.
    // The edited-state group needs the catalogue handle; a test project
    // that could not be made ends the run after the paste group.
    void theGroupsRunInTheirOrder_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("withCatalog");
        QTest::addColumn<bool>("projectMade");
        QTest::addColumn<QStringList>("groups");
        const QStringList all{u"opening"_s,  u"paste and undo"_s, u"stepping"_s,         u"conversion defaults"_s,
                              u"edited state"_s, u"menus"_s,      u"roll locks"_s,       u"exports"_s,
                              u"library browsing"_s, u"pressure"_s, u"polish"_s};
        QStringList withoutEdited = all;
        withoutEdited.removeAll(u"edited state"_s);
        QTest::newRow("cancelled") << true << true << true << all;
        QTest::newRow("cancelled, no catalogue") << true << false << true << withoutEdited;
        QTest::newRow("waiting") << false << true << true << all;
        QTest::newRow("no test project") << true << true << false << QStringList{u"opening"_s, u"paste and undo"_s};
    }
    void theGroupsRunInTheirOrder() {
        QFETCH(bool, cancelled);
        QFETCH(bool, withCatalog);
        QFETCH(bool, projectMade);
        QFETCH(QStringList, groups);
        EditingSetup setup(3);
        QVERIFY(setup.store.roll()->catalogID());
        RunContext context(setup.fixture.clock);
        if (cancelled)
            context.cancel();
        ReportLines::Capture capture;
        RunTask<> task = SelfTest::run(context, setup.store, recordingGroups(withCatalog, projectMade));
        if (cancelled) {
            bool ended = false;
            task.start([&ended] { ended = true; });
            QVERIFY(ended);
        } else {
            QVERIFY(runToEnd(task, setup.fixture.clock, setup.fixture.jobs, 400s, 100ms));
        }
        QCOMPARE(capture.lines(), passLines(groups));
    }

    // The opening checks in a cancelled run: their seven lines in their
    // order, and no wait for All Photos.
    void theOpeningChecksInACancelledRun() {
        EditingSetup setup(3);
        RunContext context(setup.fixture.clock);
        context.cancel();
        ReportLines::Capture capture;
        SelfTest::Groups groups;
        groups.opening = openingChecks;
        RunTask<> task = SelfTest::run(context, setup.store, groups);
        bool ended = false;
        task.start([&ended] { ended = true; });
        QVERIFY(ended);
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.front(), cameraLine);
        const QStringList names{
            u"Edit opens on After, not the split view"_s,
            u"roll folder names read as code + place"_s,
            u"feedback always carries the app and OS versions, the computer's details only when asked (F-21)"_s,
            u"an empty roll's header: \"3 rolls inside\", \"1 roll inside\", \"No scans yet\", nothing while "
            u"counting (F-22)"_s,
            u"a failed write reads in plain words"_s,
            u"another user's folder gets 'choose another folder', not 'choose it again'"_s,
        };
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(lines[i + 1].endsWith(u' ' + names[i]), qPrintable(lines[i + 1]));
        QVERIFY2(lines[7].startsWith(u"SELFTEST "_s) && lines[7].contains(u" All Photos ("_s), qPrintable(lines[7]));
    }

    // The opening checks over the fixture's catalogue roll: the checks that
    // depend only on the application pass; All Photos counts the
    // catalogue's photos and the roll under test is shown again at frame 0.
    void theOpeningChecks() {
        EditingSetup setup(3);
        const std::shared_ptr<Roll> roll = setup.store.roll();
        setup.select(2);
        RunContext context(setup.fixture.clock);
        ReportLines::Capture capture;
        SelfCheckRun run(context, setup.store, roll,
                         [](const QString& name, bool passed) { ReportLines::print(SelfTest::line(name, passed)); });
        RunTask<> task = openingChecks(run);
        QVERIFY(runToEnd(task, setup.fixture.clock, setup.fixture.jobs, 60s));
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 7);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(lines[i].startsWith(u"SELFTEST PASS "_s), qPrintable(lines[i]));
        const QRegularExpression timing(
            u"SELFTEST (PASS|FAIL) All Photos \\((\\d+) photos\\) shows in \\d+ ms, the roll comes back in \\d+ ms"_s);
        const QRegularExpressionMatch match = timing.match(lines[6]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[6]));
        QVERIFY(match.captured(2).toInt() >= 3);
        QCOMPARE(setup.store.roll(), roll);
        QCOMPARE(setup.store.selected(), 0);
        QVERIFY(!setup.store.collection());
        QVERIFY(!setup.store.collectionLoading());
    }

    void theTimingName() {
        QCOMPARE(OpeningChecks::allPhotosName(5000, 1234, 56),
                 u"All Photos (5000 photos) shows in 1234 ms, the roll comes back in 56 ms"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestTest)
#include "SelfTestTest.moc"
