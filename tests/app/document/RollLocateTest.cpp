// Locating a moved roll folder, adopting a browsed folder into the
// library, matching frames to catalogue images by name, and the one pass at
// a time of content fingerprints.
#include <atomic>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/document/FrameIds.h"
#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A store that counts its fingerprint passes.
class CountingStore final : public RollStore {
  public:
    using RollStore::RollStore;
    std::shared_ptr<std::atomic<int>> passes = std::make_shared<std::atomic<int>>(0);

  protected:
    std::function<std::uint32_t()> fingerprintPass(std::shared_ptr<const CorvelCore::Catalog> catalog) const override {
        std::function<std::uint32_t()> pass = RollStore::fingerprintPass(std::move(catalog));
        return [pass, passes = passes] {
            ++*passes;
            return pass();
        };
    }
};

std::optional<QString> recordedPath(const Roll& roll) {
    for (const CorvelCore::RollRecord& record : Library::catalog()->rolls())
        if (QString::fromStdString(record.id) == roll.catalogID())
            return QString::fromStdString(record.folderPath);
    return std::nullopt;
}

const QString composedName = u"caf\u00e9.tif"_s;
const QString decomposedName = u"cafe\u0301.tif"_s;

// Run as a process of its own, whose catalogue can't open: fingerprint
// requests do nothing.
int probeWithoutCatalogue(int argc, char** argv) {
    QApplication app(argc, argv);
    StoreFixture fixture;
    CountingStore store(fixture.services());
    store.fingerprintInBackground();
    store.fingerprintInBackground();
    fixture.jobs.waitForIdle();
    std::printf("open=%d passes=%d again=%d running=%d\n", Library::catalog() != nullptr ? 1 : 0, store.passes->load(),
                store.fingerprintAgain() ? 1 : 0, store.fingerprinting() ? 1 : 0);
    return 0;
}

}  // namespace

class RollLocateTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;
    QStringList failures_;

    // A catalogue roll of the folder, open in a new store.
    std::unique_ptr<RollStore> opened(const QString& folder) {
        auto store = std::make_unique<RollStore>(fixture_.services());
        store->openFolder(folder);
        fixture_.jobs.waitForIdle();
        return store;
    }

  private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(Library::catalog() != nullptr);
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }
    void init() {
        failures_.clear();
        fixture_.dialogs.asked.clear();
    }
    void cleanupTestCase() { Library::setFailed([](const QString&) {}); }

    // A folder holding some of the roll's photos: no question, the roll is
    // relocated there and the notice counts what was found.
    void aFolderWithSomePhotos() {
        const QString folder = fixture_.makeRoll(u"some/Roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        const std::unique_ptr<RollStore> store = opened(folder);
        const std::shared_ptr<Roll> roll = store->rolls().front();
        const QString moved = fixture_.makeRoll(u"some/Moved"_s, {u"a.tif"_s, u"b.tif"_s});
        // The roll was open last and missing at launch: once located, its
        // advice goes.
        store->setMissingLastRoll(roll);
        fixture_.dialogs.then(ScriptedDialogs::Answer::path(moved));
        store->locate(roll);
        fixture_.jobs.waitForIdle();
        QCOMPARE(store->missingLastRoll(), nullptr);

        QCOMPARE(fixture_.dialogs.askedOf<FolderPanel>().size(), 1u);
        const FolderPanel panel = fixture_.dialogs.askedOf<FolderPanel>().front();
        QCOMPARE(panel.message, u"Where is \u201CRoll\u201D now? Choose its folder."_s);
        QCOMPARE(panel.button, u"Choose"_s);
        QVERIFY(fixture_.dialogs.askedOf<Question>().empty());
        const std::shared_ptr<Roll> shell = store->rolls().front();
        QVERIFY(shell != roll);
        QCOMPARE(shell->folder(), FolderPaths::cleaned(moved));
        QCOMPARE(shell->catalogID(), roll->catalogID());
        QCOMPARE(store->roll(), shell);
        QCOMPARE(store->selected(), 0);
        QCOMPARE(recordedPath(*shell), std::optional(FolderPaths::cleaned(moved)));
        QCOMPARE(store->notice(), std::optional(u"\u201CMoved\u201D is back: 2 of 3 photos found"_s));
    }

    // An empty folder for a roll with photos asks first: choosing another
    // folder opens the panel again, Cancel changes nothing, Use Anyway
    // relocates.
    void anEmptyFolderAsks() {
        const QString folder = fixture_.makeRoll(u"ask/Roll"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        const QString empty = fixture_.makeRoll(u"ask/Empty"_s, {});
        const std::unique_ptr<RollStore> store = opened(folder);
        const std::shared_ptr<Roll> roll = store->rolls().front();
        fixture_.dialogs.then(ScriptedDialogs::Answer::path(empty))
            .then(ScriptedDialogs::Answer::button(u"Choose Another\u2026"_s))
            .then(ScriptedDialogs::Answer::path(empty))
            .then(ScriptedDialogs::Answer::button(u"Cancel"_s));
        store->locate(roll);
        QCOMPARE(fixture_.dialogs.waiting(), 0u);
        QCOMPARE(fixture_.dialogs.askedOf<FolderPanel>().size(), 2u);
        const std::vector<Question> questions = fixture_.dialogs.askedOf<Question>();
        QCOMPARE(questions.size(), 2u);
        QCOMPARE(questions.front().message, u"None of this roll\u2019s 3 photos are in \u201CEmpty\u201D."_s);
        QCOMPARE(questions.front().informative, u"Its photos would show as new, without their edits. Use this folder anyway?"_s);
        QCOMPARE(questions.front().buttons,
                 (QStringList{u"Choose Another\u2026"_s, u"Use Anyway"_s, u"Cancel"_s}));
        QCOMPARE(store->rolls().front(), roll);
        QCOMPARE(recordedPath(*roll), std::optional(FolderPaths::cleaned(folder)));

        fixture_.dialogs.then(ScriptedDialogs::Answer::path(empty))
            .then(ScriptedDialogs::Answer::button(u"Use Anyway"_s));
        store->locate(roll);
        fixture_.jobs.waitForIdle();
        QCOMPARE(store->rolls().front()->folder(), FolderPaths::cleaned(empty));
        QCOMPARE(recordedPath(*roll), std::optional(FolderPaths::cleaned(empty)));
        QCOMPARE(store->notice(), std::optional(u"\u201CEmpty\u201D is back: 0 of 3 photos found"_s));
        QCOMPARE(fixture_.dialogs.unanswered, 0);
    }

    // Names stored decomposed on disk still count as found.
    void decomposedNamesAreFound() {
        const QString folder = fixture_.makeRoll(u"nfd/Roll"_s, {composedName, u"b.tif"_s});
        const std::unique_ptr<RollStore> store = opened(folder);
        const QString moved = fixture_.makeRoll(u"nfd/Moved"_s, {decomposedName});
        fixture_.dialogs.then(ScriptedDialogs::Answer::path(moved));
        store->locate(store->rolls().front());
        fixture_.jobs.waitForIdle();
        QVERIFY(fixture_.dialogs.askedOf<Question>().empty());
        QCOMPARE(store->notice(), std::optional(u"\u201CMoved\u201D is back: 1 of 2 photos found"_s));
    }

    // A roll without photos relocates without a question; a browsed roll
    // or a cancelled panel can't be located.
    void aRollWithoutPhotos() {
        const QString folder = fixture_.makeRoll(u"none/Roll"_s, {});
        const QString other = fixture_.makeRoll(u"none/Other"_s, {u"x.tif"_s});
        const std::unique_ptr<RollStore> store = opened(folder);
        QVERIFY(store->rolls().front()->catalogID());
        fixture_.dialogs.then(ScriptedDialogs::Answer::cancel());
        store->locate(store->rolls().front());
        QCOMPARE(store->rolls().front()->folder(), FolderPaths::cleaned(folder));

        fixture_.dialogs.then(ScriptedDialogs::Answer::path(other));
        store->locate(store->rolls().front());
        fixture_.jobs.waitForIdle();
        QVERIFY(fixture_.dialogs.askedOf<Question>().empty());
        QCOMPARE(store->notice(), std::optional(u"\u201COther\u201D is back"_s));

        const std::shared_ptr<Roll> browsed = std::make_shared<Roll>(other);
        const std::size_t panels = fixture_.dialogs.askedOf<FolderPanel>().size();
        store->locate(browsed);
        QCOMPARE(fixture_.dialogs.askedOf<FolderPanel>().size(), panels);
    }

    // Adopting quietly announces nothing; otherwise the roll is announced.
    // Either way it goes first, once, and its frames get their ids.
    void adopting() {
        const QString quiet = fixture_.makeRoll(u"adopt/Quiet"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString loud = fixture_.makeRoll(u"adopt/Loud"_s, {u"a.tif"_s});
        RollStore store(fixture_.services());
        const std::shared_ptr<Roll> known = std::make_shared<Roll>(u"/elsewhere"_s);
        store.setRolls({known});
        store.browse(quiet);
        fixture_.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll->isBrowsing());
        store.setNotice(std::nullopt);
        QVERIFY(store.adopt(roll, true));
        QCOMPARE(store.notice(), std::nullopt);
        QVERIFY(roll->catalogID());
        QCOMPARE(store.rolls(), (RollList{roll, known}));
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            QVERIFY(frame->catalogID());
        QVERIFY(roll->frames()[0]->catalogID() != roll->frames()[1]->catalogID());
        QVERIFY(store.adopt(roll, false));  // already a catalogue roll
        QCOMPARE(store.notice(), std::nullopt);

        store.browse(loud);
        QVERIFY(store.adopt(store.roll(), false));
        QCOMPARE(store.notice(), std::optional(u"Added \u201CLoud\u201D to your rolls"_s));
        QCOMPARE(store.rolls().size(), 3u);
        QCOMPARE(store.rolls().front(), store.roll());
    }

    // Two files whose names differ only in their Unicode form are two
    // files, but the catalogue keeps one image a name: the browsed folder
    // shows the composed one and names the other, and adopting it gives the
    // one frame its own id. Never one catalogue id for both.
    void twoNamesEqualWhenComposed() {
        const QString folder = fixture_.makeRoll(u"forms/Roll"_s, {composedName, decomposedName});
        RollStore store(fixture_.services());
        store.browse(folder);
        QCOMPARE(store.roll()->frames().size(), 1u);
        QCOMPARE(store.roll()->frames()[0]->fileName(), composedName);
        QVERIFY(store.roll()->leftOut() && store.roll()->leftOut()->startsWith(u"\u201C"_s + decomposedName));
        QVERIFY(store.adopt(store.roll(), true));
        const FrameList& frames = store.roll()->frames();
        QVERIFY(frames[0]->catalogID());

        // With an image of each name, each frame keeps its own.
        auto image = [](const char* id, const QString& name) {
            return CorvelCore::ImageRecord{id, name.toStdString(), std::nullopt, 0, std::nullopt, std::nullopt, false};
        };
        const FrameList two{std::make_shared<Frame>(u"/r/"_s + composedName, 1, Frame::defaultSettings(), false),
                            std::make_shared<Frame>(u"/r/"_s + decomposedName, 2, Frame::defaultSettings(), false)};
        QCOMPARE(FrameIds::match(two, {image("d", decomposedName), image("c", composedName)}),
                 (std::vector<std::optional<QString>>{u"c"_s, u"d"_s}));
        // One image stored decomposed: the composed frame finds it.
        QCOMPARE(FrameIds::match({two[0]}, {image("d", decomposedName)}), (std::vector<std::optional<QString>>{u"d"_s}));
        QCOMPARE(FrameIds::match(two, {image("d", decomposedName)}),
                 (std::vector<std::optional<QString>>{std::nullopt, u"d"_s}));
    }

    // A frame of a roll opened through a symbolic link finds that roll when
    // it asks to be adopted: no second roll for the same folder.
    void aFrameOfALinkedFolderFindsItsRoll() {
        const QString real = fixture_.makeRoll(u"linked/Real"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString link = fixture_.path(u"linked/Link"_s);
        QVERIFY(QFile::link(real, link));
        RollStore store(fixture_.services());
        store.hookLibrary();
        store.openFolder(link);
        fixture_.jobs.waitForIdle();
        QCOMPARE(store.rolls().size(), 1u);
        const std::shared_ptr<Roll> roll = store.rolls().front();
        const std::size_t known = Library::catalog()->rolls().size();

        Frame frame(FolderPaths::resolved(real) + u"/b.tif"_s, 2, Frame::defaultSettings(), false);
        Library::askToAdopt(frame);
        Library::setAdopt({});
        Library::setFingerprint({});
        fixture_.jobs.waitForIdle();
        QCOMPARE(store.rolls().size(), 1u);
        QCOMPARE(store.rolls().front(), roll);
        QCOMPARE(Library::catalog()->rolls().size(), known);
        QVERIFY(frame.catalogID().has_value());
        QCOMPARE(frame.catalogID(), roll->frames()[1]->catalogID());
    }

    // Requests while a pass runs make exactly one more pass.
    void fingerprintPassesCoalesce() {
        CountingStore store(fixture_.services());
        store.fingerprintInBackground();
        QVERIFY(store.fingerprinting() != nullptr);
        store.fingerprintInBackground();
        store.fingerprintInBackground();
        store.fingerprintInBackground();
        QVERIFY(store.fingerprintAgain());
        fixture_.jobs.waitForIdle();
        QCOMPARE(store.passes->load(), 2);
        QVERIFY(store.fingerprinting() == nullptr);
        QVERIFY(!store.fingerprintAgain());

        store.fingerprintInBackground();
        fixture_.jobs.waitForIdle();
        QCOMPARE(store.passes->load(), 3);
    }

    void noFingerprintsWithoutACatalogue() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"CORVEL_DEV"_s, u"1"_s);
        env.insert(u"CORVEL_CATALOG_DIR"_s, dir.filePath(u"file/catalog"_s));
        env.insert(u"ROLL_LOCATE_PROBE"_s, u"1"_s);
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        QCOMPARE(output, u"open=0 passes=0 again=0 running=0"_s);
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(RollLocateTest) {
    if (qEnvironmentVariableIsSet("ROLL_LOCATE_PROBE"))
        return probeWithoutCatalogue(argc, argv);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    RollLocateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RollLocateTest.moc"
