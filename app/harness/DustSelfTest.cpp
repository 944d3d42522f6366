#include "app/harness/DustSelfTest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/scripted/ReportLines.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace DustSelfTestParts {
namespace {

using CorvelCore::DustCandidate;
using CorvelCore::Point;
using CorvelCore::Spot;

// What a new store's brush has, and the size the run paints with.
constexpr float newBrushPixels = 12;
constexpr float newBrushFeather = 50;
constexpr float newBrushOpacity = 100;
constexpr float paintingPixels = 30;
// The clone brush the run sets before its first clone.
constexpr float cloneFeather = 20;
constexpr float cloneOpacity = 60;

constexpr int adjustTab = 0;
constexpr int healTab = 3;

// Marks a search keeps at most.
constexpr int negativeCap = 120;
constexpr int slideCap = 400;
// How far the run raises the sensitivity for Find Again, and its top.
constexpr float sensitivityRaise = 20;
constexpr float topSensitivity = 100;

// The waits: a pause between groups of checks, the time the close-ups get,
// the viewer's poll and the polls of the dust map and the searches.
constexpr auto settlePause = 700ms;
constexpr auto closeupAllowance = 2000ms;
constexpr auto shownStep = 50ms;
constexpr int shownTries = 200;
constexpr auto pollStep = 250ms;
constexpr int firstMapTries = 40;
constexpr int longTries = 120;

// The floats of a spot the checks compare against what the run asked for.
constexpr float closeEnough = 0.0001f;

void check(const QString& name, bool pass) {
    ReportLines::print((pass ? u"DUSTTEST PASS "_s : u"DUSTTEST FAIL "_s) + name);
}

// The spot at `index` of the frame's list, when there is one.
std::optional<Spot> spotOf(const Frame& frame, std::size_t index) {
    const std::vector<Spot>& spots = frame.settings().spots;
    if (index >= spots.size())
        return std::nullopt;
    return spots[index];
}

// A copy of an image's pixels: format, size and every byte.
struct PixelCopy {
    QImage::Format format = QImage::Format_Invalid;
    QSize size;
    QByteArray bytes;
    friend bool operator==(const PixelCopy&, const PixelCopy&) = default;
};

std::optional<PixelCopy> pixelsOf(const QImage& image) {
    if (image.isNull() || image.constBits() == nullptr)
        return std::nullopt;
    return PixelCopy{image.format(), image.size(),
                     QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())};
}

QString mapSize(const QImage& map) {
    if (map.isNull())
        return u"none"_s;
    return u"%1\u00d7%2"_s.arg(map.width()).arg(map.height());
}

// No render runs or waits, no frame is loading and the before image belongs
// to the frame as it is.
bool viewerShowsFrame(const RollStore& store) {
    return store.beforeImageCurrent() && store.renderTask() == nullptr && !store.renderAgain() && !store.loading();
}

// One run over the frame that was current when it began: what it keeps,
// its waits, and the groups of checks in the order they print.
class Session {
  public:
    Session(RunContext& run, RollStore& store, std::shared_ptr<Frame> frame)
        : run_(run), store_(&store), frame_(std::move(frame)), kept_(FrameSnapshot::of(frame_)),
          longEdge_(static_cast<float>(std::max(store.info()->width, store.info()->height))) {}

