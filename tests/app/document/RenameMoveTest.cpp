// The batch rename on real folders: exchanges and letter-case changes,
// companions that travel along and come back on Undo, a name taken between
// the checks and the move, a catalogue that refuses, a process stopped
// between the phases, the selection under the new names, and Undo and Redo.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/document/FolderPaths.h"
#include "app/document/rename/RenameFolder.h"
#include "app/document/rename/RenameMove.h"
#include "app/editing/UndoManager.h"
#include "app/rename/RenameStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/TestFiles.h"
#include "support/as_user.hpp"

using namespace Qt::StringLiterals;
using test_support::readFile;
using test_support::writeFile;

namespace {

QStringList entries(const QString& folder) {
    QStringList list = FolderPaths::entryNames(folder);
    list.sort();
    return list;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

QStringList frameNames(const Roll& roll) {
    QStringList names;
    for (const std::shared_ptr<Frame>& frame : roll.frames()) names << frame->fileName();
    return names;
}

// The catalogue's file name of every image of the roll, by image id.
QHash<QString, QString> catalogNames(const Roll& roll) {
    QHash<QString, QString> names;
    for (const CorvelCore::ImageRecord& record : Library::catalog()->rollImages(roll.catalogID()->toStdString()))
        names.insert(QString::fromStdString(record.id), QString::fromStdString(record.fileName));
    return names;
}

// Lets the first `allowed` moves through, then fails every move.
class StoppingMover final : public FileMover {
  public:
    explicit StoppingMover(int allowed) : allowed_(allowed) {}
    std::expected<void, QString> move(const QString& folder, const QString& from, const QString& to) override {
        if (allowed_-- <= 0) return std::unexpected(u"Stopped."_s);
        return system_.move(folder, from, to);
    }

  private:
    int allowed_;
    SystemFileMover system_;
};

// Puts a file of its own under the new name of the `nth` phase-two move
// (counting from 1) just before that move.
class IntrudingMover final : public FileMover {
  public:
    explicit IntrudingMover(int nth) : nth_(nth) {}
    std::expected<void, QString> move(const QString& folder, const QString& from, const QString& to) override {
        if (from.contains(RollStore::renamingMark) && !to.contains(RollStore::renamingMark) && --nth_ == 0)
            writeFile(FolderPaths::join(folder, to), "intruder");
        return system_.move(folder, from, to);
    }

  private:
    int nth_;
    SystemFileMover system_;
};

}  // namespace

class RenameMoveTest : public QObject {
    Q_OBJECT

    StoreFixture environment_;  // the shared catalogue, made before any store
    std::unique_ptr<RenameSetup> setup_;
    std::unique_ptr<UndoManager> undo_;
    QStringList failures_;

    RenameStore& store() { return setup_->store; }

    // A roll folder of files that each hold their own name, opened.
    QString openRoll(const QString& name, const QStringList& files) {
        const QString folder = setup_->fixture.path(name);
        QDir().mkpath(folder);
        for (const QString& file : files) writeFile(folder + u'/' + file, file.toUtf8());
        store().openFolder(folder);
        return folder;
    }

    // The plan that gives the open roll's named files these names.
    RenamePlan planOf(const QList<std::pair<QString, QString>>& names) {
        RenamePlan plan;
        for (const auto& [from, to] : names)
            for (const std::shared_ptr<Frame>& frame : store().roll()->frames())
                if (frame->fileName() == from) plan.push_back({frame, to});
        return plan;
    }

  private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(Library::catalog() != nullptr);
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }
    void cleanupTestCase() {
        Library::setFailed([](const QString&) {});
    }

    void init() {
        failures_.clear();
        setup_ = std::make_unique<RenameSetup>();
        undo_ = std::make_unique<UndoManager>();
        store().setUndoManager(undo_.get());
    }
    void cleanup() {
        undo_.reset();
        setup_.reset();
    }

    // Two files exchange names through their temporary names; the catalogue
    // follows, so each image keeps its record.
    void exchange() {
        const QString folder = openRoll(u"swap"_s, {u"a.tif"_s, u"b.tif"_s});
        const std::shared_ptr<Roll> roll = store().roll();
        const QString idA = *roll->frames()[0]->catalogID();
        QCOMPARE(store().rename(planOf({{u"a.tif"_s, u"b.tif"_s}, {u"b.tif"_s, u"a.tif"_s}})), std::nullopt);
        QCOMPARE(entries(folder), (QStringList{u"a.tif"_s, u"b.tif"_s}));
        QCOMPARE(readFile(folder + u"/b.tif"_s), "a.tif");
        QCOMPARE(readFile(folder + u"/a.tif"_s), "b.tif");
        QCOMPARE(catalogNames(*roll).value(idA), u"b.tif"_s);
        QCOMPARE(*roll->frames()[1]->catalogID(), idA);
        QVERIFY(failures_.isEmpty());
    }

