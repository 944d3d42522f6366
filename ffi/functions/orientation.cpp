/*
 * Maps a point through quarter turns and flips, or back again by undoing the same steps in reverse
 * order.
 */
#include "ffi/functions/orientation.hpp"

namespace corvel_engine::ffi::functions {

Point orient_point(const Orientation& orientation, float x, float y, bool inverse) {
    // The mask leaves 0 to 3, so 5 turns act as 1 and the default cases below mean exactly 3.
    const unsigned turns = orientation.quarter_turns & 3u;
    const bool fh = orientation.flip_horizontal;
    const bool fv = orientation.flip_vertical;
    if (!inverse) {
        // Turn, then flip.
        Point p;
        switch (turns) {
            case 0:
                p = {x, y};
                break;
            case 1:
                // One turn takes (0.2, 0.3) to (0.7, 0.2).
                p = {1.0f - y, x};
                break;
            case 2:
                p = {1.0f - x, 1.0f - y};
                break;
            default:
                p = {y, 1.0f - x};
                break;
        }
        if (fh) p.x = 1.0f - p.x;
        if (fv) p.y = 1.0f - p.y;
        return p;
    }
    // Undo the flips, then turn back.
    const float a = fh ? 1.0f - x : x;
    const float b = fv ? 1.0f - y : y;
    switch (turns) {
        case 0:
            return {a, b};
        case 1:
            // The way back for one turn: (0.7, 0.2) gives (0.2, 0.3) again.
            return {b, 1.0f - a};
        case 2:
            return {1.0f - a, 1.0f - b};
        default:
            return {1.0f - b, a};
    }
}

}  // namespace corvel_engine::ffi::functions
