/*
 * Drives a capture manager against a scripted camera layer and checks how it finds, opens, holds
 * and loses a camera, what its status line says meanwhile, how the save-to choice is stored, and
 * what goes out on shutting down. A test scripts devices, abilities or failures on the fake
 * backend and then polls, which makes the manager look at the device list and react. The worker
 * normally runs inline and its results come back as posted events, so `settleSession` has to run
 * before the state is read. A failure has to be scripted before the poll that opens the camera.
 * The fakes' mutexes matter once the worker has a thread of its own, as in the last test.
 */
#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include "app/camera/CaptureManager.h"
#include "app/camera/DeviceBrowser.h"
#include "app/camera/FakeCameraBackend.h"
#include "app/camera/FakeClock.h"
#include "app/camera/FakeNikon.h"
#include "app/camera/PtpLink.h"
#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;

namespace {

using State = CaptureManager::CameraState;
using Kind = State::Kind;

// Shown both when the held camera is unplugged and when a listed one turns out to be missing on
// opening.
const QString disconnected =
    u"The camera was disconnected. Check the USB cable and that the camera is on: it reconnects by itself."_s;
// The sentence after the first colon is the failure's own message, as the test scripts it; the
// manager adds the words around it.
const QString claimedText =
    u"Couldn't open the camera: Could not claim the USB device. If another app (a file manager showing the camera, "
    u"or another tethering program) is using it, quit that app and plug the camera in again."_s;

// The ports differ, so both devices can be attached together: the backend's tables and the
// removals go by port, not by name.
const CameraDevice z9{u"usb:001,005"_s, u"Nikon Z 9"_s, 0x04B0};
const CameraDevice canon{u"usb:001,006"_s, u"Canon EOS R5"_s, 0x04A9};

// Delivers the worker's queued results (the worker runs inline).
void settleSession() {
    // Repeated a fixed number of times, so that a result whose handling queues another is followed
    // through as well.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::sendPostedEvents();
}

// A manager on a scripted camera layer, browsing, with the history of its
// status line.
struct SessionRig {
    FakeNikon nikon;  // outlives the manager that talks to it
    // Not owned: the manager takes the backend over, so this pointer is good only as long as the
    // manager lives.
    FakeCameraBackend* backend = nullptr;
    std::unique_ptr<CaptureManager> manager;
    QStringList statuses;
    std::vector<std::optional<int>> readings;

    // `setUp` works on the backend before the manager exists, so it needs no lock, and a device
    // attached there is found by the very first look.
    explicit SessionRig(CameraWorker::Mode mode = CameraWorker::Mode::inline_,
                 const std::function<void(FakeCameraBackend&)>& setUp = {}) {
        auto fake = std::make_unique<FakeCameraBackend>();
        // Taken before the unique pointer is moved into the manager's parts; afterwards `fake` is
        // empty.
        backend = fake.get();
        backend->ptp = &nikon;
        if (setUp)
            setUp(*backend);
        CaptureManager::Parts parts{std::move(fake), nullptr, mode};
        // Only the inline worker gets the virtual clock. With a worker thread the clock stays null
        // and is left to the manager.
        if (mode == CameraWorker::Mode::inline_)
            parts.clock = std::make_unique<FakeClock>();
        manager = std::make_unique<CaptureManager>(std::move(parts));
        // Connected before `start`, so the history has the first status too.
        QObject::connect(manager.get(), &CaptureManager::statusChanged, [this] { statuses << manager->status(); });
        QObject::connect(manager.get(), &CaptureManager::readingCardChanged,
                         [this] { readings.push_back(manager->readingCard()); });
        // Starting already looks for devices once, which is why the tests count one poll more than
        // they make themselves.
        manager->start();
        settleSession();
    }

    void poll() {
        manager->pollDevices();
        settleSession();
    }
    void plug(const CameraDevice& device, SessionAbilities abilities = {true, false}) {
        {
            // The inner block gives the mutex back before the poll, so that a worker needing it
            // can go ahead. In `abilities` the first value is whether the camera can be triggered,
            // the second whether it accepts PTP.
            std::lock_guard lock(backend->mutex);
            backend->abilities[device.port] = abilities;
            backend->attached.push_back(device);
        }
        poll();
    }
    void unplug(const QString& port) {
        {
            std::lock_guard lock(backend->mutex);
            // Takes only the device off the list. Scripted failures for its port stay, so a test
            // clears them itself before plugging in again.
            std::erase_if(backend->attached, [&](const CameraDevice& device) { return device.port == port; });
        }
        poll();
    }
    // An empty string stands for no camera, so it can be compared with a port directly.
    QString held() const { return manager->camera() ? manager->camera()->port : QString(); }
};

}  // namespace

class CaptureSessionTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test and each data row. The setting lives in a store shared by
    // all of them, so a value written by one would otherwise be read by the next.
    void init() { AppDefaults::store().remove(u"capture.saveTo"_s); }

    void initialState() {
        auto fake = std::make_unique<FakeCameraBackend>();
        FakeCameraBackend* backend = fake.get();
        // Built without the rig because that one calls `start`: a manager that was only
        // constructed must not have looked for devices, so the poll count stays 0.
        CaptureManager manager(CaptureManager::Parts{std::move(fake), nullptr, CameraWorker::Mode::inline_});
        QCOMPARE(manager.state(), State{});
        QCOMPARE(manager.state().kind, Kind::searching);
        QVERIFY(manager.status().isEmpty());
        QVERIFY(!manager.browsing());
        QVERIFY(!manager.canCapture());
        QCOMPARE(manager.saveTo(), CaptureManager::SaveTo::computer);
        QCOMPARE(backend->polls, 0);
    }

    void startTwiceMakesOneBrowser() {
        SessionRig rig;
        // The rig has started the manager once already. A second browser would show as an extra
        // poll here, or as two for the single one below.
        rig.manager->start();
        settleSession();
        QVERIFY(rig.manager->browsing());
        QCOMPARE(rig.backend->polls, 1);
        rig.poll();
        QCOMPARE(rig.backend->polls, 2);
    }

    void browserChanges() {
        DeviceBrowser browser;
        const CameraDevice a{u"usb:001,002"_s, u"A"_s, 1};
        const CameraDevice b{u"usb:001,003"_s, u"B"_s, 2};
        // `update` takes the whole list as it is now and returns the difference from the last one:
        // {a, b} after nothing adds both, {b} after that removes a. Devices come back whole when
        // added, but only by port when removed.
        auto changes = browser.update({a, b});
        QCOMPARE(changes.added, (std::vector{a, b}));
        QVERIFY(changes.removed.empty());
        changes = browser.update({b});
        QVERIFY(changes.added.empty());
        QCOMPARE(changes.removed, std::vector{a.port});
        // A device reported missing is removed at once and stays away while listed.
        QVERIFY(browser.forget(b.port));
        // A forgotten device that is still listed is not announced. It has to be missing from one
        // list, which reports no second removal, before the next list can add it anew.
        QVERIFY(browser.update({b}).added.empty());
        QVERIFY(browser.update({}).removed.empty());
        QCOMPARE(browser.update({b}).added, std::vector{b});
    }

    void phonesAreNeverHeld_data() {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");
        // The vendor id decides when there is one, whatever the name says. The name counts only
        // when the id is 0, and then in any case and anywhere in the text.
        QTest::newRow("apple id, camera name") << 0x05AC << u"Nikon Z 9"_s << false;
        QTest::newRow("no id, my IPHONE") << 0 << u"my IPHONE"_s << false;
        QTest::newRow("no id, iPad Pro") << 0 << u"iPad Pro"_s << false;
        QTest::newRow("no id, iPod") << 0 << u"iPod touch"_s << false;
        // The reverse of the first row: a phone's name doesn't matter when the id belongs to
        // another maker.
        QTest::newRow("other id, iPhone name") << 0x04B0 << u"iPhone"_s << true;
        QTest::newRow("no id, camera") << 0 << u"Z 6"_s << true;
    }

    void phonesAreNeverHeld() {
        QFETCH(int, vendor);
        QFETCH(QString, name);
        QFETCH(bool, held);
        const CameraDevice device{u"usb:002,003"_s, name, static_cast<std::uint16_t>(vendor)};
        QCOMPARE(CaptureManager::isAppleDevice(device), !held);
        SessionRig rig;
        rig.plug(device);
        QCOMPARE(rig.manager->camera().has_value(), held);
        QCOMPARE(rig.manager->state().kind, held ? Kind::connected : Kind::searching);
        // A device that isn't held isn't opened either, not even for a short look.
        QCOMPARE(rig.backend->opened.size(), std::size_t(held ? 1 : 0));
    }

    void openingANikon() {
        SessionRig rig;
        // The card's listing has to be in place before the camera is plugged in, since it is read
        // during opening.
        rig.backend->cards[z9.port] = {{u"/store_00010001/DCIM/100NZ9"_s, u"DSC_0001.NEF"_s},
                                       {u"/store_00010001/DCIM/100NZ9"_s, u"DSC_0002.NEF"_s}};
        rig.plug(z9, {true, true});
        QCOMPARE(rig.statuses, (QStringList{u"Opening Nikon Z 9…"_s, u"Ready"_s}));
        QCOMPARE(rig.manager->state(), (State{Kind::connected, u"Nikon Z 9"_s, true}));
        // The count of items read starts at 0 and is cleared once the listing is complete. An
        // empty value therefore means that no card is being read.
        QCOMPARE(rig.readings, (std::vector<std::optional<int>>{0, std::nullopt}));
        QVERIFY(rig.manager->hasLink());
        QVERIFY(rig.manager->isZ9());
        QVERIFY(!rig.manager->cardOnly());
        QVERIFY(rig.manager->canCapture());
        // Items are known by file name alone, without the folder.
        QCOMPARE(rig.manager->knownItems(), (QSet<QString>{u"DSC_0001.NEF"_s, u"DSC_0002.NEF"_s}));

        // The link is new: its first command carries 0x4001.
        QVERIFY(rig.manager->runOnLink([](PTPLink& link) { (void)link.send(0x1004); }));
        // Checked without settling: with the inline worker the command has gone out by the time
        // `runOnLink` returns.
        QCOMPARE(rig.nikon.received.size(), std::size_t(1));
        QCOMPARE(rig.nikon.received.at(0).transaction, std::uint32_t(0x4001));
    }

    void linkOrCardOnly_data() {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("acceptsPtp");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("z9");
        // A link needs both the maker's id and a camera that accepts PTP. The model flag needs the
        // link as well as the name, which may be written with or without the space and in
        // capitals.
        QTest::newRow("NIKON Z 9") << 0x04B0 << u"NIKON Z 9"_s << true << true << true;
        QTest::newRow("Nikon Z9") << 0x04B0 << u"Nikon Z9"_s << true << true << true;
        QTest::newRow("NIKON Z 8") << 0x04B0 << u"NIKON Z 8"_s << true << true << false;
        // The right name and id, but no PTP: the camera is still held, for its card only, and
        // doesn't count as the model.
        QTest::newRow("Nikon without PTP") << 0x04B0 << u"Nikon Z 9"_s << false << false << false;
        // The name alone isn't enough: with another maker's id there is no link, even though PTP
        // is accepted.
        QTest::newRow("other maker named Z9") << 0x04A9 << u"Z9"_s << true << false << false;
    }

    void linkOrCardOnly() {
        QFETCH(int, vendor);
        QFETCH(QString, name);
        QFETCH(bool, acceptsPtp);
        QFETCH(bool, link);
        QFETCH(bool, z9);
        SessionRig rig;
        rig.plug({u"usb:003,004"_s, name, static_cast<std::uint16_t>(vendor)}, {true, acceptsPtp});
        QCOMPARE(rig.manager->hasLink(), link);
        QCOMPARE(rig.manager->cardOnly(), !link);
        QCOMPARE(rig.manager->isZ9(), z9);
        // Returns false when there is no link, so a caller can tell that its function wasn't run.
        QCOMPARE(rig.manager->runOnLink([](PTPLink&) {}), link);
    }

    void namelessCamera() {
        SessionRig rig;
        rig.plug({u"usb:001,009"_s, QString(), 0x1234}, {false, false});
        QCOMPARE(rig.statuses.value(0), u"Opening camera…"_s);
        // A camera that can't be triggered still counts as connected; the last field of the state
        // carries the difference, and `canCapture` follows it.
        QCOMPARE(rig.manager->state(), (State{Kind::connected, u"Camera"_s, false}));
        QCOMPARE(rig.manager->status(), u"This camera can't be triggered from this computer. Use a watched folder."_s);
        QVERIFY(rig.manager->cardOnly());
        QVERIFY(!rig.manager->canCapture());
    }

    void secondCameraWaitsUntilAnnouncedAgain() {
        SessionRig rig;
        rig.plug(z9);
        // Announced while another camera is held, so it is passed over and not opened. The browser
        // has now reported it and won't again as long as it stays listed.
        rig.plug(canon);
        QCOMPARE(rig.held(), z9.port);
        QCOMPARE(rig.backend->opened, std::vector{z9.port});

        rig.unplug(z9.port);
        QCOMPARE(rig.manager->state().kind, Kind::searching);
        QCOMPARE(rig.manager->status(), disconnected);
        // The second camera is still plugged in, but a further look brings no news of it, so the
        // manager keeps searching.
        rig.poll();
        QVERIFY(!rig.manager->camera());

        // Only leaving the list and coming back makes it new, and then it is opened as usual.
        rig.unplug(canon.port);
        rig.plug(canon);
        QCOMPARE(rig.held(), canon.port);
        QCOMPARE(rig.manager->state(), (State{Kind::connected, canon.name, true}));
    }

    void failedLookIsNoRemoval() {
        SessionRig rig;
        rig.plug(z9);
        // A look that fails gives no list at all. Taking it for an empty one would drop a working
        // camera.
        rig.backend->browseFailure = CameraFailure{CameraFailure::Kind::other, u"I/O problem"_s};
        rig.poll();
        QCOMPARE(rig.held(), z9.port);
        QCOMPARE(rig.manager->status(), u"Ready"_s);
        rig.backend->browseFailure.reset();
        rig.poll();  // the next pass still knows the camera
        QCOMPARE(rig.backend->opened.size(), std::size_t(1));
        // One poll from starting, one from plugging in, the failed one and the one after it.
        QCOMPARE(rig.backend->polls, 4);
    }

    void removal() {
        SessionRig rig;
        rig.plug(z9, {true, true});
        rig.plug(canon);
        rig.unplug(canon.port);  // not the held camera: nothing changes
        QCOMPARE(rig.manager->status(), u"Ready"_s);
        QVERIFY(rig.manager->hasLink());

        // Switched on so that the removal has something to reset: an unplugged camera can't be
        // left marked as showing live view.
        rig.manager->setLiveViewOn(true);
        rig.unplug(z9.port);
        QCOMPARE(rig.manager->state(), (State{Kind::searching, {}, false}));
        QCOMPARE(rig.manager->status(), disconnected);
        QVERIFY(!rig.manager->camera());
        QVERIFY(!rig.manager->hasLink());
        QVERIFY(!rig.manager->isZ9());
        QVERIFY(!rig.manager->cardOnly());
        QVERIFY(!rig.manager->liveViewOn());
        QVERIFY(rig.manager->knownItems().isEmpty());
        // Only the held camera had a session to close; the other one was never opened.
        QCOMPARE(rig.backend->closes, 1);
    }

    void refusedAccessAndTryAgain() {
        SessionRig rig;
        // Scripted for the port before plugging in, so the refusal comes from opening itself.
        rig.backend->openFailures[z9.port] = {CameraFailure::Kind::accessDenied, u"Permission denied"_s};
        rig.plug(z9, {true, true});
        QCOMPARE(rig.manager->state(), (State{Kind::notAuthorized, {}, false}));
        QVERIFY(rig.manager->status().isEmpty());
        QCOMPARE(rig.statuses, (QStringList{u"Opening Nikon Z 9…"_s, QString()}));
        // The refused camera stays held, since Try Again needs to know which one to open.
        QCOMPARE(rig.held(), z9.port);
        QVERIFY(!rig.manager->hasLink());
        QCOMPARE(rig.manager->readingCard(), std::nullopt);

        // Still listed: not announced again, so not opened again.
        rig.poll();
        QCOMPARE(rig.backend->opened.size(), std::size_t(1));

        // Cleared before the retry, which opens the held camera directly and doesn't wait for the
        // browser to announce it.
        rig.backend->openFailures.clear();
        rig.statuses.clear();
        rig.manager->tryAgain();
        settleSession();
        QCOMPARE(rig.statuses, (QStringList{u"Opening Nikon Z 9…"_s, u"Ready"_s}));
        QCOMPARE(rig.manager->state(), (State{Kind::connected, z9.name, true}));
        QVERIFY(rig.manager->hasLink());

        // Try Again does nothing in any other state.
        rig.manager->tryAgain();
        settleSession();
        // Still 2, the refused opening and the good one: the last Try Again found the camera
        // connected and opened nothing.
        QCOMPARE(rig.backend->opened.size(), std::size_t(2));
    }

    void refusedLater() {
        SessionRig rig;
        // Opening succeeds here and the refusal comes from listing the card, so a link may already
        // have been set up and has to be dropped.
        rig.backend->listFailure = CameraFailure{CameraFailure::Kind::accessDenied, u"Permission denied"_s};
        rig.plug(z9, {true, true});
        QCOMPARE(rig.manager->state().kind, Kind::notAuthorized);
        QVERIFY(!rig.manager->hasLink());
        QVERIFY(rig.manager->isZ9());  // kept for Try Again
        QCOMPARE(rig.held(), z9.port);
    }

    void cameraClaimedByAnotherProgram() {
        SessionRig rig;
        rig.backend->openFailures[z9.port] = {CameraFailure::Kind::claimed, u"Could not claim the USB device"_s};
        rig.plug(z9, {true, true});
        QCOMPARE(rig.manager->status(), claimedText);
        // Unlike a refusal, this leaves the state connected, though unable to capture, and the
        // advice stands in the status line.
        QCOMPARE(rig.manager->state(), (State{Kind::connected, z9.name, false}));
        QCOMPARE(rig.manager->readingCard(), std::nullopt);
        QCOMPARE(rig.held(), z9.port);
        QVERIFY(!rig.manager->hasLink());
        // Not opened again until plugged in again.
        rig.poll();
        QCOMPARE(rig.backend->opened.size(), std::size_t(1));
        // The camera has to leave the list for a new announcement. The failure is cleared in
        // between, so the second opening can succeed.
        rig.unplug(z9.port);
        rig.backend->openFailures.clear();
        rig.plug(z9, {true, true});
        QCOMPARE(rig.manager->status(), u"Ready"_s);
    }

    void cameraErrorAfterOpening() {
        SessionRig rig;
        // The same kind of failure as in the test before, but after opening, where the advice
        // about other programs gives way to a short message with the failure's own text.
        rig.backend->listFailure = CameraFailure{CameraFailure::Kind::claimed, u"Could not claim the USB device"_s};
        rig.plug(canon);
        QCOMPARE(rig.manager->status(), u"Camera error: Could not claim the USB device"_s);
        QCOMPARE(rig.manager->state(), (State{Kind::connected, canon.name, false}));
    }

    void cameraMissingOnOpen() {
        SessionRig rig;
        rig.backend->openFailures[z9.port] = {CameraFailure::Kind::gone, u"Could not find the requested device"_s};
        rig.plug(z9);
        QCOMPARE(rig.manager->state().kind, Kind::searching);
        QCOMPARE(rig.manager->status(), disconnected);
        // The device is still on the backend's list, so without being forgotten it would be opened
        // again on every poll, failing each time.
        rig.poll();  // the stale path is not announced again
        QCOMPARE(rig.backend->opened.size(), std::size_t(1));
        rig.backend->openFailures.clear();
        // Clears the mark on the stale path, so that plugging in announces the camera again.
        rig.unplug(z9.port);
        rig.plug(z9);
        QCOMPARE(rig.held(), z9.port);
        QCOMPARE(rig.manager->status(), u"Ready"_s);
    }

    void statusItem() {
        SessionRig rig;
        rig.manager->setStatus(u"Saved"_s);
        rig.manager->setStatusItem(u"/photos/a.NEF"_s);
        // The same text again leaves the item in place; only a different text clears it. An item
        // therefore has to be set after the status it belongs to.
        rig.manager->setStatus(u"Saved"_s);
        QCOMPARE(rig.manager->statusItem(), u"/photos/a.NEF"_s);
        rig.manager->setStatus(u"Saved again"_s);
        QVERIFY(rig.manager->statusItem().isEmpty());
    }

    void saveToReadsCardOnlyForCard_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("card");
        // Only the exact lower-case word means the card. Other spellings, an empty value and no
        // value at all fall back to the computer.
        QTest::newRow("card") << QVariant(u"card"_s) << true;
        QTest::newRow("Card") << QVariant(u"Card"_s) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("computer") << QVariant(u"computer"_s) << false;
        QTest::newRow("absent") << QVariant() << false;
    }

    void saveToReadsCardOnlyForCard() {
        QFETCH(QVariant, stored);
        QFETCH(bool, card);
        // An invalid value stands for no entry, so nothing is stored; `init` has already removed
        // what was there.
        if (stored.isValid())
            AppDefaults::store().setValue(u"capture.saveTo"_s, stored);
        CaptureManager manager;
        QCOMPARE(manager.saveTo(), card ? CaptureManager::SaveTo::card : CaptureManager::SaveTo::computer);
        QCOMPARE(AppDefaults::store().value(u"capture.saveTo"_s), stored);  // reading writes nothing
    }

    void saveToIsWrittenEveryTime() {
        CaptureManager manager;
        int changes = 0;
        connect(&manager, &CaptureManager::saveToChanged, [&] { ++changes; });
        // The choice equals the current one, so no change is signalled, but it is written all the
        // same: from then on the store has an entry instead of relying on the fallback.
        manager.setSaveTo(CaptureManager::SaveTo::computer);
        QCOMPARE(AppDefaults::store().value(u"capture.saveTo"_s).toString(), u"computer"_s);
        QCOMPARE(changes, 0);
        manager.setSaveTo(CaptureManager::SaveTo::card);
        QCOMPARE(AppDefaults::store().value(u"capture.saveTo"_s).toString(), u"card"_s);
        QCOMPARE(changes, 1);
    }

    void shutDownEndsLiveView() {
        SessionRig rig;
        rig.plug(z9, {true, true});
        rig.manager->shutDown();  // live view off: nothing is sent
        QVERIFY(rig.nikon.received.empty());

        rig.manager->setLiveViewOn(true);
        rig.manager->shutDown();
        QVERIFY(!rig.manager->liveViewOn());
        // The two commands have to go out in this order, the first with one parameter and two zero
        // bytes as data, the second without data.
        QCOMPARE(rig.nikon.codes(), (std::vector<std::uint16_t>{0x1016, 0x9202}));
        QCOMPARE(rig.nikon.received.at(0).params, std::vector<std::uint32_t>{0xD1BD});
        QCOMPARE(rig.nikon.received.at(0).data, std::optional(QByteArray(2, '\0')));
        QVERIFY(!rig.nikon.received.at(1).data);
        QCOMPARE(rig.manager->state().kind, Kind::connected);  // the session stays
    }

    void shutDownWithoutLinkSendsNothing() {
        SessionRig rig;
        rig.plug(canon, {true, false});
        // The flag can be on without a link. There is nothing to send the commands over then, and
        // shutting down has to cope with that.
        rig.manager->setLiveViewOn(true);
        rig.manager->shutDown();
        QVERIFY(rig.nikon.received.empty());
    }

    void shutDownCancelsABusyWorker() {
        // The camera worker on its own thread, busy in a wait that only a
        // cancellation ends: the quit commands still go out.
        SessionRig rig(CameraWorker::Mode::thread, [](FakeCameraBackend& backend) {
            // Set before the worker thread exists, so its first look finds the camera without a
            // later poll.
            backend.abilities[z9.port] = {true, true};
            backend.attached.push_back(z9);
        });
        {
            std::lock_guard lock(rig.nikon.mutex);
            rig.nikon.busyReadies = -1;
        }
        // The worker's results arrive in their own time, so this keeps handling events until the
        // status is reached or the wait runs out.
        QTRY_VERIFY(rig.manager->status() == u"Ready"_s);
        QVERIFY(rig.manager->hasLink());
        std::atomic<bool> ended{false};
        std::optional<PTPLink::PTPError> waitError;
        // The function runs on the worker's thread and writes to locals of this test by reference,
        // so the test may not return before it has ended.
        rig.manager->runOnLink([&](PTPLink& link) {
            const auto ready = link.waitReady(3600);
            if (!ready)
                waitError = ready.error();
            // Set last: once the test sees `ended`, the write to `waitError` is complete and can
            // be read without a lock.
            ended = true;
        });
        // Gives `shutDown` commands to send. With live view off it sends none, and the check at
        // the end would have nothing to find.
        rig.manager->setLiveViewOn(true);
        rig.manager->shutDown();
        QTRY_VERIFY(ended);
        QVERIFY(waitError && waitError->kind == PTPLink::PTPError::Kind::cancelled);
        const auto lastCode = [&] {
            // Locked for each reading, as the worker may still be adding commands.
            std::lock_guard lock(rig.nikon.mutex);
            return rig.nikon.received.back().code;
        };
        // Tried repeatedly, since the quit commands may go out only after the cancelled wait has
        // returned.
        QTRY_COMPARE(lastCode(), std::uint16_t(0x9202));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(CaptureSessionTest)
#include "CaptureSessionTest.moc"
