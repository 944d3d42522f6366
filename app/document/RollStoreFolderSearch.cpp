// "This folder and below": the folder search over the folder index, the one
// index refresh running at a time with its joining and cancelling, the
// progress shown while a search waits for it, and the background refresh of
// the sidebar's locations after launch.
#include <chrono>
#include <exception>
#include <unordered_map>
#include <utility>

#include <QFileInfo>
#include <QPointer>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/document/SearchFound.h"
#include "app/services/Clock.h"
#include "app/services/FolderIndexAccess.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// Time between two looks at the index's progress; watchIndexing schedules itself again after each
// one.
constexpr std::chrono::milliseconds progressPoll{400};
constexpr std::chrono::seconds backgroundStart{20};
constexpr std::chrono::seconds backgroundPoll{2};
// Folders a first indexing looks at between two partial displays.
constexpr std::uint64_t partialStep = 300;
// Upper limit on the images one folder query asks the catalogue for.
constexpr std::uint32_t folderLimit = 5000;

}  // namespace

// One index refresh: what it was started for and who waits for its end.
struct RollStore::IndexRun {
    // Compared as plain text when a refresh is joined, so callers pass the path through
    // FolderPaths::cleaned first.
    QString root;
    // Lets a finishing run see whether the refresh on display is still its own or already a newer
    // one.
    int id = 0;
    bool forSearch = false;
    TaskHandle task = newTask();
    // Called once when the run ends, with nullopt if the refresh failed or there was no index.
    std::vector<std::function<void(const std::optional<CorvelCore::IndexRefresh>&)>> waiters;
};

// One folder search after its debounce.
struct RollStore::FolderSearchRun {
    QString query;
    QString root;
    TaskHandle task;
    // Whether the index already covered the root when the search began; it isn't updated when the
    // refresh finishes.
    bool covered = false;
    // The progress watcher; it also stops with the search.
    TaskHandle watcher;
    // The progress count at the last partial display.
    std::uint64_t shownAt = 0;
};

void RollStore::setFolderIndex(FolderIndexAccess* index) {
    folderIndex_ = index;
}

FolderIndexAccess* RollStore::folderIndex() const {
    // Three states: never set gives the system's index, a set pointer gives that one, and a set
    // null means no index at all, which callers have to check for.
    return folderIndex_ ? *folderIndex_ : FolderIndexAccess::system();
}

void RollStore::runFolderSearch(const QString& query, const QString& folder) {
    FolderIndexAccess* index = folderIndex();
    if (Library::catalog() == nullptr || index == nullptr) {
        setSearchResults({});
        setSearching(false);
        resultsChanged();
        return;
    }
    const QString root = FolderPaths::cleaned(folder);
    if (!searchedFolder_ || FolderPaths::cleaned(*searchedFolder_) != root) {
        // Hits of another folder never show under this one.
        setSearchResults({});
        setSearchedFolder(folder);
        resultsChanged();
    }
    // Set even when the folder is the same, since two spellings can clean to one root and the
    // latest is the one kept.
    setSearchedFolder(folder);

    const TaskHandle task = newTask();
    setSearchTask(task);
    auto run = std::make_shared<FolderSearchRun>();
    run->query = query;
    run->root = root;
    run->task = task;
    services_.clock.schedule(searchTypingWait, [store = QPointer<RollStore>(this), run, index] {
        if (!store || run->task->cancelled())
            return;
        store->services_.jobs.run(
            Lane::viewer, store.data(), [index, root = run->root] { return index->covers(root); },
            [store = store.data(), run](std::expected<bool, QString> covered) {
                if (run->task->cancelled())
                    return;
                // A failed check counts as not covered, so the search waits for a refresh instead
                // of trusting the index.
                store->folderSearchCovered(run, covered && *covered);
            });
    });
}

