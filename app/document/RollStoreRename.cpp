// The batch rename as the store runs it: the plan and checks for the open
// roll, and the rename itself — the two-phase move of the files and their
// companions, the catalogue's new names, the watched folder, the reload that
// keeps selection and current frame, and the undo step that renames back.
#include <QHash>
#include <QPointer>
#include <exception>
#include <utility>

#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/document/rename/FileMover.h"
#include "app/document/rename/RenameFolder.h"
#include "app/document/rename/RenameMove.h"
#include "app/editing/UndoManager.h"
#include "app/services/ErrorText.h"
#include "app/services/Library.h"

using namespace Qt::StringLiterals;

FrameList RollStore::renameTargets() const {
    return Rename::targets(roll_.get(), selection_);
}

RenamePlan RollStore::renamePlan(const QString& base, std::int64_t start, std::int64_t digits) const {
    return Rename::plan(roll_.get(), renameTargets(), base, start, digits);
}

std::optional<QString> RollStore::renameProblem(const RenamePlan& plan,
                                                const std::optional<RenameFolderFacts>& folder) const {
    if (!roll_) return Rename::problem(plan, false, {}, std::nullopt);
    const RenameFolderFacts facts = folder ? *folder : RenameFolder::read(roll_->folder());
    return Rename::problem(plan, true, facts, renameCatalogProblem(*roll_));
}

FileMoves RollStore::renameMoves(const FileMoves& moves, const QSet<QString>& existing) {
    return Rename::withCompanions(moves, existing);
}

std::optional<QString> RollStore::rename(const RenamePlan& plan) {
    if (std::optional<QString> problem = renameProblem(plan, std::nullopt)) return problem;
    return renameFiles(roll_, Rename::changes(plan));
}

std::optional<QString> RollStore::renameCatalogProblem(const Roll& roll) const {
    // Renaming a catalogue roll's files behind the closed catalogue's back
    // would cut its edits off from their files.
    if (!roll.catalogID() || Library::catalog() != nullptr) return std::nullopt;
    return Library::openProblem().value_or(u"The catalog isn't open, so this roll's files can't be renamed."_s);
}

std::optional<QString> RollStore::renameFiles(const std::shared_ptr<Roll>& roll, const FileMoves& moves) {
    if (!roll) return u"No frames to rename."_s;
    flushNotes();
    flushSaves();
    if (std::optional<QString> closed = renameCatalogProblem(*roll)) return closed;

    const QString folder = roll->folder();
    const QStringList entries = FolderPaths::entryNames(folder);
    const FileMoves expanded = Rename::withCompanions(moves, QSet<QString>(entries.begin(), entries.end()));

    TwoPhaseMove files(fileMover(), folder);
    auto rollBack = [&] {
        if (files.rollBack() > 0) Library::reportFailure(Rename::leftBehind(files.leftBehind(), folder));
    };
    if (std::expected<void, QString> moved = files.run(expanded); !moved) {
        if (files.leftBehind() > 0) Library::reportFailure(Rename::leftBehind(files.leftBehind(), folder));
        return u"Couldn't rename the files: "_s + moved.error();
    }

    // The catalogue learns the new names of its images, all or none.
    QHash<QString, QString> ids;
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        if (frame->catalogID()) ids.insert(frame->fileName(), *frame->catalogID());
    std::vector<CorvelCore::ImageRename> renames;
    for (const FileMove& move : moves)
        if (const auto id = ids.constFind(move.from); id != ids.cend())
            renames.push_back({id->toStdString(), move.to.toStdString()});
    try {
        saveFileNames(renames);
    } catch (const std::exception& error) {
        rollBack();
        return u"Couldn't update the catalog: "_s + ErrorText::plain(error);
    }
    // Changes that wait for scans without a catalogue id name them by their
    // files: they follow the new names.
    std::vector<std::pair<QString, QString>> names;
    for (const FileMove& move : expanded)
        names.emplace_back(move.from, move.to);
    Library::followMoves(folder, names);

    QStringList arrived;
    for (const FileMove& move : expanded) arrived << move.to;
    markSeen(arrived, folder);

    // The selection and the current frame, by name, under their new names.
    const bool open = roll == roll_;
    QHash<QString, QString> renamed;
    for (const FileMove& move : moves) renamed.insert(move.from, move.to);
    auto newName = [&](const QString& name) { return renamed.value(name, name); };
    QSet<QString> selectedNames;
    std::optional<QString> currentName;
    if (open) {
        for (const std::shared_ptr<Frame>& frame : selectedFrames()) selectedNames.insert(newName(frame->fileName()));
        if (const std::shared_ptr<Frame> current = frame()) currentName = newName(current->fileName());
    }

    FolderFrames read = readFolder(folder, roll->catalogID());
    roll->setFrames(std::move(read.frames));
    roll->setLeftOut(std::move(read.leftOut));
    syncFilmStock(*roll);

    if (open && roll == roll_) {
        TextSet selection;
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            if (selectedNames.contains(frame->fileName())) selection.insert(frame->file());
        setSelection(std::move(selection));
        if (currentName) {
            const FrameList& frames = roll->frames();
            for (std::size_t i = 0; i < frames.size(); ++i)
                if (frames[i]->fileName() == *currentName) {
                    select(static_cast<int>(i));
                    break;
                }
        }
    }
    makeThumbnails(roll, std::nullopt);
    registerRenameUndo(roll, moves);
    return std::nullopt;
}

FileMover& RollStore::fileMover() {
    static SystemFileMover system;
    return system;
}

void RollStore::saveFileNames(const std::vector<CorvelCore::ImageRename>& renames) {
    if (const CorvelCore::Catalog* catalog = Library::catalog()) catalog->renameImages(renames);
}

void RollStore::registerRenameUndo(const std::shared_ptr<Roll>& roll, const FileMoves& moves) {
    UndoManager* manager = undoManager();
    if (manager == nullptr) return;
    manager->registerUndo(this, [store = QPointer<RollStore>(this), roll, moves] {
        if (!store) return;
        FileMoves back;
        back.reserve(moves.size());
        for (const FileMove& move : moves) back.push_back({move.to, move.from});
        // Run again, this registers the step that reverses it once more.
        if (std::optional<QString> failed = store->renameFiles(roll, back)) {
            store->setCatalogProblem(u"Undo Rename didn't work. "_s + *failed +
                                     u" The files keep their new names; you can rename them again with File "_s
                                     u"\u203A Rename Frames."_s);
            store->setProblemItem(roll->folder());
        }
    });
    manager->setActionName(u"Rename Frames"_s);
}
