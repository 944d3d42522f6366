// The viewer's texts that depend on the document: the frame's one-line
// details in the header, the subtitle of an empty roll, the count of roll
// folders inside it, the analysis warnings and the wording of the empty-roll
// and unreadable messages.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "client/records/Analysis.h"

namespace ViewerText {

// "Frame n of m", "from <folder>" (projects and the results roll only), the
// film stock and the kind of film or "Can't be opened", joined by " · ".
QString frameDetails(const Frame& frame, const Roll& roll);

// Roll folders under `roll`'s folder: the new ones counted in the
// background (`rollsInside`) plus the known rolls inside it at any depth;
// nothing while the count runs.
std::optional<int> foldersWithScans(const Roll& roll, std::optional<int> rollsInside,
                                    const std::vector<std::shared_ptr<Roll>>& rolls);

// The header's subtitle of an empty roll: "" while counting, "No scans yet",
// "1 roll inside", "n rolls inside".
QString emptyRollSubtitle(std::optional<int> foldersWithScans);

// One warning's text, and the line of all of them joined by "  ·  ".
QString warningText(CorvelCore::AnalysisWarning warning);
QString warningsLine(const std::vector<CorvelCore::AnalysisWarning>& warnings);

// The empty-roll message: its heading for `n` new roll folders (none while
// counting), the explanation and the add button's title for n ≥ 1.
QString emptyRollHeading(const QString& title, std::optional<int> n);
QString emptyRollExplanation(int n);
QString addRollsTitle(int n);

// "“<file name>” can't be opened".
QString unreadableHeading(const Frame& frame);

}  // namespace ViewerText