// A covered folder shows its hits first and refreshes afterwards. An uncovered one refreshes
// first, with partial displays on the way, and shows its full hits at the end.
void RollStore::folderSearchCovered(const std::shared_ptr<FolderSearchRun>& run, bool covered) {
    run->covered = covered;
    auto refresh = [this, run] {
        if (run->task->cancelled())
            return;
        if (run->covered)
            setSearching(false);
        const std::shared_ptr<IndexRun> index = refreshIndex(run->root, true);
        setIndexing(0);
        run->watcher = newTask();
        watchIndexing(run);
        index->waiters.push_back([this, run](const std::optional<CorvelCore::IndexRefresh>& result) {
            // Comes before the cancelled check, so the polling ends with the refresh in either
            // case.
            cancelTask(run->watcher);
            if (run->task->cancelled())
                return;
            setIndexing(std::nullopt);
            // A covered folder is queried a second time only if the refresh changed something. An
            // uncovered one is queried even after a failed refresh, to show whatever the index
            // holds.
            if (!run->covered || (result && result->changed))
                showFolderResults(run->query, run->root, run->task, [this] { setSearching(false); });
            else
                setSearching(false);
        });
    };
    if (covered)
        showFolderResults(run->query, run->root, run->task, refresh);
    else
        refresh();
}

void RollStore::watchIndexing(const std::shared_ptr<FolderSearchRun>& run) {
    const TaskHandle watcher = run->watcher;
    services_.clock.schedule(progressPoll, [store = QPointer<RollStore>(this), run, watcher] {
        // A watcher writes nothing once its search or its refresh is over.
        if (!store || watcher->cancelled() || run->task->cancelled())
            return;
        FolderIndexAccess* index = store->folderIndex();
        if (index == nullptr)
            return;
        const std::uint64_t progress = index->progress();
        store->setIndexing(progress);
        // With a step of 300, counts of 120 and 299 show nothing, 310 shows hits, and the next
        // display waits for at least 610.
        if (!run->covered && progress >= run->shownAt + partialStep) {
            store->showFolderResults(run->query, run->root, run->task, {});
            run->shownAt = progress;
        }
        store->watchIndexing(run);
    });
}

// then runs after the query whether it succeeded, failed or was outdated, and at once if there is
// no catalogue or index. It is dropped only when the task was cancelled.
void RollStore::showFolderResults(const QString& query, const QString& root, const TaskHandle& task,
                                  std::function<void()> then) {
    std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    FolderIndexAccess* index = folderIndex();
    if (!catalog || index == nullptr) {
        if (then)
            then();
        return;
    }
    // Numbers the queries so that a late answer can't replace a newer one: if 4 and 5 are both
    // running and 5 lands first, folderShown_ is 5 and 4 is ignored.
    const int number = ++folderShows_;
    const int cores = processorCount();
    services_.jobs.run(
        Lane::viewer, this,
        [catalog, index, root, query, cores] {
            SearchFound found;
            try {
                found.images =
                    catalog->findInFolder(index->index(), root.toStdString(), query.toStdString(), folderLimit);
            } catch (const std::exception&) {
                // A failed query ends as an empty list of hits, not as an error.
                found.images.clear();
            }
            found.settings = withSettings(found.images, cores);
            return found;
        },
        [this, query, root, task, number, then = std::move(then)](std::expected<SearchFound, QString> found) {
            if (task->cancelled())
                return;
            const bool current = searchedFolder_ && FolderPaths::cleaned(*searchedFolder_) == root &&
                                 searchQuery(search_) == query && number > folderShown_;
            if (current) {
                folderShown_ = number;
                setSearchResults(found ? folderHits(found->images, found->settings) : HitList{});
                resultsChanged();
            }
            if (then)
                then();
        });
}

// Hits whose settings, rating and label are unchanged keep their existing object, so whatever
// holds one still sees the same hit after a refresh.
HitList RollStore::folderHits(const std::vector<CorvelCore::FoundImage>& found,
                              const std::vector<std::optional<CorvelCore::ConversionSettings>>& settings) const {
    std::unordered_map<QString, std::shared_ptr<SearchHit>> shown;
    for (const std::shared_ptr<SearchHit>& hit : searchResults_)
        shown.emplace(hit->id(), hit);
    std::unordered_map<QString, QString> titles;
    for (const std::shared_ptr<Roll>& roll : rolls_)
        if (const std::optional<QString>& id = roll->catalogID())
            titles.emplace(*id, roll->name());

    HitList made;
    // Images and settings are paired by position; the shorter list sets the limit.
    const std::size_t count = std::min(found.size(), settings.size());
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CorvelCore::FoundImage& image = found[i];
        std::shared_ptr<SearchHit> hit = SearchHit::of(image, settings[i]);
        if (const auto old = shown.find(hit->id()); old != shown.end()) {
            const CorvelCore::FoundImage& before = old->second->found();
            if (before.settingsJson == image.settingsJson && before.rating == image.rating &&
                before.label == image.label) {
                made.push_back(old->second);
                continue;
            }
        }
        if (const auto title = titles.find(QString::fromStdString(image.rollId)); title != titles.end())
            hit->setRollTitle(title->second);
        made.push_back(std::move(hit));
    }
    return made;
}

