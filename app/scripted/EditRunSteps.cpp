/*
 * Carries out the editing steps of a scripted launch, one for each call of perform. A step takes
 * its argument from the launch options, changes the store and, where the store goes on working
 * afterwards, suspends until the work has settled or a limited number of sleeps is used up.
 * Reaching that limit is no failure: the step goes on with whatever the store holds by then.
 * Several steps end by printing a report line built by EditStepLines. Options are dereferenced
 * untested, so a step may be asked for only when its option is set.
 */
#include "app/scripted/EditRunSteps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include <QPromise>

#include "app/document/RollStore.h"
#include "app/export/ContactSheetOptions.h"
#include "app/scripted/EditStepLines.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/ReportPieces.h"
#include "client/Engine.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The render settle: 0.1 s sleeps, at most 40; after a flat field at most 80.
constexpr auto renderPeriod = 100ms;
constexpr int renderSleeps = 40;
// At 0.1 s a sleep, an edit waits about 4 s at most and a flat field about 8 s.
constexpr int loadSleeps = 80;
// The search wait: 0.25 s polls, at most 240.
constexpr auto searchPeriod = 250ms;
// 240 polls of 0.25 s make 60 s. The project and collection waits use the same period, so changing
// it also stretches their 20 s and 10 s.
constexpr int searchSleeps = 240;
// Hits whose pictures the search and collection waits look for.
constexpr std::size_t watchedHits = 12;
// The open-project wait: 0.25 s polls, at most 80.
constexpr int projectSleeps = 80;
// The collection wait: 0.25 s polls, at most 40, then 2 s.
constexpr int collectionSleeps = 40;

// True for an empty list as well; the callers test the count first.
bool allFinite(const std::vector<float>& numbers) {
    return std::ranges::all_of(numbers, [](float n) { return std::isfinite(n); });
}

// A frame has its picture, or can't have one.
bool settled(const Frame& frame) { return !frame.thumbnail().isNull() || frame.unreadable().has_value(); }

// The first hits have their pictures, or can't have them.
bool hitsSettled(const HitList& hits) {
    // Only the first twelve count, so a long result does not hold up the run. An empty list is
    // settled at once.
    const std::size_t watched = std::min(hits.size(), watchedHits);
    for (std::size_t i = 0; i < watched; ++i) {
        const SearchHit& hit = *hits[i];
        // A hit with a problem is passed over, as waiting for its picture could use up the whole
        // limit.
        if (hit.problem())
            continue;
        // A hit that has no frame yet counts as still on its way.
        if (!hit.frame() || hit.frame()->thumbnail().isNull())
            return false;
    }
    return true;
}

// Waits for one answer of an operation that answers through a callback.
template <class T>
struct Answer {
    // Promise and value are shared because std::function needs a copyable callable and QPromise
    // can only be moved. It also keeps both alive for a callback that outlasts this object.
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    std::shared_ptr<T> value = std::make_shared<T>();
    QFuture<void> future;

    Answer() {
        future = promise->future();
        promise->start();
    }
    std::function<void(T)> callback() const {
        return [done = promise, kept = value](T answer) {
            *kept = std::move(answer);
            // Finished only after the value is stored, since the waiting step reads it as soon as
            // the future is done.
            done->finish();
        };
    }
};

}  // namespace

EditRunSteps::EditRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> EditRunSteps::perform(Step step) {
    const LaunchOptions& o = parts_.options;
    RollStore& store = parts_.store;
    switch (step) {
    case Step::contactSheet:
        co_await contactSheet();
        break;
    case Step::straighten:
        // A number that is not finite would not survive the save.
        if (std::isfinite(*o.straighten))
            store.setStraighten(*o.straighten);
        break;
    case Step::demoAdjust:
        co_await edit([](CorvelCore::ConversionSettings& s) {
            // Assigns only these curve, saturation and grading fields; whatever else the settings
            // hold stays.
            s.adjustments.curves.rgb = {{0.25F, 0.2F}, {0.75F, 0.8F}};
            s.adjustments.hsl.saturation = {0, 15, 10, -25, 0, 20, 0, 0};
            s.adjustments.grading.shadows = {205, 35, 0};
            s.adjustments.grading.highlights = {40, 25, 0};
        });
        break;
    case Step::savePreset:
        store.savePreset(*o.savePreset, CorvelCore::defaultPresetGroups());
        break;
    case Step::flatField:
        co_await flatField();
        break;
    case Step::lens: {
        const std::vector<float> v = *o.lens;
        // Needs exactly four finite numbers, in the order assigned below. Otherwise the whole step
        // is skipped and nothing is half applied.
        if (v.size() != 4 || !allFinite(v))
            break;
        // v is a local of the coroutine, so the reference stays valid while edit is suspended.
        co_await edit([&v](CorvelCore::ConversionSettings& s) {
            s.lens.vignetting = v[0];
            s.lens.distortion = v[1];
            s.lens.redCyan = v[2];
            s.lens.blueYellow = v[3];
        });
        break;
    }
    case Step::search:
        co_await search();
        break;
    case Step::effects: {
        const std::vector<float> v = *o.effects;
        // The same rule as for the lens, with two numbers: vignette first, then grain.
        if (v.size() != 2 || !allFinite(v))
            break;
        co_await edit([&v](CorvelCore::ConversionSettings& s) {
            s.vignette.amount = v[0];
            s.grain.amount = v[1];
        });
        break;
    }
    case Step::sharpen: {
        const float amount = *o.sharpen;
        if (!std::isfinite(amount))
            break;
        co_await edit([amount](CorvelCore::ConversionSettings& s) {
            // Replaces the sharpening as a whole. Only the amount comes from the command line; the
            // other two values are fixed.
            s.sharpening = CorvelCore::Sharpening{amount, 1.2F, 25};
        });
        break;
    }
    case Step::nameVersion:
        co_await nameVersion();
        break;
    case Step::selectAll:
        selectAll();
        break;
    case Step::tags:
        store.addTags(*o.tags);
        break;
    case Step::newProject:
        newProject();
        break;
    case Step::openProject:
        co_await openProject();
        break;
    case Step::collection:
        co_await collection();
        break;
    case Step::showTagger:
        store.setShowTagger(true);
        // A plain pause, with no state of the store to poll for.
        co_await parts_.run.sleep(1s);
        break;
    case Step::rate:
        rate();
        break;
    // A step with no case here does nothing.
    default:
        break;
    }
}

