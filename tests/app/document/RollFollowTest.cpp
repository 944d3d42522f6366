// The open roll following its folder: a scan joins once it has stopped
// changing and the frames already there stay as they are; a capture being
// copied in is the intake's to add; an empty listing takes nothing away; a
// roll shown again takes up what its folder lost meanwhile.
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "app/document/RollStore.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Lets the folder's events through and runs the store's waits for `ms` of
// its clock, a quarter of a second at a time.
void runFor(StoreFixture& fixture, int ms) {
    for (int ran = 0; ran < ms; ran += 250) {
        QTest::qWait(20);
        fixture.clock.advance(250);
        fixture.jobs.waitForIdle();
    }
}

// A folder `name` of these scans opened as the fixture's open roll.
std::shared_ptr<Roll> opened(StoreFixture& fixture, const QString& name, const QStringList& files) {
    fixture.store().openFolder(fixture.makeRoll(name, files));
    fixture.jobs.waitForIdle();
    return fixture.store().roll();
}

bool append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

}  // namespace

class RollFollowTest : public QObject {
    Q_OBJECT

  private slots:
    void aScanStillBeingWrittenJoinsOnceItStandsStill() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const std::shared_ptr<Roll> roll = opened(fixture, u"growing/Roll"_s, {u"a.tif"_s});
        QVERIFY(roll != nullptr);
        const QString folder = roll->folder();
        const std::shared_ptr<Frame> first = store.frame();
        QVERIFY(first != nullptr);

        const QString growing = folder + u"/b.tif"_s;
        QVERIFY(StoreFixture::writeTinyTiff(growing));
        // Written to for two seconds, a quarter of a second at a time.
        for (int step = 0; step < 8; ++step) {
            runFor(fixture, 250);
            QCOMPARE(roll->frames().size(), 1u);
            QVERIFY(append(growing, QByteArray(16, 'x')));
        }
        runFor(fixture, 2000);
        QCOMPARE(roll->frames().size(), 2u);
        QCOMPARE(roll->frames()[0], first);
        QCOMPARE(roll->frames()[1]->fileName(), u"b.tif"_s);
        QCOMPARE(roll->frames()[1]->number(), 2);
        QVERIFY(roll->frames()[1]->catalogID().has_value());
        QCOMPARE(store.frame(), first);
    }

    void aCaptureBeingCopiedInIsTheIntakesToAdd() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const std::shared_ptr<Roll> roll = opened(fixture, u"copying/Summer"_s, {u"Summer_001.tif"_s});
        QVERIFY(roll != nullptr);
        const QString folder = roll->folder();
        TextSet reserved{roll->folder() + u"/Summer_002"_s};
        store.setReservedNames(reserved);
        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/Summer_002.tif"_s));
        runFor(fixture, 3000);
        QCOMPARE(roll->frames().size(), 1u);

        store.setReservedNames({});
        runFor(fixture, 3000);
        QCOMPARE(roll->frames().size(), 2u);
        QCOMPARE(roll->frames()[1]->fileName(), u"Summer_002.tif"_s);
    }

    // As the catalogue marks nothing missing on an empty listing, a folder
    // that lists nothing (a drive going away) leaves the roll's frames.
    void aFolderListingNothingTakesNoFrameAway() {
        StoreFixture fixture;
        const std::shared_ptr<Roll> roll = opened(fixture, u"emptied/Roll"_s, {u"a.tif"_s, u"b.tif"_s});
        QVERIFY(roll != nullptr);
        const QString folder = roll->folder();
        QVERIFY(QFile::remove(folder + u"/a.tif"_s));
        runFor(fixture, 1000);
        QCOMPARE(roll->frames().size(), 1u);
        QVERIFY(QFile::remove(folder + u"/b.tif"_s));
        runFor(fixture, 1000);
        QCOMPARE(roll->frames().size(), 1u);
        QCOMPARE(roll->frames()[0]->fileName(), u"b.tif"_s);
    }

    void aRollShownAgainTakesUpWhatItsFolderLostMeanwhile() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const std::shared_ptr<Roll> roll = opened(fixture, u"meanwhile/A"_s, {u"a.tif"_s, u"b.tif"_s, u"c.tif"_s});
        QVERIFY(roll != nullptr);
        store.select(2);
        QVERIFY(opened(fixture, u"meanwhile/B"_s, {u"x.tif"_s}) != roll);

        QVERIFY(QFile::remove(roll->folder() + u"/b.tif"_s));
        runFor(fixture, 1000);
        QCOMPARE(roll->frames().size(), 3u);  // only the open roll follows

        store.show(roll, 2);
        fixture.jobs.waitForIdle();
        runFor(fixture, 250);
        QCOMPARE(roll->frames().size(), 2u);
        QCOMPARE(roll->frames()[1]->fileName(), u"c.tif"_s);
        QCOMPARE(roll->frames()[1]->number(), 2);
        QCOMPARE(store.frame(), roll->frames()[1]);
    }
};

#include "support/TestMain.h"
TEST_MAIN(RollFollowTest)
#include "RollFollowTest.moc"