    // A file whose name is written decomposed (as files copied from a Mac
    // are) keeps its edits through a rename, its Undo and a rename to
    // another decomposed name, and the roll opened again finds them.
    void decomposedNamesKeepTheirEdits() {
        const QString naive = u"nai\u0308ve.tif"_s;
        const QString ete = u"e\u0301te\u0301.tif"_s;
        const QString folder = openRoll(u"forms"_s, {naive, u"b.tif"_s});
        QCOMPARE(frameNames(*store().roll()), (QStringList{u"b.tif"_s, naive}));
        QVERIFY(store().roll()->frames()[1]->catalogID());
        store().setRating(4, *store().roll()->frames()[1]);

        QCOMPARE(store().rename(planOf({{naive, u"x.tif"_s}})), std::nullopt);
        QCOMPARE(frameNames(*store().roll()), (QStringList{u"b.tif"_s, u"x.tif"_s}));
        QCOMPARE(store().roll()->frames()[1]->rating(), 4);
        undo_->undo();
        QCOMPARE(entries(folder), sorted({u"b.tif"_s, naive}));
        QCOMPARE(frameNames(*store().roll()), (QStringList{u"b.tif"_s, naive}));
        QCOMPARE(store().roll()->frames()[1]->rating(), 4);

        QCOMPARE(store().rename(planOf({{naive, ete}})), std::nullopt);
        QCOMPARE(entries(folder), sorted({u"b.tif"_s, ete}));
        QCOMPARE(store().roll()->frames()[1]->rating(), 4);
        store().openFolder(folder);
        QCOMPARE(frameNames(*store().roll()), (QStringList{u"b.tif"_s, ete}));
        QCOMPARE(store().roll()->frames()[1]->rating(), 4);
        QVERIFY2(failures_.isEmpty(), qPrintable(failures_.join(u'\n')));
    }

    void letterCaseOnly() {
        const QString folder = openRoll(u"case"_s, {u"IMG_7.CR3"_s});
        QCOMPARE(store().rename(planOf({{u"IMG_7.CR3"_s, u"img_7.CR3"_s}})), std::nullopt);
        QCOMPARE(entries(folder), QStringList{u"img_7.CR3"_s});
        QCOMPARE(readFile(folder + u"/img_7.CR3"_s), "IMG_7.CR3");
        QCOMPARE(frameNames(*store().roll()), QStringList{u"img_7.CR3"_s});
    }

    // Both XMP sidecars and the legacy sidecar go along, the watched folder
    // hears of every new name, and Undo and Redo move all four again.
    void companionsGoAlongAndComeBack() {
        const QStringList files{u"IMG_7.CR3"_s, u"IMG_7.CR3.corvel.json"_s, u"IMG_7.CR3.xmp"_s, u"IMG_7.xmp"_s,
                                u"notes.txt"_s};
        const QString folder = openRoll(u"sidecars"_s, files);
        const QStringList renamed{u"notes.txt"_s, u"trip_001.CR3"_s, u"trip_001.CR3.corvel.json"_s,
                                  u"trip_001.CR3.xmp"_s, u"trip_001.xmp"_s};

        QCOMPARE(store().rename(store().renamePlan(u"trip"_s, 1, 3)), std::nullopt);
        QCOMPARE(entries(folder), renamed);
        QCOMPARE(readFile(folder + u"/trip_001.xmp"_s), "IMG_7.xmp");
        QCOMPARE(sorted(store().seen), (QStringList{u"trip_001.CR3"_s, u"trip_001.CR3.corvel.json"_s,
                                                    u"trip_001.CR3.xmp"_s, u"trip_001.xmp"_s}));
        QCOMPARE(store().seenIn, store().roll()->folder());
        QCOMPARE(undo_->undoActionName(), u"Rename Frames"_s);

        undo_->undo();
        QCOMPARE(entries(folder), files);
        QCOMPARE(frameNames(*store().roll()), QStringList{u"IMG_7.CR3"_s});
        QCOMPARE(undo_->redoActionName(), u"Rename Frames"_s);
        QCOMPARE(store().catalogProblem(), std::nullopt);

        undo_->redo();
        QCOMPARE(entries(folder), renamed);
        QCOMPARE(frameNames(*store().roll()), QStringList{u"trip_001.CR3"_s});
        QCOMPARE(undo_->undoActionName(), u"Rename Frames"_s);
    }

