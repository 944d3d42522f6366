/*
 * Decides what the library grid shows from the store's present state, without changing the store.
 * decide picks the source, with a search before a collection and a collection before the open
 * roll, and hands over to results or rollGrid. Those choose between frames, a spinner and an empty
 * view, whose words and buttons come from the EmptyState builders. The number of roll folders
 * inside is passed in by the caller and may be unknown.
 */
#include "app/browser/GridContent.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/browser/GridTexts.h"
#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace GridContent {

namespace {

QString quoted(const QString& text) {
    return u"\u201C"_s + text + u"\u201D"_s;
}

// cleanPath drops a trailing slash first; without that, "/scans/Roll 12/" would give an empty name
// instead of "Roll 12".
QString folderName(const QString& folder) {
    return QFileInfo(QDir::cleanPath(folder)).fileName();
}

EmptyState noResults(const RollStore& store) {
    const std::optional<QString>& searched = store.searchedFolder();
    // Indexing matters only for a search within a folder; other searches go straight on to the "No
    // results" view.
    if (searched && store.indexing())
        return {.symbol = {},
                .title = u"Looking through "_s + quoted(folderName(*searched)) + u"\u2026"_s,
                .message = std::nullopt,
                .actions = {},
                .spinner = true};
    const QString message =
        searched ? u"Nothing in "_s + quoted(folderName(*searched)) +
                       u" or the folders inside it matches. This Folder search looks at file and folder names, the "
                       u"film stock and year they imply, and the tags and notes of photos in your library."_s
                 : u"Search looks at tags, notes, file names, roll names and film stocks. Every word must match."_s;
    return {.symbol = u"magnifyingglass"_s,
            .title = u"No results for "_s + quoted(store.search()),
            .message = message,
            .actions = {EmptyAction::clearSearch}};
}

// Collections with their own wording are matched by id. Any other gets a general text around its
// title, and its symbol depends on whether the id starts with "library.".
EmptyState emptyCollection(const RollStore& store) {
    const QString id = store.collection() ? store.collection()->id : QString();
    const QString photos = u"photo.on.rectangle"_s;
    if (id == u"library.all")
        return {photos,
                u"No photos in your library yet"_s,
                u"Photos in your rolls show here. Open a folder of scans to add a roll."_s,
                {}};
    if (id == u"library.recent")
        return {photos, u"Nothing added recently"_s, u"Photos from rolls added in the last 30 days show here."_s, {}};
    if (id == u"library.favorites")
        return {photos, u"No favorites yet"_s, u"Favorites are your 5-star photos. Select a photo and press 5."_s, {}};
    if (id == u"library.edited")
        return {photos,
                u"No edited photos yet"_s,
                u"Photos you've changed yourself (adjusted, cropped, pasted or synced onto) show here."_s,
                {}};
    const QString title = store.collection() ? store.collection()->title : QString();
    return {id.startsWith(u"library.") ? photos : u"gearshape"_s,
            u"No photos match yet"_s,
            quoted(title) + u" fills itself with every photo that matches, now and later."_s,
            {}};
}

// Frames that are already there win over the spinner, so a search still running shows what it has.
// The empty view is used only when nothing is loading and showsResults() is false; the caller
// builds it beforehand in every case.
GridShows results(const RollStore& store, bool loading, EmptyState empty) {
    GridShows shows;
    const std::shared_ptr<Roll>& roll = store.roll();
    if (roll && roll->isResults() && !roll->frames().empty()) {
        shows.content = GridShows::Content::frames;
    } else if (loading || store.showsResults()) {
        shows.content = GridShows::Content::spinner;
    } else {
        shows.content = GridShows::Content::empty;
        shows.empty = std::move(empty);
    }
    return shows;
}

// A roll that is set but not loaded matches none of the branches, so the default GridShows is
// returned.
GridShows rollGrid(const RollStore& store, std::optional<int> rollsInside) {
    GridShows shows;
    const std::shared_ptr<Roll>& roll = store.roll();
    if (roll && roll->loaded()) {
        const FrameList& frames = roll->frames();
        if (frames.empty()) {
            shows.content = GridShows::Content::emptyRoll;
            shows.empty = emptyRoll(*roll, rollsInside);
            // Set only for rolls where the count can matter: emptyRoll returns for projects and
            // results before it looks at the number.
            shows.countsRolls = !roll->projectID() && !roll->isResults();
        } else if (std::ranges::none_of(
                       frames, [&](const std::shared_ptr<Frame>& frame) { return store.passesFilter(*frame); })) {
            // The roll has frames, but the filter lets none through. The message gets the
            // unfiltered count, and Show All is the way out.
            shows.content = GridShows::Content::empty;
            shows.empty = EmptyState{u"line.3.horizontal.decrease"_s,
                                     u"No photos match the filter"_s,
                                     GridTexts::noneMatches(static_cast<int>(frames.size())),
                                     {EmptyAction::showAll}};
        } else {
            shows.content = GridShows::Content::frames;
        }
    } else if (!roll && store.missingLastRoll() && store.missingLastRoll()->offline()) {
        const Roll& missing = *store.missingLastRoll();
        shows.content = GridShows::Content::empty;
        shows.empty = EmptyState{u"externaldrive.badge.exclamationmark"_s,
                                 quoted(rollTitle(missing)) + u" isn't available"_s,
                                 RollStore::missingRollAdvice(missing),
                                 {EmptyAction::locate, EmptyAction::openFolder}};
    } else if (!roll) {
        // Also taken when there is a missing last roll that isn't offline.
        shows.content = GridShows::Content::empty;
        shows.empty = EmptyState{u"film.stack"_s,
                                 u"No roll open"_s,
                                 u"Choose a roll or a folder in the sidebar, or open a folder of scans."_s,
                                 {EmptyAction::openFolder}};
    }
    return shows;
}

}  // namespace

