// Restoring the film-roll list at launch: shells for every catalogue roll,
// offline rolls and the missing last roll, drives that come back, and the
// two folder tests asked before renaming a roll's files.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QCoreApplication>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/FakeVolumes.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

bool runSql(const QString& sql) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(Library::catalogFile()).constData(), &db) == SQLITE_OK;
    const bool ran = opened && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// Empties the catalogue's roll list, then registers the folders so that
// the first is the most recently opened.
void catalogueOf(const QStringList& restoredFolders, bool bookmarks = true) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    for (const CorvelCore::RollRecord& record : catalog->rolls())
        catalog->removeRoll(record.id);
    for (qsizetype i = 0; i < restoredFolders.size(); ++i) {
        std::optional<CorvelCore::Bytes> bookmark;
        if (bookmarks) {
            const QByteArray data = FolderBookmark::of(restoredFolders[i])->data();
            bookmark = CorvelCore::Bytes(data.begin(), data.end());
        }
        const CorvelCore::RollRecord record = catalog->openRoll(FolderPaths::cleaned(restoredFolders[i]).toStdString(), bookmark);
        QVERIFY(runSql(u"UPDATE rolls SET opened_at = '%1' WHERE id = '%2'"_s.arg(9000 - i).arg(QString::fromStdString(record.id))));
    }
}

QStringList restoredFolders(const RollList& rolls) {
    QStringList names;
    for (const std::shared_ptr<Roll>& roll : rolls)
        names << FolderPaths::lastComponent(roll->folder());
    return names;
}

}  // namespace

class RollRestoreTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;
    FakeMountWatcher mounts_;
    QStringList failures_;

    // A store that restored the catalogue's rolls, with the fake watcher.
    std::unique_ptr<RollStore> restored() {
        auto store = std::make_unique<RollStore>(fixture_.services());
        store->watchMounts(mounts_);
        bool done = false;
        store->restoreRolls([&] { done = true; });
        fixture_.jobs.waitForIdle();
        [&] { QVERIFY(done); }();
        return store;
    }

  private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(Library::catalog() != nullptr);
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }
    void init() { failures_.clear(); }
    void cleanupTestCase() { Library::setFailed([](const QString&) {}); }

    // The last roll is on a drive that isn't connected: the next one opens,
    // the first is listed offline and missing, and the notice names both.
    // Connecting the drive then only clears the missing state.
    void theLastRollIsMissing() {
        const QString first = fixture_.makeRoll(u"one/First"_s, {u"a.tif"_s});
        const QString second = fixture_.makeRoll(u"one/Second"_s, {u"a.tif"_s, u"b.tif"_s});
        const QString third = fixture_.makeRoll(u"one/Third"_s, {u"a.tif"_s});
        catalogueOf({first, second, third});
        QVERIFY(QDir().rename(first, first + u"-away"_s));

        const std::unique_ptr<RollStore> store = restored();
        QCOMPARE(restoredFolders(store->rolls()), (QStringList{u"First"_s, u"Second"_s, u"Third"_s}));
        const RollList& rolls = store->rolls();
        QVERIFY(rolls[0]->offline());
        QVERIFY(!rolls[1]->offline());
        QVERIFY(!rolls[0]->loaded());
        QCOMPARE(store->roll(), rolls[1]);
        QCOMPARE(store->selected(), 0);
        QCOMPARE(store->missingLastRoll(), rolls[0]);
        QCOMPARE(store->notice(),
                 std::optional(u"\u201CFirst\u201D, the roll you had open, isn't available, so \u201CSecond\u201D is "
                               u"open. Connect its drive, or right-click it in Film Rolls \u203A Locate\u2026"_s));
        QVERIFY(failures_.isEmpty());

        QVERIFY(QDir().rename(first + u"-away"_s, first));
        mounts_.mount();
        QVERIFY(!rolls[0]->offline());
        QCOMPARE(store->missingLastRoll(), nullptr);
        QCOMPARE(store->roll(), rolls[1]);

        // The roll opened in its place wasn't chosen: the next launch opens
        // the one that was open last.
        QCOMPARE(restoredFolders({restored()->roll()}), QStringList{u"First"_s});
    }

    // The roll the user chooses is the one that opens next time, even when
    // rolls were added after it and the program ends without quitting.
    void theChosenRollOpensNextTime() {
        const QString first = fixture_.makeRoll(u"chosen/First"_s, {u"a.tif"_s});
        const QString added = fixture_.makeRoll(u"chosen/Added"_s, {u"a.tif"_s});
        catalogueOf({added, first});
        const std::unique_ptr<RollStore> store = restored();
        QCOMPARE(restoredFolders({store->roll()}), QStringList{u"Added"_s});
        store->show(store->rolls()[1], 0);
        QCOMPARE(restoredFolders({store->roll()}), QStringList{u"First"_s});

        QCOMPARE(restoredFolders({restored()->roll()}), QStringList{u"First"_s});
        QCOMPARE(Library::catalog()->rolls().size(), 2u);
        QVERIFY(failures_.isEmpty());
    }

    // Every roll offline: nothing opens and nothing is announced. The drive
    // of the missing roll comes back: it opens at its first frame.
    void everyRollIsOffline() {
        const QString first = fixture_.makeRoll(u"two/First"_s, {u"b.tif"_s, u"a.tif"_s});
        const QString second = fixture_.makeRoll(u"two/Second"_s, {u"a.tif"_s});
        catalogueOf({first, second});
        QVERIFY(QDir().rename(first, first + u"-away"_s));
        QVERIFY(QDir().rename(second, second + u"-away"_s));

        const std::unique_ptr<RollStore> store = restored();
        QCOMPARE(store->rolls().size(), 2u);
        QCOMPARE(store->roll(), nullptr);
        QCOMPARE(store->missingLastRoll(), store->rolls().front());
        QCOMPARE(store->notice(), std::nullopt);
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(FolderPaths::cleaned(fixture_.path(u"two"_s))));
        const QString advice = RollStore::missingRollAdvice(*store->rolls().front());
        qputenv("HOME", home);
        QCOMPARE(advice, u"It's the roll you had open last, but its folder (~/First) can't be found. If it's on a drive or "
                         u"card, connect it and the roll opens. If the folder was moved or renamed, Locate\u2026 it. Its "
                         u"edits, ratings and tags are safe in the catalog."_s);

        mounts_.mount();
        QCOMPARE(store->roll(), nullptr);  // nothing came back yet
        QVERIFY(QDir().rename(first + u"-away"_s, first));
        mounts_.mount();
        fixture_.jobs.waitForIdle();
        QCOMPARE(store->roll(), store->rolls().front());
        QCOMPARE(store->selected(), 0);
        QCOMPARE(store->frame()->fileName(), u"a.tif"_s);
        QVERIFY(store->rolls()[1]->offline());
        QCOMPARE(store->missingLastRoll(), nullptr);
    }

    // A roll registered without a bookmark is listed where the catalogue
    // says, online while its folder is there, and the catalogue is left as
    // it was. Deleting an online roll's folder doesn't take it offline.
    void withoutABookmark() {
        const QString folder = fixture_.makeRoll(u"three/Plain"_s, {u"a.tif"_s});
        const QString other = fixture_.makeRoll(u"three/Other"_s, {u"a.tif"_s});
        catalogueOf({folder, other}, false);
        const std::unique_ptr<RollStore> store = restored();
        QCOMPARE(restoredFolders(store->rolls()), (QStringList{u"Plain"_s, u"Other"_s}));
        QVERIFY(!store->rolls()[0]->offline());
        QVERIFY(!Library::catalog()->rolls().front().folderBookmark.has_value());
        QCOMPARE(store->roll(), store->rolls()[0]);

        QVERIFY(QDir(other).removeRecursively());
        mounts_.mount();
        QVERIFY(!store->rolls()[1]->offline());
    }

    // A roll already listed is not listed twice; one already open stays.
    void restoringAgainAddsNothing() {
        const QString folder = fixture_.makeRoll(u"four/Only"_s, {u"a.tif"_s});
        catalogueOf({folder});
        const std::unique_ptr<RollStore> store = restored();
        const std::shared_ptr<Roll> open = store->roll();
        QVERIFY(open != nullptr);
        store->restoreRolls();
        fixture_.jobs.waitForIdle();
        QCOMPARE(store->rolls().size(), 1u);
        QCOMPARE(store->roll(), open);
    }

    void theCameraCard_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<std::optional<bool>>("removable");
        QTest::addColumn<bool>("card");
        QTest::newRow("DCIM on a fixed disk") << u"/media/x/DCIM/100NIKON"_s << std::optional(false) << true;
        QTest::newRow("dcim in lower case") << u"/media/x/dcim/100NIKON"_s << std::optional(false) << false;
        QTest::newRow("DCIM in a longer name") << u"/media/x/DCIM2/100"_s << std::optional<bool>() << false;
        QTest::newRow("a removable drive") << u"/media/x/scans"_s << std::optional(true) << true;
        QTest::newRow("unknown drive") << u"/home/x/scans"_s << std::optional<bool>() << false;
    }
    void theCameraCard() {
        QFETCH(QString, folder);
        QFETCH(std::optional<bool>, removable);
        QFETCH(bool, card);
        FakeVolumeInfo volumes;
        volumes.isRemovable = removable;
        QCOMPARE(RollStore::onCameraCard(folder, volumes), card);
    }

    void theReadOnlyText_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<std::optional<bool>>("readOnly");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("starts");
        QTest::newRow("missing, writable volume") << false << std::optional(false) << false << QString();
        QTest::newRow("missing, volume unknown") << false << std::optional<bool>() << false << QString();
        QTest::newRow("read-only volume") << true << std::optional(true) << false
                                          << u"This roll's folder is on a read-only drive"_s;
        QTest::newRow("locked folder") << true << std::optional(false) << false
                                       << u"This roll's folder is read-only (locked"_s;
        QTest::newRow("writable") << true << std::optional(false) << true << QString();
    }
    void theReadOnlyText() {
        QFETCH(bool, exists);
        QFETCH(std::optional<bool>, readOnly);
        QFETCH(bool, writable);
        QFETCH(QString, starts);
        const QString folder = exists ? fixture_.makeRoll(u"volume"_s, {}) : fixture_.path(u"no-such-folder"_s);
        FakeVolumeInfo volumes;
        volumes.isReadOnly = readOnly;
        volumes.isWritable = writable;
        const std::optional<QString> text = RollStore::readOnlyFolder(folder, volumes);
        if (starts.isEmpty()) {
            QCOMPARE(text, std::nullopt);
        } else {
            QVERIFY(text.has_value());
            QVERIFY2(text->startsWith(starts), qPrintable(*text));
        }
    }

    // The system's own answers for a folder the test made.
    void theSystemAnswers() {
        const QString folder = fixture_.makeRoll(u"system"_s, {});
        QCOMPARE(SystemVolumeInfo().readOnly(folder), std::optional(false));
        QVERIFY(SystemVolumeInfo().writable(folder));
        QCOMPARE(RollStore::readOnlyFolder(folder), std::nullopt);
        // The system's watcher starts and stops quietly.
        SystemMountWatcher watcher;
        int changes = 0;
        connect(&watcher, &MountWatcher::mountsChanged, this, [&] { ++changes; });
        QCoreApplication::processEvents();
        QCOMPARE(changes, 0);
    }
};


#include "support/TestMain.h"
TEST_MAIN(RollRestoreTest)
#include "RollRestoreTest.moc"
