// The stepping, conversion-default and edited-state groups of the self
// check, in process over a real store and catalogue of tiny scans on the
// manual clock: the split's divider judged by the mapping it is handed, a
// failed catalogue write reaching the banner with the disk-full advice, and
// the three groups run one after another, leaving every frame's settings,
// rating and edited mark, in the store and in the catalogue, and both
// remembered settings-group choices as they found them.
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QCoreApplication>
#include <QRectF>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/scripted/ReportLines.h"
#include "app/selfcheck/ConversionDefaultChecks.h"
#include "app/selfcheck/EditedStateChecks.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/selfcheck/SteppingChecks.h"
#include "app/services/AppDefaults.h"
#include "app/services/AppMode.h"
#include "app/services/Library.h"
#include "app/services/Trouble.h"
#include "app/widgets/Training.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(SteppingChecks::DividerMapping)
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

const QString passLine = u"SELFTEST PASS "_s;
const QString failLine = u"SELFTEST FAIL "_s;
const QString syncKey = u"syncSettingsGroups"_s;
const QString pasteKey = u"pasteSettingsGroups"_s;

// The names the three groups print over a catalogue roll with the mode
// switch there, in order; the process check is left to the engine.
const QStringList steppingGroupNames{
    u"fast stepping ends on the last frame, loaded"_s,
    u"Before/After back on shows the new frame's Before"_s,
    u"a view picked in Edit stays from frame to frame; back in Edit it opens on After, divider centered"_s,
    u"the split's divider reaches both edges of the photo"_s,
    u"undo after Rename changes the frame on screen and the catalog"_s,
    u"and redo"_s,
    u"a failed catalog write is shown, with what to do when the disk is full"_s,
    u"Auto Convert keeps the film base, crop and straighten"_s,
};
const QStringList conversionGroupNames{
    u"a slide's Auto balance is Slide Color, not an advanced change"_s,
    u"Apply Crop gives the selected frames this crop and straighten, nothing else"_s,
    u"and one undo step takes it back"_s,
    u"with one frame selected it asks before the whole roll"_s,
    u"Paste Settings… with only Tone ticked changes tone and nothing else"_s,
    u"and one undo takes the paste back"_s,
    u"Sync Settings… with Color unticked leaves color alone and syncs the rest"_s,
    u"and one undo restores every synced frame"_s,
    u"Sync Settings… remembers the last choice, apart from Paste Settings…'s"_s,
};
const QStringList editedGroupNames{
    u"a look the app saved and a rating don't make a frame edited"_s,
    u"a paste does (catalog and Edited count)"_s,
    u"and undoing it makes the frame unedited again"_s,
};

// What the catalogue and the frame hold of one image.
struct ImageState {
    std::optional<std::string> settingsJson;
    int rating = 0;
    bool edited = false;
    int frameRating = 0;
    bool frameEdited = false;
    friend bool operator==(const ImageState&, const ImageState&) = default;
};

QString shownState(const ImageState& state) {
    return u"settings %1, rating %2 (frame %3), %4 (frame %5)"_s
        .arg(state.settingsJson ? QString::fromStdString(*state.settingsJson).left(60) : u"none"_s)
        .arg(state.rating)
        .arg(state.frameRating)
        .arg(state.edited ? u"edited"_s : u"unedited"_s, state.frameEdited ? u"edited"_s : u"unedited"_s);
}

// The key's value, or none when it is absent.
std::optional<QStringList> storedChoice(const QString& key) {
    const QSettings& defaults = AppDefaults::store();
    if (!defaults.contains(key))
        return std::nullopt;
    return AppDefaults::stringList(defaults, key);
}

void storeChoice(const QString& key, const std::optional<QStringList>& value) {
    if (value)
        AppDefaults::store().setValue(key, *value);
    else
        AppDefaults::store().remove(key);
}

// A store with the window's undo manager and failure banner, showing a
// catalogue roll of four tiny scans: frame 0 saved with its settings,
// unedited and rated 4, frame 1 edited and rated 2, frames 2 and 3 never
// saved.
struct SteppingSetup {
    StoreFixture fixture;
    std::unique_ptr<RollStore> owned;
    UndoManager undo;

