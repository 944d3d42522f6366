// The capture manager's card side: following the reading of the card after
// a session opens, telling new shots from files that were there already,
// downloading new shots into the capture roll under the names the store
// hands out, and holding a JPEG back for a moment in case its RAW twin
// follows.

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include "app/camera/CameraSide.h"
#include "app/camera/CaptureManager.h"
#include "app/services/Trouble.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t freshLimit = 4;  // more fresh files at once, with no capture asked for: old files
constexpr Clock::Duration recentRequest = std::chrono::seconds(60);
constexpr qint64 newShotAge = 600;  // seconds either side of now
constexpr Clock::Duration jpegHold = std::chrono::seconds(2);
// Between two looks for card events; each look itself waits up to 200 ms on
// the camera worker.
constexpr Clock::Duration cardPollInterval = std::chrono::milliseconds(250);
constexpr int cardEventWait = 200;  // milliseconds
// While live view streams, a look only takes the events already there, so
// that the next live frame is not held up.
constexpr int liveCardEventWait = 10;  // milliseconds

bool isJpegName(const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == u"jpg" || suffix == u"jpeg";
}

}  // namespace

void CaptureManager::cardProgress(std::uint64_t session, int percent) {
    if (session != session_ || !camera_ || !readingCard_)
        return;
    const int shown = std::clamp(percent, 0, 99);
    setReadingCard(shown);
    setStatus(u"Reading the camera's card ("_s + QString::number(shown) + u"%)\u2026"_s);
}

void CaptureManager::scheduleCardPoll() {
    if (cardPollScheduled_)
        return;
    cardPollScheduled_ = true;
    timers().schedule(cardPollInterval, [self = QPointer<CaptureManager>(this)] {
        if (!self)
            return;
        self->cardPollScheduled_ = false;
        self->pollCardEvents();
    });
}

void CaptureManager::pollCardEvents() {
    if (!camera_ || !worker_ || state_.kind != CameraState::Kind::connected)
        return;  // a new session starts polling again when it is ready
    // The camera's events are left to the link while it captures to the
    // computer. Live view takes no events, so new shots on the card are
    // still looked for between its frames (each look and each frame is a
    // job of its own on the worker).
    if (cardPollPending_ || readingCard_ || directCapture_) {
        scheduleCardPoll();
        return;
    }
    cardPollPending_ = true;
    const std::uint64_t session = session_;
    const int wait = liveViewOn_ ? liveCardEventWait : cardEventWait;
    worker_->post([side = side_, session, wait] {
        auto added = side->backend->addedFiles(wait);
        side->deliver([session, added = std::move(added)](CaptureManager& manager) {
            manager.cardPollPending_ = false;
            if (session != manager.session_)
                return;
            if (added && !added->empty())
                manager.cardFilesAdded(*added);
            else if (!added && added.error().kind != CameraFailure::Kind::other && manager.tookFailure(added.error()))
                return;
            manager.scheduleCardPoll();
        });
    });
}

void CaptureManager::cardFilesAdded(const std::vector<CardFile>& files) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (readingCard_ || directCapture_) {
        for (const CardFile& file : files) {
            if (!file.name.isEmpty())
                knownItems_.insert(file.name);
        }
        return;
    }
    std::vector<CardFile> fresh;
    QSet<QString> seen;
    for (const CardFile& file : files) {
        if (knownItems_.contains(file.name) || seen.contains(file.name))
            continue;
        seen.insert(file.name);
        fresh.push_back(file);
    }
    if (fresh.size() > freshLimit && !captureRequested_) {
        for (const CardFile& file : fresh)
            knownItems_.insert(file.name);
        setStatus(QString::number(fresh.size()) + u" files appeared on the camera's card; only new shots are imported."_s);
        return;
    }
    const bool recent = captureRequested_ && timers().now() - *captureRequested_ < recentRequest;
    const QDateTime now = wallNow();
    std::vector<CardFile> taken;
    for (const CardFile& file : fresh) {
        if (recent || (file.created && qAbs(file.created->secsTo(now)) < newShotAge))
            taken.push_back(file);
    }
    for (const CardFile& file : fresh)
        knownItems_.insert(file.name);
    std::vector<CardFile> held;
    if (!taken.empty()) {
        captureRequested_.reset();
        for (const CardFile& file : taken) {
            if (isJpegName(file.name))
                held.push_back(file);
            else
                download(file);
        }
    }
    awaitingCapture_ = false;
    if (!held.empty()) {
        heldJpegs_.insert(heldJpegs_.end(), held.begin(), held.end());
        timers().schedule(jpegHold, [self = QPointer<CaptureManager>(this)] {
            if (self)
                self->releaseHeldJpegs();
        });
    }
}

void CaptureManager::releaseHeldJpegs() {
    std::vector<CardFile> held;
    held.swap(heldJpegs_);
    const QStringList known(knownItems_.begin(), knownItems_.end());
    for (const CardFile& file : held) {
        if (!FolderWatch::hasRawTwin(file.name, known))
            download(file);
    }
}

void CaptureManager::download(const CardFile& file) {
    const std::optional<Destination> place = destination ? destination() : std::nullopt;
    if (!place) {
        setStatus(u"New shot "_s + file.name + u" not imported: open or create a roll to capture into."_s);
        return;
    }
    const QString saved = place->name + u'.' + cameraExtension(file.name);
    setStatus(u"Downloading "_s + saved + u"\u2026"_s);
    if (!camera_ || !worker_)
        return;
    const QString path = QDir(place->folder).filePath(saved);
    worker_->post([side = side_, file, path] {
        const auto result = side->backend->download(file, path);
        std::optional<CameraFailure> failure;
        if (!result)
            failure = result.error();
        side->deliver([name = file.name, path, failure](CaptureManager& manager) {
            manager.downloaded(name, path, failure);
        });
    });
}

void CaptureManager::downloaded(const QString&, const QString& path, const std::optional<CameraFailure>& failure) {
    if (failure) {
        if (Trouble::diskFull(failure->message))
            setStatus(u"The picture couldn't be copied from the camera: the disk is full. Free some space; the "
                      u"picture is still on the camera's card."_s);
        else
            setStatus(u"The picture couldn't be copied from the camera ("_s + failure->message +
                      u"). It's still on the camera's card: check the cable, or copy it from the card later."_s);
        return;
    }
    if (onNewFile)
        onNewFile(path, {});
}
