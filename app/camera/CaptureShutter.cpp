// The capture manager's shutter: whether a capture may be fired, firing it
// to the computer over the link or to the camera's card with a watchdog,
// and storing the files of a capture to the computer in the capture roll,
// or in "Unsaved Captures" when the roll cannot take them.

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

#include "app/camera/CameraSide.h"
#include "app/camera/CaptureManager.h"
#include "app/services/Preferences.h"
#include "app/services/Trouble.h"

using namespace Qt::StringLiterals;

namespace {

// How long a capture to the card may take to show up as a card file.
constexpr Clock::Duration cardWatchdog = std::chrono::seconds(10);

// InitiateCaptureRecInMedia: no change of focus mode, store on the card.
constexpr std::uint16_t opCaptureInMedia = 0x9207;
constexpr std::uint32_t keepFocusMode = 0xFFFFFFFF;
constexpr std::uint32_t toCard = 0;

const QString capturingText = u"Capturing\u2026"_s;

bool isJpeg(const QString& extension) {
    const QString lower = extension.toLower();
    return lower == u"jpg" || lower == u"jpeg";
}

}  // namespace

// One capture to the computer: its files in the link's order, the next to store.
struct CaptureManager::Shot {
    std::vector<PTPLink::CapturedFile> files;
    // Advanced before a file is stored, so a file that fails is not tried again by storeNext().
    std::size_t next = 0;
    // The text of a failure that lost a picture; shown once the shot ends.
    std::optional<QString> lost;
    // After a lost picture the rest go straight to "Unsaved Captures".
    bool keepOnly = false;
};

Clock& CaptureManager::timers() {
    return parts_.timers ? *parts_.timers : *ownTimers_;
}

QDateTime CaptureManager::wallNow() const {
    return parts_.wallClock ? parts_.wallClock() : QDateTime::currentDateTimeUtc();
}

QString CaptureManager::unsavedFolder() const {
    if (!parts_.unsavedFolder.isEmpty())
        return parts_.unsavedFolder;
    return Preferences::defaultLibrary() + u"/Unsaved Captures"_s;
}

bool CaptureManager::canCapture() const {
    if (directCapture_)
        return false;
    if (state_.kind != CameraState::Kind::connected)
        return false;
    // A capture over the link does not wait for the card: with "computer" chosen it is allowed
    // while readingCard_ is 40, whereas a capture to the card is refused until readingCard_ is
    // none.
    if (saveTo_ == SaveTo::computer && hasLink_)
        return true;
    return state_.canTrigger && !readingCard_;
}

void CaptureManager::capture() {
    Q_ASSERT(QThread::currentThread() == thread());
    // "Computer" without a link falls through to the card, so a camera that takes no PTP commands
    // can still be fired when it can be triggered.
    if (saveTo_ == SaveTo::computer && hasLink_ && canCapture()) {
        captureToComputer();
        return;
    }
    if (!camera_ || !canCapture())
        return;
    captureToCard();
}

void CaptureManager::captureToCard() {
    awaitingCapture_ = true;
    const Clock::Duration fired = timers().now();
    // The firing time also identifies the capture for its watchdog below.
    captureRequested_ = fired;
    setStatus(capturingText);
    if (hasLink_) {
        // A linked camera is fired with its own command, so no driver capture
        // path runs and none of the driver's settings is written.
        runOnLink([](PTPLink& link) { (void)link.send(opCaptureInMedia, {keepFocusMode, toCard}); });
    } else {
        // Neither way of firing looks at its result, so a trigger that failed shows up through the
        // watchdog's message.
        worker_->post([side = side_] { (void)side->backend->trigger(); });
    }
    // Only the latest capture's watchdog can report.
    timers().schedule(cardWatchdog, [self = QPointer<CaptureManager>(this), fired] {
        // Captures fired at 100 s and 104 s: the first watchdog wakes at 110 s, finds 104 and
        // stays silent; the second reports at 114 s, unless captureRequested_ has been cleared or
        // changed by then.
        if (!self || self->captureRequested_ != fired)
            return;
        self->captureRequested_.reset();
        self->awaitingCapture_ = false;
        self->setStatus(
            u"The camera didn't send a picture. Check that it can take one (focus, a card with space, or shooting "
            u"without a card allowed) and press Capture Frame again."_s);
    });
}

