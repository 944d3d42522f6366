// Flat-field calibrations: made from a blank shot and given to the open
// roll, chosen for a roll (one undo step, or a new analysis of a roll whose
// base was locked), renamed and removed.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "app/editing/EditingSetup.h"
#include "support/TestData.h"

using namespace Qt::StringLiterals;

namespace {

// A 16-bit picture of an evenly lit light source.
QString writeBlankShot(EditingSetup& setup, const QString& name) {
    // Format_RGBX64 keeps 16 bits a channel, so each pixel holds 40000 of 65535, about 61 percent
    // of full scale: the same everywhere and well short of clipping.
    QImage shot(384, 256, QImage::Format_RGBX64);
    shot.fill(QColor::fromRgba64(40000, 40000, 40000));
    const QString path = setup.fixture.path(name);
    // A failed save gives an empty path instead of the path asked for.
    return shot.save(path, "PNG") ? path : QString();
}

// Adds the shot through the store; the sentence it was refused with.
std::optional<QString> add(EditingSetup& setup, const QString& path) {
    // The starting text stands for "the callback never ran". Success is answered with nullopt, so
    // starting from nullopt would make a lost answer look like an accepted shot.
    std::optional<QString> problem = u"not answered"_s;
    setup.store.addFlatField(path, [&problem](std::optional<QString> answer) { problem = std::move(answer); });
    // The callback writes to the local above through a reference, so the jobs have to finish
    // before this function returns.
    setup.fixture.jobs.waitForIdle();
    return problem;
}

// A calibration stored in the catalogue without the store's help.
QString stored(EditingSetup& setup, const QString& name) {
    // The file gets the extension while the catalogue gets the bare name. The store is not told,
    // so its own list lacks the calibration until something makes it read the catalogue again;
    // `renaming` relies on that.
    const QString path = writeBlankShot(setup, name + u".png"_s);
    return QString::fromStdString(Library::catalog()->addFlatField(path.toStdString(), name.toStdString()).id);
}

// Gives the id of the frame's calibration, or nullopt when the frame has none.
std::optional<std::string> flatFieldOf(EditingSetup& setup, int at) {
    return setup.frame(at)->settings().lens.flatField;
}

// Changes one frame directly, not through the store's setFlatField, which gives the choice to the
// whole roll. The settings are copied first so that everything but the flat field stays as it was.
void giveFlatField(EditingSetup& setup, int at, const QString& id) {
    CorvelCore::ConversionSettings settings = setup.frame(at)->settings();
    settings.lens.flatField = id.toStdString();
    setup.frame(at)->setSettings(settings);
}

// Searches the list the store holds, not the catalogue, so nullopt can also mean that the list was
// not read since the calibration was stored.
std::optional<CorvelCore::Calibration> listed(EditingSetup& setup, const QString& id) {
    for (const CorvelCore::Calibration& calibration : setup.store.flatFields())
        if (calibration.id == id.toStdString())
            return calibration;
    return std::nullopt;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and each builds a fresh EditingSetup. Work
// runs as jobs, so a test waits for idle, or holds a latch, before it looks at results that come
// from them.
class FlatFieldsTest : public QObject {
    Q_OBJECT

  private slots:
    // A failure in initTestCase makes Qt Test skip all the other tests, which could do nothing
    // without a catalogue.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // A blank shot named "blank.png" becomes the calibration "blank", which
    // every frame of the open roll gets as one step.
    void aBlankShotGoesToEveryFrame() {
        EditingSetup setup(3);
        const std::optional<QString> problem = add(setup, writeBlankShot(setup, u"blank.png"_s));
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        const CorvelCore::Calibration& made = setup.store.flatFields().back();
        QCOMPARE(made.name, std::string("blank"));
        for (int at = 0; at < 3; ++at)
            QCOMPARE(flatFieldOf(setup, at), std::optional(made.id));
        QCOMPARE(setup.undo.undoActionName(), u"Flat Field"_s);
        // Three frames changed but there is one step, so a single undo clears the flat field
        // again; frame 1 is looked at for the result.
        QCOMPARE(setup.undo.undoCount(), 1);
        setup.undo.undo();
        QVERIFY(!flatFieldOf(setup, 1));
    }

    // A real camera RAW file, copied as "blank.CR2", goes through the real
    // decode; the test data's RAW is a landscape, which the engine refuses
    // as a blank shot: its sentence comes back and nothing changes.
    void aRawShotGoesThroughTheRealDecode() {
        const QString source = QStringLiteral(ORVANE_TESTDATA_DIR) + u"/raw/IMG_5952.CR2"_s;
        if (!QFile::exists(source))
            SKIP_WITHOUT_TESTDATA("the test data's raw/IMG_5952.CR2 is not there");
        EditingSetup setup(3);
        const QString blank = setup.fixture.path(u"blank.CR2"_s);
        QVERIFY(QFile::copy(source, blank));
        std::string namedAs;
        // The replacement maker notes the name it is handed and then does the catalogue's real
        // work, so the decode and the refusal are not faked.
        setup.store.setCalibrationMaker(
            [&namedAs](const CorvelCore::Catalog& catalog, const std::string& path, const std::string& name) {
                namedAs = name;
                return catalog.addFlatField(path, name);
            });
        // Taken before the shot is added, so the check below compares with this count and not with
        // a fixed number.
        const std::size_t known = setup.store.flatFields().size();
        const std::optional<QString> problem = add(setup, blank);
        // Shows that the maker was reached, with the file name stripped of its extension, so the
        // refusal comes from measuring the picture and not from an earlier step.
        QCOMPARE(namedAs, std::string("blank"));
        QVERIFY(problem);
        QVERIFY2(problem->startsWith(u"This doesn't look like a blank shot"_s), qPrintable(*problem));
        QCOMPARE(setup.store.flatFields().size(), known);
        for (int at = 0; at < 3; ++at)
            QVERIFY(!flatFieldOf(setup, at));
        QVERIFY(!setup.undo.canUndo());
    }

    // Both rows expect the same outcome; the flag only picks which kind of roll is set up: true
    // gives it a project id, false marks it as results.
    void aProjectOrResultsRollOnlyGetsTheList_data() {
        QTest::addColumn<bool>("project");
        QTest::newRow("project") << true;
        QTest::newRow("results") << false;
    }
    void aProjectOrResultsRollOnlyGetsTheList() {
        QFETCH(bool, project);
        EditingSetup setup(2);
        if (project)
            setup.store.roll()->setProjectID(u"p1"_s);
        else
            setup.store.roll()->setIsResults(true);
        const QString shot = writeBlankShot(setup, u"light box.png"_s);
        // No problem is reported although no frame gets the calibration: storing it counts as
        // success by itself.
        QVERIFY(!add(setup, shot));
        QCOMPARE(setup.store.flatFields().back().name, std::string("light box"));
        QVERIFY(!flatFieldOf(setup, 0));
        QVERIFY(!flatFieldOf(setup, 1));
        QVERIFY(!setup.undo.canUndo());
    }

    void aRefusedShotChangesNothing() {
        EditingSetup setup(2);
        const std::size_t known = setup.store.flatFields().size();
        // A frame's own scan serves as the shot that is refused.
        const std::optional<QString> problem = add(setup, setup.frame(0)->file());
        QVERIFY(problem);
        QVERIFY(!problem->isEmpty());
        QCOMPARE(setup.store.flatFields().size(), known);
        QVERIFY(!flatFieldOf(setup, 0));
    }

    void choosingWhatEveryFrameHasDoesNothing() {
        EditingSetup setup(2);
        const QString id = stored(setup, u"same"_s);
        setup.store.setFlatField(id);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(flatFieldOf(setup, 1), std::optional(id.toStdString()));
        // The counts are taken after the first choice has settled; a save or render of that choice
        // arriving later would otherwise be blamed on the second one.
        const std::size_t saves = setup.saves.size();
        const int steps = setup.undo.undoCount();
        const int renders = setup.fixture.engine.calls().renders();
        setup.store.setFlatField(id);
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.saves.size(), saves);
        QCOMPARE(setup.undo.undoCount(), steps);
        QCOMPARE(setup.fixture.engine.calls().renders(), renders);
    }

    // A roll whose base was locked is analysed again; while an analysis
    // runs, no second one starts.
    void aLockedRollIsAnalysedAgain() {
        EditingSetup setup(2);
        CorvelCore::ConversionSettings settings = setup.frame(0)->settings();
        // Giving the base fixed values is what locks it. Frame 0 alone is enough for the whole
        // roll to be analysed again.
        settings.base.value = CorvelCore::BaseSetting::Values{CorvelCore::Rgb{0.8f, 0.5f, 0.3f}};
        setup.frame(0)->setSettings(settings);
        const QString first = stored(setup, u"first"_s);
        const QString second = stored(setup, u"second"_s);

        int starts = 0;
        // Counts analyses by their first report, the one with 0 frames done. Later reports have a
        // higher count, and the end of an analysis has no progress at all, so neither adds to it.
        QObject::connect(setup.store.roll().get(), &Roll::analyzingChanged, [&setup, &starts] {
            const std::optional<Progress>& progress = setup.store.roll()->analyzing();
            if (progress && progress->done == 0)
                ++starts;
        });
        // Holding the engine's opening keeps the analysis at 0 of 2 frames, so the second choice
        // surely arrives while the first analysis still runs.
        setup.fixture.engine.openLatch().hold();
        setup.store.setFlatField(first);
        QCOMPARE(setup.store.rollAnalysis(), RollAnalysisState::running(0, 2));
        setup.store.setFlatField(second);
        // The second choice reaches the frames at once, without waiting for the analysis to end.
        QCOMPARE(flatFieldOf(setup, 1), std::optional(second.toStdString()));
        QCOMPARE(setup.store.rollAnalysis(), RollAnalysisState::running(0, 2));
        setup.fixture.engine.openLatch().release();
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(starts, 1);
        QCOMPARE(setup.store.rollAnalysis().kind, RollAnalysisState::Kind::done);
    }

    void renaming() {
        EditingSetup setup(1);
        const QString id = stored(setup, u"named"_s);
        setup.store.renameFlatField(id, u" \t "_s);
        // A name of nothing but white space is turned down before the list is read, so the
        // calibration stored behind the store's back is still absent.
        QVERIFY(!listed(setup, id));  // the list was not read again
        // The store hands the name over untrimmed; the catalogue keeps it
        // trimmed.
        setup.store.renameFlatField(id, u" a "_s);
        // A rename that is carried out reads the list again, which is how the calibration turns up
        // here.
        QVERIFY(listed(setup, id));
        QCOMPARE(listed(setup, id)->name, std::string("a"));
        setup.store.renameFlatField(id, u"   "_s);
        QCOMPARE(listed(setup, id)->name, std::string("a"));
    }

    void removingAnUnusedCalibrationLeavesTheFramesAlone() {
        EditingSetup setup(2);
        const QString used = stored(setup, u"used"_s);
        const QString unused = stored(setup, u"unused"_s);
        setup.store.setFlatField(used);
        setup.fixture.jobs.waitForIdle();
        const int steps = setup.undo.undoCount();
        setup.store.renameFlatField(unused, u"unused"_s);  // reads the list
        // Makes sure the calibration was listed before, so that its absence after the removal
        // means something.
        QVERIFY(listed(setup, unused));
        setup.store.removeFlatField(unused);
        QVERIFY(!listed(setup, unused));
        QVERIFY(listed(setup, used));
        QCOMPARE(flatFieldOf(setup, 0), std::optional(used.toStdString()));
        QCOMPARE(setup.undo.undoCount(), steps);
    }

    // Only the frames naming the removed calibration lose it.
    void removingAUsedCalibrationClearsOnlyItsFrames() {
        EditingSetup setup(3);
        const QString gone = stored(setup, u"gone"_s);
        const QString other = stored(setup, u"other"_s);
        // The frames hold gone, other, gone; after the removal they must hold none, other, none.
        giveFlatField(setup, 0, gone);
        giveFlatField(setup, 1, other);
        giveFlatField(setup, 2, gone);
        setup.store.removeFlatField(gone);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!flatFieldOf(setup, 0));
        QCOMPARE(flatFieldOf(setup, 1), std::optional(other.toStdString()));
        QVERIFY(!flatFieldOf(setup, 2));
        QCOMPARE(setup.undo.undoActionName(), u"Flat Field"_s);
    }

