/*
 * Queues each event before announcing it; draining swaps vectors, so later events start afresh.
 */
#include "app/viewer/PointerFeed.h"

#include <utility>

void PointerFeed::send(Event event) {
    queue_.push_back(std::move(event));
    ++count_;
    emit countChanged();
}

std::vector<PointerFeed::Event> PointerFeed::drain() {
    std::vector<Event> taken;
    taken.swap(queue_);
    return taken;
}
