/*
 * Holds one camera at a time on the GUI thread and drives it through jobs posted to a worker.
 * start() builds the shared side_ that those jobs capture, then a timer runs pollDevices(), whose
 * result leads through devicesChanged() to openSession() or deviceRemoved(). Opening reports back
 * in steps, sessionOpened(), cardProgress() and cameraReady(), or as a failure, each carrying the
 * session number it was started with. Setters store a value and emit its signal. The last part
 * forwards watched-folder calls to a FolderWatch once there is one.
 */
#include "app/camera/CaptureManager.h"

#include <mutex>

#include <QSettings>
#include <QThread>
#include <QTimer>

#include "app/camera/CameraSide.h"
#include "app/camera/CaptureClock.h"
#include "app/camera/DeviceBrowser.h"
#include "app/camera/GphotoBackend.h"
#include "app/camera/PtpLink.h"
#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;

namespace {

const QString saveToKey = u"capture.saveTo"_s;

// Seconds each quit command may take.
constexpr double quitCommandWait = 0.6;
constexpr int browseInterval = 1000;  // milliseconds

QString openFailedText(const QString& error) {
    return u"Couldn't open the camera: "_s + error +
           u". If another app (a file manager showing the camera, or another tethering program) is using it, "
           u"quit that app and plug the camera in again."_s;
}

}  // namespace

CaptureManager::CaptureManager(QObject* parent) : CaptureManager(Parts{}, parent) {}

CaptureManager::CaptureManager(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    // Exactly one of parts_.timers and ownTimers_ is set from here on, which is what timers()
    // relies on when it dereferences one of them.
    if (!parts_.timers)
        ownTimers_ = std::make_unique<SystemClock>();
    saveTo_ = AppDefaults::store().value(saveToKey).toString() == u"card" ? SaveTo::card : SaveTo::computer;
}

CaptureManager::~CaptureManager() {
    if (side_) {
        // Jobs share side_ and may still be finishing on the worker, so the pointer back to this
        // object is cleared under its mutex before the worker is destroyed.
        std::lock_guard lock(side_->receiverMutex);
        side_->receiver = nullptr;
    }
    worker_.reset();  // cancels what still runs
}

void CaptureManager::start() {
    Q_ASSERT(QThread::currentThread() == thread());
    if (side_)
        return;
    // The worker comes first because the backend and the default clock both take its cancel check.
    // side_ is assigned once it is complete, since a non-null side_ is what marks browsing as
    // started.
    worker_ = std::make_unique<CameraWorker>(parts_.worker);
    auto side = std::make_shared<CameraSide>();
    side->backend = parts_.backend ? std::move(parts_.backend) : std::make_unique<GphotoBackend>();
    side->backend->setCancelCheck(worker_->cancelCheck());
    side->clock = parts_.clock ? std::move(parts_.clock) : std::make_unique<SteadyCaptureClock>(worker_->cancelCheck());
    side->receiver = this;
    side_ = std::move(side);

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(browseInterval);
    connect(pollTimer_, &QTimer::timeout, this, &CaptureManager::pollDevices);
    pollTimer_->start();
    pollDevices();
}

void CaptureManager::pollDevices() {
    Q_ASSERT(QThread::currentThread() == thread());
    // At most one pass is queued. While the worker is busy, for example reading a card for several
    // seconds, the timer's ticks are dropped instead of piling up; both outcomes of the pass clear
    // the flag.
    if (!side_ || pollPending_)
        return;
    pollPending_ = true;
    worker_->post([side = side_] {
        const auto attached = side->backend->devices();
        if (!attached) {
            // A failed look is not a removal: the next pass looks again.
            side->deliver([](CaptureManager& manager) { manager.pollPending_ = false; });
            return;
        }
        const auto changes = side->browser.update(*attached);
        side->deliver([changes](CaptureManager& manager) {
            manager.pollPending_ = false;
            manager.devicesChanged(changes.removed, changes.added);
        });
    });
}

void CaptureManager::devicesChanged(const std::vector<QString>& removed, const std::vector<CameraDevice>& added) {
    // Removals go first: when one pass reports a camera gone from its old port and present on a
    // new one, the held camera must be released before deviceAdded() looks, or the new one would
    // be ignored.
    for (const QString& port : removed)
        deviceRemoved(port);
    for (const CameraDevice& device : added)
        deviceAdded(device);
}

