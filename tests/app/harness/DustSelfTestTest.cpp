// The dust-tool harness over the fixture's store: the run on a frame that is
// not ready, a whole run and what it puts back, a second run in the same
// process, and runs whose spots the store refuses to add.
#include <chrono>

#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/editing/UndoManager.h"
#include "app/harness/DustSelfTest.h"
#include "app/scripted/ReportLines.h"
#include "support/StoreFixture.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Every check name of a run with at least two marks after its third search,
// in the order they print; the first name is the one the H-3 check prints.
const QStringList& namesInOrder() {
    static const QStringList names{
        u"a new brush is small: a 12 px radius (H-3)"_s,
        u"click heals (fill)"_s,
        u"brush size"_s,
        u"drag heals a stroke"_s,
        u"Ctrl-click sets the source"_s,
        u"clone copies exactly, from the source"_s,
        u"clone feather and opacity"_s,
        u"later clones keep the offset"_s,
        u"move"_s,
        u"] grows the selected spot"_s,
        u"[ shrinks it back"_s,
        u"move source"_s,
        u"hide"_s,
        u"change to heal"_s,
        u"] grows the brush"_s,
        u"delete removes the selected spot"_s,
        u"delete can be undone"_s,
        u"close-ups for every spot"_s,
        u"Visualize Dust draws at 100% (map *)"_s,
        u"Sensitivity moved after a search offers Find Again, which marks at the new setting (3 \u2192 3) (H-6)"_s,
        u"Find Likely Dust says when it stopped at its cap (3 marked, cap not reached) (H-5)"_s,
        u"a marked speck keeps its number while others are healed (H-15)"_s,
        u"after healing the marks the panel says how many, not \"no likely dust\" (\"3 marked specks healed. "
        u"Click Find Likely Dust again to look for more.\") (H-2)"_s,
        u"Before shows the scan with no heals, After shows them; a new spot leaves Before as it is (H-7)"_s,
    };
    return names;
}

// The name is the expected one; a "*" in it stands for any text.
bool named(const QString& expected, const QString& name) {
    const qsizetype any = expected.indexOf(u'*');
    if (any < 0)
        return name == expected;
    return name.size() >= expected.size() - 1 && name.startsWith(expected.left(any)) &&
           name.endsWith(expected.mid(any + 1));
}

// "DUSTTEST PASS name" split; an empty name for any other line.
struct Line {
    bool pass = false;
    QString name;
};
Line parsed(const QString& line) {
    if (line.startsWith(u"DUSTTEST PASS "_s))
        return {true, line.mid(14)};
    if (line.startsWith(u"DUSTTEST FAIL "_s))
        return {false, line.mid(14)};
    return {};
}

// A store showing the first frame of a roll of two tiny scans (600 × 400 to
// the fake engine), with an undo manager as the window gives it, three
// specks to find and, when given, the analysis the engine measures.
struct Shown {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    UndoManager undo;
    QString folder = fixture.makeRoll(u"roll"_s, {u"f1.tif"_s, u"f2.tif"_s});
    QString first = folder + u"/f1.tif"_s;

