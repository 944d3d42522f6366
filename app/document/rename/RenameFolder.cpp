/*
 * Gathers three separate answers about one folder path into the facts the rename checks take,
 * keeping nothing between calls.
 */
#include "app/document/rename/RenameFolder.h"

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"

namespace RenameFolder {

RenameFolderFacts read(const QString& folder) {
    return {FolderPaths::entryNames(folder), RollStore::onCameraCard(folder), RollStore::readOnlyFolder(folder)};
}

}  // namespace RenameFolder