RunTask<> EditRunSteps::edit(const std::function<void(CorvelCore::ConversionSettings&)>& change) {
    // The change goes in first, then the wait, so the caller resumes with the edit rendered or the
    // limit reached.
    parts_.store.update(change);
    co_await renderSettle();
}

RunTask<> EditRunSteps::renderSettle() {
    const RollStore& store = parts_.store;
    co_await poll(parts_.run, [&store] { return !store.isRendering(); }, renderPeriod, renderSleeps, true);
}

RunTask<> EditRunSteps::contactSheet() {
    RollStore& store = parts_.store;
    const QString target = EditStepLines::contactSheetTarget(*parts_.options.contactSheet);
    Answer<QStringList> written;
    // The sheet's own defaults, never the ones the sheet remembers.
    store.exportContactSheet(ContactSheet::toMaker(ContactSheet::Options{}), target, false, written.callback());
    // The value and the store's problem are read only after this wait; before it the list is still
    // the empty default.
    co_await finished(written.future);
    ReportLines::print(EditStepLines::contactSheetLine(*written.value, store.contactSheetProblem()));
}

RunTask<> EditRunSteps::flatField() {
    RollStore& store = parts_.store;
    Answer<std::optional<QString>> problem;
    store.addFlatField(*parts_.options.flatField, problem.callback());
    // Waits for the answer first, then for the store to come to rest. A problem is printed but
    // does not end the step, so the second wait follows either way.
    co_await finished(problem.future);
    if (*problem.value)
        ReportLines::print(u"flat field: "_s + ReportLines::oneLine(**problem.value));
    co_await poll(
        parts_.run, [&store] { return !store.isRendering() && !store.loading(); }, renderPeriod, loadSleeps, true);
}

RunTask<> EditRunSteps::search() {
    RollStore& store = parts_.store;
    const LaunchOptions& o = parts_.options;
    // Any other scope leaves the store's own setting alone. It is set before the text, so the
    // search the text asks for already has it.
    if (o.searchScope == u"folder"_s)
        store.setSearchScope(SearchScope::folder);
    store.setSearch(*o.search);
    // All three must hold at once: no search running, no indexing, and the first hits settled.
    co_await poll(
        parts_.run,
        [&store] { return !store.searching() && !store.indexing() && hitsSettled(store.searchResults()); },
        searchPeriod, searchSleeps, true);
    const HitList& hits = store.searchResults();
    std::vector<EditStepLines::Hit> first;
    // Reports at most the first six hits, though the line also gets the full count.
    for (std::size_t i = 0; i < std::min<std::size_t>(hits.size(), 6); ++i) {
        const CorvelCore::FoundImage& found = hits[i]->found();
        // The flag tells whether the found image has an id.
        first.push_back({QString::fromStdString(found.fileName), !found.imageId.empty(), found.rating});
    }
    std::optional<QString> folder;
    if (const std::optional<QString>& searched = store.searchedFolder()) {
        // Takes the last component: "/photos/roll 12/" loses its slash and gives "roll 12". The
        // root path is not chopped and gives an empty name.
        const QString path = searched->endsWith(u'/') && searched->size() > 1 ? searched->chopped(1) : *searched;
        folder = path.mid(path.lastIndexOf(u'/') + 1);
    }
    ReportLines::print(EditStepLines::searchLine(folder, hits.size(), first));
}