QString rollTitle(const Roll& roll) {
    return roll.customTitle().value_or(folderName(roll.folder()));
}

EmptyState emptyRoll(const Roll& roll, std::optional<int> rollsInside) {
    if (roll.projectID() || roll.isResults())
        return {u"rectangle.stack"_s,
                u"Nothing in this project yet"_s,
                u"Right-click photos in any roll and choose Add to Project."_s,
                {}};
    // Tested before isBrowsing, so a library roll without scans offers the folders inside it too.
    // The count goes into the state as well, because the button's text needs it.
    if (rollsInside && *rollsInside >= 1)
        return {.symbol = u"folder"_s,
                .title = u"No scans here"_s,
                .message = GridTexts::foldersInside(*rollsInside, roll.name()),
                .actions = {EmptyAction::addRollsInside},
                .spinner = false,
                .inside = *rollsInside};
    // Here the count is either unknown or below 1. While it is unknown the message is left out,
    // since folders with scans may yet turn up inside; a count of 0 brings the sentence.
    if (roll.isBrowsing())
        return {u"folder"_s,
                u"No scans here"_s,
                rollsInside ? std::optional(quoted(roll.name()) + u" has no scans of its own."_s) : std::nullopt,
                {}};
    return {u"camera.on.rectangle"_s,
            u"No scans in this roll yet"_s,
            u"Press Capture Frame in Capture, save scans into the watched folder, or add files to the roll's folder."_s,
            {}};
}

GridShows decide(const RollStore& store, std::optional<int> rollsInside) {
    const std::shared_ptr<Roll>& roll = store.roll();
    // A search wins even while a collection is set; clearing it brings the collection or the roll
    // back.
    if (!store.search().isEmpty()) return results(store, store.searching(), noResults(store));
    if (store.collection()) return results(store, store.collectionLoading(), emptyCollection(store));
    GridShows shows = rollGrid(store, rollsInside);
    // Looks at the roll's own frames and not at the content chosen above, so the bar stays when
    // the filter hides every photo. A browsed folder without frames gets no bar; its empty view
    // can offer the folders inside instead.
    if (roll && roll->isBrowsing() && !roll->frames().empty()) {
        shows.browseBar = true;
        shows.countsRolls = true;
    }
    return shows;
}

}  // namespace GridContent