    // `blackAndWhite` names a scan the engine surely takes for a
    // black-and-white negative.
    explicit SteppingSetup(const QString& name, const QString& blackAndWhite = {}) {
        owned = std::make_unique<RollStore>(fixture.services());
        store().setUndoManager(&undo);
        store().reportCatalogFailures();
        const QString folder = fixture.makeRoll(name, {u"s1.tif"_s, u"s2.tif"_s, u"s3.tif"_s, u"s4.tif"_s});
        if (!blackAndWhite.isEmpty())
            fixture.engine.setGuess(folder + u'/' + blackAndWhite,
                                    CorvelCore::FilmGuess{CorvelCore::FilmType::blackAndWhite, true});
        store().openFolder(folder);
        settle();
        // Frame 0's settings in the catalogue, as after a save of settings
        // the application worked out by itself.
        store().frame()->setSettingsConfirmed(true);
        Library::save(*store().frame(), false);
        store().setRating(4);
        store().select(1);
        settle();
        store().update([](CorvelCore::ConversionSettings& settings) { settings.contrast = 14; });
        store().setRating(2);
        fixture.clock.advance(1000);
        store().select(0);
        settle();
        undo.removeAll(&store());
    }
    ~SteppingSetup() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
        owned.reset();
    }
    SteppingSetup(const SteppingSetup&) = delete;
    SteppingSetup& operator=(const SteppingSetup&) = delete;

    RollStore& store() { return *owned; }
    void settle() { fixture.jobs.waitForIdle(); }

    std::vector<ImageState> states() {
        std::vector<ImageState> kept;
        const std::shared_ptr<Roll> roll = store().roll();
        const std::vector<CorvelCore::ImageRecord> records =
            Library::catalog()->rollImages(roll->catalogID().value().toStdString());
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            for (const CorvelCore::ImageRecord& record : records)
                if (frame->catalogID() && record.id == frame->catalogID()->toStdString())
                    kept.push_back({record.settingsJson, record.rating, record.edited, frame->rating(),
                                    frame->userEdited()});
        return kept;
    }

    // Runs the group to its end, or as far as 60 s of the clock take it.
    bool runGroup(SelfCheckRun& run, const std::function<RunTask<>(SelfCheckRun&)>& group) {
        RunTask<> task = group(run);
        bool ended = false;
        task.start([&ended] { ended = true; });
        for (int step = 0; step < 3000 && !ended; ++step) {
            fixture.clock.advance(20);
            settle();
        }
        return ended;
    }
};

// The main window's mode switch as the run finds it when the window is
// shown: entering Edit puts the viewer on After, the divider centred.
struct WindowModeSwitch {
    explicit WindowModeSwitch(RollStore& store) {
        Training::shared().switchMode = [&store](AppMode mode) {
            if (mode != AppMode::Edit)
                return;
            store.setViewMode(ViewMode::after);
            store.setSplit(0.5);
        };
    }
    ~WindowModeSwitch() { Training::shared().switchMode = {}; }
    WindowModeSwitch(const WindowModeSwitch&) = delete;
    WindowModeSwitch& operator=(const WindowModeSwitch&) = delete;
};

}  // namespace

class SteppingChecksTest : public QObject {
    Q_OBJECT

  private slots:
    // The divider check is the viewer's mapping measured: any mapping that
    // stops short of an edge, or a drag that does not reach 0 or 1, fails.
    void theDividerCheckMeasuresTheMapping_data() {
        QTest::addColumn<SteppingChecks::DividerMapping>("mapping");
        QTest::addColumn<QRectF>("photo");
        QTest::addColumn<bool>("reaches");
        const SteppingChecks::DividerMapping viewer = SteppingChecks::viewerDivider();
        QTest::newRow("the viewer's, a wide photo") << viewer << QRectF(0, 100, 1200, 600) << true;
        QTest::newRow("the viewer's, a tall photo off the corner") << viewer << QRectF(333.5, 18, 533, 800) << true;
        SteppingChecks::DividerMapping short_ = viewer;
        short_.lineAt = [](double split, const QRectF& photo) { return photo.left() + photo.width() * 0.98 * split; };
        QTest::newRow("stops short of the right edge") << short_ << QRectF(0, 100, 1200, 600) << false;
        SteppingChecks::DividerMapping inset = viewer;
        inset.lineAt = [](double split, const QRectF& photo) { return photo.left() + 8 + (photo.width() - 8) * split; };
        QTest::newRow("starts inside the left edge") << inset << QRectF(0, 100, 1200, 600) << false;
        SteppingChecks::DividerMapping drag = viewer;
        drag.splitAt = [](double x, const QRectF& photo) { return std::min((x - photo.left()) / photo.width(), 0.99); };
        QTest::newRow("a drag to the right edge stops at 0.99") << drag << QRectF(0, 100, 1200, 600) << false;
        QTest::newRow("no photo") << viewer << QRectF() << false;
        QTest::newRow("no mapping") << SteppingChecks::DividerMapping{} << QRectF(0, 100, 1200, 600) << false;
    }
    void theDividerCheckMeasuresTheMapping() {
        QFETCH(SteppingChecks::DividerMapping, mapping);
        QFETCH(QRectF, photo);
        QFETCH(bool, reaches);
        QCOMPARE(SteppingChecks::dividerReachesEdges(mapping, photo), reaches);
    }

