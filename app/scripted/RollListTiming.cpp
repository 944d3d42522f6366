/*
 * Provides the work of a list redraw as plain functions, and a stopwatch that runs a given body
 * repeatedly and formats the times. The work functions discard their results, so each result
 * passes through `keep`.
 */
#include "app/scripted/RollListTiming.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>

#include "app/scripted/CNumbers.h"
#include "app/scripted/ViewerStepLines.h"
#include "app/sidebar/SidebarHelpers.h"

namespace {

constexpr int runs = 50;

// Tells the optimiser that the value is read, so computing it can't be left
// out.
template <class T>
void keep(const T& value) {
    // The empty assembly takes the value's address and claims to touch memory, so the compiler
    // must have the value stored by this point. It adds no instruction of its own.
    asm volatile("" : : "r"(&value) : "memory");
}

}  // namespace

namespace RollListTiming {

void shownAndPlaces(const RollStore& store) {
    const RollList shown = store.visibleRolls();
    keep(shown);
    const QHash<QString, QString> places = SidebarHelpers::places(store.rolls());
    keep(places);
}

void rowLines(const RollList& rolls) {
    for (const std::shared_ptr<Roll>& roll : rolls) {
        const QString title = ViewerStepLines::rollTitle(*roll);
        keep(title);
        const QString subtitle = SidebarHelpers::listSubtitle(*roll);
        keep(subtitle);
    }
}

QString average(const std::function<void()>& body) {
    std::array<double, runs> samples{};
    // No warm-up run is left out: the first run, often the slowest, counts in the mean and may be
    // the maximum.
    for (double& sample : samples) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto took = std::chrono::steady_clock::now() - start;
        sample = std::chrono::duration<double, std::milli>(took).count();
    }
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / runs;
    const auto [least, most] = std::ranges::minmax(samples);
    return CNumbers::format("%.2f ms (min %.2f, max %.2f)", mean, least, most);
}

}  // namespace RollListTiming