QString CaptureManager::captureFailedText(const QString& error) {
    // A full disk is recognised from the error text first, because the general advice about cable
    // and camera would not help there.
    if (Trouble::diskFull(error))
        return u"Capture didn't work: the disk is full, so the picture couldn't be saved. Free some space on it, "
               u"then capture again."_s;
    return u"Capture didn't work: "_s + error +
           u". Check the cable and that the camera is on and not busy (menus, playback), then capture again. If "
           u"this camera can't save to the computer, set Save To: Camera Card."_s;
}

void CaptureManager::captureToComputer() {
    // Asked before the camera fires, so that no picture is taken without a roll. The actual place
    // is requested per file in storeNext(), and by then the roll may have closed.
    if (!hasDestination || !hasDestination()) {
        setStatus(u"Open or create a roll to capture into."_s);
        return;
    }
    // Blocks further captures until the shot is over. Each way out has to clear it: a job that was
    // not posted, an ended session, a failed transfer, and shotEnded().
    directCapture_ = true;
    setStatus(capturingText);
    const std::uint64_t session = session_;
    const bool posted = runOnLink([side = side_, session](PTPLink& link) {
        auto files = link.captureToComputer();
        side->deliver([session, files = std::move(files)](CaptureManager& manager) mutable {
            if (session != manager.session_) {
                manager.directCapture_ = false;
                return;
            }
            if (!files) {
                manager.setStatus(captureFailedText(files.error().description()));
                manager.directCapture_ = false;
                return;
            }
            // A RAW + JPEG shot stores only the RAW file; a JPEG-only shot its JPEG.
            auto shot = std::make_shared<Shot>();
            // For a.NEF with a.JPG, only a.NEF is moved into the shot. If nothing was moved, every
            // file is a JPEG and the list is still intact, so it can be taken whole. A name
            // without a usable extension counts as NEF and is kept.
            for (PTPLink::CapturedFile& file : *files) {
                if (!isJpeg(cameraExtension(file.name)))
                    shot->files.push_back(std::move(file));
            }
            if (shot->files.empty())
                shot->files = std::move(*files);
            manager.storeNext(shot);
        });
    });
    if (!posted)
        directCapture_ = false;
}

// "DCIM/DSC_1.JPG" gives "JPG" with its case kept; "DSC_1" and "DSC_1.a-b" give "NEF". Both kinds
// of slash are cut off first, so a dot in a folder name is not mistaken for the extension's.
QString CaptureManager::cameraExtension(const QString& name) {
    static const QRegularExpression allowed(u"^[A-Za-z0-9]{1,8}$"_s);
    const QString last = name.section(u'/', -1).section(u'\\', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot < 0)
        return u"NEF"_s;
    const QString extension = last.mid(dot + 1);
    return allowed.match(extension).hasMatch() ? extension : u"NEF"_s;
}

