// A dust overlay over a store showing a 600 × 400 fake scan shown whole, so
// displayed and scan coordinates are the same. The overlay is 300 × 200
// points at a chosen zoom; with a feed it is the zoomed view's overlay,
// without one the fitted picture's.
#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "app/document/RollStore.h"
#include "app/editing/EditingSetup.h"
#include "app/viewer/DustOverlay.h"
#include "app/viewer/DustPointer.h"
#include "app/viewer/PointerFeed.h"

struct DustSetup {
    EditingSetup editing{1};
    RollStore& store = editing.store;
    PointerFeed feed;
    QWidget host;
    DustOverlay* overlay = nullptr;
    double zoom = 1;
    static constexpr double width = 300;
    static constexpr double height = 200;

    explicit DustSetup(double zoom = 1, bool fed = true) : zoom(zoom) {
        store.setInspectorTab(3);
        editing.fixture.jobs.waitForIdle();
        host.resize(int(width * zoom), int(height * zoom));
        overlay = new DustOverlay(store, fed ? &feed : nullptr, &host);
        overlay->setGeometry(0, 0, int(width * zoom), int(height * zoom));
        overlay->build(QSizeF(width, height), zoom);
    }

    DustPointer& pointer() const { return *overlay->pointer(); }
    const std::vector<CorvelCore::Spot>& spots() const { return store.frame()->settings().spots; }
    void setSpots(std::vector<CorvelCore::Spot> spots) {
        store.update([&spots](CorvelCore::ConversionSettings& settings) { settings.spots = std::move(spots); });
        editing.fixture.jobs.waitForIdle();
    }
    // An overlay point for displayed fractions.
    static QPointF at(double x, double y) { return {x * width, y * height}; }

    // A press, drags through the points and a release at the last, through
    // the feed.
    void gesture(QPointF from, const std::vector<QPointF>& through, Qt::KeyboardModifiers modifiers = {}) {
        using Kind = PointerFeed::Event::Kind;
        feed.send({Kind::down, from, modifiers});
        for (const QPointF& point : through)
            feed.send({Kind::drag, point});
        feed.send({Kind::up, through.empty() ? from : through.back()});
    }
};

// A circular spot of `pixels` scan pixels without a source.
inline CorvelCore::Spot dustSpot(float x, float y, float pixels) {
    return CorvelCore::Spot{.x = x, .y = y, .radius = pixels / 600, .source = std::nullopt};
}