    // The calibration belongs to the roll that was open when it was asked
    // for: switching rolls meanwhile only stores it, and says so.
    void aRollSwitchedMeanwhileIsNotGivenTheCalibration() {
        EditingSetup setup(2);
        const std::shared_ptr<Roll> first = setup.store.roll();
        // The latch stops the maker in the middle of its job. The maker refers to it, so it must
        // be released and the job finished before this test returns.
        Latch measuring;
        measuring.hold();
        setup.store.setCalibrationMaker(
            [&measuring](const CorvelCore::Catalog& catalog, const std::string& path, const std::string& name) {
                measuring.pass();
                return catalog.addFlatField(path, name);
            });
        const QString shot = writeBlankShot(setup, u"late.png"_s);
        std::optional<QString> problem = u"not answered"_s;
        setup.store.addFlatField(shot, [&problem](std::optional<QString> answer) { problem = std::move(answer); });
        // Only once the job waits inside the maker is the request surely under way for the first
        // roll; switching earlier would not test the same thing.
        QVERIFY(measuring.waitForWaiting(1));

        const QString other = setup.fixture.makeRoll(u"other"_s, {u"a.tif"_s, u"b.tif"_s});
        setup.store.openFolder(other);
        QVERIFY(setup.store.roll() != first);
        measuring.release();
        setup.fixture.jobs.waitForIdle();

        QVERIFY(!problem);
        QCOMPARE(setup.store.flatFields().back().name, std::string("late"));
        // Neither the roll that was left nor the one opened since may carry the calibration;
        // `first` keeps the old roll alive for this check.
        for (const std::shared_ptr<Roll>& roll : {first, setup.store.roll()})
            for (const std::shared_ptr<Frame>& frame : roll->frames())
                QVERIFY(!frame->settings().lens.flatField);
        QVERIFY(setup.store.notice());
        QVERIFY(setup.store.notice()->contains(u"late"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FlatFieldsTest)
#include "FlatFieldsTest.moc"
