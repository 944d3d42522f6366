/*
 * Runs real exports through the store and judges them by what the store publishes (progress,
 * report, retry) and by how many entries land in a temporary folder. Starting an export doesn't
 * wait for its end, so the run polls before it counts files. The parts share one folder name and
 * one report, so both are cleared between them; otherwise one part's leftovers would spoil the
 * next. The error wording and the choice of target frames are checked without exporting. The roll
 * needs at least three frames, since frame 2 is selected by index.
 */
#include "app/selfcheck/ExportChecks.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include <QDir>
#include <QUuid>

#include "app/document/ColorLabel.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/Trouble.h"

using namespace Qt::StringLiterals;

namespace ExportChecksParts {
namespace {

// Only the folder, the frames and the size vary between the checks; the small JPEGs keep them
// quick, and no folder is opened afterwards.
ExportOptions exportRequest(const QString& folder, ExportFrames frames, std::uint32_t longEdge) {
    ExportOptions options;
    options.format.value = CorvelCore::ExportFormat::Jpeg{80};
    options.space = CorvelCore::OutputSpace::srgb;
    options.longEdge = longEdge;
    options.folder = folder;
    options.frames = frames;
    options.only = std::nullopt;
    options.naming = ExportNaming::original;
    options.openFolder = false;
    return options;
}

// Deletes everything below the path, so pass only a folder made for these checks.
void removeFolder(const QString& folder) {
    QDir(folder).removeRecursively();
}

// Counted from the labels themselves, independently of the store's filter. It may be 0, and then
// the filter has to give no targets.
int purpleFrames(const Roll& roll) {
    int count = 0;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        if (frame->label() == ColorLabel::purple)
            ++count;
    return count;
}

}  // namespace
}  // namespace ExportChecksParts

namespace ExportChecks {

// Only makes up a name, with a random part so that two runs don't share a folder; nothing is
// created on disk.
QString newExportFolder() {
    return QDir(QDir::tempPath()).filePath(u"CorvelSelfTest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A missing folder counts as 0, like an empty one. Hidden entries and subfolders count too, so a
// stray temporary file beside the export gives 2 and fails a check that expects 1.
int entriesIn(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    return static_cast<int>(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
}

// Feeds in sample messages. Disk full is tried as text and as a system error code, and the
// permission text has to be recognised as its own kind and not as a full disk.
bool errorsToldApart(const QString& folder) {
    const QString denied = u"Io: Permission denied (os error 13)."_s;
    const std::optional<QString> dngAdvice = Trouble::unreadableAdvice(u"This kind of DNG can't be opened yet."_s);
    return Trouble::diskFull(u"Io: No space left on device (os error 28)."_s) &&
           Trouble::diskFull(std::error_code(ENOSPC, std::system_category())) && !Trouble::diskFull(denied) &&
           Trouble::notAllowed(denied) && Trouble::unsupported(u"This isn't a camera RAW file Orvane can read."_s) &&
           dngAdvice && dngAdvice->contains(u"original RAW"_s) &&
           Trouble::writeAdvice({u"x: No space left on device (os error 28)"_s}, folder)
               .startsWith(u"The disk is full"_s);
}

}  // namespace ExportChecks

RunTask<> exportChecks(SelfCheckRun& run) {
    using namespace ExportChecksParts;
    using namespace ExportChecks;
    RollStore& store = run.store;
    const std::shared_ptr<Roll> roll = run.roll;
    const QString folder = newExportFolder();
    const std::function<bool()> exportRuns = [&store] { return store.exporting().has_value(); };

    // A second export while the first runs is refused with a report.
    store.exportFiles(exportRequest(folder, ExportFrames::current, 512));
    // Asked for with no wait after the first, so that one should still be running.
    store.exportFiles(exportRequest(folder, ExportFrames::roll, 512));
    // A total of 1 shows that the running export is still the first; the refused one would count
    // the whole roll.
    const std::optional<Progress> running = store.exporting();
    run.check(u"a second export is refused while one runs"_s,
              running && running->total == 1 && store.exportReport().has_value());
    store.setExportReport(std::nullopt);
    co_await run.poll(exportRuns, exportPause, exportPauses);
    // exporting() is tested again, so an export still running after the poll fails the check.
    run.check(u"and the first writes its one file"_s, !store.exporting() && entriesIn(folder) == 1);
    removeFolder(folder);

    // A folder no one may write in: refused at once, with a retry.
    store.exportFiles(exportRequest(QString::fromUtf16(forbiddenFolder), ExportFrames::current, 256));
    const std::optional<QString> refused = store.exportReport();
    // The retry is looked at only when the report gives the permission reason, so a failure of
    // another kind leaves it empty and fails the check.
    const std::optional<ExportRetry> retry =
        refused && refused->contains(u"isn't allowed to write"_s) ? store.exportRetry() : std::nullopt;
    run.check(u"an export that can't write says why, what to do, and offers another folder"_s,
              retry.has_value() && retry->files.size() == 1);
    // Cleared first, because the check below takes any report as a failure. exportAgain gets only
    // a folder, so the store itself has to remember which files to export.
    store.setExportReport(std::nullopt);
    store.exportAgain(folder);
    co_await run.poll(exportRuns, exportPause, exportPauses);
    run.check(u"and exporting it to another folder works"_s, !store.exportReport() && entriesIn(folder) == 1);
    removeFolder(folder);

    run.check(u"disk full, no permission and unreadable RAWs are told apart"_s, errorsToldApart(folder));

    // Targets: the selection, what the filter shows, the whole roll.
    const FrameList& frames = roll->frames();
    store.setSelection(TextSet{frames[0]->file(), frames[2]->file()});
    store.setLabelFilter(ColorLabel::purple);
    // The selection is counted with the purple filter already on, so the filter must not take
    // frames out of it.
    const bool targets = store.exportTargets(ExportFrames::selected).size() == 2 && store.filterActive() &&
                         static_cast<int>(store.exportTargets(ExportFrames::filtered).size()) == purpleFrames(*roll) &&
                         store.exportTargets(ExportFrames::roll).size() == frames.size();
    run.check(u"export can take the selected frames, or the ones the filter shows"_s, targets);
    store.setLabelFilter(std::nullopt);
    const int current = store.selected();
    // Shrinks the selection to the current frame. The sign is tested before the cast, since a
    // negative index would turn into a huge one.
    if (current >= 0 && static_cast<std::size_t>(current) < frames.size())
        store.setSelection(TextSet{frames[static_cast<std::size_t>(current)]->file()});
}
