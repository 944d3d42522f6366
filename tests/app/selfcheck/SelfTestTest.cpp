// The self check's frame in process: the entry condition, the polls every
// group waits with, the order of the groups (also in a cancelled run, which
// must not wait at all), and the opening checks over a fixture store; the
// library browsing checks, which give every photo they rate and label its
// marks back whether they pass or fail; the polish checks, after which the
// run leaves nothing to undo, the roll's colour-lock choice and frames as
// they were, and the Looks folder holding exactly the files it held.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QThread>

#include "app/document/ColorLabel.h"
#include "app/document/Frame.h"
#include "app/document/LookLibrary.h"
#include "app/document/Roll.h"
#include "app/document/RollReport.h"
#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/selfcheck/LibraryBrowsingChecks.h"
#include "app/selfcheck/OpeningChecks.h"
#include "app/selfcheck/PolishChecks.h"
#include "app/selfcheck/PolishLooksChecks.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/selfcheck/SelfTest.h"
#include "app/services/AppDefaults.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"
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

const QStringList browsingNames{
    u"a folder of rolls is offered, not made an empty roll"_s,
    u"Add Rolls Inside opens the roll inside"_s,
    u"a search is a roll of the photos found"_s,
    u"clearing the search brings the roll back where it was"_s,
    u"in All Photos a click selects and an arrow steps, Info's frame with them"_s,
    u"rating and label keys act on the selection"_s,
    u"and are saved: the photos' own roll has them"_s,
};

// What the catalogue keeps of a photo's marks, by file name.
struct StoredMarks {
    int rating = 0;
    std::optional<std::string> label;
    friend bool operator==(const StoredMarks&, const StoredMarks&) = default;
};
std::map<std::string, StoredMarks> storedMarksOf(const Roll& roll) {
    std::map<std::string, StoredMarks> marks;
    for (const CorvelCore::ImageRecord& record : Library::catalog()->rollImages(roll.catalogID().value().toStdString()))
        marks[record.fileName] = {record.rating, record.label};
    return marks;
}

// What the catalogue keeps of a frame that a check may write.
struct StoredFrame {
    std::optional<std::string> settingsJson;
    int rating = 0;
    bool edited = false;
    friend bool operator==(const StoredFrame&, const StoredFrame&) = default;
};
std::vector<StoredFrame> storedFramesOf(const Roll& roll) {
    std::vector<StoredFrame> stored;
    for (const CorvelCore::ImageRecord& record : Library::catalog()->rollImages(roll.catalogID().value().toStdString()))
        stored.push_back({record.settingsJson, record.rating, record.edited});
    return stored;
}

