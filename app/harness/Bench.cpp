/*
 * Times how long the store takes to become idle after an exposure change, at fit and at 100%, and
 * prints one line per level that settles. For each level, run sets the zoom, waits through idle,
 * then changes the exposure repeatedly and measures each wait. figures drops the first durations
 * and sums up the rest, and line formats the result. The frame's state is captured before the
 * first change and put back at the end.
 */
#include "app/harness/Bench.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

#include <QPointer>

#include "app/document/Frame.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"

using namespace Qt::StringLiterals;

namespace {

struct Level {
    std::optional<double> zoom;
    QString name;
};

QString sizeText(const QImage& image) {
    if (image.isNull())
        return u"?"_s;
    return u"%1x%2"_s.arg(image.width()).arg(image.height());
}

// What the viewer shows at the level: the after image at fit, else the tile.
QString sizeText(const RollStore& store, const Level& level) {
    if (!level.zoom)
        return sizeText(store.after());
    const std::optional<ZoomTile>& tile = store.zoomTile();
    if (!tile || tile->image.isNull())
        return u"?"_s;
    return sizeText(tile->image) + u" tile"_s;
}

// Puts back the frame's state of when the run began; the frame is rendered
// and saved again when anything differed.
void putBackKept(const FrameSnapshot& kept, RollStore& store) {
    // Asked before putBack, since afterwards the difference would be gone.
    const bool differed = kept.differs();
    kept.putBack();
    if (differed && store.frame() == kept.frame)
        store.settingsChanged(true);
}

}  // namespace

namespace Bench {

float exposureOf(int change) {
    // Cycles through 0.05, 0.15, 0.25 and 0.35, so two changes in a row never set the same
    // exposure.
    return static_cast<float>(change % 4) * 0.1f + 0.05f;
}

std::optional<Figures> figures(const std::vector<double>& durations) {
    // At least one duration must remain after the first leftOut; otherwise there is nothing to
    // average.
    if (durations.size() <= static_cast<std::size_t>(leftOut))
        return std::nullopt;
    const auto first = durations.begin() + leftOut;
    const auto count = static_cast<double>(durations.end() - first);
    const auto [low, high] = std::minmax_element(first, durations.end());
    return Figures{std::accumulate(first, durations.end(), 0.0) / count, *low, *high};
}

QString line(const QString& level, const QString& size, const Figures& figures) {
    // printf's formatting, in the C locale whatever the user's.
    return QString::asprintf("BENCH %s %s: %.0f ms per slider change (min %.0f, max %.0f)",
                             level.toUtf8().constData(), size.toUtf8().constData(), figures.average, figures.min,
                             figures.max);
}

bool isIdle(const RollStore& store) {
    return store.renderTask() == nullptr && !store.renderAgain() && !store.loading();
}

RunTask<bool> idle(RunContext& run, RollStore& store) {
    // The store may be destroyed during a sleep; the pointer then turns null and is checked before
    // the store is touched.
    const QPointer<RollStore> guard(&store);
    const Clock::Duration deadline = run.clock().now() + idleLimit;
    // Each measured wait includes this sleep, and beyond it the timing is only as fine as
    // pollStep.
    co_await run.sleep(firstSleep);
    while (guard && !isIdle(store)) {
        if (run.cancelled() || run.clock().now() >= deadline)
            co_return false;
        co_await run.sleep(pollStep);
    }
    co_return guard != nullptr;
}

RunTask<> run(RunContext& run, RollStore& store) {
    const QPointer<RollStore> guard(&store);
    const std::shared_ptr<Frame> current = store.frame();
    if (!current) {
        ReportLines::print(u"BENCH FAIL no frame"_s);
        co_return;
    }
    const FrameSnapshot kept = FrameSnapshot::of(current);
    const std::array<Level, 2> levels{Level{std::nullopt, u"fit"_s}, Level{1.0, u"100%"_s}};

    for (const Level& level : levels) {
        store.setZoom(level.zoom);
        // Lets the work caused by the zoom finish, so that it is not counted in the first change.
        bool settled = co_await idle(run, store);
        std::vector<double> durations;
        for (int change = 0; settled && change < changesPerLevel; ++change) {
            const auto started = std::chrono::steady_clock::now();
            const float exposure = exposureOf(change);
            store.update([exposure](CorvelCore::ConversionSettings& settings) { settings.exposure = exposure; });
            settled = co_await idle(run, store);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
            durations.push_back(took.count());
        }
        if (!guard)
            co_return;
        if (!settled) {
            if (!run.cancelled())
                ReportLines::print(u"BENCH FAIL the store did not become idle (%1)"_s.arg(level.name));
            // Leaves the loop instead of returning, so the frame is still put back after a timeout
            // or a cancel.
            break;
        }
        if (const std::optional<Figures> result = figures(durations))
            ReportLines::print(line(level.name, sizeText(store, level), *result));
    }

    if (!guard)
        co_return;
    store.setZoom(std::nullopt);
    putBackKept(kept, store);
    co_await idle(run, store);
}

}  // namespace Bench
