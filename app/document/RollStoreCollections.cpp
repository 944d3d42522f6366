// Collections: the four library views and the smart folders, shown as the
// results roll, their counts in the sidebar refreshed by one catalogue call
// after a wait, and saving and removing the user's smart folders.
#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include <QPointer>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// The most images a collection shows.
constexpr std::uint32_t collectionLimit = 20000;

// A rule with no condition set. libraryViews copies it and sets one field for each narrower view.
// The values go by position, so they must follow the field order of SmartRule.
CorvelCore::SmartRule everything() {
    return CorvelCore::SmartRule{{}, {}, 0, std::nullopt, std::nullopt, std::nullopt};
}

// Carries a finished read from the background job to the GUI side. settings is made from images
// and the two are passed on together, so neither may be reordered alone.
struct Loaded {
    std::vector<CorvelCore::FoundImage> images;
    std::vector<std::optional<CorvelCore::ConversionSettings>> settings;
    double queryMs = 0;
};

std::vector<CorvelCore::SmartFolder> allSmartFolders() {
    std::vector<CorvelCore::SmartFolder> folders = CorvelCore::builtinSmartFolders();
    if (const CorvelCore::Catalog* catalog = Library::catalog()) {
        try {
            // Read in full before anything is inserted, so a read that throws leaves the built-in
            // list whole.
            std::vector<CorvelCore::SmartFolder> own = catalog->smartFolders();
            folders.insert(folders.end(), own.begin(), own.end());
        } catch (const std::exception&) {
            // The user's folders can't be read: the built-in ones stay.
        }
    }
    return folders;
}

}  // namespace

const std::vector<Collection>& RollStore::libraryViews() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The ids are also the keys of the sidebar counts.
    static const std::vector<Collection> views = [] {
        CorvelCore::SmartRule recent = everything();
        recent.addedWithinDays = 30;
        CorvelCore::SmartRule favorites = everything();
        // Favorites are the photos rated 5 or higher, so a 4 isn't one.
        favorites.minRating = 5;
        CorvelCore::SmartRule edited = everything();
        edited.edited = true;
        return std::vector<Collection>{
            {u"library.all"_s, u"All Photos"_s, everything()},
            {u"library.recent"_s, u"Recently Added"_s, recent},
            {u"library.favorites"_s, u"Favorites"_s, favorites},
            {u"library.edited"_s, u"Edited"_s, edited},
        };
    }();
    return views;
}

void RollStore::showCollection(const Collection& collection) {
    setCollection(collection);
    // The old hits are emptied and loading is switched on before resultsChanged, so the earlier
    // collection's photos don't appear under the new title. reloadCollection fills in the rest.
    setCollectionHits({});
    setCollectionLoading(true);
    setSearch({});
    resultsChanged();
    reloadCollection();
}

void RollStore::showSmartFolder(const CorvelCore::SmartFolder& folder) {
    // The folder's id becomes the collection's id, by which saving and removing a folder later
    // recognize that it is on show.
    showCollection(Collection{QString::fromStdString(folder.id), QString::fromStdString(folder.name), folder.rule});
}

void RollStore::reloadCollection() {
    if (!collection_)
        return;
    std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    if (!catalog) {
        setCollectionHits({});
        // showCollection has already switched loading on; without this it would stay on, as no job
        // is started to end it.
        setCollectionLoading(false);
        return;
    }
    setCollectionLoading(true);
    // The earlier read isn't waited for: its callback sees the cancelled task and drops its
    // result.
    cancelTask(collectionTask_);
    const TaskHandle task = newTask();
    setCollectionTask(task);
    // A copy, so the callback can tell whether the collection on show is still the one that was
    // read.
    const Collection shown = *collection_;
    const int cores = processorCount();
    // Taken before the job is queued, so the query time also holds the wait for a free lane and
    // the reading of the settings.
    const auto started = std::chrono::steady_clock::now();
    services_.jobs.run(
        Lane::viewer, this,
        [read = collectionRead(shown.rule), cores, started] {
            Loaded loaded;
            try {
                loaded.images = read();
            } catch (const std::exception&) {
                // A query that fails counts as one that found nothing, and the job still returns a
                // result.
                loaded.images.clear();
            }
            loaded.settings = withSettings(loaded.images, cores);
            loaded.queryMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            return loaded;
        },
        [this, task, shown](std::expected<Loaded, QString> loaded) {
            // Stops a slow read from overwriting a newer one or another collection.
            if (task->cancelled() || collection_ != shown)
                return;
            const auto showing = std::chrono::steady_clock::now();
            const std::size_t count = loaded ? loaded->images.size() : 0;
            // A failed job gives an empty list, and loading still ends below.
            setCollectionHits(loaded ? hits(loaded->images, loaded->settings) : HitList{});
            setCollectionLoading(false);
            resultsChanged();
            if (Timing::on()) {
                const double shownMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - showing).count();
                Timing::line(u"%1: %2 photos, query %3 ms, shown as a roll %4 ms"_s.arg(shown.title)
                                 .arg(count)
                                 .arg(loaded ? loaded->queryMs : 0.0, 0, 'f', 0)
                                 .arg(shownMs, 0, 'f', 0));
            }
        });
}

