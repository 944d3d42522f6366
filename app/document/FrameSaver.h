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
// little less often each time, until that program lets go. The other
// catalogue changes that can wait (tags, notes, version names, roll names
// and details, recorded film-type guesses) take the same way through
// `change`, in the order they were made, after the frames' saves.
//
// Whatever waits for another program's lock is also kept in the file of kept
// changes beside the catalogue (KeptChangesFile.h), written anew at each
// change of what waits, so that nothing edited lives only in memory however
// the process ends; the next launch saves what the file lists
// (`saveKeptFromLastTime`). Each kept change carries the identity of the
// catalogue it was made to and a random id of its own, which the catalogue
// records with the change: it goes in once, and into no other catalogue,
// whatever happened to the file, the catalogue or its backups meanwhile.
//
// A launch that finds the catalogue held by another program in a way that
// keeps it from opening at all waits for it the same way: every edit is
// kept, the catalogue is tried again on the timer, and once it opens the
// edits go in.
//
// A change to a scan that has no catalogue id yet names it by its file,
// with the file's content fingerprint. The renames Orvane makes carry the
// path along (`followMoves`); a path that no longer names that scan when
// the change goes in (the file moved, removed or replaced meanwhile) has
// the change set aside with the reason, never written to whatever is there
// now.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/services/KeptChange.h"

class Frame;

namespace Library {

// Saves the frame's current state. A frame without a catalogue id first
// gets one through the file-id hook (else the `adopt` hook); while another
// program holds the catalogue it waits by its file and gets its id once
// that program lets go. `writingMark` is true when undo or redo brings
// back earlier settings: a frame not edited by the user then loses its
// edited mark; otherwise the mark is kept. The `changed` hook runs after
// every save that reached the catalogue, whether it succeeded or not.
void save(Frame& frame, bool writingMark);

// Tries again every save that failed; frames that are gone are saved as they
// were when their save failed. Runs by itself when the application quits.
void saveUnsaved();

// How many failed saves wait to be tried again.
int unsavedCount();

// Runs one catalogue change that may wait. True when it went in, or when
// another program's lock keeps it out: it then waits, kept, and goes in once
// that program lets go (the lock is said once, naming the program). False
// when it failed otherwise, said through the `failed` hook unless
// `failureSaid` (a change tried again whose failure was said before).
bool change(KeptChange change, bool failureSaid = false);
// Keeps a change that another program's lock refused elsewhere (work off
// the main thread); `holder` says who holds the catalogue, as a clause.
void keep(KeptChange change, const QString& holder);

// Saves the changes the file of kept changes lists (those the last run could
// not save), at once or, while another program holds the catalogue, as soon
// as it lets go. How many the file listed. What can't be saved (an entry
// this version can't read, a change made to another catalogue or to a photo
// this one doesn't have) is set aside beside it and said once.
int saveKeptFromLastTime();
// How many of those have gone in so far.
int keptSavedFromLastTime();

// The catalogue id of the image at `file` (a path), its roll folder added to
// the catalogue and the file to its roll where they are not yet; absent when
// no roll has the file. Throws what the catalogue throws.
using FileIdHook = std::function<std::optional<QString>(const QString& file)>;
void setFileIds(FileIdHook hook);

// How many changes (frame saves and others) wait for another program's lock.
int waitingCount();
// Who holds the catalogue, as a clause ("another program (…) is using the
// catalog"), or, once it has let go, "the disk the catalog is on is full"
// while the changes wait for room; empty while nothing waits.
QString holder();
// Why the waiting changes couldn't be kept in the file beside the catalogue
// the last time it was written, as a clause ("the disk is full"): they then
// live only in this process. Absent while they are kept, or nothing waits.
std::optional<QString> unkept();
// Whether the waiting changes wait for room on the catalogue's full disk
// (the other program has let go).
bool waitingForRoom();
// Calls `done` once nothing waits for another program's lock: at once when
// nothing does.
void afterWaitingSaved(std::function<void()> done);

// What waits to be saved for the image `id`, or for the scan at `file` that
// has no catalogue id yet: its frame save, or its notes.
std::optional<KeptChange> waitingSave(const QString& id);
std::optional<KeptChange> waitingSaveOfFile(const QString& file);
std::optional<QString> waitingNotes(const std::optional<QString>& id, const QString& file);
// `tags`, the image's tags in the catalogue, with the tag changes that wait
// for it (by its id, or by its file) made: added, taken off, renamed,
// removed everywhere.
QStringList withWaitingTags(const std::optional<QString>& id, const QString& file, QStringList tags);
// The waiting changes that name scans by their files follow the files
// Orvane renamed in `folder`: each pair is a file's name before and after.
void followMoves(const QString& folder, const std::vector<std::pair<QString, QString>>& names);
// A frame read anew (showing what its waiting save writes) takes the place
// of the one whose save waits, so that the save writes its state of then.
void attachWaiting(Frame& frame);

// Whether saves wait because another program holds the catalogue.
bool catalogHeld();

// Receives the sentence that said the catalogue was held once every save
// that waited for it has gone in. Optional; read when it is called.
using HeldEndedHook = std::function<void(const QString& sentence)>;
void setHeldEnded(HeldEndedHook hook);
// Hears once a catalogue that another program kept from opening has opened
// (after what waited for it went in). Optional; read when it is called.
void setOpenedLate(std::function<void()> hook);

}  // namespace Library
