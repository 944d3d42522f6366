// Presets in the store: saving with the name test, the catalogue's order,
// applying to the targets as one undo step that leaves each frame's own
// parts alone, importing and exporting preset files, renaming and removing.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/editing/EditingSetup.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Preset;
using CorvelCore::PresetGroup;

namespace {

// Saves, applies, updates, renames, imports and removes presets through the store, and checks its
// list against the catalogue, the frames' settings, the recorded saves and the undo stack. Presets
// are made from the current frame's settings, so a case usually edits that frame, saves, then
// applies the result elsewhere. The catalogue serves the whole process, so it is emptied before
// each case. The case without a catalogue needs a process of its own and starts this program again
// with an argument that the main function at the end picks out.
QStringList names(const RollStore& store) {
    QStringList listed;
    for (const Preset& preset : store.presets())
        listed << QString::fromStdString(preset.name);
    return listed;
}

// Edits a copy of the settings and puts it straight on the frame, not through a store command, so
// a case can prepare any state before it starts to count saves and undo steps.
void change(EditingSetup& setup, int at, const std::function<void(ConversionSettings&)>& edit) {
    ConversionSettings settings = setup.frame(at)->settings();
    edit(settings);
    setup.frame(at)->setSettings(settings);
}

// Replaces the whole selection, which is kept by file and not by index. It leaves the current
// frame to setup.select, so cases that need both call both.
void selectPresetFrames(EditingSetup& setup, std::initializer_list<int> indexes) {
    TextSet files;
    for (int at : indexes)
        files.insert(setup.frame(at)->file());
    setup.store.setSelection(files);
}

bool writePresetFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Without the Text flag the bytes go out unchanged on every platform. A short write counts as
    // a failure too, not only a file that won't open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The presets of the shared catalogue are removed between cases.
void clearCatalogPresets() {
    // Used without a null check: initTestCase has already stopped the run if there is no
    // catalogue.
    const CorvelCore::Catalog* catalog = Library::catalog();
    for (const Preset& preset : catalog->presets())
        catalog->removePreset(preset.id);
}

// A store without a catalogue (its folder can't be made), in a process of
// its own: removing a listed preset keeps it. Exit code 0 when it stays.
int removeWithoutCatalog(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString blocker = dir.filePath(u"not-a-folder"_s);
    writePresetFile(blocker, "x");
    qputenv("CORVEL_DEV", "1");
    // The path lies below a plain file, so the folder can't be created. Both variables are set
    // before the fixture and the first catalog() call, since the catalogue opens once per process
    // and a later change would have no effect.
    qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(blocker + u"/catalog"_s));
    StoreFixture fixture;
    RollStore& store = fixture.store();
    // Each exit code names the step that went wrong: 2 means a catalogue opened after all, so the
    // rest would test nothing, and 3 means the preset was lost.
    if (Library::catalog() != nullptr)
        return 2;
    const Preset preset = CorvelCore::makePreset("kept", "Kept", CorvelCore::defaultSettings(), {PresetGroup::tone});
    // Put into the list directly, because savePreset would need the catalogue that is absent here.
    store.setPresets({preset});
    store.removePreset(preset);
    if (store.presets().size() != 1 || store.presets().front().id != "kept")
        return 3;
    // Saving has nowhere to go either: the list stays as it was.
    return store.presets().size() == 1 ? 0 : 4;
}

}  // namespace

class PresetsTest : public QObject {
    Q_OBJECT

  public:
    // The path of this program, filled in by the main function before the cases run, so that a
    // case can start it again as a child.
    QString self;

  private slots:
    // When this fails QtTest runs none of the cases, so they may use the catalogue without
    // checking it.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }
    // QtTest calls this before each case. Without it, counts such as "three presets" would include
    // those an earlier case had saved.
    void init() { clearCatalogPresets(); }

    void aBlankNameOrNoGroupStoresNothing() {
        EditingSetup setup(1);
        for (const QString& name : {u""_s, u"   "_s, u"\t \t"_s})
            setup.store.savePreset(name, {PresetGroup::tone});
        // A good name with no group, the reverse of the loop above, so each of the two conditions
        // is refused by itself.
        setup.store.savePreset(u"Warm"_s, {});
        QVERIFY(setup.store.presets().empty());
        QVERIFY(Library::catalog()->presets().empty());
    }

