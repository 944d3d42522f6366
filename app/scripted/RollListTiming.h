// What one redraw of the film-roll list costs, as a scripted run measures
// it: the rolls shown with their place texts, and the two text lines of
// every row. Each computation keeps its results alive through a barrier the
// optimiser cannot see through, so the work is really done on every run.
#pragma once

#include <functional>

#include <QString>

#include "app/document/RollStore.h"

namespace RollListTiming {

// The rolls that pass the list's filter, in its order, and the place texts
// of every known roll.
void shownAndPlaces(const RollStore& store);
// The title and the subtitle of every roll's row.
void rowLines(const RollList& rolls);

// Runs `body` 50 times, one after the other, each run timed on the
// monotonic clock: "%.2f ms (min %.2f, max %.2f)" of the mean, the shortest
// and the longest run.
QString average(const std::function<void()>& body);

}  // namespace RollListTiming
