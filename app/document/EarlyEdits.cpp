/*
 * Replays a user's early turns, flips and film-type choice on top of the file's own values.
 * rebased() finds the edits by trying them on the base with turnedBy(), then applies the match to
 * the file's orientation.
 */
#include "app/document/EarlyEdits.h"

#include <cstdint>

namespace {

using CorvelCore::Orientation;

bool sameOrientation(const Orientation& a, const Orientation& b) {
    return a.quarterTurns % 4 == b.quarterTurns % 4 && a.flipHorizontal == b.flipHorizontal &&
           a.flipVertical == b.flipVertical;
}

}  // namespace

Orientation turnedBy(Orientation orientation, int turns, bool flipHorizontal, bool flipVertical) {
    // Brings negative turns into 0 to 3: -1 becomes 3.
    const int turn = (turns % 4 + 4) % 4;
    // A picture mirrored once turns the other way round.
    const int added = orientation.flipHorizontal != orientation.flipVertical ? 4 - turn : turn;
    orientation.quarterTurns = static_cast<std::uint8_t>((orientation.quarterTurns + added) % 4);
    orientation.flipHorizontal = orientation.flipHorizontal != flipHorizontal;
    orientation.flipVertical = orientation.flipVertical != flipVertical;
    return orientation;
}

// Exactly one of the 16 combinations leads from the base to the state. With a base of 0 turns, a
// state of 1 and a file orientation of 2, the result is 3.
CorvelCore::ConversionSettings rebased(const CorvelCore::ConversionSettings& state, const EarlyEdits& early) {
    if (!early.known())
        return state;
    CorvelCore::ConversionSettings result = state;
    // The user's turns and flips: those that take the base's orientation to
    // the state's.
    for (int turns = 0; turns < 4; ++turns)
        for (const bool horizontal : {false, true})
            for (const bool vertical : {false, true})
                if (sameOrientation(turnedBy(early.base.orientation, turns, horizontal, vertical), state.orientation))
                    result.orientation = turnedBy(*early.orientation, turns, horizontal, vertical);
    // An unchanged film type counts as left alone and takes the guess; a changed one stays.
    if (state.filmType == early.base.filmType)
        result.filmType = *early.filmType;
    return result;
}
