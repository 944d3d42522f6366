// Opening the current frame's scan: one decode at a time on the viewer lane,
// the latest selection decoded next, a result applied only while its frame
// is still the current one. A decode whose frame was left is asked to stop
// between its strips or rows, so the next one need not wait for it. The
// frame asked for goes before thumbnails: while it opens no thumbnail render
// starts, and a decode that waits for memory stops the thumbnail scans
// still opening (see RollStoreThumbnails.cpp).
#include <QFileInfo>
#include <QPointer>
#include <chrono>
#include <functional>
#include <utility>

#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/StopFlag.h"
#include "app/services/ThumbnailCache.h"
#include "app/services/Timing.h"

using namespace Qt::StringLiterals;

namespace {

// How often crop mode looks whether the first render has ended.
constexpr std::chrono::milliseconds renderPoll{20};
// How often a running decode, export or contact sheet is asked whether it
// waits for memory.
constexpr std::chrono::milliseconds memoryLookEvery{250};

// The name a frame's thumbnail and failure marker go by.
QString cacheID(const Frame& frame) {
    if (frame.catalogID()) return *frame.catalogID();
    return ThumbnailCache::pathID(frame.file());
}

}  // namespace

void RollStore::startDecode(const std::shared_ptr<Frame>& frame) {
    setDecoding(frame);
    setWantedDecode(nullptr);
    const QString file = frame->file();
    const ImageEngine& engine = services_.engine;
    const StopFlag stop;
    setDecodeStop(stop);
    services_.jobs.run(
        Lane::viewer, this,
        [&engine, file, stop] { return engine.open(file, false, OpenWatch{stop.get(), true}); },
        [this, frame, stop](std::expected<std::shared_ptr<const OpenedScan>, QString> result) {
            if (decodeStop_ == stop) setDecodeStop(std::nullopt);
            if (memoryLook_) services_.clock.cancel(*std::exchange(memoryLook_, std::nullopt));
            setWaitingForMemory(false);
            if (!result && stop.raised()) {
                // Stopped for another frame: no failure of this one. The
                // wanted frame is decoded next, this one again when the
                // selection came back to it.
                setDecoding(nullptr);
                if (const std::shared_ptr<Frame> wanted = wantedDecode_) startDecode(wanted);
                resumeThumbnailRuns();
                return;
            }
            if (!decodeEnded(frame)) return;  // an opened scan is released here
            if (result)
                decodeSucceeded(*frame, std::move(*result));
            else
                decodeFailed(*frame, result.error());
        });
    watchMemoryWait(stop);
}

void RollStore::watchMemoryWait(const StopFlag& stop) {
    setMemoryLook(services_.clock.schedule(memoryLookEvery, [store = QPointer<RollStore>(this), stop] {
        if (!store) return;
        store->setMemoryLook(std::nullopt);
        if (store->decodeStop_ != stop) return;
        store->setWaitingForMemory(store->services_.engine.frameWaitsForMemory());
        if (store->waitingForMemory()) store->giveWayToTheFrame();
        store->watchMemoryWait(stop);
    }));
}

void RollStore::stopUnwantedDecode() {
    if (decodeStop_ && decoding_ && decoding_ != wantedDecode_)
        decodeStop_->raise();
}

void RollStore::watchWorkMemory(StopFlag stop, std::function<bool()> current, std::function<void(bool waiting)> seen) {
    services_.clock.schedule(memoryLookEvery, [store = QPointer<RollStore>(this), stop = std::move(stop),
                                               current = std::move(current), seen = std::move(seen)]() mutable {
        if (!store || !current())
            return;
        seen(!stop.raised() && store->services_.engine.waitsForMemory(stop.get()));
        store->watchWorkMemory(std::move(stop), std::move(current), std::move(seen));
    });
}

bool RollStore::decodeEnded(const std::shared_ptr<Frame>& frame) {
    setDecoding(nullptr);
    const std::shared_ptr<Frame> current = this->frame();
    if (const std::shared_ptr<Frame> wanted = wantedDecode_) {
        if (wanted == frame && current == frame)
            setWantedDecode(nullptr);
        else
            startDecode(wanted);
    }
    resumeThumbnailRuns();
    return current && current == frame;
}

void RollStore::decodeFailed(Frame& frame, const QString& sentence) {
    setLoading(false);
    if (!after_.isNull()) setAfter({});
    if (!before_.isNull()) setBefore({});
    if (!histogram_.empty()) setHistogram({});
    frame.setUnreadable(sentence);
    services_.jobs.run(
        Lane::utility, this,
        [sentence, id = cacheID(frame), file = frame.file()] { ThumbnailCache::storeFailure(sentence, id, file); },
        [](const std::expected<void, QString>&) {});
}

void RollStore::decodeSucceeded(Frame& frame, std::shared_ptr<const OpenedScan> opened) {
    Timing::line(u"scan opened: "_s + QFileInfo(frame.file()).fileName());
    // Held here too: what runs below may move the selection on.
    const std::shared_ptr<const OpenedScan> scan = opened;
    setScan(std::move(opened));
    setInfo(scan->info());
    if (frame.unreadable()) {
        frame.setUnreadable(std::nullopt);
        ThumbnailCache::clearFailure(cacheID(frame));
    }
    const std::optional<CorvelCore::Orientation> own = info_ ? std::optional(info_->orientation) : std::nullopt;
    if (!frame.settingsConfirmed()) {
        takeOrientation(own, frame);
        takeGuess(scan->guessFilm(), frame);
        if (roll_ && roll_ != guessingRoll_) applyRollVote(roll_, false);
        disarmEyedropperIfUnusable();
    }
    if (frame.earlyEdits() && !frame.earlyEdits()->known()) {
        takeOwnAfterEarlyEdits(frame.guess().value_or(scan->guessFilm()), own, frame);
        // Over an unsure guess the roll's vote wins, as for a frame left
        // alone.
        if (roll_ && roll_ != guessingRoll_) applyRollVote(roll_, false);
        disarmEyedropperIfUnusable();
    }
    finishLook(frame);
    render();
    if (cropMode_) loadCropBoxAfterRender();
}

void RollStore::loadCropBoxAfterRender() {
    if (!renderTask_) {
        loadCropBox();
        return;
    }
    services_.clock.schedule(renderPoll, [store = QPointer<RollStore>(this)] {
        if (store) store->loadCropBoxAfterRender();
    });
}

std::shared_ptr<Frame> RollStore::openFrame(const Frame& frame) const {
    if (!roll_) return nullptr;
    const FrameList& frames = roll_->frames();
    for (const std::shared_ptr<Frame>& candidate : frames)
        if (candidate.get() == &frame) return candidate;
    if (!frame.catalogID()) return nullptr;
    for (const std::shared_ptr<Frame>& candidate : frames)
        if (candidate->catalogID() == frame.catalogID()) return candidate;
    return nullptr;
}