    // A file that turns up under a new name after the checks: the move
    // fails, every file goes back, the newcomer keeps its bytes and the
    // catalogue is not asked.
    void aNameTakenAfterTheChecks() {
        const QString folder = openRoll(u"intruder"_s, {u"a.tif"_s, u"b.tif"_s});
        IntrudingMover mover(2);
        store().mover = &mover;
        const std::optional<QString> failure = store().rename(store().renamePlan(u"trip"_s, 1, 3));
        QVERIFY(failure.has_value());
        QVERIFY2(failure->startsWith(u"Couldn't rename the files: "_s), qPrintable(*failure));
        QVERIFY2(failure->contains(folder + u"/trip_002.tif"_s), qPrintable(*failure));
        QCOMPARE(entries(folder), (QStringList{u"a.tif"_s, u"b.tif"_s, u"trip_002.tif"_s}));
        QCOMPARE(readFile(folder + u"/a.tif"_s), "a.tif");
        QCOMPARE(readFile(folder + u"/b.tif"_s), "b.tif");
        QCOMPARE(readFile(folder + u"/trip_002.tif"_s), "intruder");
        QVERIFY(store().saved.empty());
        QVERIFY(!undo_->canUndo());
        QVERIFY(failures_.isEmpty());
    }

    void theCatalogueRefuses() {
        const QString folder = openRoll(u"refused"_s, {u"a.tif"_s, u"b.tif"_s, u"a.xmp"_s});
        const QHash<QString, QString> before = catalogNames(*store().roll());
        store().catalogRefuses = "catalog: the name is taken";
        QCOMPARE(store().rename(store().renamePlan(u"trip"_s, 1, 3)),
                 std::optional(u"Couldn't update the catalog: The name is taken."_s));
        QCOMPARE(entries(folder), (QStringList{u"a.tif"_s, u"a.xmp"_s, u"b.tif"_s}));
        QCOMPARE(readFile(folder + u"/a.xmp"_s), "a.xmp");
        QCOMPARE(store().saved.size(), std::size_t(1));
        QCOMPARE(store().saved.front().size(), std::size_t(2));
        QCOMPARE(catalogNames(*store().roll()), before);
        QCOMPARE(frameNames(*store().roll()), (QStringList{u"a.tif"_s, u"b.tif"_s}));
        QVERIFY(!undo_->canUndo());
    }

    // A folder that is not in the catalogue renames with no catalogue names.
    void aBrowsedFolder() {
        const QString folder = setup_->fixture.path(u"browsed"_s);
        QDir().mkpath(folder);
        QVERIFY(writeFile(folder + u"/a.tif"_s, "a.tif"));
        store().browse(folder);
        QVERIFY(!store().roll()->catalogID());
        QCOMPARE(store().rename(store().renamePlan(u"x"_s, 1, 3)), std::nullopt);
        QCOMPARE(entries(folder), QStringList{u"x_001.tif"_s});
        QCOMPARE(store().saved.size(), std::size_t(1));
        QVERIFY(store().saved.front().empty());
    }