void RollStore::refreshCounts(std::chrono::milliseconds after) {
    if (Library::catalog() == nullptr)
        return;
    // Each call cancels the one still waiting and starts the wait again, so a run of changes leads
    // to one count. Calls at 0 and 100 ms with a wait of 500 ms count once, at 600 ms.
    cancelTask(countsTask_);
    const TaskHandle task = newTask();
    setCountsTask(task);
    // The clock can fire after the store is gone, so the pointer is tested before the task.
    services_.clock.schedule(after, [store = QPointer<RollStore>(this), task] {
        if (store && !task->cancelled())
            store->countsDue(task);
    });
}

void RollStore::countsDue(const TaskHandle& task) {
    // ids and rules are filled in step: entry i of one belongs to entry i of the other, and the
    // counts are matched to ids by the same index.
    std::vector<QString> ids;
    std::vector<CorvelCore::SmartRule> rules;
    for (const Collection& view : libraryViews()) {
        ids.push_back(view.id);
        rules.push_back(view.rule);
    }
    for (const CorvelCore::SmartFolder& folder : smartFolders_) {
        ids.push_back(QString::fromStdString(folder.id));
        rules.push_back(folder.rule);
    }
    std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    if (!catalog)
        return;
    services_.jobs.run(
        Lane::utility, this,
        [read = countsRead(std::move(rules))] {
            try {
                return read();
            } catch (const std::exception&) {
                // An empty list marks the failure: ids holds at least the four library views, so
                // the sizes differ in the callback and the old counts stay.
                return std::vector<std::uint32_t>{};
            }
        },
        [this, task, ids = std::move(ids)](std::expected<std::vector<std::uint32_t>, QString> counts) {
            if (task->cancelled() || !counts || counts->size() != ids.size())
                return;
            CountMap map;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (!map.contains(ids[i]))
                    map.insert(ids[i], (*counts)[i]);
            setCollectionCounts(std::move(map));
        });
}

std::function<std::vector<CorvelCore::FoundImage>()> RollStore::collectionRead(CorvelCore::SmartRule rule) const {
    // The catalogue is fetched when the function is made, not when it runs, and the shared pointer
    // keeps it alive until the read is over. The function uses nothing of the store, so it can run
    // on another thread.
    return [catalog = Library::sharedCatalog(), rule = std::move(rule)] {
        if (!catalog)
            return std::vector<CorvelCore::FoundImage>{};
        return catalog->smartImages(rule, collectionLimit);
    };
}

std::function<std::vector<std::uint32_t>()> RollStore::countsRead(std::vector<CorvelCore::SmartRule> rules) const {
    // Holds its own catalogue and rules, as collectionRead does, so the caller's list may go
    // before the job runs.
    return [catalog = Library::sharedCatalog(), rules = std::move(rules)] {
        if (!catalog)
            return std::vector<std::uint32_t>{};
        return catalog->smartCounts(rules);
    };
}

bool RollStore::saveSmartFolder(const CorvelCore::SmartFolder& folder) {
    const QString name = QString::fromStdString(folder.name);
    const auto written = Library::write(u"save the Smart Folder \u201C"_s + name + u"\u201D"_s,
                                        [&](const CorvelCore::Catalog& open) { open.saveSmartFolder(folder); });
    // Nothing in the store changes unless the write succeeded.
    if (!written)
        return false;
    // Read again from the catalogue, so the sidebar list shows what was stored, with the built-in
    // folders in front.
    setSmartFolders(allSmartFolders());
    refreshCounts(std::chrono::milliseconds(0));
    // Saving the folder on show may have changed its rule or name, so it is opened afresh with a
    // new query.
    if (collection_ && collection_->id == QString::fromStdString(folder.id))
        showSmartFolder(folder);
    return true;
}

void RollStore::removeSmartFolder(const CorvelCore::SmartFolder& folder) {
    const QString name = QString::fromStdString(folder.name);
    const bool written = Library::change(Library::keptChange(Library::KeptChange::Kind::removeSmartFolder,
                                                             u"remove the Smart Folder \u201C"_s + name + u"\u201D"_s,
                                                             {folder.id}));
    if (!written)
        return;
    // Taken out of the list in memory; unlike after a save, the catalogue isn't read again.
    std::vector<CorvelCore::SmartFolder> kept = smartFolders_;
    std::erase_if(kept, [&](const CorvelCore::SmartFolder& one) { return one.id == folder.id; });
    setSmartFolders(std::move(kept));
    // The folder on show no longer exists, so its collection is closed.
    if (collection_ && collection_->id == QString::fromStdString(folder.id)) {
        setCollection(std::nullopt);
        resultsChanged();
    }
}
