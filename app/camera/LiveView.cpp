// The capture manager's live view of a Nikon Z 9: the start attempts, the
// frame loop with its limits, the positive of each frame (made on the camera
// worker, one frame at a time), magnification by the camera or by a software
// crop, and moving the camera's focus area.
//
// Each step is one job on the camera worker; its result comes back to the
// GUI thread, which pauses on the timers' clock before the next step. A run
// belongs to one session number: a run of an earlier session can never
// switch a newer one off.

#include <algorithm>
#include <cmath>

#include <QPointer>
#include <QThread>

#include "app/camera/CameraSide.h"
#include "app/camera/CaptureManager.h"
#include "app/camera/PtpCodes.h"

using namespace Qt::StringLiterals;

namespace {

using namespace PtpCodes;

// With the pause between attempts, a camera that never gets ready is given up after ten tries.
constexpr int startAttempts = 10;
constexpr double readyLimit = 5;  // seconds per attempt
// Misses in a row that are tolerated; the next one ends the run.
constexpr int missLimit = 200;
constexpr int positiveEdge = 1280;
constexpr Clock::Duration attemptPause = std::chrono::seconds(2);
constexpr Clock::Duration framePause = std::chrono::milliseconds(30);
constexpr Clock::Duration capturePause = std::chrono::milliseconds(100);

// The width handed to setMagnification() for a zoom factor. Zoom 1 and any unlisted factor give 0,
// the same value that stopping live view sends.
std::uint16_t shownWidth(int zoom) {
    switch (zoom) {
        case 2:
            return 1024;
        case 4:
            return 512;
        case 8:
            return 256;
        default:
            return 0;
    }
}

// The software window of `factor` around `center`, kept inside the frame.
QRectF zoomWindow(std::optional<QPointF> center, int factor) {
    // With factor 4 and a centre at (0.95, 0.5), the side is 0.25 and x would be 0.825; it is held
    // at 0.75 so the window ends at the frame's edge, and y is 0.375. Without a centre the middle
    // of the frame is used. The factor must not be 0.
    const double d = 1.0 / factor;
    const QPointF c = center.value_or(QPointF(0.5, 0.5));
    const double x = std::min(1 - d, std::max(c.x() - d / 2, 0.0));
    const double y = std::min(1 - d, std::max(c.y() - d / 2, 0.0));
    return QRectF(x, y, d, d);
}

// The outcome of one start attempt.
enum class StartOutcome { started, notReady };

// A processed frame.
struct ShownFrame {
    QImage image;
    std::optional<LivePositive::Tables> tables;
    bool cameraZoomed = false;
    // The focus area as fractions of the part of the sensor that the frame shows.
    std::optional<QRectF> focusRel;
    // The software crop as fractions of the frame; the full unit square when nothing was cropped.
    std::optional<QRectF> window;
    // The part shown in the camera's own coordinates, which moveFocus() needs to map a point back.
    std::optional<QRectF> shown;
};

// What GetLiveViewImage gave.
struct FrameOutcome {
    std::optional<ShownFrame> frame;  // a picture
    bool restarted = false;           // the camera had left live view and was started again
    std::uint16_t code = 0;           // the answer's code (a miss without a frame)
};

// What the frame job needs to know of the GUI side, read when it is posted.
struct FrameWish {
    // These are copies, so the worker never reads the manager's members while the GUI thread
    // changes them.
    bool showsNegative = false;
    CorvelCore::FilmType film = CorvelCore::FilmType::colorNegative;
    int zoom = 1;
    std::optional<LivePositive::Tables> tables;
};

ShownFrame process(const PTPLink::LiveFrame& frame, const FrameWish& wish) {
    ShownFrame out;
    // Magnification is judged from the frame itself, not from the request: the camera magnifies
    // when the shown part is narrower than the whole.
    out.cameraZoomed = frame.whole && frame.shown && frame.whole->width() > frame.shown->width();
    // A frame the camera has already magnified must not be cropped a second time.
    const int zoom = out.cameraZoomed ? 1 : wish.zoom;
    if (frame.shown && frame.focus && frame.shown->width() > 0 && frame.shown->height() > 0) {
        const QRectF& s = *frame.shown;
        const QRectF& f = *frame.focus;
        // For a shown part at (1000, 1000) sized 4000x2000 and a focus area at (2800, 1900) sized
        // 400x200, this gives (0.45, 0.45, 0.1, 0.1). The check above keeps an empty shown part
        // from dividing by zero.
        out.focusRel = QRectF((f.x() - s.x()) / s.width(), (f.y() - s.y()) / s.height(), f.width() / s.width(),
                              f.height() / s.height());
    }
    std::optional<QPointF> center;
    if (out.focusRel)
        center = out.focusRel->center();
    QImage image = frame.image;
    if (!wish.showsNegative) {
        // A magnified frame holds only a detail, and measuring that would shift the tones, so it
        // takes the tables kept from the last unmagnified frame. Other frames are measured afresh.
        const auto reuse = out.cameraZoomed ? wish.tables : std::nullopt;
        // If no positive can be made, the frame is shown as it came.
        if (auto positive = LivePositive::render(frame.image, wish.film, positiveEdge, reuse)) {
            image = std::move(positive->image);
            out.tables = std::move(positive->tables);
        }
    }
    // The crop comes after the positive, so the tables are measured on the whole frame and not on
    // the window.
    auto [shownImage, window] = CaptureManager::zoomed(image, center, zoom);
    out.image = std::move(shownImage);
    out.window = window;
    out.shown = frame.shown;
    return out;
}

}  // namespace