    // Nothing is ever replaced: a move onto a taken name fails and both
    // files keep their bytes; rolled back, nothing keeps a temporary name.
    void nothingIsReplaced() {
        const QString folder = setup_->fixture.path(u"taken"_s);
        QDir().mkpath(folder);
        QVERIFY(writeFile(folder + u"/a"_s, "a"));
        QVERIFY(writeFile(folder + u"/b"_s, "b"));
        QVERIFY(writeFile(folder + u"/c"_s, "c"));
        SystemFileMover system;
        const std::expected<void, QString> direct = system.move(folder, u"a"_s, u"b"_s);
        QVERIFY(!direct);
        QCOMPARE(direct.error(), u"\u201C"_s + folder +
                                     u"/b\u201D already exists, so \u201Ca\u201D wasn't given "
                                     u"that name."_s);

        TwoPhaseMove move(system, folder);
        QVERIFY(!move.run({{u"c"_s, u"d"_s}, {u"a"_s, u"b"_s}}));
        QCOMPARE(move.leftBehind(), 0);
        QCOMPARE(entries(folder), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s}) QCOMPARE(readFile(folder + u'/' + name), name.toUtf8());
    }

    // After phase one nothing moves any more (as when the process stops):
    // the files keep their temporary names, one sentence says so, and
    // opening the roll again puts the names back.
    void stoppedBetweenThePhases() {
        const QString folder = openRoll(u"stop"_s, {u"a.tif"_s, u"b.tif"_s});
        StoppingMover mover(2);
        store().mover = &mover;
        QCOMPARE(store().rename(store().renamePlan(u"x"_s, 1, 3)),
                 std::optional(u"Couldn't rename the files: Stopped."_s));
        const QRegularExpression temporary(u"^[ab]\\.tif\\.corvel-renaming-[0-9a-f]{8}$"_s);
        const QStringList left = entries(folder);
        QCOMPARE(left.size(), 2);
        for (const QString& name : left) QVERIFY2(temporary.match(name).hasMatch(), qPrintable(name));
        QCOMPARE(failures_, QStringList{u"2 files in \u201Cstop\u201D still have a temporary name ending in "
                                        u"\u201C.corvel-renaming-\u2026\u201D. Open the roll again to put the names "
                                        u"back."_s});

        // Holding no scan by name, the folder is looked through first.
        store().mover = nullptr;
        store().openFolder(folder);
        setup_->fixture.jobs.waitForIdle();
        QCOMPARE(entries(folder), (QStringList{u"a.tif"_s, u"b.tif"_s}));
        QCOMPARE(frameNames(*store().roll()), (QStringList{u"a.tif"_s, u"b.tif"_s}));
    }

    // The selected frames stay selected and the current frame current,
    // under their new names.
    void selectionFollows() {
        openRoll(u"selection"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s, u"d.tif"_s});
        store().select(1);
        store().click(2, Qt::ControlModifier);
        store().select(2);
        QCOMPARE(store().selection().size(), 2);
        QCOMPARE(store().rename(store().renamePlan(u"x"_s, 1, 3)), std::nullopt);
        const std::shared_ptr<Roll> roll = store().roll();
        QCOMPARE(frameNames(*roll), (QStringList{u"a.tif"_s, u"d.tif"_s, u"x_001.tif"_s, u"x_002.tif"_s}));
        QCOMPARE(store().selection(), (TextSet{roll->frames()[2]->file(), roll->frames()[3]->file()}));
        QCOMPARE(store().frame()->fileName(), u"x_002.tif"_s);
    }

    // A folder the user may not change, and one on a camera card, are
    // refused before anything moves.
    void foldersThatCantBeRenamed() {
        QTemporaryDir top;
        QVERIFY(QFile::setPermissions(top.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                      QFile::ExeGroup));
        const QString locked = top.filePath(u"locked"_s);
        const QString open = top.filePath(u"open"_s);
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        QVERIFY(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
        const QString sentence =
            u"This roll's folder is read-only (locked, or you don't have permission to change it), so its files "
            u"can't be renamed. Change its permissions in your file manager (Properties \u203A Permissions), or copy "
            u"the roll to a folder you can change."_s;
        const test_support::ChildResult child = test_support::as_unprivileged([&] {
            CHILD_CHECK(RollStore::readOnlyFolder(locked) == std::optional(sentence));
            CHILD_CHECK(!RollStore::readOnlyFolder(open));
            CHILD_CHECK(!RollStore::readOnlyFolder(top.filePath(u"missing"_s)));
            return 0;
        });
        QVERIFY2(child.ran, child.why.c_str());
        QCOMPARE(child.code, 0);

        QVERIFY(RollStore::onCameraCard(top.filePath(u"card/DCIM/100CANON"_s)));
        QVERIFY(!RollStore::onCameraCard(open));
        const QString card = setup_->fixture.path(u"DCIM"_s);
        QVERIFY(QDir().mkpath(card));
        QVERIFY(writeFile(card + u"/a.tif"_s, "a.tif"));
        store().openFolder(card);
        QCOMPARE(store().rename(store().renamePlan(u"x"_s, 1, 3)),
                 std::optional(u"These scans are on a camera card or removable drive. Copy them to this computer "
                               u"first, then rename the copies."_s));
        QCOMPARE(entries(card), QStringList{u"a.tif"_s});
    }

    // Undo when another file has taken a former name: the banner says so
    // and the files keep their new names.
    void undoWhenAFormerNameIsTaken() {
        const QString folder = openRoll(u"undo-taken"_s, {u"a.tif"_s});
        QCOMPARE(store().rename(store().renamePlan(u"x"_s, 1, 3)), std::nullopt);
        QVERIFY(writeFile(folder + u"/a.tif"_s, "newcomer"));
        undo_->undo();
        const std::optional<QString> banner = store().catalogProblem();
        QVERIFY(banner.has_value());
        QVERIFY2(banner->startsWith(u"Undo Rename didn't work. Couldn't rename the files: "_s), qPrintable(*banner));
        QVERIFY2(banner->endsWith(u" The files keep their new names; you can rename them again with File \u203A "
                                  u"Rename Frames."_s),
                 qPrintable(*banner));
        QCOMPARE(store().problemItem(), std::optional(store().roll()->folder()));
        QCOMPARE(entries(folder), (QStringList{u"a.tif"_s, u"x_001.tif"_s}));
        QCOMPARE(readFile(folder + u"/a.tif"_s), "newcomer");
        QCOMPARE(readFile(folder + u"/x_001.tif"_s), "a.tif");
    }
};

#include "support/TestMain.h"
TEST_MAIN(RenameMoveTest)
#include "RenameMoveTest.moc"
