// Batch rename, second step: whether a plan can be carried out. The first
// problem comes back as one sentence for the user, or nothing when the
// plan is sound. Pure: the folder is described by facts read beforehand.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/document/rename/RenamePlan.h"

// What the checks need to know of the roll folder: every entry as listed
// (hidden ones and folders included, spelled as on disk), whether it is on
// a camera card or removable drive, and why its files can't be renamed, if
// they can't.
struct RenameFolderFacts {
    QStringList names;
    bool onCard = false;
    std::optional<QString> readOnly;
};

namespace Rename {

// The checks, in order: no frames; a card or removable drive; a read-only
// folder; a catalogue roll while the catalogue is closed (`catalogProblem`
// is then the catalogue's sentence); no name; a name that can't be a file
// name; nothing would change; two frames, then two files (companions
// included) with one name; a file that stays in the folder under a new name.
// Names are compared ignoring letter case and Unicode form (composed or
// decomposed accents), so the plan holds on a volume that ignores either,
// and no rename makes two files whose names differ only in form.
std::optional<QString> problem(const RenamePlan& plan, bool rollOpen, const RenameFolderFacts& folder,
                               const std::optional<QString>& catalogProblem);

}  // namespace Rename
