// A frame's version history: the list made from the catalogue's saves at
// chosen times, the change lines, naming, restoring and previewing a
// version, and moving frames to the current conversion process.
#include <QTest>

#include "EditingSetup.h"
#include "app/document/FrameSaver.h"
#include "client/Engine.h"
#include "support/CatalogSql.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

namespace {

// One save of the frame: seconds after the first, the values saved, and the
// name given to the version afterwards.
struct Save {
    // Saves are written in rising order of second, since the catalogue records them in the order
    // given and plant turns these offsets into the entries' times.
    int second = 0;
    float exposure = 0;
    float contrast = 0;
    int rating = 0;
    QString label = {};
    QString name = {};
};

using Saves = QList<Save>;

// A moment in 2001, far before any save made now.
constexpr qint64 start = 1'000'000'000'000;

// Exposure and contrast are offsets from the defaults, so a Save that leaves both at 0 gives
// exactly the default settings. The rating and the label are not part of this text; plant hands
// them to the catalogue separately. Tests call this again to work out the JSON they expect from a
// version.
std::string jsonOf(const Save& save) {
    ConversionSettings settings = CorvelCore::defaultSettings();
    settings.exposure += save.exposure;
    settings.contrast += save.contrast;
    return CorvelCore::settingsToJson(settings);
}

// Replaces the frame's history by these saves; gives the ids of the
// entries, oldest first.
QStringList plant(EditingSetup& setup, const Saves& saves) {
    // Frame 0 must already have a catalogue id, since the history is kept under it.
    const std::string image = setup.frame(0)->catalogID().value().toStdString();
    // Only this image's entries go, so the list read afterwards comes from the planted saves
    // alone.
    const QByteArray clear = "DELETE FROM history WHERE image_id = '" + QByteArray::fromStdString(image) + "'";
    // An empty result tells the caller that the SQL failed. With at least one save planted,
    // success gives at least one id.
    if (!test_support::runCatalogSql(clear.constData()))
        return {};
    const CorvelCore::Catalog& catalog = *Library::catalog();
    QStringList ids;
    for (const Save& save : saves) {
        // The entry gets the present time here; the update below moves it to its planted time
        // before the next save is made. That order matters, because the lookup of the newest entry
        // relies on all earlier ones being in the past.
        catalog.saveImage(image, jsonOf(save), save.rating,
                          save.label.isEmpty() ? std::nullopt : std::optional(save.label.toStdString()),
                          CorvelCore::EditMark::keep);
        // The newest entry is the one just made: the planted ones lie in 2001.
        const std::string id = catalog.history(image).front().id;
        // The column holds milliseconds, so a save at second 101 lands at 1'000'000'101'000. The
        // long long factor keeps the product in 64 bits.
        const QByteArray time = "UPDATE history SET at = " + QByteArray::number(start + save.second * 1000LL) +
                                " WHERE id = '" + QByteArray::fromStdString(id) + "'";
        if (!test_support::runCatalogSql(time.constData()))
            return {};
        // An empty name means the version is left unnamed, not that it gets an empty name.
        if (!save.name.isEmpty())
            catalog.nameVersion(id, save.name.toStdString());
        // Positions match those in saves, so ids[2] is the entry of the third save.
        ids << QString::fromStdString(id);
    }
    return ids;
}

// The group is the same for all, as the change lines under test show just the label and the two
// values.
CorvelCore::SettingsChange changeOf(const char* label, const char* before, const char* after) {
    return CorvelCore::SettingsChange{"Tone", label, before, after};
}

}  // namespace

// Test data columns travel as QVariant, which needs these types known to Qt's meta-type system. A
// list of saves is then covered too, as Qt handles a QList of a known type by itself.
Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(Revision)

class VersionsTest : public QObject {
    Q_OBJECT

  private slots:
    // The catalogue opens where the store fixtures keep it.
    void initTestCase() {
        // The fixture is built before the catalogue is first asked for here, so its set-up is in
        // place by then.
        const StoreFixture catalogueFolder;
        QVERIFY(Library::catalog() != nullptr);
    }

