/*
 * Performs the measuring steps of a scripted run as coroutines on the run's clock. `perform` picks
 * the step: harness steps are handed to a callable from the parts, the watch folder goes straight
 * to the capture manager, and the other steps have a private method here. Those methods start
 * something on the store, sleep and look again until a condition holds or a count of looks runs
 * out, and then usually print a line. Running out is not an error in itself, so the run goes on to
 * its next step. The store is shared and may change during any sleep, which is why rolls, frames
 * and camera state are read afresh after waking.
 */
#include "app/scripted/MeasureRunSteps.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <utility>

#include <QFile>

#include "app/camera/CaptureManager.h"
#include "app/document/FolderPaths.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/scripted/Harnesses.h"
#include "app/scripted/ReportLines.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Then-open: a poll every 0.25 s, at most 120 of them.
constexpr auto thenOpenPeriod = 250ms;
// With the period above this allows 120 × 0.25 s = 30 s of sleep for each folder, not for the
// whole list.
constexpr int thenOpenPolls = 120;
// The camera: a look every 0.5 s to the deadline; a Z 9's first live frame
// gets 40 turns of 0.25 s; then a pause of 1.5 s before the line.
constexpr auto cameraPeriod = 500ms;
constexpr int liveFrameTurns = 40;
constexpr auto liveFramePeriod = 250ms;
constexpr auto cameraSettle = 1500ms;
// Auto tone: a look every 0.1 s, at most 40; then a pause of 1 s.
constexpr auto autoTonePeriod = 100ms;
constexpr int autoToneSleeps = 40;
constexpr auto afterAutoTone = 1s;
// The wait for frames: a look every 0.25 s, at most 480; then 1 s.
constexpr auto framesPeriod = 250ms;
constexpr int framesSleeps = 480;
// How often the cue of "--wait-for" is looked for, and for at most how long.
constexpr auto waitForPeriod = 100ms;
constexpr int waitForSleeps = 1200;
constexpr auto afterFrames = 1s;

// An unreadable frame counts as ready because it may not get a thumbnail; otherwise one bad file
// would hold every wait to its limit.
bool ready(const Frame& frame) { return !frame.thumbnail().isNull() || frame.unreadable().has_value(); }

}  // namespace

MeasureRunSteps::MeasureRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

// The options a step dereferences must be set before it is performed; `RunDriver::given` tests
// just that, so a caller that skips it has to check for itself. A harness may be absent, and its
// step then ends at once without a line.
RunTask<> MeasureRunSteps::perform(Step step) {
    const LaunchOptions& o = parts_.options;
    const Harnesses& h = parts_.harnesses;
    RunContext& run = parts_.run;
    RollStore& store = parts_.store;
    switch (step) {
    case Step::filmTypeTest:
        if (h.filmTypeTest)
            co_await h.filmTypeTest(run, store, *o.filmTypeTest);
        break;
    // Both steps run the same harness with the same arguments. They differ only in their place in
    // the run, which the driver decides.
    case Step::trainingTestAlone:
    case Step::trainingTest:
        if (h.lessonTest)
            co_await h.lessonTest(run, store, parts_.layout);
        break;
    case Step::thenOpen:
        co_await thenOpen();
        break;
    // Nothing is awaited here: the step is over once the call returns, and later steps run with
    // the watch set up.
    case Step::watch:
        store.capture().watch(*o.watch, false, false);
        break;
    case Step::waitCamera:
        co_await waitCamera();
        break;
    case Step::selfTest:
        if (h.selfCheck)
            co_await h.selfCheck(run, store);
        break;
    case Step::dustSelfTest:
        if (h.dustTool)
            co_await h.dustTool(run, store);
        break;
    case Step::trainingShots:
        if (h.lessonShots)
            co_await h.lessonShots(run, store, *o.trainingShots);
        break;
    case Step::panelsTest:
        if (h.panelsTest)
            co_await h.panelsTest(run, parts_.layout, o.mode);
        break;
    case Step::paneShots:
        if (h.paneShots)
            co_await h.paneShots(run, parts_.layout, o.mode, *o.paneShots);
        break;
    case Step::autoTone:
        co_await autoTone();
        break;
    case Step::bench:
        if (h.bench)
            co_await h.bench(run, store);
        break;
    case Step::waitFrames:
        co_await waitFrames();
        break;
    case Step::waitFor:
        co_await waitFor();
        break;
    default:
        break;
    }
}