bool CaptureManager::isAppleDevice(const CameraDevice& device) {
    // A non-zero vendor id decides alone; the name is consulted only when the id is 0. A device
    // with another vendor's id is therefore accepted even if its name contains "iPhone".
    if (device.vendorId != 0)
        return device.vendorId == 0x05AC;
    for (const QStringView word : {u"iPhone", u"iPad", u"iPod"}) {
        if (device.name.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool CaptureManager::isZ9Name(const QString& name) {
    // "Z 9" becomes "Z9" and matches; "Z 9 II" becomes "Z9II" and does not.
    return name.toUpper().remove(u' ').endsWith(u"Z9");
}

QString CaptureManager::cameraName() const {
    return camera_ && !camera_->name.isEmpty() ? camera_->name : u"Camera"_s;
}

void CaptureManager::deviceAdded(const CameraDevice& device) {
    // The first camera announced while none is held; phones are never held.
    if (camera_ || isAppleDevice(device))
        return;
    camera_ = device;
    setCardOnly(false);
    openSession(device);
}

void CaptureManager::openSession(const CameraDevice& device) {
    // The new number makes results of earlier jobs stale. If session 3 is opening when access is
    // refused, session_ becomes 4 and a late result tagged 3 is dropped.
    const std::uint64_t session = ++session_;
    setState({CameraState::Kind::connected, cameraName(), false});
    setStatus(u"Opening "_s + (device.name.isEmpty() ? u"camera"_s : device.name) + u"…"_s);
    knownItems_.clear();
    setReadingCard(0);
    worker_->post([side = side_, device, session] {
        // The old link was built on the former session's transport, so it goes before the backend
        // opens again.
        side->link.reset();
        const auto opened = side->backend->open(device);
        if (!opened) {
            side->deliver([session, failure = opened.error()](CaptureManager& manager) {
                manager.sessionFailed(session, failure);
            });
            return;
        }
        PtpTransport* transport = opened->acceptsPtpCommands ? side->backend->ptpTransport() : nullptr;
        const bool linked = transport && PTPLink::isNikon(device.vendorId, device.name);
        if (linked)
            side->link = std::make_unique<PTPLink>(*transport, *side->clock, 0x4000);
        // The link is announced before the card is read, so the GUI thread can already queue link
        // jobs; they run after this job, once the listing is over.
        side->deliver([session, linked](CaptureManager& manager) { manager.sessionOpened(session, linked); });

        // The card's contents: the camera is ready once they are known.
        const auto files = side->backend->listCard([&side, session](int percent) {
            side->deliver([session, percent](CaptureManager& manager) { manager.cardProgress(session, percent); });
        });
        QStringList names;
        if (files) {
            for (const CardFile& file : *files) {
                if (!file.name.isEmpty())
                    names.push_back(file.name);
            }
        } else if (files.error().kind != CameraFailure::Kind::other) {
            // Failures of a specific kind end the job here, without cameraReady(). Kind::other
            // falls through with an empty list of names.
            side->deliver([session, failure = files.error()](CaptureManager& manager) {
                manager.deviceError(session, failure);
            });
            return;
        }
        // A card that cannot be listed leaves a camera that still tethers.
        side->deliver([session, names, canTrigger = opened->canTrigger](CaptureManager& manager) {
            manager.cameraReady(session, names, canTrigger);
        });
    });
}

// Callers must have checked that camera_ is set, because the gone case reads its port. A cancelled
// call counts as handled and changes neither state nor status.
bool CaptureManager::tookFailure(const CameraFailure& failure) {
    switch (failure.kind) {
        case CameraFailure::Kind::accessDenied:
            accessDenied();
            return true;
        case CameraFailure::Kind::gone:
            cameraGone(camera_->port);
            return true;
        case CameraFailure::Kind::cancelled:
            return true;
        case CameraFailure::Kind::claimed:
        case CameraFailure::Kind::other:
            break;
    }
    return false;
}

void CaptureManager::sessionFailed(std::uint64_t session, const CameraFailure& failure) {
    // The order of the tests matters: tookFailure() acts on the current camera, so it must run
    // only after a stale session and a missing camera are ruled out.
    if (session != session_ || !camera_ || tookFailure(failure))
        return;
    // Not opened again until the camera is plugged in again.
    setReadingCard(std::nullopt);
    // The camera stays held and the state is not notAuthorized, so neither deviceAdded() nor
    // tryAgain() opens it a second time.
    setStatus(openFailedText(failure.message));
}

void CaptureManager::sessionOpened(std::uint64_t session, bool linked) {
    if (session != session_ || !camera_)
        return;
    if (linked) {
        setHasLink(true);
        setIsZ9(isZ9Name(camera_->name));
        // Live view that was asked for before the link existed starts now.
        if (wantsLiveView_)
            startLiveView();
    } else {
        setCardOnly(true);
    }
}

void CaptureManager::cameraReady(std::uint64_t session, const QStringList& names, bool canTrigger) {
    if (session != session_ || !camera_)
        return;
    for (const QString& name : names)
        knownItems_.insert(name);
    setReadingCard(std::nullopt);
    // openSession() announced the camera with canTrigger false; this is where the real value
    // arrives, after readingCard_ has been cleared.
    setState({CameraState::Kind::connected, cameraName(), canTrigger});
    setStatus(canTrigger ? u"Ready"_s : u"This camera can't be triggered from this computer. Use a watched folder."_s);
    scheduleCardPoll();
}

void CaptureManager::deviceError(std::uint64_t session, const CameraFailure& failure) {
    if (session != session_ || !camera_ || tookFailure(failure))
        return;
    setStatus(u"Camera error: "_s + failure.message);
}

void CaptureManager::accessDenied() {
    // The camera, its card-only and Z 9 flags and its known files stay, so
    // that Try Again opens the same camera.
    ++session_;
    setReadingCard(std::nullopt);
    setLiveViewOn(false);
    endLiveRun();
    setHasLink(false);
    endSession();
    setState({CameraState::Kind::notAuthorized, {}, false});
    setStatus({});
}

void CaptureManager::cameraGone(const QString& port) {
    // The loss was noticed by a camera call and not by a browsing pass, so the browser is told to
    // drop the port too. That is posted because the browser is used on the worker.
    worker_->post([side = side_, port] { side->browser.forget(port); });
    deviceRemoved(port);
}

void CaptureManager::deviceRemoved(const QString& port) {
    // The port may be a reference into camera_ itself, as tookFailure() passes camera_->port, so
    // it must not be read once camera_ is reset below.
    if (!camera_ || camera_->port != port)
        return;
    ++session_;
    camera_.reset();
    knownItems_.clear();
    setReadingCard(std::nullopt);
    setLiveViewOn(false);
    endLiveRun();
    setHasLink(false);
    endSession();
    setIsZ9(false);
    setCardOnly(false);
    setState({CameraState::Kind::searching, {}, false});
    setStatus(u"The camera was disconnected. Check the USB cable and that the camera is on: it reconnects by itself."_s);
}

void CaptureManager::endSession() {
    // The link is dropped before the backend closes the session beneath it. Being queued, this
    // runs after jobs posted earlier and before those of a session opened later.
    worker_->post([side = side_] {
        side->link.reset();
        side->backend->close();
    });
}

void CaptureManager::tryAgain() {
    if (camera_ && state_.kind == CameraState::Kind::notAuthorized)
        openSession(*camera_);
}

void CaptureManager::shutDown() {
    Q_ASSERT(QThread::currentThread() == thread());
    if (!liveViewOn_ || !hasLink_ || !worker_)
        return;
    setLiveViewOn(false);
    endLiveRun();
    // Whatever the worker is busy with (a live-view frame, a capture) ends now.
    worker_->cancel();
    // The commands are sent one after the other, so together they hold up quitting for at most
    // about 1.2 s.
    sendNow(0x1016, {0xD1BD}, QByteArray(2, '\0'), quitCommandWait);  // no magnification
    sendNow(0x9202, {}, std::nullopt, quitCommandWait);                // end live view
}

bool CaptureManager::sendNow(std::uint16_t code, const std::vector<std::uint32_t>& params,
                             const std::optional<QByteArray>& data, double timeout) {
    if (!PTPLink::permitted(code, params))
        return false;
    // Everything is captured by value, so the job does not depend on this call's arguments if the
    // wait times out first. The camera's reply is discarded; the result is that of postAndWait().
    return worker_->postAndWait(
        [side = side_, code, params, data] {
            if (side->link)
                (void)side->link->send(code, params, data);
        },
        timeout);
}

bool CaptureManager::runOnLink(std::function<void(PTPLink&)> job) {
    if (!hasLink_ || !worker_)
        return false;
    // hasLink_ is the GUI thread's view, while side->link belongs to the worker. A session end
    // queued earlier may have removed the link by the time the job's turn comes, so it is tested
    // again there; true therefore means posted, not run.
    worker_->post([side = side_, job = std::move(job)] {
        if (side->link)
            job(*side->link);
    });
    return true;
}

void CaptureManager::setState(const CameraState& state) {
    // This and the setters below return silently on an equal value, and store a new one before
    // emitting, so that slots read the new value.
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
}

void CaptureManager::setStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    // A new text drops the item of the old one, so a caller that wants both must set the status
    // first and the item second. Setting the same text again leaves the item alone.
    setStatusItem({});
    emit statusChanged();
}

void CaptureManager::setStatusItem(const QString& path) {
    if (path == statusItem_)
        return;
    statusItem_ = path;
    emit statusItemChanged();
}

void CaptureManager::setSaveTo(SaveTo saveTo) {
    AppDefaults::store().setValue(saveToKey, saveTo == SaveTo::card ? u"card"_s : u"computer"_s);
    if (saveTo == saveTo_)
        return;
    saveTo_ = saveTo;
    emit saveToChanged();
}

void CaptureManager::setLiveViewOn(bool on) {
    if (on == liveViewOn_)
        return;
    liveViewOn_ = on;
    emit liveViewOnChanged();
}

void CaptureManager::setIsZ9(bool on) {
    if (on == isZ9_)
        return;
    isZ9_ = on;
    emit isZ9Changed();
}

void CaptureManager::setCardOnly(bool on) {
    if (on == cardOnly_)
        return;
    cardOnly_ = on;
    emit cardOnlyChanged();
}

void CaptureManager::setReadingCard(std::optional<int> percent) {
    // None and 0 differ: 0 means that reading has just begun, and canCapture() tests for presence,
    // not for the number.
    if (percent == readingCard_)
        return;
    readingCard_ = percent;
    emit readingCardChanged();
}

void CaptureManager::setHasLink(bool on) {
    if (on == hasLink_)
        return;
    hasLink_ = on;
    emit linkChanged();
}


// ---- The watched folder ------------------------------------------------------------

void CaptureManager::setWatchServices(FolderWatch::Services services) {
    // A second call replaces the watch, after which a pointer obtained earlier from watchSetting()
    // is no longer valid.
    folderWatch_ = std::make_unique<FolderWatch>(services, [this](const QString& text) { setStatus(text); });
    connect(folderWatch_.get(), &FolderWatch::watchFolderChanged, this, &CaptureManager::watchFolderChanged);
    connect(folderWatch_.get(), &FolderWatch::watchingChanged, this, &CaptureManager::watchingChanged);
    connect(folderWatch_.get(), &FolderWatch::arrivedWhileClosedChanged, this,
            &CaptureManager::arrivedWhileClosedChanged);
    folderWatch_->setReceiver([this](const QString& file, std::function<void()> done) {
        // onNewFile is looked up when a file arrives, so it can be assigned after the services.
        // With no receiver the file is reported as taken at once, so the watch is not left waiting
        // for an answer.
        if (onNewFile)
            onNewFile(file, std::move(done));
        else
            done();
    });
}

void CaptureManager::watch(const QString& folder, bool remember, bool resume) {
    if (folderWatch_)
        folderWatch_->watch(folder, remember, resume);
}

void CaptureManager::stopWatching() {
    if (folderWatch_)
        folderWatch_->stopWatching();
}

void CaptureManager::takeArrived(bool take) {
    if (folderWatch_)
        folderWatch_->takeArrived(take);
}

void CaptureManager::markSeen(const QStringList& names, const QString& folder) {
    if (folderWatch_)
        folderWatch_->markSeen(names, folder);
}

void CaptureManager::resumeWatching() {
    if (folderWatch_)
        folderWatch_->resume();
}

WatchSetting* CaptureManager::watchSetting() {
    return folderWatch_ ? &folderWatch_->setting() : nullptr;
}

std::optional<QString> CaptureManager::watchFolder() const {
    return folderWatch_ ? folderWatch_->watchFolder() : std::nullopt;
}

bool CaptureManager::watching() const {
    return folderWatch_ && folderWatch_->watching();
}

QStringList CaptureManager::arrivedWhileClosed() const {
    return folderWatch_ ? folderWatch_->arrivedWhileClosed() : QStringList();
}
