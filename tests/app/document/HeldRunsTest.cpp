// Runs of the application while another program holds the catalogue, each
// run a process of its own (held_runs_probe), and where every change of
// them ends: in the catalogue once, or set aside with its reason.
//
// The first run takes edits while another program holds the catalogue: at
// its launch (the catalogue then opens for reading), later, or kept to
// itself from before the launch (the catalogue can't open at all). A scan
// arrives in the roll and gets 4 stars, notes and a tag; the roll's first
// frame gets 2 stars; with "rename" the arrived scan is renamed through
// Orvane under the lock. Between the runs the catalogue may be replaced by
// another one, or by a backup from before its roll was added, and the
// arrived scan may be moved away or replaced outside Orvane. The next run
// finds the catalogue free, written by another program, or kept to itself,
// and saves what was kept once the catalogue is free.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/Probe.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

struct HeldRun {
    QTemporaryDir dir;
    QString catalog = dir.filePath(u"catalog"_s);
    QString roll = dir.filePath(u"Roll 1"_s);

    QProcessEnvironment environment(const QString& catalogDir) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"CORVEL_DEV"_s, u"1"_s);
        env.insert(u"CORVEL_CATALOG_DIR"_s, catalogDir);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }
    ProbeRun run(const QStringList& arguments) const { return runIn(catalog, arguments); }
    ProbeRun runIn(const QString& catalogDir, const QStringList& arguments) const {
        return runProbeProgram(QStringLiteral(HELD_RUNS_PROBE), arguments, environment(catalogDir));
    }
    QString catalogFile(const QString& catalogDir) const { return catalogDir + u"/Corvel Pro.catalog"_s; }
    QString keptFile() const { return catalog + u"/Unsaved Changes.json"_s; }
};

void showRun(const char* what, const ProbeRun& run) {
    QStringList lines;
    for (auto it = run.values.cbegin(); it != run.values.cend(); ++it)
        lines << it.key() + u'=' + it.value();
    qInfo().noquote() << what << (run.ok ? "ended" : "FAILED") << "\n" << lines.join(u'\n') << "\n" << run.errors;
}

// Puts the catalogue file `from` (closed, nothing beside it) in place of `to`.
bool replaceCatalogue(const QString& from, const QString& to) {
    for (const char* beside : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(beside));
    return QFile::copy(from, to);
}

// The reasons of the changes set aside, in order.
QStringList asideReasons(const ProbeRun& run) {
    QStringList reasons;
    for (int n = 1; run.values.contains(u"aside."_s + QString::number(n)); ++n)
        reasons << run.values.value(u"aside."_s + QString::number(n)).section(u" | "_s, 1);
    return reasons;
}

}  // namespace

class HeldRunsTest : public QObject {
    Q_OBJECT

