// Batch rename, third step: the files change names in two phases — every
// file first to a temporary name, then every temporary name to the new
// name — so that any arrangement of names, exchanges included, can be
// reached, and a failure can be undone. Nothing is ever replaced: a move
// onto a name that is taken fails (see FileMover).
//
// A temporary name is the file's name, the rename mark and eight lower-case
// hexadecimal digits of a new random UUID, so the text before the first mark
// is always the name the file had; loading a roll puts such files back.
#pragma once

#include <QString>
#include <expected>
#include <vector>

#include "app/document/rename/FileMover.h"
#include "app/document/rename/RenamePlan.h"

namespace Rename {

// `name` + the rename mark + 8 lower-case hex digits of a fresh UUID.
QString temporaryName(const QString& name);

// The sentence reported when rolling back left files under temporary
// names: "2 files in “Roll” still have a temporary name ending in …".
QString leftBehind(int count, const QString& folder);

}  // namespace Rename

// One batch of moves inside one folder, and what it has done so far, so that
// it can be rolled back.
class TwoPhaseMove {
  public:
    TwoPhaseMove(FileMover& mover, QString folder);

    // Both phases, in the moves' order. On the first failure the completed
    // moves are rolled back and the failure's sentence returned.
    std::expected<void, QString> run(const FileMoves& moves);
    // Moves every completed move back, newest first, going on past a move
    // that fails; returns how many failed. Afterwards nothing is left to
    // roll back.
    int rollBack();

    // The completed moves in the order made: phase one's (name → temporary)
    // then phase two's (temporary → new name).
    const FileMoves& done() const { return done_; }
    // Files rolling back could not return, in all rollbacks so far.
    int leftBehind() const { return leftBehind_; }

  private:
    FileMover& mover_;
    QString folder_;
    FileMoves done_;
    int leftBehind_ = 0;
};