QStringList looksFolderFiles() {
    return QDir(LookLibrary::folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Points the temporary directory into a folder of the test while it lives.
class OwnTempFolder {
  public:
    explicit OwnTempFolder(const QString& folder) : kept_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR")) {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~OwnTempFolder() {
        if (had_)
            qputenv("TMPDIR", kept_);
        else
            qunsetenv("TMPDIR");
    }
    OwnTempFolder(const OwnTempFolder&) = delete;
    OwnTempFolder& operator=(const OwnTempFolder&) = delete;

  private:
    QByteArray kept_;
    bool had_;
};

// Writes a Look into the Looks folder as a user's import would have.
void writeUsersLook(const QString& baseName, const CorvelCore::Look& look) {
    QDir().mkpath(LookLibrary::folder());
    QFile file(LookLibrary::folder() + u'/' + baseName + u".orvlook"_s);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(CorvelCore::lookToJson(look)));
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

    // The browsing checks over a catalogue roll of three photos. With the
    // roll under test opened last, All Photos starts with its photos and
    // every check passes. With another roll opened after it, the checks show
    // the roll under test, which writes it as opened last again: its photos
    // lead All Photos and every check passes too. Either way every photo
    // ends with the rating and label it had, the roll under test is shown at
    // frame 0 and no fixture folder stays behind.
    void theLibraryBrowsingChecks_data() {
        QTest::addColumn<bool>("anotherRollFirst");
        QTest::addColumn<QStringList>("failing");
        QTest::newRow("photos of the roll under test first") << false << QStringList{};
        QTest::newRow("another roll opened after it") << true << QStringList{};
    }
    void theLibraryBrowsingChecks() {
        QFETCH(bool, anotherRollFirst);
        QFETCH(QStringList, failing);
        EditingSetup setup(3);
        const OwnTempFolder temp(setup.fixture.path(u"tmp"_s));
        RollStore& store = setup.store;
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && roll->catalogID());
        // Marks of the user's that must come back, not be cleared.
        store.setRating(2, *roll->frames()[1]);
        store.setLabel(ColorLabel::blue, *roll->frames()[1]);
        std::shared_ptr<Roll> other;
        if (anotherRollFirst) {
            QThread::msleep(5);  // opened later than the roll under test
            store.openFolder(setup.fixture.makeRoll(u"other"_s, {u"g1.tif"_s, u"g2.tif"_s}));
            setup.fixture.jobs.waitForIdle();
            other = store.roll();
            QVERIFY(other && other != roll && other->catalogID());
            store.setRating(4, *other->frames()[0]);
            store.setLabel(ColorLabel::green, *other->frames()[0]);
            store.show(roll, 2);
            setup.fixture.jobs.waitForIdle();
        }
        const std::map<std::string, StoredMarks> before = storedMarksOf(*roll);
        const std::map<std::string, StoredMarks> otherBefore = other ? storedMarksOf(*other) : decltype(before){};
        const std::size_t rollCount = store.rolls().size();

        RunContext context(setup.fixture.clock);
        QStringList lines;
        SelfCheckRun run(context, store, roll, [&lines](const QString& name, bool passed) {
            lines << SelfTest::line(name, passed);
        });
        RunTask<> task = libraryBrowsingChecks(run);
        QVERIFY(runToEnd(task, setup.fixture.clock, setup.fixture.jobs, 120s, 10ms));

        QStringList expected;
        for (const QString& name : browsingNames)
            expected << SelfTest::line(name, !failing.contains(name));
        QCOMPARE(lines, expected);
        QCOMPARE(storedMarksOf(*roll), before);
        if (other)
            QCOMPARE(storedMarksOf(*other), otherBefore);
        QCOMPARE(roll->frames()[1]->rating(), 2);
        QCOMPARE(roll->frames()[1]->label(), std::optional(ColorLabel::blue));
        QCOMPARE(store.roll(), roll);
        QCOMPARE(store.selected(), 0);
        QCOMPARE(store.rolls().size(), rollCount);
        QCOMPARE(QDir(setup.fixture.path(u"tmp"_s)).entryList({u"CorvelSelfTest-*"_s}, QDir::AllEntries), QStringList{});
    }

    // Without All Photos as a roll of three photos only that failure is
    // reported, and the roll under test comes back.
    void allPhotosOfTooFewPhotos() {
        EditingSetup setup(3);
        const OwnTempFolder temp(setup.fixture.path(u"tmp"_s));
        const std::shared_ptr<Roll> roll = setup.store.roll();
        RunContext context(setup.fixture.clock);
        context.cancel();  // the polls give up at once: All Photos is not there yet
        QStringList lines;
        SelfCheckRun run(context, setup.store, roll, [&lines](const QString& name, bool passed) {
            lines << SelfTest::line(name, passed);
        });
        RunTask<> task = libraryBrowsingChecks(run);
        QVERIFY(runToEnd(task, setup.fixture.clock, setup.fixture.jobs, 10s, 10ms));
        QVERIFY2(lines.size() >= 5, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.last(), u"SELFTEST FAIL All Photos is a roll of its photos"_s);
        QCOMPARE(setup.store.roll(), roll);
    }

    // The polish checks at the end of a run whose first group left an undo
    // step: every check passes (the two report checks only with a report);
    // afterwards nothing is left to undo, the colour-lock choice is the one
    // stored before (or none), the frames and the catalogue hold what they
    // held, and the Looks folder holds exactly its files of before.
    void thePolishChecksAndTheEndOfTheRun_data() {
        QTest::addColumn<int>("lockChoice");  // -1: none stored
        QTest::addColumn<bool>("withReport");
        QTest::newRow("no choice stored") << -1 << false;
        QTest::newRow("switched off") << 0 << false;
        QTest::newRow("switched on, analysed") << 1 << true;
    }
    void thePolishChecksAndTheEndOfTheRun() {
        QFETCH(int, lockChoice);
        QFETCH(bool, withReport);
        EditingSetup setup(3);
        RollStore& store = setup.store;
        const std::shared_ptr<Roll> roll = store.roll();
        QSettings& defaults = AppDefaults::store();
        const QString lockKey = RollStore::rollLockKey(*roll, u"color"_s);
        if (lockChoice < 0)
            defaults.remove(lockKey);
        else
            defaults.setValue(lockKey, lockChoice == 1);
        if (withReport) {
            RollReport report;
            report.frames = {{1, 0.25f}, {2, 0.f}, {3, 0.f}};
            report.filmTypes = 1;
            roll->setReport(report);
        }
        writeUsersLook(u"users own"_s, [] {
            CorvelCore::Look own = CorvelCore::builtinLooks().front();
            own.id = "users.own";
            own.name = "Users Own";
            own.saturation += 0.3f;
            return own;
        }());
        const QStringList looksBefore = looksFolderFiles();
        std::vector<CorvelCore::ConversionSettings> settingsBefore;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            settingsBefore.push_back(frame->settings());
        const std::vector<StoredFrame> storedBefore = storedFramesOf(*roll);

        SelfTest::Groups groups;
        groups.opening = [](SelfCheckRun& run) -> RunTask<> {
            run.store.undoManager()->registerUndo(&run.store, [] {});
            co_return;
        };
        groups.polish = polishChecks;
        RunContext context(setup.fixture.clock);
        ReportLines::Capture capture;
        RunTask<> task = SelfTest::run(context, store, groups);
        QVERIFY(runToEnd(task, setup.fixture.clock, setup.fixture.jobs, 400s, 100ms));

        const QStringList lines = capture.lines();
        QStringList names{
            u"Info names the film base in words, the numbers folded away (F-23)"_s,
            u"a SilverFast date reads as a date ("_s,
            u"a training callout is announced with its lesson, step and words (F-8)"_s,
            u"the color switch reads On with every process 2+ frame locked, names the older frame, and leaves it "
            u"alone (C-8)"_s,
        };
        if (withReport)
            names << u"Analyze Roll counts the film types it measured (1 of 1) (F-17)"_s
                  << u"the exposure chart shows only when a frame got a correction (H-13, S-14)"_s;
        names << u"a new capture is numbered after the highest frame number, not the count (C-13)"_s
              << u"a built-in Look imported again is the built-in; a changed copy and two of one name are each kept "
                 u"(yyyyyy) (C-16)"_s
              << u"removing one of two imported Looks that share an id keeps the other's file (C-16): [\"Dup B\"]"_s;
        QCOMPARE(lines.size(), names.size() + 1);
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(lines[i + 1].startsWith(u"SELFTEST PASS "_s + names[i]), qPrintable(lines[i + 1]));
        QVERIFY2(lines[2].endsWith(u") (S-11)"_s), qPrintable(lines[2]));

        QVERIFY(!setup.undo.canUndo());
        QCOMPARE(defaults.contains(lockKey), lockChoice >= 0);
        if (lockChoice >= 0)
            QCOMPARE(defaults.value(lockKey).toBool(), lockChoice == 1);
        for (std::size_t i = 0; i < settingsBefore.size(); ++i)
            QVERIFY2(roll->frames()[i]->settings() == settingsBefore[i], qPrintable(u"frame %1"_s.arg(i)));
        QVERIFY(!roll->rollSlopes());
        QVERIFY(storedFramesOf(*roll) == storedBefore);
        QCOMPARE(looksFolderFiles(), looksBefore);
        QFile::remove(LookLibrary::folder() + u"/users own.orvlook"_s);
    }

    // A user's Look equal to the changed copy makes the import check fail
    // (the copy is "already" there, so only two Looks are added); the two
    // that were added go again, and the user's Look stays.
    void aFailedLooksCheckLeavesTheLooksFolderAsItWas() {
        StoreFixture fixture;
        const CorvelCore::Look builtin = CorvelCore::builtinLooks().front();
        CorvelCore::Look mine = builtin;
        mine.id = "users.changed";
        mine.name = "Mine";
        mine.saturation = builtin.saturation + 10;
        // Before the store, which lists the Looks it finds when it is made.
        writeUsersLook(u"mine"_s, mine);
        const QStringList looksBefore = looksFolderFiles();
        RollStore& store = fixture.store();
        QStringList lines;
        PolishLooks::run(store, [&lines](const QString& name, bool passed) { lines << SelfTest::line(name, passed); });
        QCOMPARE(lines,
                 (QStringList{u"SELFTEST FAIL a built-in Look imported again is the built-in; a changed copy and two "
                              u"of one name are each kept (ynnyny) (C-16)"_s,
                              u"SELFTEST PASS removing one of two imported Looks that share an id keeps the other's "
                              u"file (C-16): [\"Dup B\"]"_s}));
        QCOMPARE(looksFolderFiles(), looksBefore);
        QFile::remove(LookLibrary::folder() + u"/mine.orvlook"_s);
    }

    void theTimingName() {
        QCOMPARE(OpeningChecks::allPhotosName(5000, 1234, 56),
                 u"All Photos (5000 photos) shows in 1234 ms, the roll comes back in 56 ms"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfTestTest)
#include "SelfTestTest.moc"
