// Tags: adding and removing them on the frames the user works on, reading
// the tag counts and the frames' tags again after a change, and filling in
// the tags of found images in batches on the utility lane.
#include <algorithm>
#include <chrono>
#include <exception>
#include <expected>
#include <utility>

#include "app/document/RollStore.h"
#include "app/document/FrameIds.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/document/FrameSaver.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// At most this many image ids go into one tag read of found images.
constexpr std::size_t tagBatch = 250;
// Collection counts follow a tag change after this long.
constexpr auto countsWait = std::chrono::milliseconds(1500);

QStringList names(const std::vector<std::string>& tags) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(tags.size()));
    for (const std::string& tag : tags)
        list.append(QString::fromStdString(tag));
    return list;
}

std::vector<std::string> stdNames(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& name : list)
        out.push_back(name.toStdString());
    return out;
}

// Spaces and tabs only: a line break in a name stays.
QStringView trimmedName(QStringView piece) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    qsizetype to = piece.size();
    while (from < to && blank(piece[from]))
        ++from;
    while (to > from && blank(piece[to - 1]))
        --to;
    return piece.sliced(from, to - from);
}

}  // namespace

// Commas separate the names: "beach, , old town" gives "beach" and "old town". Order, case and
// repeated names are kept as typed.
QStringList RollStore::tagNames(QStringView text) {
    QStringList found;
    for (QStringView piece : text.tokenize(u',', Qt::SkipEmptyParts)) {
        const QStringView name = trimmedName(piece);
        // SkipEmptyParts drops only pieces with no characters at all; a piece of blanks gets this
        // far and is dropped here.
        if (!name.isEmpty())
            found.append(name.toString());
    }
    return found;
}

void RollStore::addTags(const QString& text) {
    if (catalogMissing())
        return;
    // Adoption must come before writeTags(), which asks for the targets' ids afresh and would
    // otherwise miss those just given.
    adoptBeforeOrganising(tagTargets());
    writeTags(tagNames(text));
}

// Unlike addTags(), this takes the whole text as one name, so "Paris, France" stays a single tag.
// A blank name leaves the list empty, and writeTags() then changes nothing.
void RollStore::addTag(const QString& name) {
    if (catalogMissing())
        return;
    adoptBeforeOrganising(tagTargets());
    QStringList one;
    if (!trimmedName(name).isEmpty())
        one.append(trimmedName(name).toString());
    writeTags(one);
}

// One change carries both kinds of target: images known by id and those that can only be named by
// file. Without names, or without either kind of target, nothing is written or refreshed.
void RollStore::writeTags(const QStringList& names) {
    // Adoption may have given the targets their ids.
    const std::vector<std::string> ids = FrameIds::catalogIds(tagTargets());
    // Images without an id yet (their catalogue was held) go by their files.
    std::vector<std::string> files = FrameIds::filesWithoutIds(tagTargets());
    if (names.isEmpty() || (ids.empty() && files.empty()))
        return;
    // A single name is quoted in the description; several are described only as "the tags".
    const QString what =
        names.size() == 1 ? u"add the tag \u201C"_s + names.front() + u"\u201D"_s : u"add the tags"_s;
    Library::KeptChange change;
    change.kind = Library::KeptChange::Kind::addTags;
    change.what = what;
    change.ids = ids;
    change.files = std::move(files);
    change.names = stdNames(names);
    Library::change(std::move(change));
    refreshTags();
}

// No adoption takes place here, so frames without an id are passed by file. The name is used
// exactly as given, untrimmed.
void RollStore::removeTag(const QString& name) {
    const std::vector<std::string> ids = FrameIds::catalogIds(tagTargets());
    std::vector<std::string> files = FrameIds::filesWithoutIds(tagTargets());
    if (ids.empty() && files.empty())
        return;
    Library::KeptChange change;
    change.kind = Library::KeptChange::Kind::removeTags;
    change.what = u"remove the tag \u201C"_s + name + u"\u201D"_s;
    change.ids = ids;
    change.files = std::move(files);
    change.names = {name.toStdString()};
    Library::change(std::move(change));
    refreshTags();
}

// An image the catalogue returns nothing for has no entry, so callers must look ids up rather than
// expect each one to be present.
std::unordered_map<std::string, QStringList> RollStore::tagsOfImages(const std::vector<std::string>& ids) {
    std::unordered_map<std::string, QStringList> map;
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return map;
    try {
        for (const CorvelCore::ImageTags& image : catalog->tagsForImages(ids))
            map[image.imageId] = names(image.tags);
    } catch (const std::exception&) {
        // Entries gathered before a failure are dropped, so the caller never gets a partly filled
        // map.
        map.clear();
    }
    return map;
}