    // The rows pin when neighbouring saves become one version: the same kind of change within a
    // short gap merges, while a 61 s gap, a different kind of change or a name keeps them apart.
    void listing_data() {
        QTest::addColumn<Saves>("saves");
        QTest::addColumn<int>("versions");
        // This save holds the plain defaults with no rating, label or name, so it shows no change
        // and is not listed.
        QTest::newRow("the first automatic save") << Saves{Save{0}} << 0;
        // Gaps of 20 s join the first three saves; the fourth comes 61 s after the third, at 101 -
        // 40, and starts a version of its own.
        QTest::newRow("three exposure saves 20 s apart, a fourth 61 s later")
            << Saves{{0, 0.5f}, {20, 1.0f}, {40, 1.5f}, {101, 2.0f}} << 2;
        // The second save repeats the exposure of 0.5, so contrast is all it changes. Being close
        // in time is not enough to merge with an exposure change.
        QTest::newRow("exposure, then contrast within 60 s") << Saves{{0, 0.5f}, {30, 0.5f, 10}} << 2;
        QTest::newRow("two ratings merge") << Saves{{0, 0, 0, 1}, {30, 0, 0, 3}} << 1;
        QTest::newRow("rating, then label") << Saves{{0, 0, 0, 1}, {30, 0, 0, 1, u"red"_s}} << 2;
        // The name stands on the middle save, which must join neither the one before nor the one
        // after, though both lie 10 s away and change exposure too.
        QTest::newRow("a named save never merges")
            << Saves{{0, 0.5f}, {10, 1.0f, 0, 0, {}, u"Warm"_s}, {20, 1.5f}} << 3;
        // The same values as in the first row, but the name keeps the version in the list.
        QTest::newRow("a named save that changed nothing stays") << Saves{Save{0, 0, 0, 0, {}, u"Start"_s}} << 1;
        // Exposure goes up and back to the default within 20 s. The version stays in the list even
        // though its net change is nothing.
        QTest::newRow("a burst that cancels out") << Saves{{0, 0.5f}, {20, 0}} << 1;
        QTest::newRow("five versions")
            << Saves{{0, 0.5f}, {61, 1.0f}, {122, 1.5f}, {183, 2.0f}, {244, 2.5f}} << 5;
    }

    // Newest first, numbered from the oldest.
    void listing() {
        QFETCH(Saves, saves);
        QFETCH(int, versions);
        EditingSetup setup(1);
        // Stops here if planting failed; otherwise a row that expects 0 versions could pass on an
        // emptied history.
        QVERIFY(!plant(setup, saves).isEmpty());
        const std::vector<Revision> list = setup.store.revisions(*setup.frame(0));
        QCOMPARE(static_cast<int>(list.size()), versions);
        // With five versions the numbers run 5, 4, 3, 2, 1 from the front of the list. With none
        // the loop does not run.
        for (int i = 0; i < versions; ++i)
            QCOMPARE(list[static_cast<std::size_t>(i)].number, versions - i);
    }

