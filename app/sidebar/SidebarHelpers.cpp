/*
 * Works out the words, symbols and counts that describe rolls in the sidebar, keeping no state
 * between calls. For a single roll, `rowSubtitle` joins the offline mark, a place and
 * `listSubtitle`, while `rowIcon` and `rowHelp` supply the symbol and the tooltips. Over a list of
 * rolls, `places` finds the place lines, `groupedByYear` splits the list and the item functions
 * count the values that occur. `places` keys its result by `folder()` as the roll gives it, so a
 * lookup must use that same string and not the cleaned path.
 */
#include "app/sidebar/SidebarHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/document/FolderPaths.h"
#include "app/document/Roll.h"
#include "app/document/RollOrder.h"
#include "app/sidebar/RollFolderName.h"
#include "app/document/FilmTypeName.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace SidebarHelpers {

namespace {

const QString dot = u" · "_s;

QString folderName(const Roll& roll) {
    return FolderPaths::lastComponent(roll.folder());
}

QString parentOf(const QString& folder) {
    return QFileInfo(FolderPaths::cleaned(folder)).path();
}

template <typename T, typename Less>
std::vector<std::pair<T, int>> sortedBy(std::vector<std::pair<T, int>> items, Less less) {
    // Only the values are compared, so the counts have no influence on the order.
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    return items;
}

}  // namespace

QString icon(const QString& collectionID) {
    if (collectionID == u"library.all")
        return u"photo.on.rectangle"_s;
    if (collectionID == u"library.recent")
        return u"clock"_s;
    if (collectionID == u"library.favorites")
        return u"star"_s;
    if (collectionID == u"library.edited")
        return u"slider.horizontal.3"_s;
    // Any other id gets the gear, while `viewHelp` has no text for it.
    return u"gearshape"_s;
}

QString viewHelp(const QString& collectionID) {
    if (collectionID == u"library.all")
        return u"Every photo in every roll in your library."_s;
    if (collectionID == u"library.recent")
        return u"Photos from rolls added in the last 30 days."_s;
    if (collectionID == u"library.favorites")
        return u"Your 5-star photos. Select a photo and press 5 to add it."_s;
    if (collectionID == u"library.edited")
        return u"Photos you changed yourself: an adjustment, crop, rotation, paste, sync, preset or Look. "
               u"Analyze Roll doesn't count, nor does a look a frame took at capture, or a rating or label."_s;
    return {};
}

// Groups stand in the order their title first appears, and rolls keep their order within them.
// Rolls of 2023, no date, 2022 and 2023 give "2023" with two rolls, then "Undated", then "2022";
// equal years needn't be neighbours.
std::vector<RollGroup> groupedByYear(const std::vector<std::shared_ptr<Roll>>& rolls) {
    std::vector<RollGroup> groups;
    for (const std::shared_ptr<Roll>& roll : rolls) {
        const QString title = roll->date() ? QString::number(roll->date()->year) : u"Undated"_s;
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&](const RollGroup& g) { return g.first == title; });
        if (group != groups.end())
            group->second.push_back(roll);
        else
            groups.push_back({title, {roll}});
    }
    return groups;
}

// Takes two passes, since a roll's parent or namesake may come later in the list. Two untitled,
// undated rolls in /a/Rome/Roll1 and /b/Oslo/roll1 share the lower-case name "roll1", so they get
// "in Rome" and "in Oslo".
QHash<QString, QString> places(const std::vector<std::shared_ptr<Roll>>& rolls) {
    QHash<QString, const Roll*> byPath;
    QHash<QString, int> nameCount;
    for (const std::shared_ptr<Roll>& roll : rolls) {
        const QString path = FolderPaths::cleaned(roll->folder());
        if (!byPath.contains(path))
            byPath.insert(path, roll.get());
        ++nameCount[roll->customTitle().value_or(folderName(*roll)).toLower()];
    }
    QHash<QString, QString> found;
    for (const std::shared_ptr<Roll>& roll : rolls) {
        // A roll with its own title gets no place, though that title was counted above and can
        // give an untitled namesake one.
        if (roll->customTitle())
            continue;
        const QString parent = parentOf(roll->folder());
        // A folder inside another roll's folder names that roll, whether or not its own name is
        // repeated. The last check is for a root folder, which is its own parent.
        if (const Roll* holder = byPath.value(parent, nullptr); holder != nullptr && holder != roll.get()) {
            found.insert(roll->folder(), u"in "_s + holder->customTitle().value_or(folderName(*holder)));
            continue;
        }
        if (nameCount.value(folderName(*roll).toLower()) >= 2) {
            const QString parentName = FolderPaths::lastComponent(parent);
            const std::optional<RollDate>& date = roll->date();
            // The place is left out where it would only repeat the date, as for a 2023 roll in a
            // folder named "2023".
            if (date && (parentName == date->label() || parentName == QString::number(date->year)))
                continue;
            found.insert(roll->folder(), u"in "_s + parentName);
        }
    }
    return found;
}

QString filmTypeLabel(FilmType type) { return filmTypeName(type); }