void CaptureManager::storeNext(const std::shared_ptr<Shot>& shot) {
    // The shot is stored one file at a time: the paths below lead back here when their file is
    // done, and the last return ends the shot.
    if (shot->next >= shot->files.size()) {
        shotEnded(shot);
        return;
    }
    const PTPLink::CapturedFile& file = shot->files[shot->next++];
    if (shot->keepOnly) {
        keepShotFile(shot, file.data, file.name, std::nullopt);
        return;
    }
    // Asked only for a file that is meant for the roll, because the store reserves a name each
    // time it hands one out.
    const std::optional<Destination> place = destination ? destination() : std::nullopt;
    if (!place) {
        keepShotFile(shot, file.data, file.name, std::nullopt);
        return;
    }
    const QString url = QDir(place->folder).filePath(place->name + u'.' + cameraExtension(file.name));
    // The write runs on the worker to keep the GUI thread free; data and names are copied into the
    // job, and shot travels along to continue the sequence.
    worker_->post([side = side_, data = file.data, name = file.name, url, shot] {
        auto written = FileCopy::writeNew(data, url);
        side->deliver([written = std::move(written), data, name, url, shot](CaptureManager& manager) {
            if (!written) {
                // The roll could not take the file, so the same data goes to the unsaved folder,
                // with the reason for the status line.
                manager.keepShotFile(shot, data, name, written.error().description);
                return;
            }
            if (!manager.onNewFile) {
                manager.storeNext(shot);
                return;
            }
            // The next file waits for the receiver to call this. Until it does, directCapture_
            // stays set and the shutter stays blocked. The guarded pointer covers a call that
            // comes after the manager is gone.
            manager.onNewFile(url, [self = QPointer<CaptureManager>(&manager), shot] {
                if (self)
                    self->storeNext(shot);
            });
        });
    });
}

void CaptureManager::keepShotFile(const std::shared_ptr<Shot>& shot, const QByteArray& data, const QString& name,
                                  const std::optional<QString>& rollFailure) {
    // The folder and time are read here, on the GUI thread, because parts_ belongs to the manager;
    // the job then needs only its copies and the static keepUnsaved().
    const QString folder = unsavedFolder();
    const QDateTime now = wallNow();
    worker_->post([side = side_, data, name, folder, now, rollFailure, shot] {
        auto kept = keepUnsaved(data, name, folder, now);
        side->deliver([kept = std::move(kept), folder, rollFailure, shot](CaptureManager& manager) {
            if (!kept) {
                // This picture is lost; the rest of the shot is still kept.
                shot->lost = captureFailedText(kept.error().description);
                shot->keepOnly = true;
                manager.setStatus(*shot->lost);
                manager.storeNext(shot);
                return;
            }
            const QString shown = QDir::toNativeSeparators(folder);
            if (rollFailure)
                manager.setStatus(u"The picture couldn't be saved in the roll ("_s + *rollFailure +
                                  u"), so it was kept in "_s + shown +
                                  u". Move it into the roll's folder when you can."_s);
            else
                manager.setStatus(u"The roll to capture into closed, so the picture was kept in "_s + shown + u"."_s);
            // Set after the status, which clears the item when its text changes. If two files of a
            // shot give the same text, the item ends up at the later file.
            manager.setStatusItem(*kept);
            manager.storeNext(shot);
        });
    });
}

void CaptureManager::shotEnded(const std::shared_ptr<Shot>& shot) {
    // Files kept after the lost one may have replaced the status, so the failure is put back as
    // the final word.
    if (shot->lost)
        setStatus(*shot->lost);
    directCapture_ = false;
}

std::expected<QString, FileCopy::Failure> CaptureManager::keepUnsaved(const QByteArray& data,
                                                                     const QString& cameraName,
                                                                     const QString& folder, const QDateTime& now) {
    std::error_code made;
    // With an error code nothing is thrown, and a folder that already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made)
        return std::unexpected(FileCopy::Failure{false, QString::fromLocal8Bit(made.message())});
    // Hyphens replace the colons of the time, which some file systems do not allow in names.
    const QString stamp = now.toUTC().toString(u"yyyy-MM-dd'T'HH-mm-ss"_s);
    const QString extension = cameraExtension(cameraName);
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name =
            u"capture "_s + stamp + (n == 1 ? QString() : u' ' + QString::number(n)) + u'.' + extension;
        const QString url = dir.filePath(name);
        // exists() follows links and is false for a link whose target is missing, so links are
        // tested separately; such a name counts as taken.
        if (QFileInfo::exists(url) || QFileInfo(url).isSymLink())
            continue;
        auto written = FileCopy::writeNew(data, url);
        if (written)
            return url;
        // A name can be claimed between the test above and the write. Then the next number is
        // tried; another failure, such as a full disk, would repeat for each name and ends the
        // loop.
        if (!written.error().taken)
            return std::unexpected(written.error());
    }
}