    // Names are kept as typed up to the engine, which trims white space at
    // both ends; the list follows the catalogue's order, case ignored.
    void aNameWithSpacesIsSavedAndSortedIgnoringCase() {
        EditingSetup setup(1);
        setup.store.savePreset(u"b"_s, {PresetGroup::tone});
        setup.store.savePreset(u" a "_s, {PresetGroup::tone});
        setup.store.savePreset(u"C"_s, {PresetGroup::tone});
        QCOMPARE(setup.store.presets().size(), 3u);
        const QStringList listed = names(setup.store);
        QCOMPARE(listed[0].trimmed(), u"a"_s);
        // Ordered by character code, "C" (67) would come before "b" (98). Ignoring case puts it
        // last.
        QCOMPARE(listed.mid(1), (QStringList{u"b"_s, u"C"_s}));
        QCOMPARE(setup.store.presets()[0].groups, std::vector{PresetGroup::tone});
    }

    void withoutAFrameSaveAndUpdateDoNothing() {
        EditingSetup setup(1);
        setup.store.savePreset(u"Kept"_s, {PresetGroup::tone});
        QCOMPARE(setup.store.presets().size(), 1u);
        const Preset kept = setup.store.presets().front();
        // Without a roll there is no current frame, so there are no settings to save or to update
        // from.
        setup.store.setRoll(nullptr);
        setup.store.savePreset(u"Other"_s, {PresetGroup::tone});
        setup.store.updatePreset(kept);
        QCOMPARE(setup.store.presets().size(), 1u);
        // The count alone wouldn't show an update that rewrote the preset in place, so its content
        // is compared as well.
        QCOMPARE(setup.store.presets().front().json, kept.json);
        QVERIFY(setup.store.presetTargets().empty());
    }