  private slots:
    void aChangeEndsInItsCatalogueOnceOrAsideWithItsReason_data() {
        QTest::addColumn<QString>("editLock");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("replayLock");
        QTest::addColumn<bool>("twice");
        // What the catalogue holds at the end for the first frame and the
        // arrived scan ("<rating>|<notes>|<tags>", "absent"), by file name.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("arrivedName");
        QTest::addColumn<QString>("arrived");
        // Why each change set aside was, in the order they were set aside.
        QTest::addColumn<QStringList>("aside");

        const QString all = u"4|arrived|beach"_s;
        const QString untouched = u"0||"_s;
        const QString gone = u"its scan \u201Cnew.tif\u201D is no longer in"_s;
        const QString other = u"the file \u201Cnew.tif\u201D in"_s;
        const QString elsewhere = u"it was made to another catalog"_s;
        const QStringList none;
        QTest::newRow("held later, free when kept changes go in")
            << u"later"_s << false << u"none"_s << u"free"_s << false << u"2||"_s << u"new.tif"_s << all << none;
        QTest::newRow("held at launch, held at the next launch")
            << u"launch"_s << false << u"none"_s << u"held"_s << false << u"2||"_s << u"new.tif"_s << all << none;
        QTest::newRow("kept from opening at launch, and at the next launch")
            << u"kept"_s << false << u"none"_s << u"kept"_s << false << u"2||"_s << u"new.tif"_s << all << none;
        QTest::newRow("kept from opening at launch, free at the next launch")
            << u"kept"_s << false << u"none"_s << u"free"_s << false << u"2||"_s << u"new.tif"_s << all << none;
        QTest::newRow("renamed by Orvane under the lock")
            << u"later"_s << true << u"none"_s << u"held"_s << false << u"2||"_s << u"renamed.tif"_s << all << none;
        QTest::newRow("renamed by Orvane under a lock held since launch")
            << u"launch"_s << true << u"none"_s << u"free"_s << false << u"2||"_s << u"renamed.tif"_s << all << none;
        QTest::newRow("renamed by Orvane under a lock that kept the catalogue from opening")
            << u"kept"_s << true << u"none"_s << u"free"_s << false << u"2||"_s << u"renamed.tif"_s << all << none;
        QTest::newRow("moved away outside Orvane")
            << u"later"_s << false << u"moved"_s << u"free"_s << false << u"2||"_s << u"new.tif"_s << u"absent"_s
            << QStringList{gone, gone, gone};
        QTest::newRow("replaced by another scan outside Orvane")
            << u"later"_s << false << u"replaced"_s << u"free"_s << false << u"2||"_s << u"new.tif"_s << untouched
            << QStringList{other, other, other};
        QTest::newRow("moved away outside Orvane, kept from opening at the next launch")
            << u"later"_s << false << u"moved"_s << u"kept"_s << false << u"2||"_s << u"new.tif"_s << u"absent"_s
            << QStringList{gone, gone, gone};
        // The roll is read while the lock holds: the scan now in the arrived
        // one's place joins the catalogue only when the roll is read again.
        QTest::newRow("replaced by another scan outside Orvane, held at the next launch")
            << u"launch"_s << false << u"replaced"_s << u"held"_s << false << u"2||"_s << u"new.tif"_s << u"absent"_s
            << QStringList{other, other, other};
        QTest::newRow("another catalogue, free")
            << u"later"_s << false << u"another"_s << u"free"_s << false << untouched << u"new.tif"_s << untouched
            << QStringList{elsewhere, elsewhere, elsewhere, elsewhere};
        // The roll is read while the lock holds: the arrived scan joins the
        // other catalogue only when the roll is read again.
        QTest::newRow("another catalogue, held at the next launch")
            << u"later"_s << false << u"another"_s << u"held"_s << false << untouched << u"new.tif"_s << u"absent"_s
            << QStringList{elsewhere, elsewhere, elsewhere, elsewhere};
        QTest::newRow("another catalogue, kept from opening at the next launch")
            << u"kept"_s << false << u"another"_s << u"kept"_s << false << untouched << u"new.tif"_s << untouched
            << QStringList{elsewhere, elsewhere, elsewhere, elsewhere};
        // Held at launch, the film types the launch guessed wait as well.
        QTest::newRow("held at launch, another catalogue, free")
            << u"launch"_s << false << u"another"_s << u"free"_s << false << untouched << u"new.tif"_s << untouched
            << QStringList{elsewhere, elsewhere, elsewhere, elsewhere, elsewhere};
        // A backup is a copy of this catalogue: the changes made to its
        // photos, or to scans by their files, go in; those made to a photo
        // it hasn't (by the id the photo had) are set aside.
        const QString notInBackup = u"the photo it was made to isn't in this catalog"_s;
        QTest::newRow("a backup from before the roll was added")
            << u"later"_s << false << u"backup"_s << u"free"_s << false << untouched << u"new.tif"_s << all
            << QStringList{notInBackup};
        QTest::newRow("held at launch, a backup, held at the next launch")
            << u"launch"_s << false << u"backup"_s << u"held"_s << false << untouched << u"new.tif"_s << all
            << QStringList{notInBackup, u"the photos it was made to aren't in this catalog"_s};
        // Kept from opening in the run of the edits, every change named its
        // scan by its file: all of them go into the backup.
        QTest::newRow("kept from opening at launch, a backup, kept from opening at the next launch")
            << u"kept"_s << false << u"backup"_s << u"kept"_s << false << u"2||"_s << u"new.tif"_s << all << none;
        QTest::newRow("the kept file read again after its changes went in")
            << u"later"_s << false << u"none"_s << u"free"_s << true << u"2||"_s << u"new.tif"_s << all << none;
    }
    void aChangeEndsInItsCatalogueOnceOrAsideWithItsReason() {
        QFETCH(QString, editLock);
        QFETCH(bool, rename);
        QFETCH(QString, between);
        QFETCH(QString, replayLock);
        QFETCH(bool, twice);
        QFETCH(QString, first);
        QFETCH(QString, arrivedName);
        QFETCH(QString, arrived);
        QFETCH(QStringList, aside);

        HeldRun held;
        QVERIFY(QDir().mkpath(held.roll));
        QVERIFY(StoreFixture::writeTinyTiff(held.roll + u"/a.tif"_s));
        QVERIFY(StoreFixture::writeTinyTiff(held.roll + u"/b.tif"_s));
        const QString otherCatalog = held.dir.filePath(u"other"_s);
        const QString backup = held.dir.filePath(u"backup.catalog"_s);
        if (between == u"another"_s) {
            // Another catalogue that has the same roll, with the same files.
            const ProbeRun made = held.runIn(otherCatalog, {u"make"_s, held.roll});
            QVERIFY2(made.ok, qPrintable(made.errors));
        }
        if (between == u"backup"_s) {
            // The catalogue before its roll was added.
            const QString early = held.dir.filePath(u"Early"_s);
            QVERIFY(QDir().mkpath(early) && StoreFixture::writeTinyTiff(early + u"/e.tif"_s));
            const ProbeRun made = held.run({u"make"_s, early});
            QVERIFY2(made.ok, qPrintable(made.errors));
            QVERIFY(QFile::copy(held.catalogFile(held.catalog), backup));
        }
        const ProbeRun made = held.run({u"make"_s, held.roll});
        QVERIFY2(made.ok, qPrintable(made.errors));

        QStringList editArguments{u"edit"_s, held.roll, editLock};
        if (rename)
            editArguments << u"rename"_s;
        const ProbeRun edited = held.run(editArguments);
        if (!edited.ok || edited.values.value(u"kept"_s) != u"1"_s)
            showRun("edit", edited);
        QVERIFY2(edited.ok, qPrintable(edited.errors));
        QCOMPARE(edited.values.value(u"held"_s), u"1"_s);
        // The four edits, and what the launch itself writes (the guessed
        // film types) where the catalogue could be read.
        QCOMPARE_GE(edited.values.value(u"waiting"_s).toInt(), 4);
        QCOMPARE(edited.values.value(u"kept"_s), u"1"_s);
        // The edits show while they wait, on a scan that has no catalogue id
        // as on one that has.
        QCOMPARE(edited.values.value(u"shown."_s + arrivedName), u"4|arrived|beach"_s);
        QCOMPARE(edited.values.value(u"shown.a.tif"_s), u"2||"_s);
        // The banner says the edits are kept meanwhile, never that they
        // can't be, and that the catalogue is waited for, not to reopen.
        QVERIFY(edited.values.contains(u"problem1"_s));
        for (int n = 1; edited.values.contains(u"problem"_s + QString::number(n)); ++n) {
            const QString said = edited.values.value(u"problem"_s + QString::number(n));
            QVERIFY2(said.contains(u"another program"_s) && (said.contains(u"keeps your"_s) || said.contains(u"are kept"_s)),
                     qPrintable(said));
            QVERIFY2(!said.contains(u"can't be kept"_s) && !said.contains(u"reopen"_s), qPrintable(said));
        }

        if (between == u"another"_s)
            QVERIFY(replaceCatalogue(held.catalogFile(otherCatalog), held.catalogFile(held.catalog)));
        if (between == u"backup"_s)
            QVERIFY(replaceCatalogue(backup, held.catalogFile(held.catalog)));
        if (between == u"moved"_s)
            QVERIFY(QFile::rename(held.roll + u"/new.tif"_s, held.dir.filePath(u"new.tif"_s)));
        if (between == u"replaced"_s) {
            QVERIFY(QFile::remove(held.roll + u"/new.tif"_s));
            QVERIFY(StoreFixture::writeTinyTiff(held.roll + u"/new.tif"_s, 7, 6));
        }
        const QString keptCopy = held.dir.filePath(u"kept copy.json"_s);
        QVERIFY(QFile::copy(held.keptFile(), keptCopy));

        const ProbeRun replayed = held.run({u"replay"_s, held.roll, replayLock});
        const auto check = [&](const ProbeRun& run) {
            QVERIFY2(run.ok, qPrintable(run.errors));
            QCOMPARE(run.values.value(u"over"_s), u"1"_s);
            QCOMPARE(run.values.value(u"stored.a.tif"_s, u"absent"_s), first);
            QCOMPARE(run.values.value(u"stored."_s + arrivedName, u"absent"_s), arrived);
            if (arrivedName != u"new.tif"_s)
                QCOMPARE(run.values.value(u"stored.new.tif"_s, u"absent"_s), u"absent"_s);
            // No folder is added that wasn't there.
            QCOMPARE(run.values.value(u"rolls"_s), between == u"backup"_s ? u"2"_s : u"1"_s);
            const QStringList reasons = asideReasons(run);
            QCOMPARE(reasons.size(), aside.size());
            for (qsizetype n = 0; n < aside.size(); ++n)
                QVERIFY2(reasons[n].startsWith(aside[n]), qPrintable(reasons[n]));
            QCOMPARE(run.values.value(u"kept"_s), u"0"_s);
            QCOMPARE(run.values.value(u"waiting"_s), u"0"_s);
        };
        if (!replayed.ok || replayed.values.value(u"over"_s) != u"1"_s || asideReasons(replayed).size() != aside.size())
            showRun("replay", replayed);
        check(replayed);
        // Nothing set aside is set aside silently.
        if (!aside.isEmpty()) {
            bool said = false;
            for (int n = 1; replayed.values.contains(u"problem"_s + QString::number(n)); ++n)
                said = said || replayed.values.value(u"problem"_s + QString::number(n)).contains(u"Changes Not Saved.json"_s);
            QVERIFY(said);
        }
        // Under the lock, the edits the last run kept show on their frames.
        if (replayLock != u"free"_s && aside.isEmpty())
            QCOMPARE(replayed.values.value(u"shown."_s + arrivedName), u"4|arrived|beach"_s);

        if (twice) {
            // The process ended after the changes went in, before the file
            // went: the next launch reads it again and writes nothing twice.
            QVERIFY(QFile::copy(keptCopy, held.keptFile()));
            const ProbeRun again = held.run({u"replay"_s, held.roll, u"free"_s});
            check(again);
            QCOMPARE(again.values.value(u"history.a.tif"_s), replayed.values.value(u"history.a.tif"_s));
            QCOMPARE(again.values.value(u"history.new.tif"_s), replayed.values.value(u"history.new.tif"_s));
            QCOMPARE(again.values.value(u"history.a.tif"_s), u"1"_s);
        }
    }

