#include "app/scripted/ViewerRunSteps.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include <QPromise>

#include "app/document/RollStore.h"
#include "app/document/StoredName.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RollListTiming.h"
#include "app/scripted/RunDriver.h"
#include "app/scripted/ViewerStepLines.h"
#include "app/sidebar/SidebarHelpers.h"

using namespace std::chrono_literals;

namespace {

// Every wait of these steps looks again each 0.25 s.
constexpr auto period = 250ms;
constexpr int shortWait = 40;   // 10 s
constexpr int longWait = 80;    // 20 s

}  // namespace

ViewerRunSteps::ViewerRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> ViewerRunSteps::perform(Step step) {
    const LaunchOptions& o = parts_.options;
    RollStore& store = parts_.store;
    if (step > Step::view && settleDue())
        co_await cropSettle();
    switch (step) {
    case Step::addRollsUnder:
        co_await addRollsUnder();
        break;
    case Step::notes:
        notes();
        break;
    case Step::tab:
        store.setInspectorTab(int(*o.tab));
        break;
    case Step::split:
        store.setSplit(*o.split);
        break;
    case Step::view:
        co_await view();
        break;
    case Step::level:
        co_await level();
        break;
    case Step::findDust:
        co_await findDust();
        break;
    case Step::visualizeDust:
        co_await visualizeDust();
        break;
    case Step::dustTool:
        // Only the exact names; "Clone" or "brush" change nothing.
        if (const std::optional<DustTool> tool = fromStoredName<DustTool>(*o.dustTool))
            store.setDustTool(*tool);
        break;
    case Step::hover:
        store.setTestHover(*o.hover);
        break;
    case Step::cloneFrom:
        store.pickCloneSource(o.cloneFrom->first, o.cloneFrom->second);
        break;
    case Step::heal:
        co_await spots();
        break;
    case Step::selectSpot:
        // An index beyond the frame's spots selects none wherever it is read.
        if (const std::optional<int> index = ViewerStepLines::spotIndex(*o.selectSpot))
            store.setSelectedSpot(*index);
        break;
    case Step::zoom:
        co_await zoom();
        break;
    default:
        co_return;
    }
    if (lastBeforeSettle(step) && settleDue())
        co_await cropSettle();
}

RunTask<> ViewerRunSteps::addRollsUnder() {
    RollStore& store = parts_.store;
    // Shared with the store's callback, which may outlive this step.
    const auto added = std::make_shared<QPromise<int>>();
    QFuture<int> outcome = added->future();
    added->start();
    store.addRolls(*parts_.options.addRollsUnder, [added](int count) {
        added->addResult(count);
        added->finish();
    });
    const int count = co_await finished(outcome);
    ReportLines::print(ViewerStepLines::addedLine(count, store.rolls().size(), store.notice()));
    const QHash<QString, QString> places = SidebarHelpers::places(store.rolls());
    for (const std::shared_ptr<Roll>& roll : store.rolls())
        ReportLines::print(ViewerStepLines::rollLine(*roll, places));
    const QString shown = RollListTiming::average([&store] { RollListTiming::shownAndPlaces(store); });
    const QString rows = RollListTiming::average([&store] { RollListTiming::rowLines(store.rolls()); });
    ReportLines::print(ViewerStepLines::rollListLine(store.rolls().size(), shown, rows));
    // The run goes on once the added rolls have their film types recorded,
    // as they would in a session that stays open.
    const auto recorded = std::make_shared<QPromise<void>>();
    QFuture<void> guessed = recorded->future();
    recorded->start();
    store.afterUnshownGuesses([recorded] { recorded->finish(); });
    co_await finished(guessed);
}

void ViewerRunSteps::notes() {
    RollStore& store = parts_.store;
    const std::shared_ptr<Frame> frame = store.frame();
    if (!frame)
        return;
    store.setNotes(frame, *parts_.options.notes);
    // The catalogue has them now, not after the usual pause.
    store.flushPendingNotes();
}

