// What a group of the self check changes outside its own checks, kept when
// the group starts and put back when it ends, whatever its checks reported:
// the edit state of the frames it touches (settings, rating, edited mark),
// in the store and in the catalogue, and the defaults keys it writes.
//
// Frames are found again by their scan file, so a kept state also reaches a
// frame that the roll has rebuilt as a new object since.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>

#include "app/document/FrameSnapshot.h"

class Roll;
class RollStore;

namespace KeptEdits {

// The edit state of the roll's frames at these positions (positions past the
// end are left out).
std::vector<FrameSnapshot> keepFrames(const Roll& roll, const std::vector<std::size_t>& positions);

// Pending saves are written first; then each kept state goes into the roll's
// frame of the same file and that frame is saved with its edit mark, so the
// catalogue holds the settings, rating and mark of before. The current frame
// is rendered again when it was put back.
void putFramesBack(RollStore& store, const Roll& roll, const std::vector<FrameSnapshot>& kept);

// A key of the defaults store as it was: its value, or none when it was
// absent.
struct KeptDefault {
    QString key;
    std::optional<QVariant> value;

    static KeptDefault of(const QString& key);
    // Writes the value back, or removes the key when it was absent.
    void putBack() const;
};

// One undo or redo on the window's undo manager; nothing without one.
void undoOnce(RollStore& store);
void redoOnce(RollStore& store);
// The store's undo steps go: what they would take back was put back by hand.
void dropUndoSteps(RollStore& store);

}  // namespace KeptEdits
