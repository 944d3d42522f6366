/*
 * Works out the temporary names first, then moves the files in two passes and records every
 * completed move. A failure in either pass makes run call rollBack, which walks that record
 * backwards. After a successful run the record stays, so a caller can still take the whole batch
 * back.
 */
#include "app/document/rename/RenameMove.h"

#include <QUuid>
#include <utility>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace Rename {

QString temporaryName(const QString& name) {
    // A UUID written without braces starts with eight hex digits before its first hyphen, so
    // left(8) takes digits only.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    return name + RollStore::renamingMark.toString() + uuid.left(8);
}

QString leftBehind(int count, const QString& folder) {
    const bool one = count == 1;
    return QString::number(count) + (one ? u" file in \u201C"_s : u" files in \u201C"_s) +
           FolderPaths::lastComponent(folder) + (one ? u"\u201D still has"_s : u"\u201D still have"_s) +
           u" a temporary name ending in \u201C"_s + RollStore::renamingMark.toString() +
           u"\u2026\u201D. Open the roll again to put the names back."_s;
}

}  // namespace Rename

TwoPhaseMove::TwoPhaseMove(FileMover& mover, QString folder) : mover_(mover), folder_(std::move(folder)) {}

std::expected<void, QString> TwoPhaseMove::run(const FileMoves& moves) {
    FileMoves steps;
    steps.reserve(moves.size());
    for (const FileMove& move : moves) steps.push_back({Rename::temporaryName(move.from), move.to});

    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (std::expected<void, QString> moved = mover_.move(folder_, moves[i].from, steps[i].from); !moved) {
            rollBack();
            return moved;
        }
        // Recorded only once the move has succeeded, so rolling back does not touch the file whose
        // move failed.
        done_.push_back({moves[i].from, steps[i].from});
    }
    for (const FileMove& step : steps) {
        if (std::expected<void, QString> moved = mover_.move(folder_, step.from, step.to); !moved) {
            rollBack();
            return moved;
        }
        done_.push_back(step);
    }
    return {};
}

int TwoPhaseMove::rollBack() {
    int failed = 0;
    // Backwards, because later moves build on earlier ones: when a and b are exchanged, a must go
    // back to its temporary name before b can be b again.
    for (auto step = done_.rbegin(); step != done_.rend(); ++step)
        if (!mover_.move(folder_, step->to, step->from)) ++failed;
    done_.clear();
    leftBehind_ += failed;
    return failed;
}