RunTask<> EditRunSteps::nameVersion() {
    RollStore& store = parts_.store;
    // The frame current now, even when another one is by the time it is named.
    const std::shared_ptr<Frame> frame = store.frame();
    if (!frame)
        co_return;
    // The shared pointer taken above keeps the frame alive through this pause, even if the store
    // drops it meanwhile.
    co_await parts_.run.sleep(1s);
    const std::vector<Revision> versions = store.revisions(*frame);
    // Names the first revision in the store's list; a frame with no revisions is left alone.
    if (!versions.empty())
        store.nameVersion(versions.front(), *parts_.options.nameVersion);
}

void EditRunSteps::selectAll() {
    RollStore& store = parts_.store;
    // The host's own select-all goes first; the store is asked directly only when the host reports
    // that it did not run.
    if (!parts_.host.triggerSelectAll())
        store.selectAll();
    const qsizetype frames = store.roll() ? qsizetype(store.roll()->frames().size()) : 0;
    ReportLines::print(EditStepLines::selectAllLine(store.selection().size(), frames));
    // Printed only for a host that has menus to list.
    if (const std::optional<QStringList> menus = parts_.host.menuListing()) {
        ReportLines::print(u"MENUS:"_s);
        for (const QString& line : *menus)
            ReportLines::print(line);
    }
}

void EditRunSteps::newProject() {
    RollStore& store = parts_.store;
    const std::optional<CorvelCore::ProjectRecord> made =
        store.createProject(*parts_.options.newProject, store.projectTargets());
    // Stays -1 when no project was made or the new one is not in the list. The count is looked up
    // there by id, not taken from the returned record.
    std::int64_t count = -1;
    if (made) {
        for (const CorvelCore::ProjectRecord& each : store.projects())
            if (each.id == made->id) {
                count = each.imageCount;
                break;
            }
    }
    ReportLines::print(EditStepLines::projectLine(
        made ? std::optional(QString::fromStdString(made->name)) : std::nullopt, count));
}

RunTask<> EditRunSteps::openProject() {
    RollStore& store = parts_.store;
    const QString& wanted = *parts_.options.openProject;
    std::optional<CorvelCore::ProjectRecord> record;
    // The name must match exactly, letter case included, and the first match wins. The record is
    // copied, so it stays usable after the store's list changes.
    for (const CorvelCore::ProjectRecord& each : store.projects())
        if (QString::fromStdString(each.name) == wanted) {
            record = each;
            break;
        }
    // An unknown name ends the step without waiting and without a report line.
    if (!record)
        co_return;
    store.openProject(*record);
    co_await poll(
        parts_.run,
        [&store] {
            if (store.loading())
                return false;
            const std::shared_ptr<Roll> roll = store.roll();
            // No roll after loading ends the wait, as does an empty one. Unreadable frames count
            // as settled, so one damaged file can't use up the limit.
            return !roll || std::ranges::all_of(roll->frames(), [](const auto& f) { return settled(*f); });
        },
        searchPeriod, projectSleeps, true);
    const qsizetype frames = store.roll() ? qsizetype(store.roll()->frames().size()) : 0;
    ReportLines::print(EditStepLines::openedLine(QString::fromStdString(record->name), frames));
}

RunTask<> EditRunSteps::collection() {
    RollStore& store = parts_.store;
    const QString& wanted = *parts_.options.collection;
    // A library view wins over a smart folder of the same name. If neither is found the store is
    // left as it is, and the wait and the report still follow.
    if (const std::optional<Collection> view = ReportPieces::findLibraryView(wanted))
        store.showCollection(*view);
    else if (const std::optional<CorvelCore::SmartFolder> folder = ReportPieces::findSmartFolder(store, wanted))
        store.showSmartFolder(*folder);
    co_await poll(
        parts_.run, [&store] { return !store.collectionLoading() && hitsSettled(store.collectionHits()); },
        searchPeriod, collectionSleeps, true);
    co_await parts_.run.sleep(2s);
    const std::optional<Collection>& shown = store.collection();
    // Reports what the store shows now, which need not be the name asked for; with no collection
    // shown the title is absent.
    ReportLines::print(EditStepLines::collectionLine(shown ? std::optional(shown->title) : std::nullopt,
                                                     qsizetype(store.collectionHits().size()),
                                                     ReportPieces::countPairs(store.collectionCounts())));
}

void EditRunSteps::rate() {
    RollStore& store = parts_.store;
    // The store keeps a rating within 0 to 5; a number beyond an int stays
    // beyond those bounds on its side.
    store.setRating(int(std::clamp<std::int64_t>(*parts_.options.rate, -1, 6)));
    const std::shared_ptr<Roll> roll = store.roll();
    const std::shared_ptr<Frame> frame = store.frame();
    // Having no roll is reported as browsing, and having no frame as a rating of -1.
    ReportLines::print(EditStepLines::browsingLine(roll ? roll->isBrowsing() : true, qsizetype(store.rolls().size()),
                                                   frame ? frame->rating() : -1));
}
