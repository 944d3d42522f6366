// Batch rename, first step: which frames take part, the new file name of
// each, and the file moves a set of new names needs, companions included.
//
// Every frame gets the same base name, an underscore and a running number,
// and keeps its own extension ("trip_001.CR3"). Twins — files of one stem,
// such as the JPEG beside a RAW file — share one number. Nothing here touches
// the disk: the moves are computed from a listing of the folder handed in.
#pragma once

#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/document/Roll.h"

// One frame and the file name it is to have (without folder, extension
// included).
struct RenamePlanItem {
    std::shared_ptr<Frame> frame;
    QString name;
};
// In the order the numbers were given; never stored, computed when needed.
using RenamePlan = std::vector<RenamePlanItem>;

// A move inside the roll folder: a plain file name and the name it gets.
struct FileMove {
    QString from;
    QString to;
    friend bool operator==(const FileMove&, const FileMove&) = default;
};
using FileMoves = std::vector<FileMove>;

namespace Rename {

// The name without its last extension (the last dot and what follows); a
// name without a dot is its own stem.
QStringView stem(QStringView name);
// What follows the last dot, letter case kept; nothing without a dot.
std::optional<QStringView> extension(QStringView name);
// The base with spaces, tabs and other horizontal blanks removed from both
// ends; line breaks stay.
QString trimmedBase(QStringView base);
// A number printed like printf's %0Nd with N = `digits`: zero-padded to at
// least that many characters, a longer number in full.
QString numbered(std::int64_t number, std::int64_t digits);

// The frames to rename before twins join them: none without a roll or for a
// project or the results; every frame when fewer than two files are
// selected; else the selected frames in roll order.
FrameList targets(const Roll* roll, const QSet<QString>& selection);

// The plan: the targets and their twins (same stem, letter case ignored) in
// frame-number order, each named base + "_" + its stem's number, counting
// distinct stems up from `start`, + "." + its own extension. Items already
// named so stay in the plan.
RenamePlan plan(const Roll* roll, const FrameList& targets, QStringView base, std::int64_t start, std::int64_t digits);

// The plan's items whose file name changes, as moves in plan order.
FileMoves changes(const RenamePlan& plan);

// The moves with their companions: each source taken once (letter case
// ignored), then for every move the XMP sidecars named after the stem or the
// whole name (".xmp", then ".XMP") and the legacy ".corvel.json" sidecar,
// those that `existing` holds (exact spelling) and no earlier move takes.
// The primary moves come first, then the companions in the order found.
FileMoves withCompanions(const FileMoves& moves, const QSet<QString>& existing);

}  // namespace Rename
