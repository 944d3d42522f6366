// The catalogue owner as a whole, one fresh process (library_probe) per
// launch: the catalogue opens once per process.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "Probe.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// The catalogue owner's helper, library_probe, in a process of its own.
ProbeRun runLibraryProbe(const QStringList& arguments,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return runProbeProgram(QStringLiteral(LIBRARY_PROBE), arguments, env);
}

QByteArray libraryDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QMap<QString, QByteArray> libraryTree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), libraryDigest(path));
    }
    return files;
}

QProcessEnvironment developerRun(const QString& catalogDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"CORVEL_DEV"_s, u"1"_s);
    env.insert(u"CORVEL_CATALOG_DIR"_s, catalogDir);
    return env;
}

void putLibraryFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

const QString newerReason = u"it was made by a newer version of Orvane; update Orvane to open it"_s;

#define SKIP_WHEN_UNAVAILABLE(run)                                                   \
    if ((run).values.contains(u"unavailable"_s))                                     \
        QSKIP(qPrintable(u"Needs "_s + (run).values.value(u"unavailable"_s)));

// A full disk is made everywhere, as any user (support/small_disk.hpp).
#define FAIL_WHEN_UNAVAILABLE(run)                                                 \
    QVERIFY2(!(run).values.contains(u"unavailable"_s), qPrintable((run).values.value(u"unavailable"_s)));

}  // namespace

class LibraryTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void firstLaunchMakesTheCatalogueAndABackup() {
        const QString folder = dir_.path() + u"/first"_s;
        const ProbeRun first = runLibraryProbe({u"launch"_s}, developerRun(folder));
        QVERIFY2(first.ok, qPrintable(first.errors));
        QCOMPARE(first.values.value(u"open"_s), u"1"_s);
        QCOMPARE(first.values.value(u"file"_s), u"1"_s);
        QCOMPARE(first.values.value(u"problem"_s), u"(absent)"_s);
        QCOMPARE(first.values.value(u"afterLaunch"_s), u"1"_s);
        QCOMPARE(first.values.value(u"afterNow"_s), u"2"_s);
        QVERIFY(first.values.value(u"now"_s).startsWith(folder + u"/Backups/catalog-"_s));
        QVERIFY(QFileInfo(first.values.value(u"now"_s)).isFile());
        QCOMPARE(first.values.value(u"device"_s).size(), 36);
        QCOMPARE(first.values.value(u"device"_s), first.values.value(u"device"_s).toUpper());
        QVERIFY(!first.values.contains(u"failed1"_s));

