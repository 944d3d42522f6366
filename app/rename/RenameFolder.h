// What the batch rename asks of the roll folder's volume and listing: is it
// on a camera card or removable drive, can its files be renamed, and the
// facts the checks take. Safe on any thread.
#pragma once

#include <QString>
#include <optional>

#include "app/rename/RenameChecks.h"

namespace RenameFolder {

// On a removable volume (mounted under /media or /run/media, on USB, or
// flagged removable by its disk), or with a path component "DCIM". A volume
// that can't be asked counts as not removable.
bool onCameraCard(const QString& folder);

// Why the folder's files can't be renamed: the volume is read-only, or the
// folder exists and the user may not change it. Nothing otherwise, also when
// the folder does not exist.
std::optional<QString> readOnly(const QString& folder);

// The folder's entries (none when it can't be listed), card and read-only
// answers, read now.
RenameFolderFacts read(const QString& folder);

}  // namespace RenameFolder