// Reads the tag counts first, then the tags of the open roll's frames, then repeats a running
// search. Without an open roll it ends after the tag counts.
void RollStore::refreshTags() {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog != nullptr) {
        try {
            setTagCounts(catalog->tags());
        } catch (const std::exception&) {
            // The counts stay as they were.
        }
    }
    if (!roll_)
        return;
    // Of a results roll only the tag targets are read again, not all the hits.
    const FrameList frames = roll_->isResults() ? tagTargets() : roll_->frames();

    std::unordered_map<std::string, QStringList> tags;
    const bool browsing = roll_->isBrowsing();
    // A catalogue roll is read with one query for the whole roll. Other rolls go by their frames'
    // ids, except while browsing, where the map stays empty and the frames keep what they have.
    if (const std::optional<QString>& rollID = roll_->catalogID()) {
        if (catalog != nullptr) {
            try {
                for (const CorvelCore::ImageTags& image : catalog->rollTags(rollID->toStdString()))
                    tags[image.imageId] = names(image.tags);
            } catch (const std::exception&) {
                tags.clear();
            }
        }
    } else if (browsing) {
        // No catalogue roll: its scans keep their tags, with those that wait
        // for them.
    } else {
        tags = tagsOfImages(FrameIds::catalogIds(frames));
    }

    for (const std::shared_ptr<Frame>& frame : frames) {
        // Outside browsing the list starts empty, so a tag that was removed disappears instead of
        // lingering from the frame's former list.
        QStringList now = browsing ? frame->tags() : QStringList();
        const std::optional<QString>& id = frame->catalogID();
        if (id)
            if (const auto found = tags.find(id->toStdString()); found != tags.end())
                now = found->second;
        // A scan without a catalogue id has the tags that wait for it.
        frame->setTags(Library::withWaitingTags(id, frame->file(), std::move(now)));
    }
    // The change may alter which images match, so an active search runs again.
    if (!search_.isEmpty())
        runSearch();
    refreshCounts(countsWait);
}

// ---- Tags of found images --------------------------------------------------

std::function<std::vector<CorvelCore::ImageTags>()> RollStore::tagBatchRead(std::vector<std::string> ids) const {
    // Failures are caught inside the function, so a missing catalogue or a failing query arrives
    // as an empty batch. The shared pointer keeps the catalogue alive until the read has run.
    return [catalog = Library::sharedCatalog(), ids = std::move(ids)]() -> std::vector<CorvelCore::ImageTags> {
        if (!catalog)
            return {};
        try {
            return catalog->tagsForImages(ids);
        } catch (const std::exception&) {
            return {};
        }
    };
}

// Gathers the hits whose tags haven't been asked for and reads them in batches. Hits without a
// catalogue id are passed over unmarked, so a later call can still pick them up once they have
// one.
void RollStore::readTags(const HitList& hits) {
    if (Library::catalog() == nullptr)
        return;
    // The frames are held weakly: results may be replaced while batches are still under way, and a
    // frame that is gone then reads as null.
    auto frames = std::make_shared<std::unordered_map<std::string, QPointer<Frame>>>();
    std::vector<std::string> ids;
    for (const std::shared_ptr<SearchHit>& hit : hits) {
        if (hit->tagsRead() || !hit->frame()->catalogID())
            continue;
        // Marked before the read starts, so that another call in the meantime doesn't ask for the
        // same hit twice.
        hit->setTagsRead(true);
        std::string id = hit->frame()->catalogID()->toStdString();
        // The first hit of an image keeps it.
        if (frames->emplace(id, hit->frame().get()).second)
            ids.push_back(std::move(id));
    }
    if (ids.empty())
        return;
    readTagBatches(std::move(frames), std::move(ids), 0);
}

// Reads one batch and starts the next from its result handler, so one chain has a single batch
// under way at a time. With 600 ids the ranges are 0 to 250, 250 to 500 and 500 to 600, where the
// chain ends.
void RollStore::readTagBatches(std::shared_ptr<std::unordered_map<std::string, QPointer<Frame>>> frames,
                               std::vector<std::string> ids, std::size_t from) {
    const std::size_t to = std::min(ids.size(), from + tagBatch);
    std::vector<std::string> batch(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                   ids.begin() + static_cast<std::ptrdiff_t>(to));
    services_.jobs.run(
        Lane::utility, this, tagBatchRead(std::move(batch)),
        [this, frames, ids = std::move(ids), to](std::expected<std::vector<CorvelCore::ImageTags>, QString> read) mutable {
            // A failed batch is skipped, and the chain still goes on to the next one.
            if (read)
                for (const CorvelCore::ImageTags& image : *read) {
                    // An id that isn't in the map and a frame that no longer exists both end as a
                    // null pointer and are passed over.
                    const auto found = frames->find(image.imageId);
                    Frame* frame = found == frames->end() ? nullptr : found->second.data();
                    // Tags the frame gained meanwhile win.
                    if (frame != nullptr && frame->tags().isEmpty())
                        frame->setTags(names(image.tags));
                }
            if (to < ids.size())
                readTagBatches(std::move(frames), std::move(ids), to);
        });
}
