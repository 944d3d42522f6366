// The sidebar's pure rules, apart from any widget: the library views'
// symbols and help, tallies for the roll filter menu, year groups, the
// place lines that tell rolls apart, and the texts of a roll's row.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "client/records/Basics.h"

class Roll;

namespace SidebarHelpers {

// The symbol beside a library view or smart folder: "photo.on.rectangle",
// "clock", "star", "slider.horizontal.3" for the four library views,
// "gearshape" for any other id.
QString icon(const QString& collectionID);
// A library view's help text; empty for any other id.
QString viewHelp(const QString& collectionID);

// How often each distinct value occurs, most frequent first; values with
// equal counts in the order of their first occurrence.
template <typename T>
std::vector<std::pair<T, int>> counts(const std::vector<T>& values) {
    std::vector<std::pair<T, int>> tally;
    std::unordered_map<T, std::size_t> at;
    for (const T& value : values) {
        const auto [found, added] = at.try_emplace(value, tally.size());
        if (added)
            tally.emplace_back(value, 1);
        else
            ++tally[found->second].second;
    }
    std::stable_sort(tally.begin(), tally.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return tally;
}

using RollGroup = std::pair<QString, std::vector<std::shared_ptr<Roll>>>;
// The rolls by the year of their date ("Undated" without one): groups in
// the order of their first roll, rolls in the given order.
std::vector<RollGroup> groupedByYear(const std::vector<std::shared_ptr<Roll>>& rolls);

// For rolls whose names alone would be ambiguous, a place line keyed by the
// roll's folder: "in " and the name of the roll whose folder holds it, or,
// for a name several rolls share (in any letter case), "in " and the name
// of the folder above it (none when that folder is the roll's year). Rolls
// with a title of their own get none.
QHash<QString, QString> places(const std::vector<std::shared_ptr<Roll>>& rolls);

// "Color negative", "B&W negative", "Slide", "Positive".
QString filmTypeLabel(CorvelCore::FilmType type);

// A roll's short description: for a roll folder name its code (unless the
// roll's name holds it) and its stock (its own, the folder's, the film
// type's label or "Mixed"), joined by " · "; otherwise the roll's subtitle.
QString listSubtitle(const Roll& roll);
// The line under a roll's title: "Offline", the place and the description,
// those present, joined by " · ".
QString rowSubtitle(const Roll& roll, const std::optional<QString>& place);
// The symbol of a roll's row and its help.
struct RowIcon {
    QString symbol;
    QString help;
    friend bool operator==(const RowIcon&, const RowIcon&) = default;
};
RowIcon rowIcon(const Roll& roll);
// The help of a roll's whole row: its name and folder, and what to do.
QString rowHelp(const Roll& roll);
// A loaded roll with a frame on an older conversion than the current one.
bool canUpdate(const Roll& roll);

// The roll filter menu's lists, over all rolls: film types most frequent
// first; stocks and cameras by their text (case-sensitive character
// order); years newest first.
std::vector<std::pair<CorvelCore::FilmType, int>> filmTypeItems(const std::vector<std::shared_ptr<Roll>>& rolls);
std::vector<std::pair<QString, int>> stockItems(const std::vector<std::shared_ptr<Roll>>& rolls);
std::vector<std::pair<int, int>> yearItems(const std::vector<std::shared_ptr<Roll>>& rolls);
std::vector<std::pair<QString, int>> cameraItems(const std::vector<std::shared_ptr<Roll>>& rolls);

}  // namespace SidebarHelpers
