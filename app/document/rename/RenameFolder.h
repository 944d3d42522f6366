// The facts about the roll folder the batch rename's checks take: its
// listing, whether it is on a camera card or removable drive, and why its
// files can't be renamed. Safe on any thread.
#pragma once

#include <QString>
#include <optional>

#include "app/document/rename/RenameChecks.h"

namespace RenameFolder {

// The folder's entries (none when it can't be listed), card and read-only
// answers, read now.
RenameFolderFacts read(const QString& folder);

}  // namespace RenameFolder
