// The results pseudo-roll: found images of a search, a folder search or a
// collection shown as a roll of their own, and the way back to the roll the
// user came from.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString offlineProblem =
    u"Its roll\u2019s folder isn\u2019t available. Connect the drive it\u2019s on, or locate the folder from Film Rolls."_s;

}  // namespace

// A hit's roll decides its title and whether it is offline; a roll that isn't in the list leaves
// both unset. Offline hits go last, each group in the order found: with A and C offline, A, B, C,
// D becomes B, D, A, C.
HitList RollStore::hits(const std::vector<CorvelCore::FoundImage>& found,
                        const std::vector<std::optional<CorvelCore::ConversionSettings>>& settings) const {
    QSet<QString> offline;
    std::unordered_map<QString, QString> titles;
    for (const std::shared_ptr<Roll>& roll : rolls_) {
        const std::optional<QString>& id = roll->catalogID();
        if (!id)
            continue;
        if (roll->offline())
            offline.insert(*id);
        // The first roll of an id names it.
        titles.emplace(*id, roll->name());
    }

    HitList shown;
    HitList away;
    // Settings belong to found images by position, so the longer list is cut to the shorter.
    const std::size_t count = std::min(found.size(), settings.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<SearchHit> hit = SearchHit::of(found[i], settings[i]);
        const QString rollID = QString::fromStdString(found[i].rollId);
        if (const auto title = titles.find(rollID); title != titles.end())
            hit->setRollTitle(title->second);
        if (offline.contains(rollID)) {
            hit->setOffline(true);
            hit->setProblem(offlineProblem);
            away.push_back(std::move(hit));
        } else {
            shown.push_back(std::move(hit));
        }
    }
    shown.insert(shown.end(), std::make_move_iterator(away.begin()), std::make_move_iterator(away.end()));
    return shown;
}

// A search outranks an open collection, so clearing the search text brings the collection back,
// and with neither the user's own roll returns.
void RollStore::resultsChanged() {
    if (!search_.isEmpty()) {
        presentResults(searchResults_, u"\u201C"_s + searchQuery(search_) + u"\u201D"_s);
        return;
    }
    if (collection_) {
        presentResults(collectionHits_, collection_->title);
        return;
    }
    endResults();
}

void RollStore::presentResults(const HitList& hits, const QString& title) {
    const bool already = roll_ && roll_->isResults();
    // Notes and edits still waiting are written while their roll is the current one, before
    // setRoll replaces it.
    flushNotes();
    flushSaves();

    std::shared_ptr<Frame> current;
    HitList shown = hits;
    if (already) {
        current = frame();
        // Frames of files still found carry over with their thumbnails,
        // tags and loaded state; the first frame of a file wins.
        std::unordered_map<QString, std::shared_ptr<Frame>> byFile;
        for (const std::shared_ptr<Frame>& own : roll_->frames())
            byFile.emplace(own->file(), own);
        for (const std::shared_ptr<SearchHit>& hit : shown) {
            const auto same = byFile.find(hit->frame()->file());
            if (same != byFile.end())
                hit->setFrame(same->second);
        }
    } else {
        // Only the step from a real roll into results records where to return; a second search
        // would otherwise record the first one's results as home.
        setHomeRoll(roll_);
        setHomePlace(HomePlace{selected_, selection_});
        setSelection({});
        if (roll_)
            for (const std::shared_ptr<Frame>& own : roll_->frames())
                if (!own->thumbnail().isNull())
                    own->setThumbnail({});
        current = frame();
    }

    readTags(shown);

    auto results = std::make_shared<Roll>(
        Roll::resultsFolder(collection_ ? std::optional(collection_->id) : std::nullopt));
    FrameList frames;
    frames.reserve(shown.size());
    for (const std::shared_ptr<SearchHit>& hit : shown) {
        // Numbers count places in this list, so a frame carried over is numbered again.
        hit->frame()->setNumber(static_cast<int>(frames.size()) + 1);
        frames.push_back(hit->frame());
    }
    results->setFrames(frames);
    results->setCustomTitle(title);
    results->setIsResults(true);
    results->setLoaded(true);

    setResultHits(shown);
    setRoll(results);

    TextSet files;
    for (const std::shared_ptr<Frame>& own : frames)
        files.insert(own->file());
    // Files no longer found leave the selection; after coming from a real roll it is empty at this
    // point.
    setSelection(selection_ & files);

    if (current) {
        // The same Frame object means its picture is already in the viewer. A different object for
        // the same file, as can happen when coming from a real roll, has to go through select().
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == current) {
                // The frame stays shown; nothing is loaded again.
                setSelected(static_cast<int>(i));
                TextSet selection = selection_;
                selection.insert(current->file());
                setSelection(std::move(selection));
                return;
            }
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i]->file() == current->file()) {
                select(static_cast<int>(i));
                return;
            }
    }
    if (!frames.empty()) {
        select(0);
        return;
    }
    clearViewer();
}

void RollStore::endResults() {
    if (!roll_ || !roll_->isResults())
        return;
    // Held here because homeRoll_ is cleared below while the roll is still being read.
    const std::shared_ptr<Roll> home = homeRoll_;
    const HomePlace place = homePlace_;
    setResultHits({});
    if (home) {
        // homeRoll_ stays set until show() has worked; comparing roll_ afterwards is how a failure
        // is noticed.
        show(home, place.selected);
        // A home roll that can't be shown (its drive went away) leaves the
        // results as if there were none to go back to.
        if (roll_ == home) {
            setHomeRoll(nullptr);
            TextSet files;
            for (const std::shared_ptr<Frame>& own : home->frames())
                files.insert(own->file());
            // The old selection may name files that have since gone, so only those still in the
            // roll are restored; the shown frame is added so that it is selected too.
            TextSet selection = place.selection & files;
            if (const std::shared_ptr<Frame> current = frame())
                selection.insert(current->file());
            setSelection(std::move(selection));
            return;
        }
    }
    setHomeRoll(nullptr);
    flushNotes();
    flushSaves();
    setRoll(nullptr);
    clearViewer();
}