// ---- Then-open ----------------------------------------------------------------------

RunTask<> MeasureRunSteps::thenOpen() {
    // Each folder goes through the same round: name the roll being left, switch, poll with a
    // status line per look, then give a verdict. A failed verdict does not stop the loop, so the
    // remaining folders are still measured.
    const LaunchOptions& o = parts_.options;
    RollStore& store = parts_.store;
    RunContext& run = parts_.run;
    for (const QString& folder : o.thenOpen) {
        ReportLines::print(u"THEN-OPEN from "_s + ReportLines::oneLine(rollName()));
        // The analysis is started on the roll about to be left and is not awaited, so the switch
        // is measured with that work possibly still going on.
        if (o.analyzeFirst && folder == o.thenOpen.first()) {
            store.analyzeRoll();
            ReportLines::print(u"THEN-OPEN Analyze Roll started on "_s + ReportLines::oneLine(rollName()));
        }

        // A known roll is shown again, also under a path written otherwise.
        const RollList rolls = store.rolls();
        const auto known = std::ranges::find_if(rolls, [&folder](const std::shared_ptr<Roll>& roll) {
            return FolderPaths::sameFolder(roll->folder(), folder);
        });
        // `known` points into the local copy `rolls`, so it stays valid even if showing the roll
        // changes the store's own list.
        if (known != rolls.end())
            store.show(*known, 0);
        else
            store.openFolder(folder);

        // Opening the folder itself is not timed.
        const Clock::Duration start = run.clock().now();
        // The count is tested after the sleep and the print, so each folder gets at least one
        // status line and at most 120.
        for (int polls = 1;; ++polls) {
            co_await run.sleep(thenOpenPeriod);
            const auto [readyCount, total] = readyFrames(store);
            ReportLines::print(MeasureLines::thenOpenStatus(run.clock().now() - start, rollName(), readyCount, total,
                                                           store.loading()));
            // Without `total > 0` a roll whose frames are not listed yet would be complete at
            // once, since 0 == 0. The loading test covers a roll whose frames so far are ready
            // while more may follow.
            const bool complete = total > 0 && readyCount == total && !store.loading();
            if (complete || polls == thenOpenPolls)
                break;
        }
        // A switch that did not happen fails, whatever the roll left open holds.
        const auto [readyCount, total] = readyFrames(store);
        // The counts are read again instead of being kept from the last poll. A roll without
        // frames uses up all the polls, then passes with 0 of 0 if it is the folder's own.
        const bool pass = readyCount == total && showsFolder(folder);
        ReportLines::print(MeasureLines::thenOpenVerdict(pass, rollName(), readyCount, total));
    }
}

// Gives "none" without an open roll, so the lines printed before the first switch still have a
// name to show.
QString MeasureRunSteps::rollName() const {
    const std::shared_ptr<Roll>& roll = parts_.store.roll();
    return roll ? roll->name() : u"none"_s;
}

bool MeasureRunSteps::showsFolder(const QString& folder) const {
    const std::shared_ptr<Roll>& roll = parts_.store.roll();
    return roll && FolderPaths::sameFolder(roll->folder(), folder);
}

// The first number is the ready frames, the second all frames; `thenOpen` relies on that order.
std::pair<int, int> MeasureRunSteps::readyFrames(const RollStore& store) {
    const std::shared_ptr<Roll>& roll = store.roll();
    if (!roll)
        return {0, 0};
    const FrameList& frames = roll->frames();
    const auto count = std::ranges::count_if(frames, [](const std::shared_ptr<Frame>& frame) { return ready(*frame); });
    return {int(count), int(frames.size())};
}