    // The current crop must lie strictly inside the process-2 crop on at
    // least one edge.
    void aTighterCropIsInsideOnOneEdge_data() {
        QTest::addColumn<float>("x0");
        QTest::addColumn<float>("y1");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the left edge further in") << 0.06f << 0.9f << true;
        QTest::newRow("the bottom edge further in") << 0.05f << 0.89f << true;
        QTest::newRow("the same crop") << 0.05f << 0.9f << false;
        QTest::newRow("wider on the left") << 0.04f << 0.9f << false;
        QTest::newRow("an unreadable edge") << std::numeric_limits<float>::quiet_NaN() << 0.9f << false;
    }
    void aTighterCropIsInsideOnOneEdge() {
        QFETCH(float, x0);
        QFETCH(float, y1);
        QFETCH(bool, inside);
        const HolderEdgeMeasure::Crops crops{u"frame_01.tif"_s, {x0, 0.08f, 0.95f, y1}, {0.05f, 0.08f, 0.95f, 0.9f}};
        QCOMPARE(ConversionDefaultChecks::cropInside(crops), inside);
    }

    // The failed write reaches an emptied banner with the disk-full advice;
    // the banner shows its earlier problem again afterwards.
    void aFullDiskIsShownWithItsAdvice() {
        QVERIFY(Trouble::diskFull(std::system_error(std::make_error_code(std::errc::no_space_on_device))));
        StoreFixture fixture;
        RollStore& store = fixture.store();
        QVERIFY(Library::catalog() != nullptr);
        store.reportCatalogFailures();
        store.setCatalogProblem(u"An earlier problem."_s);
        const std::optional<QString> banner = SteppingChecks::failedWriteBanner(store);
        QVERIFY(banner);
        QVERIFY2(banner->startsWith(u"Couldn't save a self-test change: "_s), qPrintable(*banner));
        QVERIFY2(banner->contains(u"Free some space"_s), qPrintable(*banner));
        QVERIFY(SteppingChecks::tellsDiskFull(banner));
        QCOMPARE(store.catalogProblem(), std::optional<QString>(u"An earlier problem."_s));

        // What the check must not take for the disk-full sentence.
        QVERIFY(!SteppingChecks::tellsDiskFull(std::nullopt));
        QVERIFY(!SteppingChecks::tellsDiskFull(
            u"Couldn't save a self-test change: the catalog isn't open (unknown reason)."_s));
        QVERIFY(!SteppingChecks::tellsDiskFull(u"Couldn't save a self-test change: Io error. Make the change again; "
                                               u"if it keeps happening, quit and reopen Orvane, or use Help › Send "
                                               u"Feedback."_s));
        QVERIFY(!SteppingChecks::tellsDiskFull(u"The disk the catalog is on is full. Free some space on it."_s));
    }

