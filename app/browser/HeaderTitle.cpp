/*
 * Turns the store's present state into one HeaderTitle value by testing the search kinds first,
 * then the open collection, then the open roll, and returning at the first that fits. Small
 * helpers count, quote and name things, so the branches only choose symbols and wording. Nothing
 * is kept between calls; each result starts from the defaults, and a branch sets just the fields
 * that differ from them.
 */
#include "app/browser/HeaderTitle.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include "app/document/FilmTypeName.h"
#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace {

// QFileInfo takes what follows the last slash: "/scans/roll7" gives "roll7", but "/scans/roll7/"
// gives an empty name.
QString lastComponent(const QString& path) {
    return QFileInfo(path).fileName();
}


QString quoted(const QString& text) {
    return u"\u201C"_s + text + u"\u201D"_s;
}

}  // namespace

// Zero takes the plural too: 0 gives "0 frames", 1 gives "1 frame".
QString HeaderTitle::counted(qsizetype n, QStringView one, QStringView many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many).toString();
}

// Only the presence of a custom title is tested, so one that is set but empty still wins over the
// folder's name.
QString HeaderTitle::rollTitle(const Roll& roll) {
    return roll.customTitle() ? *roll.customTitle() : lastComponent(roll.folder());
}

QString HeaderTitle::rollSubtitle(const Roll& roll) {
    // A browsed folder without scans is no roll: no frames to count, and its
    // creation date dates nothing.
    if (roll.isBrowsing() && roll.frames().empty())
        return u"No scans"_s;
    QStringList parts;
    // The first part is a single choice: a project or a result list never shows a film, even when
    // it has one.
    if (roll.projectID() || roll.isResults()) {
        parts << u"Project"_s;
    } else if (const std::optional<QString> film = roll.filmText()) {
        parts << *film;
    } else if (roll.filmTypeToCome()) {
        parts << filmTypeName(std::nullopt);
    }
    parts << counted(static_cast<qsizetype>(roll.frames().size()), u"frame", u"frames");
    if (roll.date()) parts << roll.date()->label();
    if (!roll.details().isEmpty()) parts << roll.details().summary();
    // An empty film text or date label would leave two separators in a row. Comparing with a null
    // QString also matches strings that are empty but not null.
    parts.removeAll(QString());
    return parts.join(u" \u00B7 "_s);
}

HeaderTitle HeaderTitle::of(const RollStore& store) {
    HeaderTitle title;
    const QString& search = store.search();
    // The narrower searches come first, because the library search below asks only for a search
    // text and would catch them as well.
    if (!search.isEmpty() && store.searchedFolder()) {
        const QString& folder = *store.searchedFolder();
        const QString name = lastComponent(folder);
        title.state = State::folderSearch;
        title.symbol = u"folder"_s;
        // Once the first hits are in, the growing count replaces "Searching…" even though the
        // search goes on. The tag and library searches below keep the word until they end.
        title.line1 = store.searching() && store.searchResults().empty()
                          ? u"Searching\u2026"_s
                          : counted(static_cast<qsizetype>(store.searchResults().size()), u"scan found", u"scans found");
        // A count of 0 folders still counts as indexing, since the test is for a value and not for
        // its size. The number is grouped as the locale has it, unlike those from counted().
        if (const std::optional<std::uint64_t> looked = store.indexing()) {
            title.line2 = u"In "_s + quoted(name) + u" and below \u00B7 looking through "_s +
                          QLocale().toString(static_cast<qulonglong>(*looked)) + u" folders\u2026"_s;
            title.spinner = true;
        } else {
            title.line2 = u"In "_s + quoted(name) + u" and the folders inside it"_s;
        }
        title.line2Help = folder;
        return title;
    }
    if (!search.isEmpty() && store.tagFilter()) {
        title.state = State::tagSearch;
        title.symbol = u"tag"_s;
        title.line1 = store.searching() ? u"Searching\u2026"_s
                                        : QString::number(store.searchResults().size()) +
                                              (store.searchResults().size() == 1 ? u" photo tagged "_s
                                                                                 : u" photos tagged "_s) +
                                              quoted(*store.tagFilter());
        return title;
    }
    if (!search.isEmpty()) {
        title.state = State::librarySearch;
        title.symbol = u"magnifyingglass"_s;
        title.line1 = store.searching()
                          ? u"Searching\u2026"_s
                          : counted(static_cast<qsizetype>(store.searchResults().size()), u"frame found", u"frames found");
        title.saveButton = true;
        return title;
    }
    // Reached only with an empty search text: any search hides an open collection or roll from the
    // header.
    if (const std::optional<Collection>& collection = store.collection()) {
        title.state = State::collection;
        title.symbol = collection->id.startsWith(u"library."_s) ? u"photo.on.rectangle"_s : u"gearshape"_s;
        title.line1 = collection->title;
        title.line2 = store.collectionLoading()
                          ? u"Loading\u2026"_s
                          : counted(static_cast<qsizetype>(store.collectionHits().size()),
                                    u"photo \u00B7 double-click one to edit it", u"photos \u00B7 double-click one to edit it");
        return title;
    }
    if (const std::shared_ptr<Roll>& roll = store.roll()) {
        title.state = State::roll;
        // Tested before browsing, so a roll that is both gets the stack symbol. Only a roll that
        // is none of these gets the details button.
        if (roll->projectID() || roll->isResults()) {
            title.symbol = u"rectangle.stack"_s;
        } else if (roll->isBrowsing()) {
            title.symbol = u"folder"_s;
        } else {
            title.symbol = u"film"_s;
            title.detailsButton = true;
        }
        title.line1 = rollTitle(*roll);
        title.line1Help = title.line1;
        title.line2 = rollSubtitle(*roll);
        title.line2Help = roll->folder();
        return title;
    }
    // The state stays at its default, nothing.
    title.line1 = u"No roll open"_s;
    title.quiet = true;
    return title;
}