    // A folder opened for the first time under the lock is added to the
    // rolls, with the edit made to it, once the lock goes; one moved away
    // meanwhile is not added (no empty roll appears), and its edit is set
    // aside with the reason.
    void aFolderFirstOpenedUnderTheLockIsAddedOnlyWhereItStill_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("still there") << false;
        QTest::newRow("moved away meanwhile") << true;
    }
    void aFolderFirstOpenedUnderTheLockIsAddedOnlyWhereItStill() {
        QFETCH(bool, moved);
        HeldRun held;
        QVERIFY(QDir().mkpath(held.roll));
        QVERIFY(StoreFixture::writeTinyTiff(held.roll + u"/a.tif"_s));
        const QString first = held.dir.filePath(u"First"_s);
        QVERIFY(QDir().mkpath(first) && StoreFixture::writeTinyTiff(first + u"/f.tif"_s));
        QVERIFY2(held.run({u"make"_s, held.roll}).ok, "make");
        const ProbeRun edited = held.run({u"edit-first"_s, first});
        QVERIFY2(edited.ok, qPrintable(edited.errors));
        QCOMPARE(edited.values.value(u"shown.f.tif"_s), u"3||"_s);
        QCOMPARE(edited.values.value(u"kept"_s), u"1"_s);
        if (moved)
            QVERIFY(QDir().rename(first, held.dir.filePath(u"Moved"_s)));

        const ProbeRun replayed = held.run({u"replay"_s, held.roll, u"free"_s});
        QVERIFY2(replayed.ok, qPrintable(replayed.errors));
        QCOMPARE(replayed.values.value(u"rolls"_s), moved ? u"1"_s : u"2"_s);
        QCOMPARE(replayed.values.value(u"rated.First/f.tif"_s), moved ? QString() : u"3"_s);
        const QStringList reasons = asideReasons(replayed);
        if (moved) {
            QCOMPARE(reasons.size(), 1);
            QVERIFY2(reasons.front().startsWith(u"its scan \u201Cf.tif\u201D is no longer in"_s),
                     qPrintable(reasons.front()));
        } else {
            QCOMPARE(reasons, QStringList());
        }
        QCOMPARE(replayed.values.value(u"kept"_s), u"0"_s);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(HeldRunsTest)
#include "HeldRunsTest.moc"