// One run of live view: its session number, whether it was cancelled, the
// attempts made, the misses in a row, and the pending pause.
struct CaptureManager::LiveRun {
    int session = 0;
    bool cancelled = false;
    int attempts = 0;
    int misses = 0;
    std::optional<Clock::WaitId> pause;
};

void CaptureManager::setWantsLiveView(bool wants) {
    if (wants != wantsLiveView_) {
        wantsLiveView_ = wants;
        emit wantsLiveViewChanged();
    }
    // This runs even when the wish hasn't changed, so asking again for live view starts a new run
    // after the last one ended by itself.
    if (wants)
        startLiveView();
    else
        stopLiveView();
}

void CaptureManager::startLiveView() {
    Q_ASSERT(QThread::currentThread() == thread());
    if (!hasLink_ || !isZ9_ || liveViewOn_)
        return;
    auto run = std::make_shared<LiveRun>();
    // The new number comes first: from here on an older run fails the session comparison and can't
    // change the status or the switch.
    run->session = ++liveSession_;
    // Must be on before liveAttempt(), which returns at once when live view is off.
    setLiveViewOn(true);
    setStatus(u"Starting live view\u2026"_s);
    // Clears liveRun_, so it has to come before the new run is stored there.
    endLiveRun();
    liveRun_ = run;
    liveAttempt(run);
}

void CaptureManager::endLiveRun() {
    if (!liveRun_)
        return;
    // A job already on the worker can't be called back; this flag makes its delivered result do
    // nothing.
    liveRun_->cancelled = true;
    if (liveRun_->pause)
        timers().cancel(*liveRun_->pause);
    liveRun_.reset();
}

void CaptureManager::stopLiveView() {
    if (!liveViewOn_)
        return;
    // Switched off before anything is posted. The zoom and the measured tables are kept, and
    // liveStarted() applies the zoom again on the next start.
    setLiveViewOn(false);
    endLiveRun();
    setLiveFrame({});
    setCameraMagnifies(false);
    setStatus({});
    // Both results are ignored: the GUI side is already off, whatever the camera answers.
    runOnLink([](PTPLink& link) {
        (void)link.setMagnification(0);
        (void)link.send(opEndLiveView);
    });
}