    // The burst goes from the state before its first save to the state
    // after its third, with the third's id and time.
    void aMergedBurst() {
        EditingSetup setup(1);
        const QStringList ids = plant(setup, Saves{{0, 0.5f}, {20, 1.0f}, {40, 1.5f}, {101, 2.0f}});
        const std::vector<Revision> list = setup.store.revisions(*setup.frame(0));
        // A failed comparison leaves the test function, so the indexing below stays within the
        // list.
        QCOMPARE(list.size(), 2u);
        // The list is newest first, so the older version, the burst, comes second.
        const Revision& burst = list[1];
        QCOMPARE(QString::fromStdString(burst.entryID), ids[2]);
        QCOMPARE(burst.at.toMSecsSinceEpoch(), start + 40'000);
        // Nothing was saved before the burst, and that is told by an absent value, not by the JSON
        // of the defaults.
        QCOMPARE(burst.beforeJson, std::nullopt);
        QCOMPARE(burst.json, std::optional(jsonOf({40, 1.5f})));
        // Three saves moved the exposure, yet one change is listed: the step from before the burst
        // to its end.
        QCOMPARE(burst.changes.size(), 1u);
        // The newer version starts from the state the burst ended in, not from one of the saves
        // merged away inside it.
        QCOMPARE(list[0].beforeJson, std::optional(jsonOf({40, 1.5f})));
        QCOMPARE(QString::fromStdString(list[0].entryID), ids[3]);
    }

    // The second save is back at the default exposure and nothing came before the burst, so its
    // start and end agree. The version is still listed, with neither changes nor text lines.
    void aCancelledBurstHasNoChanges() {
        EditingSetup setup(1);
        plant(setup, Saves{{0, 0.5f}, {20, 0}});
        const std::vector<Revision> list = setup.store.revisions(*setup.frame(0));
        QCOMPARE(list.size(), 1u);
        QVERIFY(list[0].changes.empty());
        QVERIFY(list[0].lines().isEmpty());
    }

    void noVersionsWithoutACatalogueId() {
        EditingSetup setup(1);
        // A frame built by hand has not been through the catalogue and so has no id to look a
        // history up by. The answer is an empty list.
        Frame loose(u"/nowhere/x.tif"_s, CorvelCore::defaultSettings());
        QVERIFY(setup.store.revisions(loose).empty());
    }

    void lines_data() {
        QTest::addColumn<Revision>("revision");
        QTest::addColumn<QStringList>("lines");
        // Each case starts from a fresh Revision and sets only what it is about; the rest keeps
        // its defaults, which stand for no rating and no label.
        Revision change;
        // A change with empty values before and after is shown by its label alone, without colon
        // or arrow.
        change.changes = {changeOf("Exposure", "+0.50", "+1.00"), changeOf("Auto crop", "", "")};
        QTest::newRow("changes") << change << QStringList{u"Exposure: +0.50 \u2192 +1.00"_s, u"Auto crop"_s};
        Revision rated;
        rated.rating = 3;
        QTest::newRow("rated") << rated << QStringList{u"Rating: \u2605\u2605\u2605"_s};
        Revision cleared;
        // Only the rating before is set, so the version goes from three stars to none and gets
        // words in place of stars.
        cleared.beforeRating = 3;
        QTest::newRow("rating cleared") << cleared << QStringList{u"Rating cleared"_s};
        Revision labelled;
        labelled.label = u"Red"_s;
        QTest::newRow("labelled") << labelled << QStringList{u"Label: Red"_s};
        // With a label on both sides the line shows just the new one; the old one is not
        // mentioned.
        Revision relabelled;
        relabelled.beforeLabel = u"Red"_s;
        relabelled.label = u"Blue"_s;
        QTest::newRow("label changed") << relabelled << QStringList{u"Label: Blue"_s};
        Revision unlabelled;
        unlabelled.beforeLabel = u"Red"_s;
        QTest::newRow("label cleared") << unlabelled << QStringList{u"Label cleared"_s};
        // Rating and label are set but equal on both sides. Lines come from differences, not from
        // values being present, so there are none.
        Revision same;
        same.beforeLabel = u"Red"_s;
        same.label = u"Red"_s;
        same.beforeRating = 2;
        same.rating = 2;
        QTest::newRow("nothing but settings") << same << QStringList{};
        // A copy of the first case with more added: settings come first, in their own order, then
        // the rating, then the label.
        Revision all = change;
        all.rating = 1;
        all.label = u"Green"_s;
        QTest::newRow("in order") << all
                                  << QStringList{u"Exposure: +0.50 \u2192 +1.00"_s, u"Auto crop"_s,
                                                 u"Rating: \u2605"_s, u"Label: Green"_s};
    }

    void lines() {
        QFETCH(Revision, revision);
        QFETCH(QStringList, lines);
        QCOMPARE(revision.lines(), lines);
    }

    void naming() {
        EditingSetup setup(1);
        plant(setup, Saves{{0, 0.5f}});
        // This copy is read before any name is given and is used for both calls below, so naming
        // has to work from a revision whose own name field is out of date.
        Revision version = setup.store.revisions(*setup.frame(0)).front();
        setup.store.nameVersion(version, u"Warm"_s);
        QCOMPARE(setup.store.revisions(*setup.frame(0)).front().name, std::optional(u"Warm"_s));
        // An empty name removes the stored one. The list then reports no name at all, not an empty
        // string.
        setup.store.nameVersion(version, QString());
        QCOMPARE(setup.store.revisions(*setup.frame(0)).front().name, std::nullopt);

        QCOMPARE(RollStore::versionNameOperation(QString()), u"remove the version's name"_s);
        // The words quote the name as it was handed in: the spaces around it are not trimmed here.
        QCOMPARE(RollStore::versionNameOperation(u" Warm "_s), u"name the version \u201C Warm \u201D"_s);
    }

    // A failed naming reaches the user with the operation's words.
    void aFailedNamingSaysWhat() {
        EditingSetup setup(1);
        plant(setup, Saves{{0, 0.5f}});
        const Revision version = setup.store.revisions(*setup.frame(0)).front();
        QStringList failures;
        // The handler refers to a local list, so it is taken out again below before that list goes
        // away.
        Library::setFailed([&failures](const QString& sentence) { failures << sentence; });
        // With its table under another name, any statement on version names fails while the rest
        // of the catalogue keeps working.
        QVERIFY(test_support::runCatalogSql("ALTER TABLE version_names RENAME TO version_names_away"));
        setup.store.nameVersion(version, QString());
        setup.store.nameVersion(version, u"Warm"_s);
        // The table gets its name back before the results are compared, so that a failing
        // comparison, which leaves the function, can't spoil the tests that share this catalogue.
        QVERIFY(test_support::runCatalogSql("ALTER TABLE version_names_away RENAME TO version_names"));
        Library::setFailed({});
        QCOMPARE(failures.size(), 2);
        // Only the start is compared; what follows the colon is the reason for the failure and is
        // not fixed here.
        QVERIFY2(failures[0].startsWith(u"Couldn't remove the version's name: "_s), qPrintable(failures[0]));
        QVERIFY2(failures[1].startsWith(u"Couldn't name the version \u201CWarm\u201D: "_s), qPrintable(failures[1]));
    }

    void restoringAVersion() {
        EditingSetup setup(1);
        ConversionSettings version = setup.frame(0)->settings();
        version.exposure = 1.5f;
        // The version is passed as JSON, the form a Revision carries, and the store applies it to
        // the selected frame.
        setup.store.restoreVersion(CorvelCore::settingsToJson(version));
        QCOMPARE(setup.frame(0)->settings().exposure, 1.5f);
        QVERIFY(setup.frame(0)->userEdited());
        QCOMPARE(setup.undo.undoActionName(), u"Restore Version"_s);
        // The save comes with a delay on the test's clock. One save is expected once 500 ms have
        // gone by.
        setup.advance(500);
        QCOMPARE(setup.saves.size(), 1u);
        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings().exposure, CorvelCore::defaultSettings().exposure);
    }

