// Group 9 of the self check: exports, refusals, retry and error texts.
// A second export while one runs is refused with a report and the first
// still writes its one file; an export into a folder nobody may write in is
// refused as not allowed with a retry, and the retry into another folder
// writes one file; the error classifier tells a full disk, a refusal and an
// unreadable RAW apart; export targets follow the selection and the filter.
// The export folder "CorvelSelfTest-<UUID>" in the temporary folder is made
// by the exports themselves and removed after each of them.
#pragma once

#include <chrono>

#include <QString>

#include "app/scripted/RunTask.h"

class SelfCheckRun;

namespace ExportChecks {

// A folder no one can make, not even the superuser: the kernel's own
// file system refuses it, so nothing is ever created there.
inline constexpr char16_t forbiddenFolder[] = u"/sys/CorvelSelfTest";
// The wait for an export: while one runs, a pause of this length, at most
// this many.
inline constexpr std::chrono::milliseconds exportPause{250};
inline constexpr int exportPauses = 240;

// "<temporary folder>/CorvelSelfTest-<new UUID>".
QString newExportFolder();
// How many entries the folder holds; none when it can't be listed.
int entriesIn(const QString& folder);
// The seven error texts and values read as a full disk, a refusal and an
// unreadable RAW, in turn; `folder` is the one the write advice names.
bool errorsToldApart(const QString& folder);

}  // namespace ExportChecks

RunTask<> exportChecks(SelfCheckRun& run);