    // A run ended part way (its task destroyed while it waited) still gives
    // the frame and the brush back.
    ~Session() {
        if (!finished_)
            putBack(false);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    RunTask<> editingChecks();
    RunTask<> findingChecks();
    RunTask<> beforeAndAfter();

    // The last putting back, once the checks are done.
    void finish() {
        putBack(true);
        finished_ = true;
    }
    bool storeGone() const { return store_.isNull(); }

  private:
    RunTask<> settle() { co_await run_.sleep(settlePause); }
    RunTask<> shown();
    // Polls every 0.25 s, at most `tries` times, while `waiting` holds. The
    // task is made apart from its `co_await`: g++ 12 may destroy a temporary
    // argument inside an awaited expression twice.
    RunTask<bool> pollWhile(std::function<bool(const RollStore&)> waiting, int tries);
    // Until the running dust search has finished (or 30 s went by).
    RunTask<bool> searchDone() {
        return pollWhile([](const RollStore& store) { return store.findingDust(); }, longTries);
    }

    std::optional<Spot> spot(std::size_t index) const { return spotOf(*frame_, index); }
    std::size_t spotCount() const { return frame_->settings().spots.size(); }

    // The frame gets its settings and edit flags back and is saved; with the
    // store still there it is rendered again and the brush is a new one.
    void putBack(bool render);

    RunContext& run_;
    QPointer<RollStore> store_;
    std::shared_ptr<Frame> frame_;
    const FrameSnapshot kept_;
    const float longEdge_;
    bool finished_ = false;
};

RunTask<> Session::shown() {
    for (int tries = 0; tries < shownTries && store_ && !viewerShowsFrame(*store_); ++tries)
        co_await run_.sleep(shownStep);
}

RunTask<bool> Session::pollWhile(std::function<bool(const RollStore&)> waiting, int tries) {
    return poll(
        run_, [store = store_, waiting = std::move(waiting)] { return store.isNull() || !waiting(*store); }, pollStep,
        tries, false);
}

void Session::putBack(bool render) {
    kept_.putBack();
    // The edit mark follows the flags put back: a frame the user had not
    // edited is unedited again in the catalogue.
    Library::save(*frame_, true);
    RollStore* store = store_.data();
    if (store == nullptr)
        return;
    if (render && store->frame() == frame_)
        store->settingsChanged(false);
    store->setDustTool(DustTool::heal);
    store->setBrushFeather(newBrushFeather);
    store->setBrushOpacity(newBrushOpacity);
    store->setBrushPixels(newBrushPixels);
}

// The brush, heal and clone spots, the edits of a selected spot, delete with
// undo and the close-ups. The spots the run adds sit after the frame's own n:
// the click at n, the stroke at n + 1 and the two clones at n + 2 and n + 3.
RunTask<> Session::editingChecks() {
    RollStore& store = *store_;
    check(u"a new brush is small: a 12 px radius (H-3)"_s, store.brushPixels() == newBrushPixels);

    store.setInspectorTab(healTab);
    store.setDustTool(DustTool::heal);
    store.setBrushPixels(paintingPixels);
    const std::size_t n = spotCount();
    const std::size_t click = n, stroke = n + 1, firstClone = n + 2, secondClone = n + 3;

    store.addSpot(0.4, 0.4);
    {
        const std::optional<Spot> healed = spot(click);
        check(u"click heals (fill)"_s, spotCount() == n + 1 && healed && healed->fill && healed->path.size() < 2);
        check(u"brush size"_s, healed && std::fabs(longEdge_ * healed->radius - paintingPixels) < 0.5f);
    }
    co_await settle();
    if (storeGone())
        co_return;

    store.addStroke({QPointF(0.2, 0.6), QPointF(0.3, 0.62), QPointF(0.4, 0.66)});
    {
        const std::optional<Spot> drawn = spot(stroke);
        check(u"drag heals a stroke"_s, spotCount() == n + 2 && drawn && drawn->path.size() >= 2 && drawn->fill);
    }
    co_await settle();
    if (storeGone())
        co_return;

    store.setDustTool(DustTool::clone);
    store.setBrushFeather(cloneFeather);
    store.setBrushOpacity(cloneOpacity);
    // What the viewer does on a Ctrl-click (or Alt-click).
    store.pickCloneSource(0.5, 0.3);
    check(u"Ctrl-click sets the source"_s, store.cloneSource().has_value());

    store.addSpot(0.6, 0.35);
    {
        const std::optional<Spot> clone = spot(firstClone);
        check(u"clone copies exactly, from the source"_s,
              clone && !clone->fill && clone->exact && clone->source && !store.cloneSource());
        check(u"clone feather and opacity"_s, clone && clone->feather &&
                                                  std::fabs(*clone->feather - cloneFeather / 100) <= closeEnough &&
                                                  std::fabs(clone->opacity - cloneOpacity / 100) <= closeEnough);
    }
    store.addSpot(0.7, 0.4);
    {
        const std::optional<Spot> first = spot(firstClone);
        const std::optional<Spot> second = spot(secondClone);
        bool kept = first && second && first->source && second->source;
        if (kept) {
            const float dx = (second->source->x - second->x) - (first->source->x - first->x);
            const float dy = (second->source->y - second->y) - (first->source->y - first->y);
            kept = std::fabs(dx) < closeEnough && std::fabs(dy) < closeEnough;
        }
        check(u"later clones keep the offset"_s, kept);
    }
    co_await settle();
    if (storeGone())
        co_return;

    // The first clone, selected and edited; without it there is nothing to
    // select, and every check of it fails.
    const std::optional<Spot> s0 = spot(firstClone);
    const int cloneIndex = static_cast<int>(firstClone);
    if (s0)
        store.setSelectedSpot(cloneIndex);
    const auto edited = [&](const std::function<bool(const Spot& now)>& holds) {
        const std::optional<Spot> now = spot(firstClone);
        return s0 && now && holds(*now);
    };
    if (s0)
        store.moveSpot(cloneIndex, 0.05, 0.02);
    check(u"move"_s, edited([&](const Spot& now) { return now.x != s0->x && now.source == s0->source; }));
    if (s0)
        store.stepBrush(1);
    check(u"] grows the selected spot"_s, edited([&](const Spot& now) { return now.radius > 1.15f * s0->radius; }));
    if (s0)
        store.stepBrush(-1);
    check(u"[ shrinks it back"_s,
          edited([&](const Spot& now) { return std::fabs(now.radius - s0->radius) < 0.01f * s0->radius; }));
    if (s0)
        store.moveSource(cloneIndex, 0.3, 0.3);
    check(u"move source"_s, edited([&](const Spot& now) { return now.source != s0->source; }));
    if (s0)
        store.toggleSpotHidden(cloneIndex);
    check(u"hide"_s, edited([](const Spot& now) { return now.hidden; }));
    if (s0) {
        store.toggleSpotHidden(cloneIndex);
        store.setSpotClone(cloneIndex, false);
    }
    check(u"change to heal"_s, edited([](const Spot& now) { return now.fill && !now.exact; }));
    co_await settle();
    if (storeGone())
        co_return;

    store.setSelectedSpot(std::nullopt);
    const float b0 = store.brushPixels();
    store.stepBrush(1);
    check(u"] grows the brush"_s, store.brushPixels() > b0);

    if (spot(firstClone)) {
        store.setSelectedSpot(cloneIndex);
        store.removeSelectedSpot();
    }
    check(u"delete removes the selected spot"_s, spotCount() == n + 3 && !store.selectedSpot());
    const UndoManager* undo = store.undoManager().data();
    check(u"delete can be undone"_s, undo != nullptr && undo->canUndo());
    co_await settle();
    if (storeGone())
        co_return;

    store.requestSpotThumbs();
    co_await run_.sleep(closeupAllowance);
    if (storeGone())
        co_return;
    const ImageMap& thumbs = store_->spotThumbs();
    const std::vector<Spot>& spots = frame_->settings().spots;
    check(u"close-ups for every spot"_s, std::ranges::all_of(spots, [&thumbs](const Spot& each) {
              return thumbs.contains(RollStore::thumbKey(each));
          }));
}

// Visualize Dust at 100 %, Find Likely Dust with Find Again, its cap, the
// numbers of the marks and the panel's note.
RunTask<> Session::findingChecks() {
    if (storeGone())
        co_return;
    RollStore& store = *store_;

    store.setDustVisualize(true);
    RunTask<bool> firstMap =
        pollWhile([](const RollStore& shown) { return shown.dustView().isNull(); }, firstMapTries);
    co_await std::move(firstMap);
    if (storeGone())
        co_return;
    const QImage noted = store.dustView();
    const qint64 notedKey = noted.cacheKey();
    store.setZoom(1.0);
    RunTask<bool> zoomedMap = pollWhile(
        [notedKey](const RollStore& shown) {
            return shown.dustView().isNull() || shown.dustView().cacheKey() == notedKey;
        },
        longTries);
    co_await std::move(zoomedMap);
    if (storeGone())
        co_return;
    const QImage map = store.dustView();
    check(u"Visualize Dust draws at 100% (map %1)"_s.arg(mapSize(map)),
          !noted.isNull() && !map.isNull() && map.cacheKey() != notedKey);
    store.setZoom(std::nullopt);
    store.setDustVisualize(false);

    const float start = store.dustSensitivity();
    store.findDust();
    {
        RunTask<bool> searched = searchDone();
        co_await std::move(searched);
    }
    if (storeGone())
        co_return;
    const std::size_t first = store.dustCandidates().size();
    const bool movedBefore = store.dustSensitivityMoved();
    store.setDustSensitivity(std::min(start + sensitivityRaise, topSensitivity));
    const bool movedAfterRaise = store.dustSensitivityMoved();
    store.findDust();
    {
        RunTask<bool> searched = searchDone();
        co_await std::move(searched);
    }
    if (storeGone())
        co_return;
    const std::size_t second = store.dustCandidates().size();
    const std::optional<float> markedAt = store.dustMarkedAt();
    check(u"Sensitivity moved after a search offers Find Again, which marks at the new setting (%1 \u2192 %2) (H-6)"_s
              .arg(first)
              .arg(second),
          !movedBefore && (movedAfterRaise || first == 0) && !store.dustSensitivityMoved() && markedAt &&
              *markedAt == store.dustSensitivity() && second >= first);

    store.setDustSensitivity(start);
    store.clearMarks();
    store.findDust();
    {
        RunTask<bool> searched = searchDone();
        co_await std::move(searched);
    }
    if (storeGone())
        co_return;
    const std::vector<DustCandidate> marks = store.dustCandidates();
    const int count = static_cast<int>(marks.size());
    const int cap = frame_->settings().filmType == CorvelCore::FilmType::slide ? slideCap : negativeCap;
    const std::optional<int> stoppedAt = store.dustCap();
    check(u"Find Likely Dust says when it stopped at its cap (%1 marked, cap %2) (H-5)"_s.arg(count).arg(
              stoppedAt ? QString::number(*stoppedAt) : u"not reached"_s),
          store.dustSearched() && count <= cap && (!stoppedAt || *stoppedAt == cap));

    if (marks.size() >= 2) {
        store.healCandidate(marks[0]);
        const std::vector<DustCandidate>& left = store.dustCandidates();
        check(u"a marked speck keeps its number while others are healed (H-15)"_s,
              store.dustNumber(marks[1]) == 2 && !left.empty() && left.front() == marks[1]);
    }

    store.healAllCandidates();
    const QString note = store.likelyDustNote();
    const bool says = marks.empty() ? note.startsWith(u"No likely dust"_s)
                                    : note.startsWith(u"%1 marked"_s.arg(count)) && store.dustCandidates().empty();
    check(u"after healing the marks the panel says how many, not \"no likely dust\" (\"%1\") (H-2)"_s.arg(note), says);
    store.clearMarks();
    co_await settle();
}

// The frame as it was, then Before and After in the split view: a new spot
// and stroke change After and leave Before byte for byte as it was.
RunTask<> Session::beforeAndAfter() {
    if (storeGone())
        co_return;
    putBack(true);
    co_await settle();
    if (storeGone())
        co_return;
    RollStore& store = *store_;

    // Leaving the Heal tab ends dust mode, without which there is no split
    // view.
    store.setInspectorTab(adjustTab);
    const ViewMode mode = store.viewMode();
    store.chooseViewMode(ViewMode::split);
    co_await shown();
    if (storeGone())
        co_return;
    const std::optional<PixelCopy> before1 = pixelsOf(store.before());
    const std::optional<PixelCopy> after1 = pixelsOf(store.after());
    store.addSpot(0.45, 0.45);
    store.addStroke({QPointF(0.3, 0.5), QPointF(0.35, 0.55), QPointF(0.4, 0.6)});
    co_await settle();
    if (storeGone())
        co_return;
    const bool beforeStayed = store.beforeImageCurrent();
    // Before rendered again from scratch.
    store.setBefore({});
    emit store.viewModeChanged();
    co_await shown();
    if (storeGone())
        co_return;
    const std::optional<PixelCopy> before2 = pixelsOf(store.before());
    const std::optional<PixelCopy> after2 = pixelsOf(store.after());
    const bool afterChanged = after1.has_value() != after2.has_value() || (after1 && after2 && !(*after1 == *after2));
    check(u"Before shows the scan with no heals, After shows them; a new spot leaves Before as it is (H-7)"_s,
          before1 && before2 && *before1 == *before2 && afterChanged && beforeStayed);

    finish();
    store.setViewMode(mode);
    co_await settle();
}

RunTask<> wholeRun(RunContext& run, RollStore& store) {
    const std::shared_ptr<Frame> frame = store.frame();
    if (!frame || !frame->analysis() || !store.info()) {
        ReportLines::print(u"DUSTTEST FAIL no frame"_s);
        co_return;
    }
    Session session(run, store, frame);
    co_await session.editingChecks();
    co_await session.findingChecks();
    co_await session.beforeAndAfter();
}

}  // namespace
}  // namespace DustSelfTestParts

namespace DustSelfTest {

RunTask<> run(RunContext& run, RollStore& store) {
    return DustSelfTestParts::wholeRun(run, store);
}

}  // namespace DustSelfTest
