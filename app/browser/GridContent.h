// What the library grid shows below its header, decided from the document
// store alone: the browse bar or not, and the frames, a spinner, one of the
// empty views (with its symbol, words and buttons), the view of a roll
// without frames, or nothing while a roll loads.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class RollStore;
class Roll;

// The buttons an empty view offers.
enum class EmptyAction { clearSearch, showAll, locate, openFolder, addRollsInside };

// One empty view: a symbol, a title, an optional message and buttons. The
// folder search that still indexes shows a spinner with the title as its
// only line and no symbol.
struct EmptyState {
    QString symbol;
    QString title;
    std::optional<QString> message;
    std::vector<EmptyAction> actions;
    bool spinner = false;
    // With `addRollsInside`: the number its button adds.
    int inside = 0;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};

struct GridShows {
    enum class Content { frames, spinner, empty, emptyRoll, nothing };
    bool browseBar = false;
    Content content = Content::nothing;
    // For `empty` and `emptyRoll`.
    std::optional<EmptyState> empty;
    // The bar or the view of an empty roll wants the open roll's folder
    // counted for roll folders inside it.
    bool countsRolls = false;
    friend bool operator==(const GridShows&, const GridShows&) = default;
};

namespace GridContent {

// `rollsInside`: the finished count of roll folders inside the open roll's
// folder that aren't rolls yet; none while it isn't known.
GridShows decide(const RollStore& store, std::optional<int> rollsInside);

// The view of a loaded roll without frames.
EmptyState emptyRoll(const Roll& roll, std::optional<int> rollsInside);

// A roll's title as the missing-roll view names it: its own title, else its
// folder's name.
QString rollTitle(const Roll& roll);

}  // namespace GridContent