    // The three groups in their order over a catalogue roll: every check
    // but the engine's holder-edge crop passes, and afterwards the frames,
    // the catalogue, both remembered choices and the undo stack are as the
    // groups found them.
    // On a slow machine the frames open long after the fast steps: the check
    // waits for the last one however long the clock runs meanwhile, and
    // judges it once it is open.
    void fastSteppingWaitsForTheLastFrameHoweverSlow() {
        SteppingSetup setup(u"slow roll"_s);
        WindowModeSwitch modes(setup.store());
        const std::shared_ptr<Roll> roll = setup.store().roll();
        QStringList lines;
        ReportLines::Capture printed;
        RunContext context(setup.fixture.clock);
        SelfCheckRun run(context, setup.store(), roll, [&lines](const QString& name, bool passed) {
            lines << (passed ? passLine : failLine) + name;
        });
        run.catalog = Library::catalog();
        setup.fixture.engine.openLatch().hold();
        RunTask<> task = steppingChecks(run);
        bool ended = false;
        task.start([&ended] { ended = true; });
        // A minute of the clock with every scan still opening.
        for (int step = 0; step < 3000; ++step) {
            setup.fixture.clock.advance(20);
            QCoreApplication::processEvents();
        }
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        setup.fixture.engine.openLatch().release();
        for (int step = 0; step < 3000 && !ended; ++step) {
            setup.fixture.clock.advance(20);
            setup.settle();
        }
        QVERIFY(ended);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), passLine + steppingGroupNames.first());
    }

    void theGroupsPutBackWhatTheyChanged_data() {
        QTest::addColumn<std::optional<QStringList>>("sync");
        QTest::addColumn<std::optional<QStringList>>("paste");
        QTest::newRow("no Sync choice, a Paste choice")
            << std::optional<QStringList>() << std::optional<QStringList>(QStringList{u"color"_s});
        QTest::newRow("a Sync choice, no Paste choice")
            << std::optional<QStringList>(QStringList{u"look"_s, u"sharpening"_s}) << std::optional<QStringList>();
    }
    void theGroupsPutBackWhatTheyChanged() {
        QFETCH(std::optional<QStringList>, sync);
        QFETCH(std::optional<QStringList>, paste);
        storeChoice(syncKey, sync);
        storeChoice(pasteKey, paste);
        SteppingSetup setup(sync ? u"synced roll"_s : u"pasted roll"_s);
        // The second negative has a picture area inside its holder's edge;
        // the first, without one, is passed over.
        CorvelCore::Analysis framed = FakeImageEngine::defaultAnalysis();
        framed.picture = CorvelCore::CropRect{0.06f, 0.05f, 0.94f, 0.95f};
        setup.fixture.engine.setAnalysis(setup.store().roll()->frames()[1]->file(), framed);
        WindowModeSwitch modes(setup.store());
        const std::shared_ptr<Roll> roll = setup.store().roll();
        QVERIFY(roll && roll->catalogID());
        const std::vector<ImageState> before = setup.states();
        QCOMPARE(before.size(), 4u);
        QVERIFY(before[0].rating == 4 && !before[0].edited && before[0].settingsJson);
        QVERIFY(before[1].rating == 2 && before[1].edited && before[1].frameEdited);

        QStringList lines;
        {
            ReportLines::Capture printed;
            RunContext context(setup.fixture.clock);
            SelfCheckRun run(context, setup.store(), roll, [&lines](const QString& name, bool passed) {
                lines << (passed ? passLine : failLine) + name;
            });
            run.catalog = Library::catalog();
            QVERIFY(setup.runGroup(run, steppingChecks));
            QVERIFY(setup.runGroup(run, conversionDefaultChecks));
            QVERIFY(setup.runGroup(run, editedStateChecks));
            lines += printed.lines();
        }

        QStringList expected;
        for (const QString& name : steppingGroupNames)
            expected << passLine + name;
        // The test engine finds the same crop at every process.
        expected << failLine + u"new frames are on process 3 and crop to the picture inside the rebate (s2.tif)"_s;
        for (const QString& name : conversionGroupNames + editedGroupNames)
            expected << passLine + name;
        QCOMPARE(lines, expected);

        const std::vector<ImageState> after = setup.states();
        QCOMPARE(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i],
                     qPrintable(u"frame %1: %2, was %3"_s.arg(i).arg(shownState(after[i]), shownState(before[i]))));
        QCOMPARE(storedChoice(syncKey), sync);
        QCOMPARE(storedChoice(pasteKey), paste);
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(!setup.undo.canRedo());
        storeChoice(syncKey, std::nullopt);
        storeChoice(pasteKey, std::nullopt);
    }

    // The group rebuilds the roll's frames as a batch rename does, and like
    // the rename it has them guessed again: a frame never saved is left on
    // the film type the engine takes it for, not on the default one, so the
    // groups after it (Analyze Roll among them) see the roll as a user does.
    void rebuiltFramesKeepTheirGuessedFilmType() {
        SteppingSetup setup(u"guessed roll"_s, u"s3.tif"_s);
        const std::shared_ptr<Roll> roll = setup.store().roll();
        QCOMPARE(roll->frames()[2]->settings().filmType, CorvelCore::FilmType::blackAndWhite);
        WindowModeSwitch modes(setup.store());
        RunContext context(setup.fixture.clock);
        SelfCheckRun run(context, setup.store(), roll, [](const QString&, bool) {});
        run.catalog = Library::catalog();
        {
            ReportLines::Capture printed;
            QVERIFY(setup.runGroup(run, steppingChecks));
        }
        setup.settle();
        const std::shared_ptr<Frame> rebuilt = roll->frames()[2];
        QVERIFY(!rebuilt->settingsConfirmed());
        QVERIFY(rebuilt->guess());
        QCOMPARE(rebuilt->settings().filmType, CorvelCore::FilmType::blackAndWhite);
    }

    // The edited-state group leaves out a folder that was browsed when the
    // run began, also once the paste checks have added it to the catalogue.
    void aBrowsedRollGetsNoEditedStateLines() {
        SteppingSetup setup(u"browsed then added"_s);
        const std::shared_ptr<Roll> roll = setup.store().roll();
        const std::optional<QString> id = roll->catalogID();
        QVERIFY(id);
        roll->setCatalogID(std::nullopt);
        QStringList lines;
        RunContext context(setup.fixture.clock);
        SelfCheckRun run(context, setup.store(), roll, [&lines](const QString& name, bool passed) {
            lines << (passed ? passLine : failLine) + name;
        });
        roll->setCatalogID(id);
        run.catalog = Library::catalog();
        QVERIFY(setup.runGroup(run, editedStateChecks));
        QCOMPARE(lines, QStringList{});
    }
};

#include "support/TestMain.h"
TEST_MAIN(SteppingChecksTest)
#include "SteppingChecksTest.moc"
