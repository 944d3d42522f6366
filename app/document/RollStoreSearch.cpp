// The library search: the search text and scope, the sidebar's tag filter,
// the debounced catalogue query and the hand-over of its hits to the
// results roll; saving the search as a smart folder.
#include <chrono>
#include <exception>
#include <utility>

#include <QPointer>
#include <QUuid>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/document/SearchFound.h"
#include "app/services/Clock.h"
#include "app/services/FolderIndexAccess.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// The most hits a search shows.
constexpr std::uint32_t searchLimit = 5000;

}  // namespace

// Only spaces and tabs at the two ends go: " red barn" followed by a tab gives "red barn", while
// inner blanks and line breaks stay. Text of blanks alone leaves from equal to to and gives an
// empty string, which runSearch() and saveSearchAsSmartFolder() take as no search.
QString RollStore::searchQuery(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// True while a search text or a collection is set and the open roll isn't already the results
// roll, or no roll is open.
bool RollStore::showsResults() const {
    if (search_.isEmpty() && !collection_)
        return false;
    return !roll_ || !roll_->isResults();
}

// No value means the search can't be narrowed: no roll is open, or it is a project, the results,
// offline or shown under a collection. runSearch() then searches the whole library, even with the
// folder scope chosen.
std::optional<QString> RollStore::searchFolder() const {
    const std::shared_ptr<Roll> open = openRoll();
    if (!open || open->projectID() || open->isResults() || open->offline() || collection_)
        return std::nullopt;
    return open->folder();
}

// Scope and filter are set before the search starts, because searchLibrary() compares the filter
// with the query to choose a tag lookup. When the text already equals the name, the search is run
// directly, as the scope or filter may have changed while the text didn't.
void RollStore::chooseTag(const QString& name) {
    setSearchScope(SearchScope::library);
    setTagFilter(name);
    if (search_ == name)
        runSearch();
    else
        setSearch(name);
}

void RollStore::runSearch() {
    // Both the scheduled call and the job's result handler test this task, so cancelling it stops
    // an earlier search wherever it has got to.
    cancelTask(searchTask_);
    // The mark goes together with the queue; otherwise a hit would stay marked as requested with
    // nothing queued for it.
    for (const std::shared_ptr<SearchHit>& waiting : thumbQueue_)
        waiting->setRequested(false);
    thumbQueue_.clear();
    setIndexing(std::nullopt);

    const QString query = searchQuery(search_);
    const std::optional<QString> folder =
        searchScope_ == SearchScope::folder ? searchFolder() : std::optional<QString>();

    // A refresh a search started stops unless this search needs the same
    // root.
    if (indexRefresh_ && indexRefresh_->forSearch) {
        // An empty query never matches, so clearing the text stops the refresh too. The folder is
        // cleaned first because the comparison with the root is by text.
        const bool same = folder && !query.isEmpty() && FolderPaths::cleaned(*folder) == indexRefresh_->root;
        if (!same) {
            if (FolderIndexAccess* index = folderIndex())
                index->cancel();
            setIndexRefresh(std::nullopt);
            indexRun_.reset();
        }
    }

    // Clearing the search takes effect at once, without the typing wait.
    if (query.isEmpty()) {
        setSearchResults({});
        setSearching(false);
        setSearchedFolder(std::nullopt);
        resultsChanged();
        return;
    }
    setSearching(true);
    if (folder) {
        runFolderSearch(query, *folder);
        return;
    }
    setSearchedFolder(std::nullopt);
    const TaskHandle task = newTask();
    setSearchTask(task);
    // Each run cancels the task before it, so during quick typing only the last query outlives the
    // wait and reaches the catalogue. The store may be gone by then, hence the guarded pointer
    // instead of a plain one.
    services_.clock.schedule(searchTypingWait, [store = QPointer<RollStore>(this), task, query] {
        if (!store || task->cancelled())
            return;
        store->searchLibrary(task, query);
    });
}

void RollStore::searchLibrary(const TaskHandle& task, const QString& query) {
    std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    if (!catalog) {
        setSearchResults({});
        setSearching(false);
        resultsChanged();
        return;
    }
    // The filter counts only while the query still equals it: with the filter "dog", the query
    // "dog" looks up the tag, but "dog park" is an ordinary text search.
    std::optional<QString> tag;
    if (tagFilter_ && *tagFilter_ == query)
        tag = query;
    const int cores = processorCount();
    // The work holds its own copies of the read and the core count and doesn't capture the store;
    // only the result handler touches the store's state.
    services_.jobs.run(
        Lane::viewer, this,
        [read = searchRead(query, tag), cores] {
            SearchFound found;
            try {
                found.images = read();
            } catch (const std::exception&) {
                // A failing query is a search without hits.
                found.images.clear();
            }
            found.settings = withSettings(found.images, cores);
            return found;
        },
        [this, task](std::expected<SearchFound, QString> found) {
            // A cancelled search must leave the hits and the searching flag alone, since they now
            // belong to the search that replaced it.
            if (task->cancelled())
                return;
            // A failed job ends like a search without hits, so the searching flag is still
            // cleared.
            setSearchResults(found ? hits(found->images, found->settings) : HitList{});
            setSearching(false);
            resultsChanged();
        });
}

// The returned function owns the catalogue and copies of its arguments, so it can run later on
// another lane. It doesn't catch a failing query; the caller has to.
std::function<std::vector<CorvelCore::FoundImage>()> RollStore::searchRead(QString query,
                                                                           std::optional<QString> tag) const {
    return [catalog = Library::sharedCatalog(), query = std::move(query), tag = std::move(tag)] {
        if (!catalog)
            return std::vector<CorvelCore::FoundImage>{};
        return tag ? catalog->findTaggedImages(tag->toStdString(), searchLimit)
                   : catalog->findImages(query.toStdString(), searchLimit);
    };
}

void RollStore::saveSearchAsSmartFolder(const QString& name) {
    const QString query = searchQuery(search_);
    if (query.isEmpty())
        return;
    // The rule takes only the trimmed query; neither the scope nor the tag filter goes into it.
    // With an empty name, the query "red barn" also becomes the folder's name.
    CorvelCore::SmartFolder folder{};
    folder.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const QString shown = name.isEmpty() ? query : name;
    folder.name = shown.toStdString();
    folder.rule = CorvelCore::SmartRule{query.toStdString(), {}, 0, std::nullopt, std::nullopt, std::nullopt};
    folder.builtin = false;
    if (!saveSmartFolder(folder))
        return;
    announce(u"Saved \u201C"_s + shown + u"\u201D as a Smart Folder"_s);
}