// ---- The camera ---------------------------------------------------------------------

std::chrono::milliseconds MeasureRunSteps::cameraWait(double seconds) {
    // Written as a negated "greater than" because each comparison with NaN is false: `seconds <=
    // 0` would let NaN through to the rounding below.
    if (!(seconds > 0))
        return 0ms;
    // The cap is applied before the conversion to whole milliseconds, so a huge or infinite value
    // can't overflow `llround`. For example 2.5 gives 2500 ms, 0.0004 rounds to 0 ms, and 1e300
    // becomes 600 s, that is 600000 ms.
    const double longest = std::chrono::duration<double>(longestCameraWait).count();
    return std::chrono::milliseconds(std::llround(std::min(seconds, longest) * 1000.0));
}

MeasureLines::CameraLook MeasureRunSteps::cameraLook(const CaptureManager& capture) {
    using Look = MeasureLines::CameraLook;
    Look look;
    const CaptureManager::CameraState& state = capture.state();
    switch (state.kind) {
    case CaptureManager::CameraState::Kind::connected:
        look.state = Look::State::connected;
        break;
    case CaptureManager::CameraState::Kind::searching:
        look.state = Look::State::searching;
        break;
    case CaptureManager::CameraState::Kind::notAuthorized:
        look.state = Look::State::notAuthorized;
        break;
    }
    look.name = state.name;
    look.canTrigger = state.canTrigger;
    look.reading = capture.readingCard();
    look.status = capture.status();
    const QImage& frame = capture.liveFrame();
    if (!frame.isNull())
        look.live = frame.size();
    // In a live frame 1600 pixels wide, an area with x 0.25 and width 0.5 becomes x 400 and width
    // 800. Without a frame both factors are 1, so the area stays in unit coordinates.
    if (const std::optional<QRectF>& focus = capture.liveFocus()) {
        // The manager keeps the area in unit coordinates of the frame.
        const double width = frame.isNull() ? 1.0 : frame.width();
        const double height = frame.isNull() ? 1.0 : frame.height();
        look.focus = QRectF(focus->x() * width, focus->y() * height, focus->width() * width, focus->height() * height);
    }
    return look;
}

RunTask<> MeasureRunSteps::waitCamera() {
    const LaunchOptions& o = parts_.options;
    RunContext& run = parts_.run;
    CaptureManager& capture = parts_.store.capture();

    // The deadline is tested before each look, the camera after it; a run
    // that was cancelled still ends by the count of looks the wait allows.
    const std::chrono::milliseconds wait = cameraWait(*o.waitCamera);
    const Clock::Duration deadline = run.clock().now() + wait;
    // Division rounded up, so that a part of a period still earns a look: 1200 ms gives (1200 +
    // 499) / 500 = 3 looks, 1000 ms gives 2, and 0 ms gives none.
    const auto looks = (wait + cameraPeriod - 1ms) / cameraPeriod;
    for (std::int64_t look = 0; look < looks && run.clock().now() < deadline; ++look) {
        co_await run.sleep(cameraPeriod);
        // A connected camera whose card is still being read does not end the wait; both conditions
        // must hold in the same look.
        if (capture.state().kind == CaptureManager::CameraState::Kind::connected && !capture.readingCard())
            break;
    }

    // The clamp works in 64 bits before the value is narrowed, so a number beyond the range of int
    // ends at its nearest limit instead of wrapping round.
    if (o.liveZoom)
        capture.setLiveZoom(int(std::clamp<std::int64_t>(*o.liveZoom, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max())));
    // A Z 9 on its link gets a while for its first live frame.
    for (int turn = 0; turn < liveFrameTurns; ++turn) {
        // The loop has no break: once a frame is there, or when the camera is no Z 9 on a link,
        // the remaining turns pass without sleeping. The longest wait is 40 × 0.25 s = 10 s.
        if (capture.hasLink() && capture.isZ9() && capture.liveFrame().isNull())
            co_await run.sleep(liveFramePeriod);
    }
    co_await run.sleep(cameraSettle);
    // Printed whether or not a camera was found; the state is read after the pause, so the line
    // tells what holds now and not what ended the wait.
    ReportLines::print(MeasureLines::cameraLine(cameraLook(capture)));
}