// A run on the same root is joined whoever started it, so a search may wait on a background run,
// which stays on its lane. A run on another root is cancelled, as only one may be current.
std::shared_ptr<RollStore::IndexRun> RollStore::refreshIndex(const QString& root, bool forSearch) {
    if (indexRun_ && indexRun_->root == root)
        return indexRun_;
    FolderIndexAccess* index = folderIndex();
    if (indexRun_ && index != nullptr)
        index->cancel();
    setIndexRefreshCount(indexRefreshCount_ + 1);
    auto run = std::make_shared<IndexRun>();
    run->root = root;
    run->id = indexRefreshCount_;
    run->forSearch = forSearch;
    // A search's refresh is the user's own wait: it runs beside the viewer's
    // work, not queued behind fingerprinting on the background lane.
    services_.jobs.run(
        forSearch ? Lane::viewer : Lane::background, this,
        [index, root]() -> std::optional<CorvelCore::IndexRefresh> {
            if (index == nullptr)
                return std::nullopt;
            return index->refresh(root);
        },
        [this, run](std::expected<std::optional<CorvelCore::IndexRefresh>, QString> refreshed) {
            const std::optional<CorvelCore::IndexRefresh> result = refreshed ? *refreshed : std::nullopt;
            if (indexRefresh_ && indexRefresh_->id == run->id)
                setIndexRefresh(std::nullopt);
            // Cleared before the waiters run: a waiter may start the next refresh, and must not
            // join this finished one.
            if (indexRun_ == run)
                indexRun_.reset();
            const auto waiters = std::move(run->waiters);
            run->waiters.clear();
            for (const auto& waiter : waiters)
                waiter(result);
        });
    // Set after the job is started, and callers add their waiters later still, so the finishing
    // step must not run inside jobs.run itself.
    indexRun_ = run;
    setIndexRefresh(IndexRefreshRun{root, run->id, forSearch, run->task});
    return run;
}

void RollStore::stopForQuit() {
    stopUnshownGuesses();
    // A contact sheet being written opens no further scan and writes nothing.
    cancelContactSheet();
    if (!indexRun_)
        return;
    if (FolderIndexAccess* index = folderIndex())
        index->cancel();
}

void RollStore::indexInBackground(const QStringList& roots) {
    if (folderIndex() == nullptr)
        return;
    services_.clock.schedule(backgroundStart, [store = QPointer<RollStore>(this), roots] {
        if (store)
            store->indexNextRoot(roots, 0);
    });
}

void RollStore::indexNextRoot(const QStringList& roots, int at) {
    if (at >= roots.size())
        return;
    // Starting now would cancel a refresh of another root, perhaps one a search is waiting for, so
    // this root tries again after backgroundPoll.
    if (indexRefresh_) {
        services_.clock.schedule(backgroundPoll, [store = QPointer<RollStore>(this), roots, at] {
            if (store)
                store->indexNextRoot(roots, at);
        });
        return;
    }
    const QString& root = roots[at];
    // A location that isn't there, such as an unplugged drive, is skipped for this pass.
    if (!QFileInfo::exists(root)) {
        indexNextRoot(roots, at + 1);
        return;
    }
    const std::shared_ptr<IndexRun> run = refreshIndex(FolderPaths::cleaned(root), false);
    // The result is ignored, so a failed or cancelled refresh still moves on to the next root.
    run->waiters.push_back(
        [this, roots, at](const std::optional<CorvelCore::IndexRefresh>&) { indexNextRoot(roots, at + 1); });
}