    explicit Shown(std::optional<CorvelCore::Analysis> analysis = std::nullopt) {
        if (analysis)
            fixture.engine.setAnalysis(first, *analysis);
        fixture.engine.setDust(first, {CorvelCore::DustCandidate{0.2f, 0.2f, 0.01f, 3.0f, std::nullopt},
                                       CorvelCore::DustCandidate{0.8f, 0.3f, 0.01f, 2.0f, std::nullopt},
                                       CorvelCore::DustCandidate{0.3f, 0.8f, 0.01f, 1.5f, std::nullopt}});
        store.setUndoManager(&undo);
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
    }
    ~Shown() {
        fixture.engine.openLatch().release();
        fixture.engine.renderLatch().release();
        fixture.jobs.waitForIdle();
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
};

// Runs the harness to its end, the background work finishing before each
// step of the clock.
QStringList runHarness(StoreFixture& fixture, RollStore& store, bool waitForWork = true) {
    ReportLines::Capture lines;
    RunContext context(fixture.clock);
    RunTask<> task = DustSelfTest::run(context, store);
    task.start();
    for (int step = 0; step < 40000 && !task.done(); ++step) {
        if (waitForWork)
            fixture.jobs.waitForIdle();
        else
            QCoreApplication::processEvents();
        fixture.clock.advance(5ms);
    }
    if (!task.done())
        return {u"the run did not end"_s};
    return lines.lines();
}

// What a run must leave as it found it.
struct StoreState {
    int tab = 0;
    bool dustMode = false;
    float brush = 0;
    float feather = 0;
    float opacity = 0;
    DustTool tool = DustTool::heal;
    ViewMode viewMode = ViewMode::after;
    std::optional<double> zoom;
    std::optional<int> selectedSpot;
    std::optional<CorvelCore::ConversionSettings> settings;
    bool edited = false;
    bool confirmed = false;
    friend bool operator==(const StoreState&, const StoreState&) = default;

    explicit StoreState(const RollStore& store)
        : tab(store.inspectorTab()), dustMode(store.dustMode()), brush(store.brushPixels()),
          feather(store.brushFeather()), opacity(store.brushOpacity()), tool(store.dustTool()),
          viewMode(store.viewMode()), zoom(store.zoom()), selectedSpot(store.selectedSpot()) {
        if (const std::shared_ptr<Frame> frame = store.frame()) {
            settings = frame->settings();
            edited = frame->userEdited();
            confirmed = frame->settingsConfirmed();
        }
    }
};

// The fake engine's crop box for the frame: with auto crop the picture the
// analysis found, which here lies partly or wholly off the scan.
CorvelCore::Analysis pictureAt(float y0, float y1) {
    CorvelCore::Analysis analysis = FakeImageEngine::defaultAnalysis();
    analysis.picture = CorvelCore::CropRect{0, y0, 1, y1};
    return analysis;
}

}  // namespace

class DustSelfTestTest : public QObject {
    Q_OBJECT

  private slots:
    void aFrameNotReadyGivesOneLineAndChangesNothing_data() {
        QTest::addColumn<bool>("rollOpen");
        QTest::newRow("no frame selected") << false;
        QTest::newRow("a frame still decoding") << true;
    }
    void aFrameNotReadyGivesOneLineAndChangesNothing() {
        QFETCH(bool, rollOpen);
        Shown shown;
        RollStore& store = shown.store;
        if (rollOpen) {
            shown.fixture.engine.openLatch().hold();
            store.select(1);
            QVERIFY(store.frame() && !store.info());
        } else {
            store.setRoll(nullptr);
            QVERIFY(!store.frame());
        }
        const StoreState before(store);
        const int undoSteps = shown.undo.canUndo();
        QCOMPARE(runHarness(shown.fixture, store, false), QStringList{u"DUSTTEST FAIL no frame"_s});
        QVERIFY(StoreState(store) == before);
        QCOMPARE(int(shown.undo.canUndo()), undoSteps);
    }

