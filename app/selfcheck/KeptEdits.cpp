/*
 * Takes copies of frame edits and of defaults keys and writes them back later. The caller takes
 * the copies before its changes and hands them back afterwards; the undo helpers act on the
 * store's undo manager in between.
 */
#include "app/selfcheck/KeptEdits.h"

#include <memory>

#include <QSettings>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/AppDefaults.h"

namespace KeptEdits {

std::vector<FrameSnapshot> keepFrames(const Roll& roll, const std::vector<std::size_t>& positions) {
    std::vector<FrameSnapshot> kept;
    const FrameList& frames = roll.frames();
    // Snapshots follow the order of the positions given; a position listed twice gives two.
    for (const std::size_t position : positions)
        if (position < frames.size())
            kept.push_back(FrameSnapshot::of(frames[position]));
    return kept;
}

void putFramesBack(RollStore& store, const Roll& roll, const std::vector<FrameSnapshot>& kept) {
    // A delayed save must not write a state of the checks after this.
    store.flushEdits();
    const std::shared_ptr<Frame> current = store.frame();
    bool currentBack = false;
    for (const FrameSnapshot& entry : kept) {
        for (const std::shared_ptr<Frame>& frame : roll.frames()) {
            if (frame->file() != entry.frame->file())
                continue;
            // The copy is aimed at the roll's present frame object, as the one in the snapshot may
            // have left the roll. `kept` itself stays unchanged.
            FrameSnapshot onFrame = entry;
            onFrame.frame = frame;
            // Asked before putBack(), while the frame still has the state the checks left.
            const bool differed = onFrame.differs();
            onFrame.putBack();
            Library::save(*frame, true);
            // Stays true once set. A current frame that already had its kept state causes no new
            // rendering.
            currentBack = currentBack || (differed && frame == current);
            break;
        }
    }
    if (currentBack)
        store.settingsChanged(false);
}

KeptDefault KeptDefault::of(const QString& key) {
    const QSettings& defaults = AppDefaults::store();
    // nullopt means the key was absent, which putBack() answers by removing it.
    KeptDefault kept{key, std::nullopt};
    if (defaults.contains(key))
        kept.value = defaults.value(key);
    return kept;
}

void KeptDefault::putBack() const {
    QSettings& defaults = AppDefaults::store();
    if (value)
        defaults.setValue(key, *value);
    else
        defaults.remove(key);
}

void undoOnce(RollStore& store) {
    if (UndoManager* undo = store.undoManager().data())
        undo->undo();
}

void redoOnce(RollStore& store) {
    if (UndoManager* undo = store.undoManager().data())
        undo->redo();
}

void dropUndoSteps(RollStore& store) {
    if (UndoManager* undo = store.undoManager().data())
        undo->removeAll(&store);
}

}  // namespace KeptEdits