RunTask<> ViewerRunSteps::view() {
    RollStore& store = parts_.store;
    const ViewMode mode = *parts_.options.view;
    store.chooseViewMode(mode);
    // Only a split or before view waits, and only while its before image
    // is not the current one.
    for (int i = 0; i < shortWait; ++i)
        if (mode != ViewMode::after && !store.beforeImageCurrent())
            co_await parts_.run.sleep(period);
}

bool ViewerRunSteps::settleDue() const {
    return !settled_ && (parts_.options.tab || parts_.options.straighten);
}

bool ViewerRunSteps::lastBeforeSettle(Step step) const {
    if (step != Step::tab && step != Step::split && step != Step::view)
        return false;
    for (Step later = Step(int(step) + 1); later <= Step::view; later = Step(int(later) + 1))
        if (RunDriver::given(later, parts_.options))
            return false;
    return true;
}

RunTask<> ViewerRunSteps::cropSettle() {
    settled_ = true;
    RollStore& store = parts_.store;
    co_await poll(parts_.run, [&store] { return !store.loading(); }, period, shortWait, true);
    store.reloadCropBox();
}

RunTask<> ViewerRunSteps::level() {
    RollStore& store = parts_.store;
    const std::vector<double>& line = *parts_.options.level;
    // A point that is no number would be saved as a straighten of NaN.
    if (!ViewerStepLines::levelUsable(line))
        co_return;
    store.setLevelTool(true);
    store.straighten(QPointF(line[0], line[1]), QPointF(line[2], line[3]));
    const std::shared_ptr<Frame> frame = store.frame();
    ReportLines::print(ViewerStepLines::levelLine(frame ? std::optional(frame->settings().straighten) : std::nullopt));
    co_await poll(parts_.run, [&store] { return !store.loading() && !store.isRendering(); }, period, shortWait, true);
}

RunTask<> ViewerRunSteps::findDust() {
    RollStore& store = parts_.store;
    const LaunchOptions& o = parts_.options;
    store.findDust();
    co_await poll(parts_.run, [&store] { return !store.findingDust(); }, period, longWait, true);
    ReportLines::print(ViewerStepLines::marksLine(store.dustCandidates().size()));
    // A sensitivity that is no number is left out; the store never holds one.
    if (o.dustSensitivity && !std::isnan(*o.dustSensitivity)) {
        store.setDustSensitivity(*o.dustSensitivity);
        ReportLines::print(ViewerStepLines::sensitivityLine(*o.dustSensitivity, store.dustSensitivityMoved()));
    }
    if (o.healDust) {
        store.healAllCandidates();
        const std::shared_ptr<Frame> frame = store.frame();
        ReportLines::print(ViewerStepLines::healedLine(frame ? frame->settings().spots : std::vector<CorvelCore::Spot>{}));
        co_await poll(parts_.run, [&store] { return !store.loading() && !store.isRendering(); }, period, shortWait,
                      true);
    }
}

RunTask<> ViewerRunSteps::visualizeDust() {
    RollStore& store = parts_.store;
    store.setDustVisualize(true);
    co_await poll(parts_.run, [&store] { return !store.dustView().isNull(); }, period, shortWait, true);
}

RunTask<> ViewerRunSteps::spots() {
    RollStore& store = parts_.store;
    const LaunchOptions& o = parts_.options;
    // A stroke needs two points at least; one point alone is never used.
    if (o.heal.empty() && o.healStroke.size() < 2)
        co_return;
    for (const auto& [x, y] : o.heal)
        store.addSpot(x, y);
    if (o.healStroke.size() > 1)
        store.addStroke(o.healStroke);
    co_await poll(parts_.run, [&store] { return !store.loading(); }, period, shortWait, true);
    co_await parts_.run.sleep(1s);
}

RunTask<> ViewerRunSteps::zoom() {
    RollStore& store = parts_.store;
    // A zero factor would divide by nothing and a huge one ask for a huge
    // tile: those are left out or kept within the viewer's range.
    const std::optional<double> factor = ViewerStepLines::zoomFactor(*parts_.options.zoom);
    if (!factor)
        co_return;
    store.setZoom(*factor);
    co_await poll(parts_.run, [&store] { return store.zoomTile().has_value() && !store.loading(); }, period, longWait,
                  true);
    co_await parts_.run.sleep(1s);
}