// Resumes the run with `next` after the pause. The callback holds the manager weakly and the run
// strongly, so it may fire after the manager is gone and then does nothing more.
void CaptureManager::livePause(const std::shared_ptr<LiveRun>& run, Clock::Duration pause,
                               void (CaptureManager::*next)(const std::shared_ptr<LiveRun>&)) {
    run->pause = timers().schedule(pause, [self = QPointer<CaptureManager>(this), run, next] {
        // The wait is over, so its id is forgotten before `next` runs; otherwise endLiveRun()
        // would cancel a wait that has already fired.
        run->pause.reset();
        if (self && !run->cancelled)
            ((*self).*next)(run);
    });
}

void CaptureManager::liveAttempt(const std::shared_ptr<LiveRun>& run) {
    if (run->cancelled || !liveViewOn_)
        return;  // the run is over; a newer run has its own attempts
    // The count goes up below before each job is posted, so this is reached after ten failed
    // attempts.
    if (run->attempts >= startAttempts) {
        if (run->session == liveSession_) {
            setStatus(u"The camera didn't start live view. Check that it isn't busy (menus, playback) and try again."_s);
            setLiveViewOn(false);
        }
        return;
    }
    ++run->attempts;
    const bool posted = runOnLink([side = side_, run](PTPLink& link) {
        auto outcome = [&]() -> PTPLink::Result<StartOutcome> {
            auto started = link.send(opStartLiveView);
            if (!started)
                return std::unexpected(started.error());
            // A busy answer isn't a refusal: the job goes on to wait for the camera to become
            // ready. Any other code counts as not ready and leads to another attempt.
            if (started->code != responseOk && started->code != responseBusy)
                return StartOutcome::notReady;
            auto ready = link.waitReady(readyLimit);
            if (!ready)
                return std::unexpected(ready.error());
            if (!*ready)
                return StartOutcome::notReady;
            (void)link.send(opSetDevicePropValue, {propLiveViewImageSize}, QByteArray(1, '\x03'));
            (void)link.setMagnification(0);
            return StartOutcome::started;
        }();
        // The result is judged on the GUI thread: a link error ends the run at once, while a
        // camera that isn't ready gets a pause and another attempt.
        side->deliver([run, outcome](CaptureManager& manager) {
            if (run->cancelled)
                return;
            if (!outcome)
                manager.liveStopped(run, outcome.error());
            else if (*outcome == StartOutcome::started)
                manager.liveStarted(run);
            else
                manager.livePause(run, attemptPause, &CaptureManager::liveAttempt);
        });
    });
    // Without a job no result will be delivered, so the run has to be ended here.
    if (!posted)
        liveEnded(run);
}

void CaptureManager::liveStarted(const std::shared_ptr<LiveRun>& run) {
    if (!liveViewOn_) {
        liveEnded(run);
        return;
    }
    setStatus(u"Live view"_s);
    // The start job has just set the magnification to 0, so a zoom chosen earlier must be sent
    // again.
    if (liveZoom_ != 1)
        applyZoom();
    run->misses = 0;
    liveNext(run);
}