    // Nothing changes, nothing is saved, and the last step keeps its name.
    void restoringAnEqualVersion() {
        EditingSetup setup(1);
        // A rotation first, so that there is an undo step whose name and count could be disturbed.
        setup.store.orientSelected(1, false, false);
        // Lets the rotation's own save happen and then forgets it, so that any save seen later
        // could come only from the restore.
        setup.advance(1000);
        setup.saves.clear();
        setup.store.restoreVersion(CorvelCore::settingsToJson(setup.frame(0)->settings()));
        // A delayed save would be missed if the list were checked at once.
        setup.advance(1000);
        QVERIFY(setup.saves.empty());
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Rotate"_s);
    }

    // "Original" is the automatic conversion of the file: defaults with the
    // guessed film type and the file's turn; the calibration stays.
    void restoringTheOriginal() {
        EditingSetup setup(1);
        const QString path = setup.frame(0)->file();
        // The scan carries a turn and the guess says slide, so the automatic conversion differs
        // from the plain defaults in two ways that can be told apart.
        FakeImageEngine::ScanSpec spec;
        spec.orientation = CorvelCore::Orientation{1, false, false};
        setup.fixture.engine.setScan(path, spec);
        setup.fixture.engine.setGuess(path, CorvelCore::FilmGuess{CorvelCore::FilmType::slide, true});
        // The turn is read when the file opens.
        setup.open();
        // The exposure must be lost in the restore and the flat field must survive it; each is set
        // to a value unlike the default to show which happened.
        ConversionSettings edited = setup.frame(0)->settings();
        edited.exposure = 2.0f;
        edited.lens.flatField = "calibration-1";
        setup.frame(0)->setSettings(edited);

        // No JSON stands for the original, the state before any version.
        setup.store.restoreVersion(std::nullopt);
        ConversionSettings expected = CorvelCore::defaultSettings();
        expected.filmType = CorvelCore::FilmType::slide;
        expected.orientation = CorvelCore::Orientation{1, false, false};
        expected.lens.flatField = "calibration-1";
        QCOMPARE(setup.frame(0)->settings(), expected);

        // A version that can't be read comes back as the plain defaults.
        setup.store.restoreVersion(std::string("not settings"));
        // Here the film type and the turn are expected at their defaults too, so unreadable text
        // does not lead to the automatic conversion of the original. The flat field is kept all
        // the same.
        expected = CorvelCore::defaultSettings();
        expected.lens.flatField = "calibration-1";
        QCOMPARE(setup.frame(0)->settings(), expected);
    }

