/*
 * Builds a snapshot of the store's dust state for drawing and hit tests. Each mark, spot and path
 * point goes through the store's mapping, and what it maps to nothing is left out. The snapshot
 * keeps copies, so it must be built again after the store changes.
 */
#include "app/viewer/DustScene.h"

#include <algorithm>

#include "app/document/RollStore.h"

CorvelCore::Spot dustProbe(float x, float y, float radius) {
    return CorvelCore::Spot{.x = x, .y = y, .radius = radius, .source = std::nullopt};
}

DustScene DustScene::build(const RollStore& store, QSizeF size) {
    DustScene scene;
    for (const CorvelCore::DustCandidate& mark : store.dustCandidates()) {
        if (const auto shown = store.displayedSpot(dustProbe(mark.x, mark.y, mark.radius)))
            scene.candidates.push_back({mark, shown->x, shown->y, shown->r});
    }
    if (const std::shared_ptr<Frame> frame = store.frame()) {
        const std::vector<CorvelCore::Spot>& spots = frame->settings().spots;
        for (std::size_t i = 0; i < spots.size(); ++i) {
            const CorvelCore::Spot& spot = spots[i];
            const auto shown = store.displayedSpot(spot);
            if (!shown)
                continue;
            DustShownSpot entry;
            // Spots that don't map are skipped, so the place in `shown` can differ from the place
            // in the frame's list; edits need the latter.
            entry.index = static_cast<int>(i);
            entry.spot = spot;
            entry.center = QPointF(shown->x, shown->y);
            entry.r = shown->r;
            if (spot.path.size() > 1) {
                for (const CorvelCore::Point& point : spot.path)
                    if (const std::optional<QPointF> mapped = store.displayedPoint(point))
                        entry.path.push_back(*mapped);
            }
            if (!spot.fill && spot.source)
                entry.source = store.displayedPoint(*spot.source);
            scene.shown.push_back(std::move(entry));
        }
    }
    if (const std::optional<CorvelCore::ScanInfo> info = store.info()) {
        // The brush is divided by the longer scan edge: 40 pixels on a 4000 × 3000 scan give
        // radius 0.01. If that displays as 0.02 of the width, an 800-point overlay gets a 16-point
        // ring.
        const auto edge = static_cast<float>(std::max(info->width, info->height));
        if (edge > 0) {
            if (const auto shown = store.displayedSpot(dustProbe(0.5f, 0.5f, store.brushPixels() / edge)))
                scene.brush = shown->r * size.width();
        }
    }
    if (const std::optional<CorvelCore::Point> source = store.cloneSource())
        scene.cloneSource = store.displayedPoint(*source);
    return scene;
}