void CaptureManager::liveNext(const std::shared_ptr<LiveRun>& run) {
    if (run->cancelled || !liveViewOn_) {
        liveEnded(run);
        return;
    }
    // During a direct capture no frame is asked for; the run looks again every 100 ms and doesn't
    // count this as a miss.
    if (directCapture_) {
        livePause(run, capturePause, &CaptureManager::liveNext);
        return;
    }
    FrameWish wish;
    wish.showsNegative = liveShowsNegative_;
    // liveFilm is an optional callback; without one the frame is treated as a colour negative.
    wish.film = liveFilm ? liveFilm() : CorvelCore::FilmType::colorNegative;
    wish.zoom = liveZoom_;
    wish.tables = liveTables_;
    const bool posted = runOnLink([side = side_, run, wish](PTPLink& link) {
        auto outcome = [&]() -> PTPLink::Result<FrameOutcome> {
            auto answer = link.send(opGetLiveViewImage);
            if (!answer)
                return std::unexpected(answer.error());
            FrameOutcome out;
            out.code = answer->code;
            if (answer->code == responseOk) {
                const QImage image = PTPLink::jpeg(answer->data);
                // An unreadable picture leaves the frame empty and counts as a miss, although the
                // answer's code was OK.
                if (!image.isNull())
                    out.frame = process(PTPLink::frame(image, answer->data), wish);
            } else if (answer->code == notInLiveView) {
                // Restarting in the same job saves the run from going through the start attempts
                // again. It doesn't count as a miss, but doesn't reset the count either.
                auto restarted = link.startLiveView();
                if (!restarted)
                    return std::unexpected(restarted.error());
                out.restarted = true;
            }
            return out;
        }();
        side->deliver([run, outcome = std::move(outcome)](CaptureManager& manager) {
            if (run->cancelled)
                return;
            if (!outcome) {
                manager.liveStopped(run, outcome.error());
                return;
            }
            if (outcome->frame) {
                const ShownFrame& shown = *outcome->frame;
                // Tables from a magnified frame are not kept, so the stored ones always describe
                // an unmagnified view. Frames shown as negatives bring none and leave the stored
                // ones alone.
                if (!shown.cameraZoomed && shown.tables)
                    manager.liveTables_ = shown.tables;
                if (!manager.liveViewOn_) {
                    manager.liveEnded(run);
                    return;
                }
                // Left empty while the camera magnifies, because moveFocus() uses it to undo a
                // software crop and there is none then.
                manager.focusInFrame_ = shown.cameraZoomed ? std::nullopt : shown.focusRel;
                manager.shownOnSensor_ = shown.shown;
                manager.setCameraMagnifies(shown.cameraZoomed);
                manager.setLiveFrame(shown.image);
                std::optional<QRectF> focus;
                if (shown.cameraZoomed) {
                    const double w = shown.image.width();
                    const double h = std::max(shown.image.height(), 1);
                    // The height is scaled by the aspect ratio to make the mark square on screen:
                    // in a 1200x800 image it is 0.06 wide and 0.09 high, 72 pixels each way.
                    focus = QRectF(0.47, 0.47, 0.06, 0.06 * w / h);
                } else if (shown.focusRel && shown.window) {
                    const QRectF& f = *shown.focusRel;
                    const QRectF& w = *shown.window;
                    // Moves the focus area from frame fractions to window fractions. An area of
                    // (0.45, 0.45, 0.1, 0.1) in the window (0.25, 0.25, 0.5, 0.5) becomes (0.4,
                    // 0.4, 0.2, 0.2).
                    focus = QRectF((f.x() - w.x()) / w.width(), (f.y() - w.y()) / w.height(), f.width() / w.width(),
                                   f.height() / w.height());
                }
                manager.setLiveFocus(focus);
                run->misses = 0;
            } else if (!outcome->restarted) {
                // 200 misses in a row pass; the 201st stops the run and reports its own answer
                // code.
                if (run->misses + 1 > missLimit) {
                    manager.liveStopped(run, PTPLink::PTPError{PTPLink::PTPError::Kind::refused, outcome->code, {}});
                    return;
                }
                ++run->misses;
            }
            // The next frame is scheduled only once this one has been handled, so a slow camera or
            // positive lowers the frame rate instead of piling up jobs.
            manager.livePause(run, framePause, &CaptureManager::liveNext);
        });
    });
    if (!posted)
        liveEnded(run);
}

void CaptureManager::liveStopped(const std::shared_ptr<LiveRun>& run, const PTPLink::PTPError& error) {
    // The status is set before liveEnded(), which switches live view off and would make this
    // condition fail.
    if (liveViewOn_ && run->session == liveSession_)
        setStatus(u"Live view stopped: "_s + error.description());
    liveEnded(run);
}

