// The self check's paste, undo and project group and the library self check
// it ends with, in process over a real store and catalogue of tiny scans on
// the manual clock: which checks pass, that an undo merge window of zero
// fails exactly the burst check, that the roll's frames are left in the
// catalogue as they were, and that the fixture tree never stays behind.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/document/LookLibrary.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/scripted/ReportLines.h"
#include "app/selfcheck/LibrarySelfCheck.h"
#include "app/selfcheck/PasteUndoChecks.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString pass = u"SELFTEST PASS "_s;
const QString fail = u"SELFTEST FAIL "_s;

// The library self check's lines when everything holds, with the Look import.
const QStringList libraryLines{
    pass + u"a roll's date comes from a folder it's in or Roll Details, never the copy's creation date in exports (O-12)"_s,
    pass + u"Add All Rolls finds a roll 6 levels down and says when folders were left unread (O-9)"_s,
    pass + u"a roll inside a roll, and rolls sharing a name, say where they are (O-18): in 25-031_lake_mp_hp5, in Trip A"_s,
    pass + u"the roll list, the Library header and Info show one name: 25-028_cayman_mp_portra400, Detroit at night (O-18)"_s,
    pass + u"a capture is numbered after the roll's highest frame number (C-13): goldcap_008"_s,
    pass + u"importing a built-in Look adds nothing; a changed copy gets its own id and name (C-16)"_s,
};

const QStringList groupNames{
    u"edit applied"_s,
    u"paste keeps each frame's rotation and film type"_s,
    u"paste exposure"_s,
    u"paste keeps per-frame base"_s,
    u"undo paste"_s,
    u"undo edit (one step for the burst)"_s,
    u"redo edit"_s,
    u"quick undo undoes the edit just made"_s,
    u"and redo brings it back"_s,
    u"project edit shows in the roll"_s,
    u"and isn't overwritten by the roll"_s,
};

// What the catalogue keeps of a frame that the group may change.
struct Kept {
    std::optional<std::string> settingsJson;
    int rating = 0;
    bool edited = false;
    friend bool operator==(const Kept&, const Kept&) = default;
};

QString shown(const Kept& kept) {
    QString settings = u"no settings"_s;
    if (kept.settingsJson) {
        const std::optional<CorvelCore::ConversionSettings> read = CorvelCore::settingsFromJson(*kept.settingsJson);
        settings = read ? u"exposure %1"_s.arg(read->exposure) : u"unreadable settings"_s;
    }
    return u"%1, rating %2, %3"_s.arg(settings).arg(kept.rating).arg(kept.edited ? u"edited"_s : u"unedited"_s);
}

// Fixture folders the library self check left in the catalogue folder.
QStringList fixturesLeft() {
    return QDir(Library::folder()).entryList({u"library-selftest-*"_s}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// A store with the given undo merge window and the window's undo manager,
// showing a catalogue roll of four tiny scans; frame 1 edited, rated and
// saved before anything else.
struct GroupSetup {
    StoreFixture fixture;
    std::unique_ptr<RollStore> owned;
    UndoManager undo;
    QString folder;

    explicit GroupSetup(std::chrono::milliseconds window, const QString& name) {
        StoreServices services = fixture.services();
        services.undoMergeWindow = window;
        owned = std::make_unique<RollStore>(services);
        store().setUndoManager(&undo);
        folder = fixture.makeRoll(name, {u"a1.tif"_s, u"a2.tif"_s, u"a3.tif"_s, u"a4.tif"_s});
        store().openFolder(folder);
        settle();
        store().select(1);
        store().update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 0.3f; });
        store().setRating(2);
        fixture.clock.advance(1000);
        store().select(0);
        settle();
    }
    ~GroupSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        owned.reset();
    }
    GroupSetup(const GroupSetup&) = delete;
    GroupSetup& operator=(const GroupSetup&) = delete;

    RollStore& store() { return *owned; }
    void settle() { fixture.jobs.waitForIdle(); }

    std::vector<Kept> catalogued() {
        std::vector<Kept> kept;
        const std::shared_ptr<Roll> roll = store().roll();
        for (const CorvelCore::ImageRecord& record :
             Library::catalog()->rollImages(roll->catalogID().value().toStdString()))
            kept.push_back({record.settingsJson, record.rating, record.edited});
        return kept;
    }

    // Runs the group to its end, or as far as 20 s of the clock take it; the
    // lines it reported and printed.
    QStringList runGroup(bool& ended, bool& goesOn) {
        QStringList lines;
        ReportLines::Capture printed;
        RunContext context(fixture.clock);
        SelfCheckRun run(context, store(), store().roll(), [&lines](const QString& name, bool passed) {
            lines << (passed ? pass : fail) + name;
        });
        RunTask<bool> task = pasteUndoChecks(run);
        ended = false;
        task.start([&ended] { ended = true; });
        for (int step = 0; step < 1000 && !ended; ++step) {
            fixture.clock.advance(20);
            settle();
        }
        goesOn = ended && task.result();
        return lines + printed.lines();
    }
};

}  // namespace