// ---- Auto tone ----------------------------------------------------------------------

RunTask<> MeasureRunSteps::autoTone() {
    RollStore& store = parts_.store;
    RunContext& run = parts_.run;
    // A shared pointer of its own keeps this frame alive and makes the line below report the frame
    // that was toned, even if another one becomes current during the poll.
    const std::shared_ptr<Frame> frame = store.frame();
    if (!frame)
        co_return;
    store.autoTone(false);
    // At most 40 × 0.1 s = 4 s. If toning is still going on after that, the line shows the
    // settings as they stand at that moment.
    co_await poll(run, [&store] { return !store.autoToning(); }, autoTonePeriod, autoToneSleeps, true);
    const CorvelCore::ConversionSettings& s = frame->settings();
    ReportLines::print(
        MeasureLines::autoToneLine(s.exposure, s.contrast, s.highlights, s.shadows, s.whites, s.blacks));
    co_await run.sleep(afterAutoTone);
}

// ---- The wait for frames ------------------------------------------------------------

bool MeasureRunSteps::framesArrived(const RollStore& store, std::int64_t wanted) {
    const std::shared_ptr<Roll>& roll = store.roll();
    // A missing roll is treated as an empty one, so it fails the count for any `wanted` above 0.
    const FrameList none;
    const FrameList& frames = roll ? roll->frames() : none;
    if (std::int64_t(frames.size()) < wanted)
        return false;
    // Every frame of the roll must be ready, not just the number wanted: with 3 wanted and 10 in
    // the roll, all 10 count.
    if (!std::ranges::all_of(frames, [](const std::shared_ptr<Frame>& frame) { return ready(*frame); }))
        return false;
    if (store.loading())
        return false;
    const std::shared_ptr<Frame> current = store.frame();
    // The picture of the current frame is asked for last, since thumbnails can be complete before
    // it is. An unreadable current frame is let through here so that it can't hold up the wait.
    return !store.after().isNull() || (current && current->unreadable());
}

RunTask<> MeasureRunSteps::waitFor() {
    const QString file = *parts_.options.waitFor;
    QFile asked(file + u".asked"_s);
    // The marker must exist before the polling starts, because it tells the other side that a cue
    // is now expected. If it can't be written there is no wait at all, and the printed line counts
    // as a failed check.
    if (!asked.open(QIODevice::WriteOnly)) {
        ReportLines::print(u"WAIT-FOR FAIL couldn't write \u201C"_s + asked.fileName() + u"\u201D: "_s +
                           asked.errorString());
        co_return;
    }
    asked.close();
    // Named first: g++ 12 destroys a lambda holding a QString twice when it
    // is made inside the co_await expression.
    const auto cued = [file] { return QFile::exists(file); };
    // Looks for at most 1200 × 0.1 s = 2 minutes. The cue file is left in place, so one that
    // already exists ends the wait at its first look.
    co_await poll(parts_.run, cued, waitForPeriod, waitForSleeps, false);
}

RunTask<> MeasureRunSteps::waitFrames() {
    RollStore& store = parts_.store;
    const std::int64_t wanted = *parts_.options.waitFrames;
    // Giving up after 480 × 0.25 s = 2 minutes is not told apart from success: the pause below
    // follows either way.
    co_await poll(parts_.run, [&store, wanted] { return framesArrived(store, wanted); }, framesPeriod, framesSleeps,
                  true);
    co_await parts_.run.sleep(afterFrames);
}
