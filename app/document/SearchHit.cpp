/*
 * Builds a hit from a found image and lets its frame be swapped later; the id is fixed at
 * construction and stays the same when the frame changes.
 */
#include "app/document/SearchHit.h"

#include <utility>

#include "app/document/RollStore.h"
#include "app/services/ThumbnailCache.h"

SearchHit::SearchHit(CorvelCore::FoundImage found, std::shared_ptr<Frame> frame, QString id, QObject* parent)
    : QObject(parent), found_(std::move(found)), frame_(std::move(frame)), id_(std::move(id)) {}

std::shared_ptr<SearchHit> SearchHit::of(CorvelCore::FoundImage found,
                                         std::optional<CorvelCore::ConversionSettings> settings) {
    std::shared_ptr<Frame> frame = RollStore::frameFor(found, 0, std::move(settings));
    // Worked out before the return below, which moves `found` and `frame` away and leaves neither
    // fit to read.
    const QString id = found.imageId.empty() ? ThumbnailCache::pathID(frame->file())
                                             : QString::fromStdString(found.imageId);
    return std::make_shared<SearchHit>(std::move(found), std::move(frame), id);
}

void SearchHit::setFrame(std::shared_ptr<Frame> frame) {
    if (frame == frame_)
        return;
    frame_ = std::move(frame);
    emit frameChanged();
}
