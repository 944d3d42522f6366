// The document store's capture intake: which roll receives a new file, its
// numbered name, the copy into the roll folder, the look a new frame carries
// on, and the settling of that look once the frame's film type is known.
#include <sys/stat.h>

#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/camera/FileCopy.h"
#include "app/document/RollStore.h"
#include "app/document/StoreTestAccess.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"
#include "support/TestFiles.h"
#include "support/as_user.hpp"

using namespace Qt::StringLiterals;

namespace {

// A store with its capture callbacks connected (no camera), the history of
// the capture status, and a folder of files from elsewhere.
struct Intake {
    // Declared before `store`, because members are initialised in declaration order and the
    // reference below is taken from this fixture.
    StoreFixture fixture;
    RollStore& store = fixture.store();
    QStringList statuses;
    // Counts finished intakes, not added files: it also rises when a copy fails and when the file
    // already is a frame.
    int done = 0;

    // Both steps come before a test opens a roll, so `statuses` holds the whole history in order.
    // The lambda captures `this`, so an Intake has to stay at its address while the connection
    // lives.
    Intake() {
        store.connectCapture();
        QObject::connect(&store.capture(), &CaptureManager::statusChanged,
                         [this] { statuses << store.capture().status(); });
    }
    // Opens a roll folder holding these files (tiny TIFFs for .tif names).
    std::shared_ptr<Roll> open(const QString& name, const QStringList& files) {
        // Opening leaves work in the job queue. Waiting for it here means a test starts from a
        // settled roll and later status changes belong to its own captures.
        store.openFolder(fixture.makeRoll(name, files));
        fixture.jobs.waitForIdle();
        return store.roll();
    }
    // A file outside every roll.
    QString outside(const QString& name) {
        // The folder may not exist yet, so it is made from the parent of the full path before the
        // file is written.
        const QString path = fixture.path(u"Incoming/"_s + name);
        QDir().mkpath(QFileInfo(path).path());
        StoreFixture::writeTinyTiff(path, 5, 4);
        return path;
    }
    // Returns before a copy has finished, so tests call `waitForIdle` before they look at the
    // roll. The callback runs once for each file handed in, whatever becomes of it.
    void add(const QString& file) {
        store.addCaptured(file, [this] { ++done; });
    }
    QString status() const { return store.capture().status(); }
};

// Hidden and system files are listed too, so a partial copy left under a dot name would show up in
// the comparison. Sorting by name lets tests compare with a fixed list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Builds the roll in memory alone and writes no files, so a thousand frames cost nothing on disk.
// The names run f1, f2 and so on, without a separator before the digits, so a next number can't
// come from the file names.
std::shared_ptr<Roll> rollOfFrames(const QString& folder, int count) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(std::make_shared<Frame>(folder + u"/f%1.tif"_s.arg(i), i, CorvelCore::defaultSettings(), true));
    roll->setFrames(std::move(frames));
    return roll;
}

}  // namespace