QString listSubtitle(const Roll& roll) {
    const QString folder = folderName(roll);
    const std::optional<RollFolderName> parsed = RollFolderName::parse(folder);
    if (!parsed)
        return roll.subtitle();
    QStringList parts;
    // The code is dropped when the name already shows it. The match is case-sensitive: for the
    // code A12, "Roll A12" drops it and "Roll a12" doesn't.
    if (!roll.name().contains(parsed->code))
        parts << parsed->code;
    // The first source that answers wins: the stock set by hand, one recognised in the folder
    // name, the film type, then "Mixed".
    if (roll.customStock())
        parts << *roll.customStock();
    else if (const std::optional<std::string> named = CorvelCore::filmStockName(folder.toStdString()))
        parts << QString::fromStdString(*named);
    else if (const std::optional<FilmType> type = roll.filmType())
        parts << filmTypeLabel(*type);
    else if (roll.isMixed())
        parts << u"Mixed"_s;
    // An empty code or stock would otherwise leave a dot with nothing beside it.
    parts.removeAll(QString());
    return parts.join(dot);
}

// With all three parts present this reads, for example, "Offline · in Rome · Mixed"; with none it
// is empty, and the row hides the line.
QString rowSubtitle(const Roll& roll, const std::optional<QString>& place) {
    QStringList parts;
    if (roll.offline())
        parts << u"Offline"_s;
    if (place && !place->isEmpty())
        parts << *place;
    if (const QString described = listSubtitle(roll); !described.isEmpty())
        parts << described;
    return parts.join(dot);
}

RowIcon rowIcon(const Roll& roll) {
    // Offline is tested first, so its symbol replaces that of the film type.
    if (roll.offline())
        return {u"externaldrive.badge.xmark"_s, u"Offline"_s};
    const std::optional<FilmType> type = roll.filmType();
    if (!type)
        return {u"film"_s, {}};
    switch (*type) {
        case FilmType::blackAndWhite:
            return {u"circle.lefthalf.filled"_s, u"B&W negative"_s};
        case FilmType::slide:
            return {u"square.on.square"_s, u"Slide (E-6)"_s};
        case FilmType::positive:
            return {u"film"_s, u"Positive"_s};
        case FilmType::colorNegative:
            return {u"film"_s, u"Color negative"_s};
    }
    // Reached only by a value outside the four cases. With no default case, the compiler can warn
    // when a new film type isn't handled.
    return {u"film"_s, {}};
}

QString rowHelp(const Roll& roll) {
    const QString path = QDir::toNativeSeparators(roll.folder());
    if (roll.offline())
        return roll.name() + u"\nOffline: "_s + path + u" isn’t available. Right-click to locate it."_s;
    return roll.name() + u'\n' + path + u"\nDouble-click for Roll Details; right-click for more."_s;
}

bool canUpdate(const Roll& roll) {
    if (!roll.loaded())
        return false;
    const std::uint32_t current = CorvelCore::currentProcessVersion();
    // One older frame is enough: with a current version of 3, frames at 3, 3 and 2 give true. A
    // loaded roll without frames gives false.
    return std::any_of(roll.frames().begin(), roll.frames().end(),
                       [&](const std::shared_ptr<Frame>& frame) { return frame->settings().processVersion < current; });
}

// Rolls without a film type are skipped, so the counts can add up to less than the number of
// rolls. The order is the one `counts` returns; the other item functions sort theirs.
std::vector<std::pair<FilmType, int>> filmTypeItems(const std::vector<std::shared_ptr<Roll>>& rolls) {
    std::vector<FilmType> types;
    for (const std::shared_ptr<Roll>& roll : rolls)
        if (const std::optional<FilmType> type = roll->filmType())
            types.push_back(*type);
    return counts(types);
}

std::vector<std::pair<QString, int>> stockItems(const std::vector<std::shared_ptr<Roll>>& rolls) {
    std::vector<QString> stocks;
    for (const std::shared_ptr<Roll>& roll : rolls)
        if (const std::optional<QString> stock = RollOrder::stockOf(*roll))
            stocks.push_back(*stock);
    // The comparison is case-sensitive by character code, which puts "Z" before "a".
    return sortedBy(counts(stocks), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
}

std::vector<std::pair<int, int>> yearItems(const std::vector<std::shared_ptr<Roll>>& rolls) {
    std::vector<int> years;
    for (const std::shared_ptr<Roll>& roll : rolls)
        if (roll->date())
            years.push_back(roll->date()->year);
    // Newest year first, 2024 before 2019; undated rolls aren't counted.
    return sortedBy(counts(years), [](int a, int b) { return a > b; });
}

std::vector<std::pair<QString, int>> cameraItems(const std::vector<std::shared_ptr<Roll>>& rolls) {
    std::vector<QString> cameras;
    // An empty camera name is skipped, or it would become a nameless entry at the top of the
    // sorted list.
    for (const std::shared_ptr<Roll>& roll : rolls)
        if (!roll->details().camera.isEmpty())
            cameras.push_back(roll->details().camera);
    return sortedBy(counts(cameras), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
}

}  // namespace SidebarHelpers