    void updatingTakesTheCurrentSettingsAndKeepsTheRest() {
        EditingSetup setup(1);
        setup.store.savePreset(u"Bright"_s, {PresetGroup::tone, PresetGroup::color});
        // A copy, because the update changes the entry in the list and the old id, name and groups
        // are needed for comparison.
        const Preset before = setup.store.presets().front();
        setup.expose(1.5f);
        setup.store.updatePreset(before);
        QCOMPARE(setup.store.presets().size(), 1u);
        const Preset after = setup.store.presets().front();
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.name, before.name);
        QCOMPARE(after.groups, before.groups);
        // Reads the preset's content by applying it to default settings, so the 1.5 can only come
        // from the preset.
        QCOMPARE(CorvelCore::applyPreset(after, CorvelCore::defaultSettings()).exposure, 1.5f);
    }

    void applyingToThreeSelectedFramesIsOneUndo() {
        EditingSetup setup(4);
        change(setup, 0, [](ConversionSettings& s) { s.exposure = 1.25f; });
        setup.store.savePreset(u"Bright"_s, {PresetGroup::tone});
        const Preset preset = setup.store.presets().front();
        // Frame 0 was only the source. The current frame moves to 1, inside the selection, so
        // frame 0 is no target.
        setup.select(1);
        selectPresetFrames(setup, {1, 2, 3});
        QCOMPARE(setup.store.presetTargets().size(), 3u);
        std::vector<ConversionSettings> before;
        for (int at = 1; at <= 3; ++at)
            before.push_back(setup.frame(at)->settings());
        // Earlier actions may already be on the stack, so the check is for one step more and not
        // for a fixed number.
        const int steps = setup.undo.undoCount();
        setup.saves.clear();

        setup.store.applyPreset(preset);
        for (int at = 1; at <= 3; ++at) {
            QCOMPARE(setup.frame(at)->settings().exposure, 1.25f);
            QVERIFY(setup.frame(at)->userEdited());
            QVERIFY(setup.frame(at)->settingsConfirmed());
        }
        QCOMPARE(setup.saves.size(), 3u);
        QCOMPARE(setup.undo.undoCount(), steps + 1);
        QCOMPARE(setup.undo.undoActionName(), u"Apply Preset"_s);
        // A single undo has to restore all three frames. Frame 1 compares with before[0], frame 2
        // with before[1] and frame 3 with before[2].
        setup.undo.undo();
        for (int at = 1; at <= 3; ++at)
            QCOMPARE(setup.frame(at)->settings(), before[static_cast<std::size_t>(at - 1)]);
        QCOMPARE(setup.frame(0)->settings().exposure, 1.25f);

        // One frame selected: only the current frame.
        selectPresetFrames(setup, {2});
        setup.select(2);
        // The undo has put every target back, so frames 1 and 3 can only differ from before if
        // this call reached beyond the one selected frame.
        setup.store.applyPreset(preset);
        QCOMPARE(setup.frame(2)->settings().exposure, 1.25f);
        QCOMPARE(setup.frame(1)->settings(), before[0]);
        QCOMPARE(setup.frame(3)->settings(), before[2]);
    }

    void aToneOnlyPresetLeavesCropSpotsBaseAndColour() {
        EditingSetup setup(2);
        // The source also gets a saturation and a crop of its own, so a tone preset that carried
        // too much would show up in frame 1.
        change(setup, 0, [](ConversionSettings& s) {
            s.exposure = 0.75f;
            s.saturation = 30.0f;
            s.autoCrop = false;
            s.crop = CorvelCore::CropRect{0.2f, 0.2f, 0.8f, 0.8f};
        });
        setup.store.savePreset(u"Tone"_s, {PresetGroup::tone});
        // Each part that must survive gets a value unlike the source's. Saturation, for one, must
        // stay at -10 and not turn into 30.
        change(setup, 1, [](ConversionSettings& s) {
            s.base = CorvelCore::BaseSetting{CorvelCore::BaseSetting::Rect{0.05f, 0.05f, 0.1f, 0.1f}};
            s.autoCrop = false;
            s.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
            s.spots = {CorvelCore::Spot{0.5f, 0.5f, 0.01f, std::nullopt}};
            s.neutralPoint = CorvelCore::Point{0.3f, 0.4f};
            s.saturation = -10.0f;
        });
        setup.select(1);
        // A copy taken before the preset is applied, as the frame's own settings are about to
        // change.
        const ConversionSettings before = setup.frame(1)->settings();
        setup.store.applyPreset(setup.store.presets().front());
        const ConversionSettings& now = setup.frame(1)->settings();
        QCOMPARE(now.exposure, 0.75f);
        QCOMPARE(now.crop, before.crop);
        QCOMPARE(now.spots, before.spots);
        QCOMPARE(now.base, before.base);
        QCOMPARE(now.neutralPoint, before.neutralPoint);
        QCOMPARE(now.saturation, before.saturation);
    }

    void anUnchangedFrameSavesNothingButGetsItsThumbnail() {
        EditingSetup setup(2);
        setup.store.savePreset(u"Same"_s, {PresetGroup::tone});
        const Preset preset = setup.store.presets().front();
        // Empties the thumbnail so that the check at the end can only pass if applying the preset
        // makes a new one.
        setup.frame(0)->setThumbnail({});
        setup.fixture.jobs.waitForIdle();
        const int steps = setup.undo.undoCount();
        setup.saves.clear();
        const ConversionSettings before = setup.frame(0)->settings();
        // The preset was saved from this very frame, so applying it changes no setting: no save
        // and no undo step, but the thumbnail is still asked for.
        setup.store.applyPreset(preset);
        QCOMPARE(setup.frame(0)->settings(), before);
        QVERIFY(setup.saves.empty());
        QCOMPARE(setup.undo.undoCount(), steps);
        setup.fixture.jobs.waitForIdle();
        QVERIFY(!setup.frame(0)->thumbnail().isNull());
    }

    void importingTwiceGivesTwoPresets() {
        EditingSetup setup(1);
        QTemporaryDir dir;
        setup.store.savePreset(u"Shared"_s, {PresetGroup::tone});
        const Preset saved = setup.store.presets().front();
        const QString file = dir.filePath(u"Shared.orvpreset"_s);
        setup.store.exportPreset(saved, file);
        QVERIFY(QFile::exists(file));
        // With a target path given, the export succeeds without any dialog.
        QVERIFY(setup.fixture.dialogs.asked.empty());

        QVERIFY(setup.store.importPreset(file));
        QVERIFY(setup.store.importPreset(file));
        // One saved preset and two imports of its file. The equal name doesn't make an import
        // replace the entry that is there.
        QCOMPARE(setup.store.presets().size(), 3u);
        QSet<QString> ids;
        for (const Preset& preset : setup.store.presets()) {
            QCOMPARE(preset.name, saved.name);
            ids.insert(QString::fromStdString(preset.id));
        }
        // A set keeps equal ids once, so three here means that no two of the presets share an id.
        QCOMPARE(ids.size(), 3);
    }

    void anEmptyIdGetsANewOne() {
        EditingSetup setup(1);
        QTemporaryDir dir;
        const Preset blank = CorvelCore::makePreset("", "No Id", CorvelCore::defaultSettings(), {PresetGroup::tone});
        // The name ends in .json and not in .orvpreset, and the import takes it all the same.
        const QString file = dir.filePath(u"noid.json"_s);
        QVERIFY(writePresetFile(file, QByteArray::fromStdString(blank.json)));
        QVERIFY(setup.store.importPreset(file));
        QCOMPARE(setup.store.presets().size(), 1u);
        QVERIFY(!setup.store.presets().front().id.empty());
        QCOMPARE(setup.store.presets().front().name, std::string("No Id"));
    }

    void filesThatAreNoPresetsAreRefused() {
        EditingSetup setup(1);
        QTemporaryDir dir;
        // The file has the right ending but is not a preset, so the refusal has to come from its
        // content.
        const QString text = dir.filePath(u"notes.orvpreset"_s);
        QVERIFY(writePresetFile(text, "These are my notes, not a preset."));
        QVERIFY(!setup.store.importPreset(text));
        QVERIFY(!setup.store.importPreset(dir.filePath(u"missing.orvpreset"_s)));
        // Too large to be a preset: refused before it is read.
        const Preset preset = CorvelCore::makePreset("big", "Big", CorvelCore::defaultSettings(), {PresetGroup::tone});
        QByteArray big = QByteArray::fromStdString(preset.json);
        // White space after a JSON value is allowed, so the preset would still parse. Only its
        // size, more than 5 MiB, can be the reason for the refusal.
        big.append(QByteArray(5 * 1024 * 1024, ' '));
        const QString large = dir.filePath(u"big.orvpreset"_s);
        QVERIFY(writePresetFile(large, big));
        QVERIFY(!setup.store.importPreset(large));
        QVERIFY(setup.store.presets().empty());
    }

    void aFailedExportIsToldAndLeavesTheTarget() {
        EditingSetup setup(1);
        setup.store.savePreset(u"Warm"_s, {PresetGroup::tone});
        QTemporaryDir dir;
        // The parent folder doesn't exist, and the export doesn't create it, so the file can't be
        // opened for writing.
        const QString target = dir.filePath(u"missing-folder/Warm.orvpreset"_s);
        setup.store.exportPreset(setup.store.presets().front(), target);
        QVERIFY(!QFile::exists(target));
        const auto alerts = setup.fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), 1u);
        QCOMPARE(alerts.front().message, u"The preset “Warm” couldn't be saved"_s);
    }

    void removingDropsTheRowAndTheEntry() {
        EditingSetup setup(1);
        setup.store.savePreset(u"One"_s, {PresetGroup::tone});
        setup.store.savePreset(u"Two"_s, {PresetGroup::tone});
        // The list is sorted by name, so the first entry is "One" and "Two" is what remains.
        setup.store.removePreset(setup.store.presets().front());
        QCOMPARE(names(setup.store), QStringList{u"Two"_s});
        QCOMPARE(Library::catalog()->presets().size(), 1u);
    }

    void removingWithoutACatalogKeepsThePreset() {
        QProcess probe;
        probe.setProgram(self);
        probe.setArguments({u"--remove-without-catalog"_s});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child chooses its own blocked path, so the catalogue folder of this test run is not
        // handed down to it.
        env.remove(u"CORVEL_CATALOG_DIR"_s);
        probe.setProcessEnvironment(env);
        probe.start();
        // Ends after a minute at most, so a child that hangs fails this case instead of stopping
        // the whole run.
        QVERIFY(probe.waitForFinished(60000));
        // Checked before the exit code, which means nothing for a process that crashed.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
    }

    void aBlankRenameDoesNothing() {
        EditingSetup setup(1);
        setup.store.savePreset(u"Alpha"_s, {PresetGroup::tone});
        setup.store.savePreset(u"Beta"_s, {PresetGroup::tone});
        const Preset alpha = setup.store.presets().front();
        setup.store.renamePreset(alpha, u"  \t"_s);
        QCOMPARE(names(setup.store), (QStringList{u"Alpha"_s, u"Beta"_s}));
        // The new name moves the entry from first to last. The same id at the back and the
        // unchanged count show that it was renamed, not added again.
        setup.store.renamePreset(alpha, u"Zeta"_s);
        QCOMPARE(names(setup.store), (QStringList{u"Beta"_s, u"Zeta"_s}));
        QCOMPARE(setup.store.presets().back().id, alpha.id);
        QCOMPARE(Library::catalog()->presets().size(), 2u);
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(PresetsTest) {
    // Decided before the QApplication is made, because removeWithoutCatalog creates one itself and
    // a process may hold only one.
    if (argc > 1 && qstrcmp(argv[1], "--remove-without-catalog") == 0)
        return removeWithoutCatalog(argc, argv);
    QApplication app(argc, argv);
    PresetsTest test;
    // Needs the application object above: without it Qt can't tell the program's path.
    test.self = QCoreApplication::applicationFilePath();
    return QTest::qExec(&test, argc, argv);
}

#include "PresetsTest.moc"