        // The next launch: the same computer, and no backup due yet.
        const ProbeRun second = runLibraryProbe({u"launch"_s}, developerRun(folder));
        QVERIFY2(second.ok, qPrintable(second.errors));
        QCOMPARE(second.values.value(u"device"_s), first.values.value(u"device"_s));
        QCOMPARE(second.values.value(u"afterLaunch"_s), u"2"_s);
        QCOMPARE(second.values.value(u"afterNow"_s), u"3"_s);
    }

    // A catalogue of a newer format is never touched; every change says why.
    // The first sentence came before the hook was installed and is handed
    // over when it is.
    void aNewerCatalogueStaysAsItIs() {
        const QString folder = dir_.path() + u"/newer"_s;
        const QString file = folder + u"/Corvel Pro.catalog"_s;
        { const auto made = CorvelCore::Catalog::open(file.toStdString(), "earlier"); }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "UPDATE meta SET value = '999' WHERE key = 'schema'", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const QByteArray before = libraryDigest(file);

        const ProbeRun run = runLibraryProbe({u"newer"_s}, developerRun(folder));
        QVERIFY2(run.ok, qPrintable(run.errors));
        // SQLite may leave an empty log beside it; the catalogue keeps every
        // byte and no backup is made of it.
        QCOMPARE(libraryDigest(file), before);
        QVERIFY(!QFileInfo::exists(folder + u"/Backups"_s));
        QCOMPARE(run.values.value(u"open"_s), u"0"_s);
        QCOMPARE(run.values.value(u"newer"_s), u"1"_s);
        QVERIFY(run.values.value(u"problem"_s).startsWith(
            u"Your catalog was made by a newer version of Orvane, so this version can't open it."_s));
        QCOMPARE(run.values.value(u"failed1"_s),
                 u"Couldn't remove the flat field: the catalog isn't open ("_s + newerReason + u")."_s);
        QCOMPARE(run.values.value(u"failed2"_s),
                 u"Couldn't create the project \u201CSummer\u201D: the catalog isn't open ("_s + newerReason + u")."_s);
        QCOMPARE(run.values.value(u"failed3"_s),
                 u"The catalog isn't open ("_s + newerReason + u"), so edits can't be kept."_s);
        QVERIFY(!run.values.contains(u"failed4"_s));
        QCOMPARE(run.values.value(u"written"_s), u"0"_s);
        QCOMPARE(run.values.value(u"unsaved"_s), u"1"_s);
        QCOMPARE(run.values.value(u"now"_s), u"The catalog isn't open ("_s + newerReason + u")."_s);
        QCOMPARE(run.values.value(u"nowPlain"_s), run.values.value(u"now"_s));
        // Every sentence is logged as well, also the one nobody listened to yet.
        QVERIFY(run.errors.contains(u"Couldn't remove the flat field"_s));
    }

    // A damaged catalogue, also an empty one once backups exist, is kept as
    // it is; the banner names the folder of the backups and leaves what
    // SQLite found to the log.
    void aDamagedCatalogueIsKeptAndNamesItsBackups_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("found");
        QTest::newRow("empty beside a backup") << QByteArray() << u"the file is empty"_s;
        QTest::newRow("not a database") << QByteArray(8192, 'x') << u"file is not a database"_s;
    }
    void aDamagedCatalogueIsKeptAndNamesItsBackups() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, found);
        const QString folder = dir_.path() + u"/damaged-"_s + QString::fromLatin1(QTest::currentDataTag());
        putLibraryFile(folder + u"/Corvel Pro.catalog"_s, contents);
        putLibraryFile(folder + u"/Backups/catalog-1700000000000.sqlite"_s, "a backup");
        const QMap<QString, QByteArray> before = libraryTree(folder);

        const ProbeRun run = runLibraryProbe({u"problem"_s}, developerRun(folder));
        QVERIFY2(run.ok, qPrintable(run.errors));
        QCOMPARE(run.values.value(u"open"_s), u"0"_s);
        QCOMPARE(run.values.value(u"problem"_s),
                 u"The catalog couldn't open, so edits can't be kept: the catalog is damaged; its backups are in the "
                 u"\"Backups\" folder beside it ("_s +
                     folder + u"/Backups). Quit and reopen Orvane; if it still won't open, use Help \u203A Send "
                              u"Feedback and say what this message says."_s);
        QVERIFY2(run.errors.contains(u"What was found: "_s + found), qPrintable(run.errors));
        QCOMPARE(libraryTree(folder), before);
    }

    // A catalogue that can't be written to: the banner says what to check in
    // plain words, or that the disk is full when it is (then without the
    // permissions advice before it), and leaves SQLite's own text to the log.
    // A reason with "%1" has the folder there.
    // Nothing is left beside a catalogue that couldn't be written: only the
    // log and shared-memory files this process held before stay.
    void anUnwritableCatalogueSaysWhatToCheck_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("left");
        const QString reopen =
            u" Quit and reopen Orvane; if it still won't open, use Help \u203A Send Feedback and say what this "
            u"message says."_s;
        const QString full = u" The disk it's on is full: free some space, then quit and reopen Orvane."_s;
        const QString fullReason = u"the catalog can't be written to because the disk is full (its folder: %1)."_s;
        QTest::newRow("read-only folder")
            << QStringList{u"read-only"_s}
            << u"the catalog can't be written to; check the permissions and free space of its folder (%1)."_s
            << reopen << u"Corvel Pro.catalog"_s;
        QTest::newRow("full disk, kept open") << QStringList{u"open-full"_s, u"open"_s} << fullReason << full
                                              << u"Corvel Pro.catalog|Corvel Pro.catalog-shm|Corvel Pro.catalog-wal|"
                                                 u"filler"_s;
        QTest::newRow("full disk, closed") << QStringList{u"open-full"_s, u"closed"_s} << fullReason << full
                                           << u"Corvel Pro.catalog|filler"_s;
    }
    void anUnwritableCatalogueSaysWhatToCheck() {
        QFETCH(QStringList, command);
        QFETCH(QString, reason);
        QFETCH(QString, advice);
        QFETCH(QString, left);
        const QString folder = dir_.path() + u"/unwritable-"_s + command.join(u'-');
        QVERIFY(QDir().mkpath(folder));
        if (command.first() == u"read-only"_s) {
            const ProbeRun made = runLibraryProbe({u"problem"_s}, developerRun(folder));
            QVERIFY2(made.ok, qPrintable(made.errors));
            QCOMPARE(made.values.value(u"open"_s), u"1"_s);
        }
        const ProbeRun run = runLibraryProbe(QStringList{command.first(), folder} + command.mid(1));
        QVERIFY2(run.ok, qPrintable(run.errors));
        if (command.first() == u"read-only"_s) {
            SKIP_WHEN_UNAVAILABLE(run);
        } else {
            FAIL_WHEN_UNAVAILABLE(run);
        }
        QCOMPARE(run.values.value(u"open"_s), u"0"_s);
        QCOMPARE(run.values.value(u"problem"_s),
                 u"The catalog couldn't open, so edits can't be kept: "_s + reason.arg(folder) + advice);
        QVERIFY2(run.errors.contains(u"What was found: "_s), qPrintable(run.errors));
        QCOMPARE(run.values.value(u"folder"_s), left);
    }

    // Another program keeps the catalogue to itself: the banner says so in
    // plain words, names the program as the system tells it, well within
    // the 5 s a statement waits for a lock, and says that edits are kept
    // and saved once the catalogue opens.
    void aCatalogueHeldByAnotherProgram() {
        const QString folder = dir_.path() + u"/held"_s;
        const ProbeRun made = runLibraryProbe({u"problem"_s}, developerRun(folder));
        QVERIFY2(made.ok, qPrintable(made.errors));
        QCOMPARE(made.values.value(u"open"_s), u"1"_s);

        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(folder + u"/Corvel Pro.catalog"_s).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const ProbeRun run = runLibraryProbe({u"problem"_s}, developerRun(folder));
        sqlite3_close(holder);
        QVERIFY2(run.ok, qPrintable(run.errors));

        QFile comm(u"/proc/self/comm"_s);
        QVERIFY(comm.open(QIODevice::ReadOnly));
        const QString program = QString::fromUtf8(comm.readAll()).trimmed();
        QCOMPARE(run.values.value(u"open"_s), u"0"_s);
        QCOMPARE_LT(run.values.value(u"openMs"_s, u"99999"_s).toInt(), 2500);
        QCOMPARE(run.values.value(u"problem"_s),
                 u"The catalog can't open yet: another program (\u201C"_s + program + u"\u201D, process "_s +
                     QString::number(QCoreApplication::applicationPid()) +
                     u") is using the catalog. Quit that program: Orvane keeps your edits meanwhile, and opens the "
                     u"catalog and saves them as soon as it is free."_s);

        // Once it lets go, the catalogue opens.
        const ProbeRun after = runLibraryProbe({u"problem"_s}, developerRun(folder));
        QCOMPARE(after.values.value(u"open"_s), u"1"_s);
    }

    // A save another program's lock keeps out is tried once more as the
    // application quits: it goes in when that program has let go by then;
    // when it still holds the catalogue, the save is kept in the file beside
    // the catalogue, said, and saved by the next launch.
    void aHeldSaveAtQuit_data() {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("let go before quitting") << true;
        QTest::newRow("still held") << false;
    }
    void aHeldSaveAtQuit() {
        QFETCH(bool, letGo);
        const QString folder = dir_.path() + (letGo ? u"/held-let-go"_s : u"/held-at-quit"_s);
        const ProbeRun run = runLibraryProbe({u"save-held"_s, letGo ? u"1"_s : u"0"_s}, developerRun(folder));
        QVERIFY2(run.ok, qPrintable(run.errors));
        SKIP_WHEN_UNAVAILABLE(run);
        const QString holder = u"another program (\u201Csqlite3\u201D, process "_s + run.values.value(u"holder"_s) +
                               u") is using the catalog"_s;
        QCOMPARE(run.values.value(u"held"_s), u"1"_s);
        QCOMPARE(run.values.value(u"failed1"_s),
                 u"Your change to \u201Ca.tif\u201D isn't saved yet: "_s + holder +
                     u". Quit that program: Orvane keeps your changes meanwhile and saves them as soon as the "
                     u"catalog is free."_s);
        if (letGo) {
            QVERIFY(!run.values.contains(u"failed2"_s));
            QCOMPARE(run.values.value(u"unsaved"_s), u"0"_s);
            QCOMPARE(run.values.value(u"stored.a.tif"_s), u"4"_s);
        } else {
            const QString kept = folder + u"/Unsaved Changes.json"_s;
            QCOMPARE(run.values.value(u"failed2"_s), u"Orvane quit before one change could be saved: "_s + holder +
                                                         u". It's kept in \u201C"_s + kept +
                                                         u"\u201D and saved the next time Orvane opens."_s);
            QCOMPARE(run.values.value(u"unsaved"_s), u"1"_s);
            QCOMPARE(run.values.value(u"stored.a.tif"_s), u"0"_s);
            QVERIFY(QFile::exists(kept));
            // The next launch saves it, and the file goes.
            const ProbeRun next = runLibraryProbe({u"save-kept"_s}, developerRun(folder));
            QVERIFY2(next.ok, qPrintable(next.errors));
            QCOMPARE(next.values.value(u"kept"_s), u"1"_s);
            QCOMPARE(next.values.value(u"stored.a.tif"_s), u"4"_s);
            QVERIFY(!next.values.contains(u"failed1"_s));
            QVERIFY(!QFile::exists(kept));
        }
    }

    // Quitting closes the catalogue before a later launch is let in: its
    // connection goes, and its log with it.
    void closingLetsGoOfTheCatalogue() {
        const QString folder = dir_.path() + u"/closing"_s;
        const ProbeRun run = runLibraryProbe({u"close"_s}, developerRun(folder));
        QVERIFY2(run.ok, qPrintable(run.errors));
        QCOMPARE(run.values.value(u"open"_s), u"1"_s);
        QCOMPARE(run.values.value(u"logWhileOpen"_s), u"1"_s);
        QCOMPARE(run.values.value(u"openAfterClose"_s), u"0"_s);
        QCOMPARE(run.values.value(u"logAfterClose"_s), u"0"_s);
    }

    void aFileWhereTheBackupsGoIsOneSentence() {
        const QString folder = dir_.path() + u"/blocked"_s;
        putLibraryFile(folder + u"/Backups"_s, "not a folder");
        const ProbeRun run = runLibraryProbe({u"blocked"_s}, developerRun(folder));
        QVERIFY2(run.ok, qPrintable(run.errors));
        const QString sentence = run.values.value(u"failed1"_s);
        QVERIFY2(sentence.startsWith(u"Today's catalog backup couldn't be made: "_s), qPrintable(sentence));
        QVERIFY(sentence.endsWith(u" Your edits are still saved. Make sure the disk has free space, then choose "
                                  u"File \u203A Back Up Catalog Now."_s));
        QVERIFY(!run.values.contains(u"failed2"_s));
        QCOMPARE(run.values.value(u"written"_s), u"Winter"_s);
    }

    // Another program holds the catalogue and the disk is full, so the file
    // of kept changes can't be written either: the banner says the changes
    // live only while Orvane stays open, they wait on whichever comes back
    // first, and go in once both have; quitting meanwhile says they are lost.
    void aHeldChangeOnAFullDisk_data() {
        QTest::addColumn<QString>("order");
        QTest::newRow("the lock goes first") << u"lock-first"_s;
        QTest::newRow("the space comes first") << u"space-first"_s;
        QTest::newRow("quitting meanwhile") << u"quit"_s;
    }
    void aHeldChangeOnAFullDisk() {
        QFETCH(QString, order);
        const QString folder = dir_.path() + u"/held-full-"_s + order;
        QVERIFY(QDir().mkpath(folder));
        const ProbeRun run = runLibraryProbe({u"held-full"_s, folder, order});
        QVERIFY2(run.ok, qPrintable(run.errors));
        FAIL_WHEN_UNAVAILABLE(run);
        const QString holder = u"another program (\u201Csqlite3\u201D, process "_s + run.values.value(u"holder"_s) +
                               u") is using the catalog"_s;
        const QString opening = u"Your change to \u201Ca.tif\u201D isn't saved yet: "_s;
        const QString unkept =
            u" Your changes couldn't be kept beside the catalog either (the disk is full), so Orvane holds them "
            u"only while it stays open and saves them as soon as "_s;
        QCOMPARE(run.values.value(u"failed1"_s), opening + holder + u". Quit that program."_s + unkept +
                                                     u"the catalog is free: don't quit Orvane until then."_s);
        QCOMPARE(run.values.value(u"tagTaken"_s), u"1"_s);
        QCOMPARE(run.values.value(u"kept"_s), u"0"_s);
        QCOMPARE(run.values.value(u"unkept"_s), u"the disk is full"_s);
        if (order == u"quit"_s) {
            QCOMPARE(run.values.value(u"failed2"_s), u"Orvane quit before 2 changes could be saved: "_s + holder +
                                                         u", and they couldn't be kept in \u201C"_s + folder +
                                                         u"/Unsaved Changes.json\u201D (the disk is full), so they "
                                                         u"are lost."_s);
            QVERIFY(!run.values.contains(u"failed3"_s));
            return;
        }
        if (order == u"lock-first"_s) {
            QCOMPARE(run.values.value(u"failed2"_s), opening + u"the disk the catalog is on is full. Free some space "
                                                               u"on it."_s +
                                                         unkept + u"there is room: don't quit Orvane until then."_s);
            QCOMPARE(run.values.value(u"waitingAfterLock"_s), u"2"_s);
        } else {
            QCOMPARE(run.values.value(u"failed2"_s),
                     opening + holder +
                         u". Quit that program: Orvane keeps your changes meanwhile and saves them as soon as the "
                         u"catalog is free."_s);
            QCOMPARE(run.values.value(u"waitingAfterSpace"_s), u"2"_s);
            QCOMPARE(run.values.value(u"keptAfterSpace"_s), u"1"_s);
        }
        QVERIFY(!run.values.contains(u"failed3"_s));
        QCOMPARE(run.values.value(u"waitingAfterBoth"_s), u"0"_s);
        QCOMPARE(run.values.value(u"unsaved"_s), u"0"_s);
        QCOMPARE(run.values.value(u"stored.a.tif"_s), u"4 Beach"_s);
        QVERIFY(!QFileInfo::exists(folder + u"/Unsaved Changes.json"_s));
    }

    // The save that hits a full disk is reported with the disk-full advice;
    // the frame stays unsaved and goes in with the next save that succeeds.
    void aSaveOnAFullDiskIsKeptForLater() {
        const QString folder = dir_.path() + u"/full"_s;
        QVERIFY(QDir().mkpath(folder));
        const ProbeRun run = runLibraryProbe({u"save-full"_s, folder});
        QVERIFY2(run.ok, qPrintable(run.errors));
        FAIL_WHEN_UNAVAILABLE(run);
        QCOMPARE(run.values.value(u"full"_s), u"1"_s);
        const QString sentence = run.values.value(u"failed1"_s);
        QVERIFY2(sentence.startsWith(u"Your change to \u201Ca.tif\u201D couldn't be saved in the catalog: "_s),
                 qPrintable(sentence));
        QVERIFY(sentence.endsWith(
            u" The disk the catalog is on is full. Free some space on it, then make the change again."_s));
        QVERIFY(!run.values.contains(u"failed2"_s));
        QCOMPARE(run.values.value(u"unsavedAfterFailure"_s), u"1"_s);
        QCOMPARE(run.values.value(u"waiting"_s), u"1"_s);
        QCOMPARE(run.values.value(u"unsavedA"_s), u"0"_s);
        QCOMPARE(run.values.value(u"unsavedB"_s), u"0"_s);
        QCOMPARE(run.values.value(u"waitingAfter"_s), u"0"_s);
        QCOMPARE(run.values.value(u"stored.a.tif"_s), u"4 edited"_s);
        QCOMPARE(run.values.value(u"stored.b.tif"_s), u"2"_s);
    }

    // The disk fills up in the middle of the copy: nothing half-copied stays,
    // and the earlier catalogue is left exactly as it was.
    void aCopyFailingHalfwayLeavesNothing() {
        const QString earlier = dir_.path() + u"/earlier-big/Corvel Pro"_s;
        QByteArray big(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 7919) % 251);
        putLibraryFile(earlier + u"/Catalog/Corvel Pro.catalog-wal"_s, "log");
        putLibraryFile(earlier + u"/Catalog/Corvel Pro.catalog"_s, big);
        const auto before = libraryTree(earlier);
        const QString folder = dir_.path() + u"/small"_s;
        QVERIFY(QDir().mkpath(folder));
        const ProbeRun run = runLibraryProbe({u"copy-full"_s, earlier, folder});
        QVERIFY2(run.ok, qPrintable(run.errors));
        FAIL_WHEN_UNAVAILABLE(run);
        QVERIFY2(run.values.value(u"copied"_s).startsWith(u"failed: "_s), qPrintable(run.values.value(u"copied"_s)));
        QCOMPARE(run.values.value(u"left"_s), QString());
        QCOMPARE(libraryTree(earlier), before);
    }

    // An earlier build's data in the real home folder (a tmpfs over it, in
    // the probe's own mount namespace) is brought over whole and opens.
    void theEarlierBuildsCatalogueIsAdopted() {
        const QString earlier = dir_.path() + u"/earlier/Corvel Pro"_s;
        const QString source = dir_.path() + u"/earlier-source.catalog"_s;
        {
            const auto made = CorvelCore::Catalog::open(source.toStdString(), "earlier");
            (void)made.openRoll("/film/earlier roll", std::nullopt);
            // Copied while it is open, as an earlier build would have left it.
            QVERIFY(QDir().mkpath(earlier + u"/Catalog"_s));
            for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s})
                QVERIFY(QFile::copy(source + suffix, earlier + u"/Catalog/Corvel Pro.catalog"_s + suffix));
        }
        putLibraryFile(earlier + u"/Thumbnails/a.jpg"_s, "jpeg");
        putLibraryFile(earlier + u"/Looks/Warm.orvlook"_s, "{}");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"CORVEL_DEV"_s);
        env.insert(u"CORVEL_TIMING"_s, u"1"_s);
        env.insert(u"XDG_DATA_HOME"_s, dir_.path() + u"/adopted-data"_s);
        const ProbeRun run = runLibraryProbe({u"adopt"_s, earlier}, env);
        QVERIFY2(run.ok, qPrintable(run.errors));
        SKIP_WHEN_UNAVAILABLE(run);
        QCOMPARE(run.values.value(u"open"_s), u"1"_s);
        QCOMPARE(run.values.value(u"copyProblem"_s), u"(absent)"_s);
        QCOMPARE(run.values.value(u"roll"_s), u"/film/earlier roll"_s);
        QCOMPARE(run.values.value(u"thumbnail"_s), u"1"_s);
        QCOMPARE(run.values.value(u"look"_s), u"1"_s);
        QCOMPARE(run.errors.count(u"copied the earlier build's catalog from "_s + run.values.value(u"earlier"_s)), 1);
        QVERIFY(QFileInfo(dir_.path() + u"/adopted-data/Corvel Pro/Catalog/Corvel Pro.catalog"_s).isFile());
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(LibraryTest)
#include "LibraryTest.moc"
