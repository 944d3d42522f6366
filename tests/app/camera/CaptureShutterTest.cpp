/*
 * Drives CaptureManager's shutter through a Rig of fakes and checks what the photographer would
 * see: the status text, whether another capture is allowed, and which files end up on disk. Most
 * cases plug in a device, script the camera's memory and events with loadShot, call capture(), let
 * settle() deliver the results, then compare. The watchdog cases advance the rig's timers by hand
 * instead of settling. Captures over the PTP link show up as commands in the fake Nikon, driver
 * captures as the backend's trigger count.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include "app/camera/CaptureRig.h"
#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;
using rig::Rig;
using rig::settle;

namespace {

// The whole text is compared, so a change to the manager's wording has to be repeated here.
const QString noPicture =
    u"The camera didn't send a picture. Check that it can take one (focus, a card with space, or shooting without a "
    u"card allowed) and press Capture Frame again."_s;

// The error lands in the middle of a sentence and the full stop is added after it, so pass it
// without one.
QString failedText(const QString& error) {
    return u"Capture didn't work: "_s + error +
           u". Check the cable and that the camera is on and not busy (menus, playback), then capture again. If "
           u"this camera can't save to the computer, set Save To: Camera Card."_s;
}

// The marker keeps a file that can't be opened distinct from an empty one, and shows up readably
// when a comparison fails.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The camera's memory holds `names` as objects 1, 2, …; a capture reports
// them as added and completes.
void loadShot(FakeNikon& nikon, const QStringList& names) {
    std::vector<PTPLink::Event> added;
    for (int i = 0; i < names.size(); ++i) {
        // Handles start at 1, so {NEF, JPG} becomes objects 1 and 2 followed by one completion
        // event. Objects with higher handles from an earlier call stay in place.
        const auto handle = static_cast<std::uint32_t>(i + 1);
        nikon.objects[handle] = {fake::objectInfo(names[i]), names[i].toUtf8() + " data"};
        added.push_back({0xC101, handle});
    }
    added.push_back({0xC102, 0});
    // The fake hands out one batch per event request: the first look finds nothing and the second
    // finds the whole shot. Assigning also drops batches left from an earlier shot.
    nikon.eventBatches = {{}, added};
}

}  // namespace

class CaptureShutterTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function and each data row, so none starts with a Save To
    // choice left in the settings store.
    void init() { AppDefaults::store().remove(u"capture.saveTo"_s); }

    void canCaptureWhileTheCardIsRead_data() {
        QTest::addColumn<bool>("toCard");
        QTest::addColumn<bool>("ptp");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("after");
        // While the card is read the camera is not yet known to be fireable.
        QTest::newRow("computer, link") << false << true << true << true;
        QTest::newRow("card, link") << true << true << false << true;
        // Saving to the computer isn't enough by itself: without the link, capture stays off until
        // the listing has ended.
        QTest::newRow("computer, no link") << false << false << false << true;
    }

    void canCaptureWhileTheCardIsRead() {
        QFETCH(bool, toCard);
        QFETCH(bool, ptp);
        QFETCH(bool, reading);
        QFETCH(bool, after);
        Rig r;
        r.manager->setSaveTo(toCard ? CaptureManager::SaveTo::card : CaptureManager::SaveTo::computer);
        // Stays empty if the listing hook doesn't run or its check fails, so the comparison below
        // fails even in the rows that expect false.
        std::optional<bool> during;
        // Has to be set before plug(), because the card is listed during that call.
        r.backend->whileListing = [&] {
            settle();  // what the session reported so far
            QVERIFY(r.manager->readingCard().has_value());
            during = r.manager->canCapture();
        };
        r.plug(ptp ? rig::z9 : rig::canon, {true, ptp});
        QCOMPARE(during, std::optional(reading));
        QCOMPARE(r.manager->canCapture(), after);
    }

    void cameraThatCannotTrigger() {
        Rig r;
        // The abilities are {can trigger, accepts PTP commands}. This camera can still capture to
        // the computer over the link, but not to its card.
        r.plug(rig::z9, {false, true});
        QVERIFY(r.manager->canCapture());
        r.manager->setSaveTo(CaptureManager::SaveTo::card);
        QVERIFY(!r.manager->canCapture());
        // Called although canCapture() is false: capture() itself must refuse, not just the button
        // that calls it.
        r.manager->capture();
        QVERIFY(r.nikon.received.empty());
    }

    void noCaptureWhileCapturingToTheComputer() {
        Rig r;
        r.plug(rig::z9, {true, true});
        loadShot(r.nikon, {u"DSC_0001.NEF"_s});
        std::vector<bool> seen;
        // Runs inside the fake's transact(), so it samples canCapture() at each command of the
        // capture, while the picture is still being fetched.
        r.nikon.onCommand = [&](const FakeNikon::Command&) { seen.push_back(r.manager->canCapture()); };
        r.manager->capture();
        settle();
        // none_of is true for an empty list, so without this check a capture that sent nothing
        // would pass.
        QVERIFY(!seen.empty());
        QVERIFY(std::ranges::none_of(seen, [](bool can) { return can; }));
        QVERIFY(r.manager->canCapture());
        QCOMPARE(r.added, QStringList{u"Roll_001.NEF"_s});
    }

    void noRollFiresNothing() {
        Rig r;
        r.plug(rig::z9, {true, true});
        r.rollOpen = false;
        r.manager->capture();
        settle();
        QCOMPARE(r.manager->status(), u"Open or create a roll to capture into."_s);
        QVERIFY(r.nikon.received.empty());
        // The refusal leaves capture available, so the user can open a roll and press again.
        QVERIFY(r.manager->canCapture());
    }

    void cardWatchdog() {
        Rig r;
        r.plug(rig::z9, {true, true});
        r.manager->setSaveTo(CaptureManager::SaveTo::card);
        r.manager->capture();
        QCOMPARE(r.manager->status(), u"Capturing\u2026"_s);
        // The link's own command stores on the card; no driver capture runs.
        QCOMPARE(r.nikon.codes(), std::vector<std::uint16_t>{0x9207});
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        QCOMPARE(r.nikon.received.at(0).params, (std::vector<std::uint32_t>{0xFFFFFFFF, 0}));
        QCOMPARE(r.backend->triggers, 0);
        QVERIFY(r.manager->captureRequested());

        // 9999 + 1 pins the deadline at 10000: still waiting one step before it, given up exactly
        // on it.
        r.timers.advance(9999);
        QCOMPARE(r.manager->status(), u"Capturing\u2026"_s);
        r.timers.advance(1);
        QCOMPARE(r.manager->status(), noPicture);
        QVERIFY(!r.manager->captureRequested());
    }

    // The first capture at 0 would give up at 10000, the second at 6000 moves that to 16000. The
    // checks fall at 11000, past the old deadline, and at 16000.
    void secondFireMovesTheDeadline() {
        Rig r;
        r.plug(rig::canon);
        r.manager->capture();
        r.timers.advance(6000);
        r.manager->capture();
        QCOMPARE(r.backend->triggers, 2);
        r.timers.advance(5000);  // the first watchdog is silent
        QCOMPARE(r.manager->status(), u"Capturing\u2026"_s);
        r.timers.advance(5000);
        QCOMPARE(r.manager->status(), noPicture);
        // One report for two captures: the replaced watchdog must not add its own.
        QCOMPARE(r.statuses.count(noPicture), 1);
    }

    // The stored name takes its extension from the camera's name, case kept, and falls back to NEF
    // when that is absent, holds a slash or is too long. In "../x" the text after the last dot is
    // "/x", so no part of a path reaches the roll's file name.
    void storedName_data() {
        QTest::addColumn<QStringList>("camera");
        QTest::addColumn<QString>("stored");
        QTest::newRow("RAW and JPEG") << QStringList{u"DSC_0001.NEF"_s, u"DSC_0001.JPG"_s} << u"Roll_001.NEF"_s;
        QTest::newRow("JPEG only") << QStringList{u"DSC_0002.JPG"_s} << u"Roll_001.JPG"_s;
        QTest::newRow("no extension") << QStringList{u"DSC_0003"_s} << u"Roll_001.NEF"_s;
        QTest::newRow("a path") << QStringList{u"../x"_s} << u"Roll_001.NEF"_s;
        QTest::newRow("odd extension") << QStringList{u"x.N/F"_s} << u"Roll_001.NEF"_s;
        QTest::newRow("long extension") << QStringList{u"x.ABCDEFGHI"_s} << u"Roll_001.NEF"_s;
        QTest::newRow("tiff") << QStringList{u"DSC_0004.tif"_s} << u"Roll_001.tif"_s;
    }

    void storedName() {
        QFETCH(QStringList, camera);
        QFETCH(QString, stored);
        Rig r;
        r.plug(rig::z9, {true, true});
        loadShot(r.nikon, camera);
        r.manager->capture();
        settle();
        QCOMPARE(r.added, QStringList{stored});
        // The contents come from the first object, so in the RAW and JPEG row the roll holds the
        // RAW data and the JPEG isn't stored.
        QCOMPARE(readAll(QDir(r.rollFolder()).filePath(stored)), camera.at(0).toUtf8() + " data");
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(r.rollFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{stored});
        QVERIFY(r.manager->canCapture());
    }

    void takenNameKeepsThePicture() {
        Rig r;
        r.plug(rig::z9, {true, true});
        // Occupies the name the roll gives out next, so the save has to fail without overwriting
        // it.
        const QString taken = QDir(r.rollFolder()).filePath(u"Roll_001.NEF"_s);
        QFile old(taken);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();

        loadShot(r.nikon, {u"DSC_0001.NEF"_s});
        r.manager->capture();
        settle();
        const QString folder = r.unsaved();
        const QString kept = folder + u"/capture 2025-03-07T14-05-09.NEF"_s;
        QCOMPARE(r.manager->status(), u"The picture couldn't be saved in the roll (File exists), so it was kept in "_s +
                                          folder + u". Move it into the roll's folder when you can."_s);
        QCOMPARE(r.manager->statusItem(), kept);
        QCOMPARE(readAll(kept), "DSC_0001.NEF data"_ba);
        QCOMPARE(readAll(taken), "old"_ba);
        QVERIFY(r.added.isEmpty());
        // No half-written file is left behind.
        QCOMPARE(QDir(r.rollFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Roll_001.NEF"_s});

        // The roll closed: the next two in the same second get " 2" and " 3".
        r.rollOpen = false;
        // With no roll open, capture() would refuse before firing. Answering true here lets it
        // fire, so the roll is found closed only when the picture arrives.
        r.manager->hasDestination = [] { return true; };
        for (const QString& suffix : {u" 2"_s, u" 3"_s}) {
            // The previous capture used up the event batches, so each round scripts a new shot. A
            // name without an extension is kept as .NEF and so collides with the files already
            // there.
            loadShot(r.nikon, {u"DSC_0002"_s});
            r.manager->capture();
            settle();
            QCOMPARE(r.manager->status(),
                     u"The roll to capture into closed, so the picture was kept in "_s + folder + u"."_s);
            QCOMPARE(r.manager->statusItem(), folder + u"/capture 2025-03-07T14-05-09"_s + suffix + u".NEF"_s);
        }
        QVERIFY(r.manager->canCapture());
    }

    void keepUnsavedMakesItsFolders() {
        QTemporaryDir home;
        const QString folder = home.filePath(u"a/b/Unsaved Captures"_s);
        // 15:05:09 at an offset of 3600 seconds is 14:05:09 UTC, the time the file names carry.
        const QDateTime at(QDate(2025, 3, 7), QTime(15, 5, 9), QTimeZone(3600));
        const auto first = CaptureManager::keepUnsaved("1", u"IMG.JPG"_s, folder, at);
        QCOMPARE(first.value(), folder + u"/capture 2025-03-07T14-05-09.JPG"_s);
        // Without an extension this becomes .NEF, which differs from the first file's .JPG, so no
        // number is needed. The third call wants the same .NEF name and gets " 2".
        const auto second = CaptureManager::keepUnsaved("2", u"IMG"_s, folder, at);
        QCOMPARE(second.value(), folder + u"/capture 2025-03-07T14-05-09.NEF"_s);
        const auto third = CaptureManager::keepUnsaved("3", u"other.NEF"_s, folder, at);
        QCOMPARE(third.value(), folder + u"/capture 2025-03-07T14-05-09 2.NEF"_s);
        QCOMPARE(readAll(*third), "3"_ba);
    }

    void refusedObject() {
        Rig r;
        r.plug(rig::z9, {true, true});
        loadShot(r.nikon, {u"DSC_0001.NEF"_s});
        // Only the picture data is refused; the object's info is still answered. This must follow
        // loadShot, which replaces the whole object.
        r.nikon.objects[1].objectCode = 0x2019;
        r.manager->capture();
        settle();
        QCOMPARE(r.manager->status(), failedText(u"the camera answered 0x2019"_s));
        QVERIFY(r.added.isEmpty());
        QVERIFY(r.manager->canCapture());
    }

    void lostPictureStillTriesTheRest() {
        Rig r;
        r.plug(rig::z9, {true, true});
        // Neither the roll nor the kept captures' folder can be written.
        QVERIFY(QDir(r.rollFolder()).removeRecursively());
        // A plain file where a folder is needed makes creating anything beneath it fail, whatever
        // the permissions of the user running the test.
        QFile blocker(r.home.filePath(u"Pictures"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        loadShot(r.nikon, {u"DSC_0001.NEF"_s, u"DSC_0001.TIF"_s});
        r.manager->capture();
        settle();
        QVERIFY(r.manager->status().startsWith(u"Capture didn't work: "_s));
        // No file was kept, so the status has nothing to point at.
        QVERIFY(r.manager->statusItem().isEmpty());
        QVERIFY(r.manager->canCapture());
        // The second file asked for no roll name: it went straight to the kept folder.
        QCOMPARE(r.nextNumber, 2);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(CaptureShutterTest)
#include "CaptureShutterTest.moc"