class SelfCheckGroupsTest : public QObject {
    Q_OBJECT

  private slots:
    void theGroupPassesAndLeavesTheRollAsItWas_data() {
        QTest::addColumn<int>("windowMs");
        QTest::addColumn<QStringList>("failing");
        QTest::newRow("the usual merge window") << 600 << QStringList{};
        QTest::newRow("no merge window") << 0 << QStringList{u"undo edit (one step for the burst)"_s};
    }
    void theGroupPassesAndLeavesTheRollAsItWas() {
        QFETCH(int, windowMs);
        QFETCH(QStringList, failing);
        GroupSetup setup(std::chrono::milliseconds(windowMs), u"roll %1"_s.arg(windowMs));
        const std::shared_ptr<Roll> roll = setup.store().roll();
        QVERIFY(roll && roll->catalogID());
        const std::vector<Kept> before = setup.catalogued();
        QCOMPARE(before.size(), 4u);
        QVERIFY(before[1].edited && before[1].rating == 2 && before[1].settingsJson);
        QVERIFY(!before[0].edited && !before[0].settingsJson);

        bool ended = false;
        bool goesOn = false;
        const QStringList lines = setup.runGroup(ended, goesOn);
        QVERIFY(ended);
        QVERIFY(goesOn);

        QStringList expected;
        for (const QString& name : groupNames)
            expected << (failing.contains(name) ? fail : pass) + name;
        expected += libraryLines;
        QCOMPARE(lines, expected);

        // Frames 0 to 2 were edited, pasted onto, rated and shown in a
        // project; the catalogue holds what it held before for every frame.
        const std::vector<Kept> after = setup.catalogued();
        QCOMPARE(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i], qPrintable(u"frame %1: %2, was %3"_s.arg(i).arg(shown(after[i]), shown(before[i]))));
        QCOMPARE(roll->frames()[0]->settings().exposure, Frame::defaultSettings().exposure);
        QCOMPARE(roll->frames()[1]->settings().exposure, 0.3f);
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(setup.store().projects().empty());
        QCOMPARE(fixturesLeft(), QStringList{});
    }

    // Without the developer's own catalogue folder the Look import is not
    // tried; with it, all six lines pass.
    void theLibraryChecksOnASmallCatalogue_data() {
        QTest::addColumn<bool>("override");
        QTest::newRow("developer catalogue folder") << true;
        QTest::newRow("the user's own folders") << false;
    }
    void theLibraryChecksOnASmallCatalogue() {
        QFETCH(bool, override);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QByteArray folder = qgetenv("CORVEL_CATALOG_DIR");
        if (!override)
            qunsetenv("CORVEL_CATALOG_DIR");
        QStringList lines;
        {
            ReportLines::Capture printed;
            librarySelfCheck(store, [&lines](const QString& name, bool passed) { lines << (passed ? pass : fail) + name; });
            lines += printed.lines();
        }
        const QStringList left = fixturesLeft();
        qputenv("CORVEL_CATALOG_DIR", folder);
        QCOMPARE(lines, override ? libraryLines : libraryLines.mid(0, 5));
        QCOMPARE(left, QStringList{});
        QCOMPARE(LookLibrary::loadImported().size(), 0u);
    }

    // A Look already named like the changed copy makes the import check
    // fail; the fixture tree still goes.
    void aFailedCheckLeavesNoFixture() {
        StoreFixture fixture;
        CorvelCore::Look taken = CorvelCore::builtinLooks().front();
        const std::string builtinName = taken.name;
        taken.id = "imported.taken";
        taken.name = builtinName + " 2";
        taken.saturation += 0.5f;
        QDir().mkpath(LookLibrary::folder());
        const QString takenFile = LookLibrary::folder() + u"/taken.orvlook"_s;
        {
            QFile file(takenFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(CorvelCore::lookToJson(taken)));
        }
        // The store lists the Looks it finds when it is made.
        RollStore& store = fixture.store();
        QStringList lines;
        librarySelfCheck(store, [&lines](const QString& name, bool passed) { lines << (passed ? pass : fail) + name; });
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.last(), fail + libraryLines.last().mid(pass.size()));
        QCOMPARE(fixturesLeft(), QStringList{});
        // The import the check made goes although the check failed: only
        // the Look that was there before stays.
        const std::vector<CorvelCore::Look> left = LookLibrary::loadImported();
        QCOMPARE(left.size(), 1u);
        QCOMPARE(left.front().id, std::string("imported.taken"));
        QFile::remove(takenFile);
        QCOMPARE(LookLibrary::loadImported().size(), 0u);
    }
};

#include "support/TestMain.h"
TEST_MAIN(SelfCheckGroupsTest)
#include "SelfCheckGroupsTest.moc"
