// The report lines of the export, rename and roll-analysis steps of a
// scripted run, and the fixed export request: pure functions of what they
// are handed, so each line can be checked without a window or a store.
// Texts that come from disk or from the store are made fit for one line
// (`ReportLines::oneLine`), so a control character in a file name or a
// report shows as an escape and never ends a line early.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/document/RollReport.h"
#include "app/document/StoreTypes.h"
#include "client/records/Basics.h"

class Frame;
class Roll;

namespace ExportStepLines {

// The export request of "--export-to": JPEG of quality 92 in sRGB, 2048
// pixels on the long edge, every frame of the roll named by roll and frame
// number, into `folder`, the folder not opened afterwards.
ExportOptions exportRequest(const QString& folder);

// "f1.dng=1h?": the file name, "=", the quarter turns, "h" when mirrored
// left to right, "?" when the settings are not confirmed yet.
QString orientationTag(const Frame& frame);
// "EXPORT orientations: " and the tags of the roll's frames in roll order,
// one blank apart; nothing after the prefix without a roll.
QString orientationsLine(const Roll* roll);
// "EXPORT buttons: ", "Choose Another Folder… " when a retry is possible,
// "Show Scan in File Manager ([\"f2.tif\"]) " when scans could not be read,
// then "OK".
QString buttonsLine(bool retry, const QStringList& unreadable);
// The files' names as a bracketed list of quoted texts: ["a.tif", "b\"c"];
// a quote, a backslash and a control character are escaped.
QString quotedNames(const QStringList& files);

// Every entry directly in the folder, hidden ones included, sorted by code
// point and joined by blanks; empty for an empty or unreadable folder.
QString folderEntries(const QString& folder);
// The frame keys of the roll's frames ("a.tif=0a1b2c3d"), one blank apart.
QString frameKeys(const Roll& roll);

// "ROLL color lock set true: color locked false".
QString colorLockLine(bool asked, bool locked);
// "ROLL mixed bases: Frames 4 and 9 differ; locking".
QString mixedBasesLine(std::span<const int> differing);
// "ROLL contrast clips [3: 1.25% → 4.80%, …]; analyzed in 2.5 seconds".
QString clipsLine(const std::vector<RollReport::ContrastClip>& clips, double seconds);
// "%.3f %.3f %.3f" of the slopes, "-" without.
QString slopesText(const std::optional<CorvelCore::Rgb>& slopes);
// "%.3f" of the range, "-" without.
QString rangeText(const std::optional<float>& range);
// "ROLL slopes … range … color locked X contrast locked Y".
QString slopesLine(const std::optional<CorvelCore::Rgb>& slopes, const std::optional<float>& range, bool colorLocked,
                   bool contrastLocked);
// "ROLL measures slopes … range …; color locked X, contrast locked Y".
QString measuresLine(const std::optional<CorvelCore::Rgb>& slopes, const std::optional<float>& range,
                     bool colorLocked, bool contrastLocked);

}  // namespace ExportStepLines