// Qt Test runs the private slots in declaration order and calls a `_data` slot before the test of
// the same name. Tests that need a store build their own Intake, so no roll, reserved name or
// status passes from one to the next.
class CaptureIntakeTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs first, before this process has any worker threads, because the
    // check runs in a child process as a user without root's powers: a
    // read-only roll folder refuses the copy for root too.
    void readOnlyRollFolder() {
        // The lambda's outcome comes back to this process as a number, so the checks inside it set
        // a code instead of using QCOMPARE.
        const test_support::ChildResult result = test_support::as_unprivileged([] {
            QTemporaryDir home;
            CHILD_CHECK(home.isValid());
            // Set before the Intake is built, and pointing into a temporary folder that the child
            // made itself and can therefore write to.
            qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(home.filePath(u"catalog"_s)));
            int code = 0;
            {
                // The block ends the store's life before the code is returned, while the temporary
                // home still exists.
                Intake intake;
                const std::shared_ptr<Roll> roll = intake.open(u"Summer"_s, {u"Summer_001.tif"_s});
                CHILD_CHECK(roll != nullptr);
                const QString source = intake.outside(u"IMG_1.tif"_s);
                // Mode 0555 leaves reading and searching but takes away writing, and creating a
                // file needs write permission on its folder. The change comes after the roll and
                // the source are in place, and 0755 is put back at the end of the block so that
                // the folder can be cleared away.
                CHILD_CHECK(::chmod(QFile::encodeName(roll->folder()).constData(), 0555) == 0);
                intake.add(source);
                intake.fixture.jobs.waitForIdle();
                // The chain stops at the first mismatch, so the code tells which part broke: 10
                // for the status text, 11 for the files in the folder, 12 for the frames, the
                // callback or a name still reserved.
                if (intake.status() != u"Couldn\u2019t copy IMG_1.tif into \u201CSummer\u201D: Permission denied"_s)
                    code = 10;
                else if (entries(roll->folder()) != QStringList{u"Summer_001.tif"_s})
                    code = 11;  // nothing partial, nothing hidden
                else if (roll->frames().size() != 1 || intake.done != 1 || !intake.store.reservedNames().isEmpty())
                    code = 12;
                ::chmod(QFile::encodeName(roll->folder()).constData(), 0755);
            }
            return code;
        });
        // A child that couldn't be run says nothing about the store, so the test is skipped with
        // the reason instead of failing.
        if (!result.ran)
            QSKIP(result.why.c_str());
        QCOMPARE(result.code, 0);
    }

    // Qt Test calls this before every test, also before the one declared above it. It only fixes
    // the locale, so that texts don't depend on the machine's settings, and starts no thread.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void highestFrameNumber_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("highest");
        // Zero stands for no number found, so a first capture can be numbered one above it.
        QTest::newRow("none") << QStringList{} << 0;
        // The highest number wins, not the last in the list: 1, 12 and 3 give 12. The suffix
        // counts in either case.
        QTest::newRow("underscore") << QStringList{u"Summer_001.NEF"_s, u"Summer_012.nef"_s, u"Summer_003.tif"_s} << 12;
        // A hyphen or a space before the digits does as well as an underscore, and the names
        // needn't share a beginning: 7 and 42 give 42.
        QTest::newRow("hyphen and space") << QStringList{u"a-7.tif"_s, u"b 42.JPG"_s} << 42;
        // Four digits are taken as a camera's own counter. If they counted, the next capture after
        // IMG_1234 would become number 1235.
        QTest::newRow("four digits") << QStringList{u"IMG_1234.NEF"_s} << 0;
        // The sidecar's 13 is passed over and the picture's 2 is the result; `nextCaptureName` has
        // its own check for names a sidecar occupies.
        QTest::newRow("sidecar") << QStringList{u"Summer_013.xmp"_s, u"Summer_002.tif"_s} << 2;
        QTest::newRow("no separator") << QStringList{u"Summer013.tif"_s} << 0;
    }
    void highestFrameNumber() {
        QFETCH(QStringList, names);
        QFETCH(int, highest);
        QCOMPARE(RollStore::highestFrameNumber(names), highest);
    }

    void nextCaptureName() {
        // The next number has to clear several things at once: the numbers in the file names, the
        // frames already in the roll, and names that are taken. Each roll below makes a different
        // one of them decide.
        Intake intake;
        QStringList twelve;
        // Pads to three digits with zeros, so the names run from Summer_001 to Summer_012.
        for (int i = 1; i <= 12; ++i) twelve << u"Summer_%1.NEF"_s.arg(i, 3, 10, QChar(u'0'));
        const auto summer = intake.store.loadRoll(intake.fixture.makeRoll(u"a/Summer"_s, twelve), std::nullopt);
        QCOMPARE(summer->frames().size(), std::size_t{12});
        QCOMPARE(intake.store.nextCaptureName(*summer), u"Summer_013"_s);

        // The folder holds no picture, so counting starts at 1. Summer_001 is occupied by the
        // sidecar, though, and a new file of that name would pick up a stranger's settings, so the
        // result is 002.
        const auto sidecar =
            intake.store.loadRoll(intake.fixture.makeRoll(u"b/Summer"_s, {u"Summer_001.xmp"_s}), std::nullopt);
        QCOMPARE(intake.store.nextCaptureName(*sidecar), u"Summer_002"_s);

        // Three digits are a minimum width, not a limit: after 1000 frames the name simply grows
        // to 1001.
        QCOMPARE(intake.store.nextCaptureName(*rollOfFrames(intake.fixture.path(u"c/Summer"_s), 1000)),
                 u"Summer_1001"_s);

        // The camera's four-digit names give a highest number of 0, yet the roll has two frames,
        // so the next is 003. The beginning of the name comes from the folder, spaces included.
        const auto camera = intake.store.loadRoll(
            intake.fixture.makeRoll(u"d/Portra 400 May"_s, {u"IMG_1234.NEF"_s, u"IMG_1235.NEF"_s}), std::nullopt);
        QCOMPARE(intake.store.nextCaptureName(*camera), u"Portra 400 May_003"_s);
    }

    // A name handed out for a capture is reserved until the file arrives in
    // the roll folder; it then joins the roll without a copy.
    void reservedNameArrives() {
        Intake intake;
        const auto roll = intake.open(u"Summer"_s, {u"Summer_001.tif"_s, u"Summer_002.tif"_s});
        // Asking for a destination reserves the name it hands out, here 003 after 001 and 002.
        const auto destination = intake.store.capture().destination();
        QVERIFY(destination);
        QCOMPARE(destination->name, u"Summer_003"_s);
        // The reserved 003 is skipped although no such file exists yet. This call only asks: 004
        // is not reserved by it, or `reservedNames` could not be empty further down.
        QCOMPARE(intake.store.nextCaptureName(*roll), u"Summer_004"_s);
        QCOMPARE(intake.store.captureRoll(), roll);

        // The reservation is for the name without a suffix; the arriving file adds its own, and
        // still has to be matched with it.
        const QString arrived = roll->folder() + u"/Summer_003.tif"_s;
        QVERIFY(StoreFixture::writeTinyTiff(arrived));
        intake.add(arrived);
        intake.fixture.jobs.waitForIdle();
        // The text has no "(from …)" part, which appears only when a file was copied under a new
        // name.
        QCOMPARE(intake.status(), u"Added Summer_003.tif"_s);
        QVERIFY(intake.store.reservedNames().isEmpty());
        QCOMPARE(roll->frames().size(), std::size_t{3});
        QCOMPARE(roll->frames().back()->number(), 3);
        // The selection is an index from 0, so 2 is the third frame, the one just added.
        QCOMPARE(intake.store.selected(), 2);

        // Already a frame: nothing changes.
        intake.add(arrived);
        // Checked without waiting for jobs: a file that already is a frame is settled within the
        // call, and its callback has run by the time `add` returns.
        QCOMPARE(roll->frames().size(), std::size_t{3});
        QCOMPARE(intake.done, 2);
    }

    // Two files arriving while a copy runs get consecutive numbers.
    void copiesGetConsecutiveNames() {
        Intake intake;
        const auto roll = intake.open(u"Summer"_s, {u"Summer_001.tif"_s, u"Summer_002.tif"_s});
        const QString first = intake.outside(u"IMG_1.tif"_s);
        const QString second = intake.outside(u"IMG_2.TIF"_s);
        // Replaces the TIFF with plain text, so the two copies can be told apart by content.
        QVERIFY(test_support::writeFile(second, "second scan"));
        intake.add(first);
        // Read straight after `add`, before any wait, to catch the status while the copy is still
        // under way.
        QCOMPARE(intake.status(), u"Copying IMG_1.tif\u2026"_s);
        // The first file has not been waited for, so 003 may not be in the folder yet. Only its
        // reservation keeps the second file from getting the same name.
        intake.add(second);
        intake.fixture.jobs.waitForIdle();
        QCOMPARE(intake.done, 2);
        // The number is new but the suffix stays as the source had it, so .TIF remains in
        // capitals.
        QCOMPARE(entries(roll->folder()), (QStringList{u"Summer_001.tif"_s, u"Summer_002.tif"_s, u"Summer_003.tif"_s,
                                                       u"Summer_004.TIF"_s}));
        QCOMPARE(test_support::readFile(roll->folder() + u"/Summer_003.tif"_s), test_support::readFile(first));
        QCOMPARE(test_support::readFile(roll->folder() + u"/Summer_004.TIF"_s), QByteArray("second scan"));
        // Looks through the history, since the status line holds one text at a time and the second
        // file's messages replace the first's.
        QVERIFY(intake.statuses.contains(u"Added Summer_003.tif (from IMG_1.tif)"_s));
        QVERIFY(intake.statuses.contains(u"Added Summer_004.TIF (from IMG_2.TIF)"_s));
        QCOMPARE(roll->frames().size(), std::size_t{4});
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));  // the sources stay
        QVERIFY(intake.store.reservedNames().isEmpty());
    }

    // With no roll open the first watched file opens its own folder as the
    // roll; it is one of its frames already, so nothing is copied.
    void noRollOpensTheFilesFolder() {
        Intake intake;
        const QString watched = intake.fixture.makeRoll(u"Watched"_s, {u"IMG_1.tif"_s});
        // Makes sure the fixture opened nothing by itself; with a roll open, the file would be
        // copied into that one instead.
        QVERIFY(!intake.store.roll());
        intake.add(watched + u"/IMG_1.tif"_s);
        intake.fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = intake.store.roll();
        QVERIFY(roll);
        // Compares only the folder's last part, so another spelling of the same path would pass as
        // well.
        QCOMPARE(QFileInfo(roll->folder()).fileName(), u"Watched"_s);
        QCOMPARE(roll->frames().size(), std::size_t{1});
        QCOMPARE(entries(watched), QStringList{u"IMG_1.tif"_s});
        // The file came in as part of opening the folder, so no message about an added file may
        // appear. The callback still runs, which the last check counts.
        QVERIFY(!intake.status().startsWith(u"Added"_s));
        QCOMPARE(intake.store.captureRoll(), roll);
        QCOMPARE(intake.done, 1);
    }

    // A project on screen is no place for captures.
    void projectIsNoTarget() {
        Intake intake;
        // Both the project folder and the project id are set, as for a project shown in the store.
        // `captureHere` is then asked for outright and must still leave the capture roll empty.
        auto shown = std::make_shared<Roll>(Roll::projectFolder(u"p1"_s));
        shown->setProjectID(u"p1"_s);
        intake.store.setRolls({shown});
        intake.store.setRoll(shown);
        QVERIFY(!intake.store.captureTarget());
        intake.store.captureHere();
        QVERIFY(!intake.store.captureRoll());
    }

    // A new frame carries on the selected frame's look without what belongs
    // to that picture alone; with the carry-over off it starts afresh.
    void continuesTheLook_data() {
        QTest::addColumn<bool>("continueLook");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void continuesTheLook() {
        QFETCH(bool, continueLook);
        Intake intake;
        const auto roll = intake.open(u"Portra 400 May"_s, {u"a.tif"_s, u"b.tif"_s});
        // The frame is selected and its jobs are finished before the edit, so nothing that runs on
        // selection can write over the settings made below.
        intake.store.select(0);
        intake.fixture.jobs.waitForIdle();
        QVERIFY(!intake.store.looks().empty());
        const CorvelCore::Look look = intake.store.looks().front();
        // Exposure and look are meant to pass on to the next frame. Crop, spots and neutral point
        // describe places in this one picture and must not.
        QVERIFY(intake.store.update([&](CorvelCore::ConversionSettings& settings) {
            settings.exposure = 1.5f;
            settings.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
            settings.spots.push_back(CorvelCore::Spot{0.5f, 0.5f, 0.01f, std::nullopt});
            settings.neutralPoint = CorvelCore::Point{0.3f, 0.4f};
            settings.look = look;
        }));
        intake.store.setContinueLook(continueLook);

        // The pending look exists only between the frame's arrival and the moment its film type is
        // known, so it has to be read from inside the signal; after `waitForIdle` it would be
        // gone.
        std::optional<CorvelCore::FilmType> pendingAtArrival;
        bool arrived = false;
        QObject::connect(roll.get(), &Roll::framesChanged, [&] {
            // `std::exchange` returns the old value, so only the first signal records; later ones
            // would overwrite the record with the settled state.
            if (!std::exchange(arrived, true))
                pendingAtArrival = roll->frames().back()->pendingLook();
        });
        intake.add(intake.outside(u"IMG_1.tif"_s));
        intake.fixture.jobs.waitForIdle();
        QCOMPARE(roll->frames().size(), std::size_t{3});
        const CorvelCore::ConversionSettings& settings = roll->frames().back()->settings();
        QVERIFY(!settings.crop);
        QVERIFY(settings.spots.empty());
        QVERIFY(!settings.neutralPoint);
        QCOMPARE(settings.filmStock, roll->filmStock());
        // Two empty optionals would also be equal in the line above, so this makes sure there is a
        // film stock to compare. It comes from the roll and doesn't depend on the carry-over.
        QVERIFY(settings.filmStock.has_value());
        if (continueLook) {
            QCOMPARE(settings.exposure, 1.5f);
            QVERIFY(settings.look && settings.look->id == look.id);
            // What is pending is the film type the carried settings were made for, to be compared
            // with the new frame's own type later.
            QCOMPARE(pendingAtArrival, std::optional(CorvelCore::FilmType::colorNegative));
        } else {
            QCOMPARE(settings.exposure, CorvelCore::defaultSettings().exposure);
            QVERIFY(!settings.look);
            QCOMPARE(pendingAtArrival, std::nullopt);
        }
        QCOMPARE(intake.store.selected(), 2);
    }

    // The carried colour-negative look on a frame that turns out a slide:
    // its film-specific settings are reset once the guess is in.
    void carriedLookOntoASlide() {
        Intake intake;
        const auto roll = intake.open(u"Summer"_s, {u"Summer_001.tif"_s});
        intake.store.select(0);
        intake.fixture.jobs.waitForIdle();
        QVERIFY(intake.store.update([](CorvelCore::ConversionSettings& settings) {
            // Slopes and a measured base are the settings that belong to one kind of film, the
            // ones the reset has to clear.
            settings.slopes = CorvelCore::Rgb{1.1f, 1.0f, 0.9f};
            settings.base = CorvelCore::BaseSetting{CorvelCore::BaseSetting::Rect{0.1f, 0.1f, 0.1f, 0.1f}};
        }));
        // The guess is filed under the path the copy will get, not the source's: the roll holds
        // 001, so IMG_1.tif becomes 002. It must be set before `add`, as the film type is looked
        // up while the intake's jobs run.
        intake.fixture.engine.setGuess(roll->folder() + u"/Summer_002.tif"_s, {CorvelCore::FilmType::slide, true});
        intake.add(intake.outside(u"IMG_1.tif"_s));
        intake.fixture.jobs.waitForIdle();
        const std::shared_ptr<Frame> added = roll->frames().back();
        QCOMPARE(added->fileName(), u"Summer_002.tif"_s);
        QCOMPARE(added->settings().filmType, CorvelCore::FilmType::slide);
        QVERIFY(std::holds_alternative<CorvelCore::BaseSetting::Auto>(added->settings().base.value));
        QVERIFY(!added->settings().slopes);
        QVERIFY(!added->pendingLook());
        QVERIFY(added->settingsConfirmed());
    }

    void finishLook_data() {
        QTest::addColumn<std::optional<CorvelCore::FilmType>>("carried");
        QTest::addColumn<CorvelCore::FilmType>("type");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<bool>("confirmed");
        // The three rows cover a carried type that differs (reset and confirmed), one that agrees
        // (kept and confirmed), and none (kept and left unconfirmed, even on a slide).
        QTest::newRow("negative onto slide") << std::optional(CorvelCore::FilmType::colorNegative)
                                             << CorvelCore::FilmType::slide << true << true;
        QTest::newRow("same type") << std::optional(CorvelCore::FilmType::colorNegative)
                                   << CorvelCore::FilmType::colorNegative << false << true;
        QTest::newRow("nothing carried") << std::optional<CorvelCore::FilmType>() << CorvelCore::FilmType::slide
                                         << false << false;
    }
    void finishLook() {
        QFETCH(std::optional<CorvelCore::FilmType>, carried);
        QFETCH(CorvelCore::FilmType, type);
        QFETCH(bool, differs);
        QFETCH(bool, confirmed);
        Intake intake;
        CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
        settings.filmType = type;
        settings.slopes = CorvelCore::Rgb{1.1f, 1.0f, 0.9f};
        settings.base = CorvelCore::BaseSetting{CorvelCore::BaseSetting::Rect{0.1f, 0.1f, 0.1f, 0.1f}};
        // Created unconfirmed, so a confirmed result can only come from `finishLook`. The path is
        // just a name; no file is written there.
        Frame frame(intake.fixture.path(u"x.tif"_s), 1, settings, false);
        frame.setPendingLook(carried);
        // The return value tells whether the film-specific settings were reset. The pending look
        // is cleared in all three rows, so a second call would find nothing to settle.
        QCOMPARE(StoreTestAccess::finishLook(intake.store, frame), differs);
        QVERIFY(!frame.pendingLook());
        QCOMPARE(frame.settingsConfirmed(), confirmed);
        // Base and slopes go together: when the types differ the base is automatic and the slopes
        // are gone, otherwise both keep the values set above.
        QCOMPARE(std::holds_alternative<CorvelCore::BaseSetting::Auto>(frame.settings().base.value), differs);
        QCOMPARE(frame.settings().slopes.has_value(), !differs);
    }

    // The roll folder went away: the copy fails with the system's words and
    // nothing is added or left reserved.
    void copyFails() {
        Intake intake;
        const auto roll = intake.open(u"Summer"_s, {u"Summer_001.tif"_s});
        // With a title of its own the roll is called Beach in the message, although its folder is
        // Summer.
        roll->setCustomTitle(u"Beach"_s);
        // Removed after opening, so the store still has the roll and its one frame and learns of
        // the loss only when it copies.
        QVERIFY(QDir(roll->folder()).removeRecursively());
        intake.add(intake.outside(u"IMG_1.tif"_s));
        intake.fixture.jobs.waitForIdle();
        QCOMPARE(intake.status(), u"Couldn\u2019t copy IMG_1.tif into \u201CBeach\u201D: No such file or directory"_s);
        QCOMPARE(roll->frames().size(), std::size_t{1});
        QVERIFY(intake.store.reservedNames().isEmpty());
        QCOMPARE(intake.done, 1);
    }

    // A copy that fails midway, or finds its name taken, leaves nothing.
    void copyLeavesNothingBehind() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"Roll_001.tif"_s);
        const auto midway = FileCopy::copyNew(dir.path(), target);  // a folder can't be read as a file
        QVERIFY(!midway);
        // `taken` separates a name already in use, where another name could work, from other
        // failures.
        QVERIFY(!midway.error().taken);
        QCOMPARE(entries(dir.path()), QStringList());

        const QString source = dir.filePath(u"source.tif"_s);
        QVERIFY(test_support::writeFile(source, "scan"));
        QVERIFY(test_support::writeFile(target, "first"));
        const auto taken = FileCopy::copyNew(source, target);
        QVERIFY(!taken && taken.error().taken);
        // An existing file is never overwritten: it keeps its first content, and the failed try
        // adds no third file.
        QCOMPARE(test_support::readFile(target), QByteArray("first"));
        QCOMPARE(entries(dir.path()), (QStringList{u"Roll_001.tif"_s, u"source.tif"_s}));

        // The same source copies well to a free name, so the refusal above was due to the target
        // alone.
        QVERIFY(FileCopy::copyNew(source, dir.filePath(u"Roll_002.tif"_s)));
        QCOMPARE(test_support::readFile(dir.filePath(u"Roll_002.tif"_s)), QByteArray("scan"));
    }

    // The watched folder's settled files come in through the store.
    void watchedFolderFeedsTheRoll() {
        Intake intake;
        const auto roll = intake.open(u"Summer"_s, {u"Summer_001.tif"_s});
        const QString watched = intake.fixture.makeRoll(u"Flatbed"_s, {});
        intake.store.capture().watch(watched, false, false);
        QVERIFY(intake.store.capture().watching());
        // Written after the watch has begun, so it counts as a new arrival.
        QVERIFY(StoreFixture::writeTinyTiff(watched + u"/scan 7.tif"_s));
        // Gives Qt's events a chance to reach the watch before the virtual clock moves.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        // The watch has to see the file settled before it takes it, so time passes in four steps
        // of 500 ms, 2000 in all, with the jobs of each step finished before the next.
        for (int i = 0; i < 4; ++i) {
            intake.fixture.clock.advance(500);
            intake.fixture.jobs.waitForIdle();
        }
        QCOMPARE(roll->frames().size(), std::size_t{2});
        QCOMPARE(roll->frames().back()->fileName(), u"Summer_002.tif"_s);
        QCOMPARE(intake.status(), u"Added Summer_002.tif (from scan 7.tif)"_s);
        intake.store.capture().stopWatching();
    }

    // The open roll's folder watched: a new scan there comes in through the
    // watch, with the look it carries on, and only once, also while the
    // watch's test of the scan takes its time.
    void aWatchedRollFolderTakesItsScansThroughTheWatch() {
        Intake intake;
        const auto roll = intake.open(u"Flatbed"_s, {u"scan 1.tif"_s});
        intake.store.capture().watch(roll->folder(), false, false);
        QVERIFY(intake.store.capture().watching());
        // Held before the file is written, so the engine can't finish opening the scan until the
        // latch is released.
        intake.fixture.engine.openLatch().hold();
        QVERIFY(StoreFixture::writeTinyTiff(roll->folder() + u"/scan 2.tif"_s));
        // Each round gives real time for the system's file notices and moves the virtual clock,
        // which would otherwise stand still.
        const auto run = [&](int rounds) {
            for (int i = 0; i < rounds; ++i) {
                QTest::qWait(20);
                intake.fixture.clock.advance(250);
            }
        };
        // 16 rounds make 4000 ms of virtual time, yet the frame may not appear while the scan's
        // test is still held.
        run(16);
        QCOMPARE(roll->frames().size(), std::size_t{1});
        // Released before the wait, as a job held at the latch can't finish. The 8 further rounds
        // give the watch, or a second way in, time to add the scan again; the count must stay at
        // 2.
        intake.fixture.engine.openLatch().release();
        intake.fixture.jobs.waitForIdle();
        run(8);
        intake.fixture.jobs.waitForIdle();
        QCOMPARE(roll->frames().size(), std::size_t{2});
        QCOMPARE(roll->frames().back()->fileName(), u"scan 2.tif"_s);
        QVERIFY(intake.statuses.contains(u"Added scan 2.tif"_s));
        // The carried look settled once the frame's type was known.
        QVERIFY(roll->frames().back()->settingsConfirmed());
        intake.store.capture().stopWatching();
    }
};

#include "support/TestMain.h"
TEST_MAIN(CaptureIntakeTest)
#include "CaptureIntakeTest.moc"