    void restoringWithTheCropTabOpen() {
        EditingSetup setup(1);
        setup.store.setInspectorTab(2);
        // The crop box is filled in by background work, so it is read only after the jobs have
        // finished, here and after the restore.
        setup.fixture.jobs.waitForIdle();
        // The brackets around the expected value keep the commas in its braces from splitting the
        // macro's arguments.
        QCOMPARE(setup.store.cropBox(), (CorvelCore::CropRect{0, 0, 1, 1}));
        ConversionSettings version = setup.frame(0)->settings();
        // Automatic cropping is switched off together with setting a rectangle, so that the box
        // shown has to be the version's own.
        version.autoCrop = false;
        version.crop = CorvelCore::CropRect{0.1f, 0.2f, 0.7f, 0.8f};
        setup.store.restoreVersion(CorvelCore::settingsToJson(version));
        setup.fixture.jobs.waitForIdle();
        const CorvelCore::CropRect box = setup.store.cropBox();
        // The edges are compared with a small tolerance, since they need not come back bit for bit
        // the same.
        QVERIFY2(qAbs(box.x0 - 0.1f) < 1e-4f && qAbs(box.y0 - 0.2f) < 1e-4f && qAbs(box.x1 - 0.7f) < 1e-4f &&
                     qAbs(box.y1 - 0.8f) < 1e-4f,
                 qPrintable(u"%1 %2 %3 %4"_s.arg(box.x0).arg(box.y0).arg(box.x1).arg(box.y1)));
    }

    void previewingAVersion() {
        EditingSetup setup(1);
        const ConversionSettings before = setup.frame(0)->settings();
        // The counts so far are kept, as opening the frame may have rendered already; the check
        // below looks at the increase.
        const FakeImageEngine::Calls calls = setup.fixture.engine.calls();
        ConversionSettings version = before;
        version.exposure = 1.0f;
        QImage preview;
        bool came = false;
        // The callback writes to locals of this test, so the jobs are waited for before these are
        // read or go out of scope.
        setup.store.renderVersion(CorvelCore::settingsToJson(version), 560, [&](QImage image) {
            preview = std::move(image);
            came = true;
        });
        setup.fixture.jobs.waitForIdle();
        QVERIFY(came);
        QVERIFY(!preview.isNull());
        // One preview costs exactly one render, with the version's exposure and the asked edge of
        // 560. The frame's own settings and the undo history stay as they were.
        QCOMPARE(setup.fixture.engine.calls().renderPreview, calls.renderPreview + 1);
        const std::vector<FakeImageEngine::Render> renders = setup.fixture.engine.renders();
        QCOMPARE(renders.back().exposure, 1.0f);
        QCOMPARE(renders.back().maxEdge, 560u);
        QCOMPARE(setup.frame(0)->settings(), before);
        QVERIFY(!setup.undo.canUndo());

        // Without a decoded scan there is no preview.
        setup.store.setScan(nullptr);
        // Reset because the first call set it. The preview still holds the earlier picture, so
        // finding it null proves that the second callback replaced it.
        came = false;
        setup.store.renderVersion(std::nullopt, 560, [&](QImage image) {
            preview = std::move(image);
            came = true;
        });
        // There is no wait before this check: without a scan the callback has to come during the
        // call itself.
        QVERIFY(came);
        QVERIFY(preview.isNull());
    }