void CaptureManager::liveEnded(const std::shared_ptr<LiveRun>& run) {
    if (run->session == liveSession_ && liveViewOn_)
        setLiveViewOn(false);
    // liveRun_ may already hold a newer run, which must stay in place.
    if (liveRun_ == run)
        liveRun_.reset();
}

void CaptureManager::setLiveZoom(int zoom) {
    if (zoom == liveZoom_)
        return;
    liveZoom_ = zoom;
    emit liveZoomChanged();
    applyZoom();
}

void CaptureManager::applyZoom() {
    const std::uint16_t width = shownWidth(liveZoom_);
    runOnLink([side = side_, width](PTPLink& link) {
        const bool accepted = link.setMagnification(width);
        // When the camera refuses, the software crop takes over by itself: process() crops each
        // frame that doesn't arrive magnified.
        if (!accepted && width != 0)
            side->deliver([](CaptureManager& manager) { manager.setCameraMagnifies(false); });
    });
}

void CaptureManager::moveFocus(QPointF point) {
    if (!hasLink_ || !shownOnSensor_)
        return;
    QPointF p = point;
    // The point is a fraction of the picture on screen. Under a software crop it is first mapped
    // to the whole frame: at zoom 2 with the focus in the middle, (0.5, 0.2) becomes (0.5, 0.35).
    // A frame magnified by the camera needs no such step, since shownOnSensor_ is already the
    // magnified part.
    if (!cameraMagnifies_ && liveZoom_ >= 2 && focusInFrame_) {
        const QRectF window = zoomWindow(focusInFrame_->center(), liveZoom_);
        p = QPointF(window.x() + p.x() * window.width(), window.y() + p.y() * window.height());
    }
    const QRectF& sensor = *shownOnSensor_;
    const QPointF target(sensor.x() + sensor.width() * p.x(), sensor.y() + sensor.height() * p.y());
    runOnLink([target](PTPLink& link) { link.moveFocusArea(target); });
}

std::pair<QImage, QRectF> CaptureManager::zoomed(const QImage& image, std::optional<QPointF> center, int factor) {
    if (factor < 2)
        return {image, QRectF(0, 0, 1, 1)};
    const QRectF window = zoomWindow(center, factor);
    const double w = image.width();
    const double h = image.height();
    // The integral rectangle around the window in pixels.
    const QRectF pixels(window.x() * w, window.y() * h, window.width() * w, window.height() * h);
    // Rounds outwards so that partly covered pixels are kept. QRect's corner points are inclusive,
    // hence the -1: a window from 333.5 to 583.5 takes columns 333 to 583.
    const QRect crop = QRect(QPoint(static_cast<int>(std::floor(pixels.left())), static_cast<int>(std::floor(pixels.top()))),
                             QPoint(static_cast<int>(std::ceil(pixels.right())) - 1,
                                    static_cast<int>(std::ceil(pixels.bottom())) - 1))
                           .intersected(image.rect());
    if (crop.isEmpty())
        return {image, window};
    return {image.copy(crop), window};
}

void CaptureManager::setLiveShowsNegative(bool negative) {
    if (negative == liveShowsNegative_)
        return;
    // Takes effect with the next frame job, which copies the flag when it is posted.
    liveShowsNegative_ = negative;
    emit liveShowsNegativeChanged();
}

void CaptureManager::setLiveFrame(const QImage& frame) {
    if (frame.isNull() && liveFrame_.isNull())
        return;
    // The cache key tells whether both share the same image data; pixels aren't compared.
    if (!frame.isNull() && frame.cacheKey() == liveFrame_.cacheKey())
        return;
    liveFrame_ = frame;
    emit liveFrameChanged();
}

void CaptureManager::setLiveFocus(const std::optional<QRectF>& focus) {
    if (focus == liveFocus_)
        return;
    liveFocus_ = focus;
    emit liveFocusChanged();
}

void CaptureManager::setCameraMagnifies(bool on) {
    if (on == cameraMagnifies_)
        return;
    cameraMagnifies_ = on;
    emit cameraMagnifiesChanged();
}
