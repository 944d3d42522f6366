// Saving a frame's settings, rating, colour label and edit mark into the
// catalogue.
//
// A save never throws: a failure is reported through the `failed` hook and
// the frame stays marked unsaved. A frame whose catalogue write failed is
// remembered and written again after the next save that succeeds, and by
// `saveUnsaved()`, which also runs when the application quits; an edit is
// never dropped silently. Main thread only.
//
// Nor does a save hold the window for long. While another program holds the
// catalogue, a save waits at most the catalogue's short wait for it; the
// refusal is reported once, naming that program, and the saves made after it
// wait here without trying the catalogue. They are tried again on a timer, a
// little less often each time, until that program lets go. What still waits
// when the application quits is said to be lost, in one sentence.
#pragma once

#include <functional>

#include <QString>

class Frame;

namespace Library {

// Saves the frame's current state. A frame without a catalogue id is first
// offered to the `adopt` hook. `writingMark` is true when undo or redo brings
// back earlier settings: a frame not edited by the user then loses its
// edited mark; otherwise the mark is kept. The `changed` hook runs after
// every save that reached the catalogue, whether it succeeded or not.
void save(Frame& frame, bool writingMark);

// Tries again every save that failed; frames that are gone are saved as they
// were when their save failed. Runs by itself when the application quits.
void saveUnsaved();

// How many failed saves wait to be tried again.
int unsavedCount();

// Whether saves wait because another program holds the catalogue.
bool catalogHeld();

// Receives the sentence that said the catalogue was held once every save
// that waited for it has gone in. Optional; read when it is called.
using HeldEndedHook = std::function<void(const QString& sentence)>;
void setHeldEnded(HeldEndedHook hook);

}  // namespace Library