    void aWholeRunChecksEverythingAndPutsTheFrameBack() {
        Shown shown;
        RollStore& store = shown.store;
        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(frame && store.info() && frame->analysis());
        QCOMPARE(frame->file(), shown.first);
        // A spot of the frame's own: counted, never changed, given a close-up.
        QVERIFY(store.update([](CorvelCore::ConversionSettings& settings) {
            settings.spots.push_back(CorvelCore::Spot{.x = 0.9f, .y = 0.9f, .radius = 0.01f, .source = {}});
        }));
        shown.fixture.clock.advance(2000ms);
        shown.fixture.jobs.waitForIdle();
        const StoreState before(store);

        const QStringList lines = runHarness(shown.fixture, store);
        QCOMPARE(lines.size(), namesInOrder().size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line line = parsed(lines[i]);
            QVERIFY2(named(namesInOrder()[i], line.name), qPrintable(lines[i]));
            // The fake engine's After is a plain fill that no heal changes.
            if (!line.name.contains(u"(H-7)"_s))
                QVERIFY2(line.pass, qPrintable(lines[i]));
        }
        QVERIFY2(lines[18].contains(QRegularExpression(u"\\(map \\d+\u00d7\\d+\\)$"_s)), qPrintable(lines[18]));

        // The frame and the brush as they were; the tab is Adjust.
        QVERIFY(StoreState(store) == before);
        QCOMPARE(frame->settings().spots.size(), std::size_t{1});
        // Nothing later changes it again.
        shown.fixture.clock.advance(2000ms);
        shown.fixture.jobs.waitForIdle();
        QVERIFY(StoreState(store) == before);

        // A second run starts with a new brush again.
        const QStringList again = runHarness(shown.fixture, store);
        QVERIFY(!again.isEmpty());
        QCOMPARE(again.first(), u"DUSTTEST PASS a new brush is small: a 12 px radius (H-3)"_s);
        QVERIFY(StoreState(store) == before);
    }

    void aBrushChangedBeforeFailsOnlyItsCheck() {
        Shown shown;
        RollStore& store = shown.store;
        store.setBrushPixels(20);
        const QStringList lines = runHarness(shown.fixture, store);
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines[0], u"DUSTTEST FAIL a new brush is small: a 12 px radius (H-3)"_s);
        // The run paints with its own 30 px.
        QCOMPARE(lines[2], u"DUSTTEST PASS brush size"_s);
        QCOMPARE(store.brushPixels(), 12.0f);
    }

    // Points the store cannot place on the scan add no spot: the checks that
    // need the missing spots fail, and the run reads none past the list.
    void refusedSpotsFailTheChecksThatNeedThem_data() {
        QTest::addColumn<float>("y0");
        QTest::addColumn<float>("y1");
        QTest::addColumn<QStringList>("failing");
        const QStringList cloneChecks{
            u"Ctrl-click sets the source"_s, u"clone copies exactly, from the source"_s,
            u"clone feather and opacity"_s,  u"later clones keep the offset"_s,
            u"move"_s,                       u"] grows the selected spot"_s,
            u"[ shrinks it back"_s,          u"move source"_s,
            u"hide"_s,                       u"change to heal"_s,
            u"delete removes the selected spot"_s,
        };
        // The top of the picture is off the scan: the source at 0.3 down
        // is refused, so is each clone after it.
        QTest::newRow("clone source refused") << -0.5f << 1.0f << cloneChecks;
        QTest::newRow("every spot refused")
            << 1.5f << 2.5f
            << QStringList{u"click heals (fill)"_s, u"brush size"_s, u"drag heals a stroke"_s} + cloneChecks +
                   QStringList{u"delete can be undone"_s};
    }
    void refusedSpotsFailTheChecksThatNeedThem() {
        QFETCH(float, y0);
        QFETCH(float, y1);
        QFETCH(QStringList, failing);
        Shown shown(pictureAt(y0, y1));
        RollStore& store = shown.store;
        const std::shared_ptr<Frame> frame = store.frame();
        QVERIFY(frame && store.info() && frame->analysis());
        const StoreState before(store);

        const QStringList lines = runHarness(shown.fixture, store);
        QVERIFY2(lines.size() >= 18, qPrintable(lines.join(u'\n')));
        QStringList failed;
        for (const QString& text : lines.mid(0, 18)) {
            const Line line = parsed(text);
            QVERIFY2(!line.name.isEmpty(), qPrintable(text));
            if (!line.pass)
                failed << line.name;
        }
        QCOMPARE(failed, failing);
        QVERIFY(StoreState(store) == before);
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustSelfTestTest)
#include "DustSelfTestTest.moc"
