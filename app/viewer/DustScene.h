// What the dust overlay shows, mapped onto the displayed picture: the dust
// marks still to heal, the frame's healed spots and brushed strokes, the
// brush radius and the clone source. The store maps scan coordinates to
// fractions of the displayed picture (after crop, straightening and
// orientation); the scene keeps those fractions, and the overlay and its
// pointer layer scale them to overlay points. The pointer layer hit-tests
// the same lists it draws, so what is hit is exactly what is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "client/records/Spots.h"

class RollStore;

struct DustShownSpot {
    // Position in the frame's spots: the identity of the mark.
    int index = 0;
    CorvelCore::Spot spot{};
    // Displayed centre, fractions.
    QPointF center;
    // Displayed points of a brushed stroke; empty for a circular spot.
    std::vector<QPointF> path;
    // Displayed radius, a fraction of the displayed width.
    double r = 0;
    // Displayed clone source; none for fill spots, spots without a source
    // and a source off the displayed picture.
    std::optional<QPointF> source;
};

struct DustMarkEntry {
    CorvelCore::DustCandidate candidate{};
    double x = 0;
    double y = 0;
    double r = 0;
};

struct DustScene {
    std::vector<DustMarkEntry> candidates;
    std::vector<DustShownSpot> shown;
    // The brush ring's radius in overlay points; none without scan
    // information or when the scan's centre is cropped away.
    std::optional<double> brush;
    // The displayed clone source for the next clone spots.
    std::optional<QPointF> cloneSource;

    // Maps everything through the store for an overlay of `size` points.
    static DustScene build(const RollStore& store, QSizeF size);
};

// A spot probing the store's mapping: a circle at (x, y) of `radius`.
CorvelCore::Spot dustProbe(float x, float y, float radius);