    // The first column lists the positions of frames on an older process, the second the name of
    // the undo step: it speaks of the roll as soon as more than one frame changes, and is empty
    // where no step is made.
    void updatingTheProcess_data() {
        QTest::addColumn<QList<int>>("older");
        QTest::addColumn<QString>("step");
        QTest::newRow("two of 24") << QList<int>{3, 17} << u"Update Roll to Current Conversion"_s;
        QTest::newRow("one of 24") << QList<int>{0} << u"Update to Current Conversion"_s;
        QTest::newRow("none") << QList<int>{} << QString();
    }

    void updatingTheProcess() {
        QFETCH(QList<int>, older);
        QFETCH(QString, step);
        EditingSetup setup(24);
        // The stock is set on the roll, and the update is expected to write it into the settings
        // of the frames it touches.
        setup.store.roll()->setCustomStock(u"Portra 400"_s);
        for (int at : older) {
            ConversionSettings settings = setup.frame(at)->settings();
            settings.processVersion = 2;
            setup.frame(at)->setSettings(settings);
            // One edited by the user, the others not.
            setup.frame(at)->setUserEdited(at == 3);
            // The catalogue's edit mark as the frame's flag has it.
            Library::save(*setup.frame(at), true);
        }
        // Read back from the catalogue before the update, to compare with what is stored
        // afterwards.
        std::vector<bool> marks;
        for (int at : older)
            marks.push_back(setup.stored(at).edited);
        // Drops what the preparation above saved, so that the count below belongs to the update.
        setup.saves.clear();

        // All 24 frames are handed over; the store has to pick out the older ones, and the others
        // must not be saved again.
        setup.store.updateToCurrentProcess(setup.store.roll()->frames());
        QCOMPARE(static_cast<qsizetype>(setup.saves.size()), older.size());
        // With nothing to update there must not even be an empty undo step, and the checks below
        // need at least one older frame.
        if (older.isEmpty()) {
            QVERIFY(!setup.undo.canUndo());
            return;
        }
        // Both frames of the first row share one step, so a single undo below takes them both back
        // to process 2.
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), step);
        for (qsizetype i = 0; i < older.size(); ++i) {
            const int at = older[i];
            const Frame& frame = *setup.frame(at);
            QCOMPARE(frame.settings().processVersion, CorvelCore::currentProcessVersion());
            QCOMPARE(frame.settings().filmStock, std::optional<std::string>("Portra 400"));
            QCOMPARE(frame.userEdited(), at == 3);
            QVERIFY(frame.settingsConfirmed());
            // The update must leave the edit mark as it was. The next check ties it to position 3
            // as well, so that a mark stored wrongly before the update is also noticed.
            QCOMPARE(setup.stored(at).edited, marks[static_cast<std::size_t>(i)]);
            QCOMPARE(setup.stored(at).edited, at == 3);
        }
        setup.undo.undo();
        for (int at : older)
            QCOMPARE(setup.frame(at)->settings().processVersion, 2u);
    }

    // A roll from the sidebar whose frames are not loaded has none to update.
    void updatingAnUnloadedRoll() {
        EditingSetup setup(2);
        // The folder is that of a real roll, but the object holds no frames, so the store gets an
        // empty list and must neither save nor add an undo step.
        auto shell = std::make_shared<Roll>(setup.folder);
        shell->setLoaded(false);
        setup.saves.clear();
        setup.store.updateToCurrentProcess(shell->frames());
        QVERIFY(setup.saves.empty());
        QVERIFY(!setup.undo.canUndo());
    }
};

#include "support/TestMain.h"
// The test class is declared in a .cpp file, so the code that moc makes for it is included at the
// end, after the class is complete.
TEST_MAIN(VersionsTest)
#include "VersionsTest.moc"
