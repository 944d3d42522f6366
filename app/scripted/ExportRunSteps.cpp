/*
 * Carries out steps of a scripted run by driving the document store and the run host, and prints
 * what they report. `perform` picks the method and awaits those that wait, so a step is over
 * before it returns. Export and analysis are started on the store and then polled, and their
 * results are read from the store afterwards. The steps dereference their options directly, so a
 * step that has an option may only be performed when that option is set.
 */
#include "app/scripted/ExportRunSteps.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/scripted/ExportStepLines.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RunValues.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The export wait: 0.25 s, at most 1200 sleeps (300 s).
constexpr auto exportPeriod = 250ms;
constexpr int exportSleeps = 1200;
// The analysis wait: 0.025 s, at most 4800 sleeps (120 s).
constexpr auto analysisPeriod = 25ms;
constexpr int analysisSleeps = 4800;
// The pause after each sheet, after the slopes, after a lesson and at the
// end of the roll steps.
constexpr auto sheetPause = 1500ms;
constexpr auto slopesPause = 3s;
constexpr auto lessonPause = 1s;
constexpr auto measuresPause = 800ms;

// The numbering of "--rename-to": from 1, at least three digits.
constexpr int renameStart = 1;
constexpr int renameDigits = 3;
// Has to match the action name the undo manager gives for a rename, since `renameTo` compares the
// two; if they differ, the files keep their new names.
const QString renameAction = u"Rename Frames"_s;

}  // namespace

ExportRunSteps::ExportRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> ExportRunSteps::perform(Step step) {
    switch (step) {
    case Step::exportTo:
        co_await exportTo();
        break;
    case Step::renameTo:
        renameTo();
        break;
    case Step::showContactSheet:
    case Step::showRename:
    case Step::showExport:
    case Step::showGroups:
    case Step::showRollDetails:
        co_await showSheet(step);
        break;
    case Step::rollColorLock:
        rollColorLock();
        break;
    case Step::analyzeRoll:
        co_await analyzeRoll();
        break;
    case Step::training:
        co_await training();
        break;
    case Step::rollMeasures:
        co_await rollMeasures();
        break;
    default:
        break;
    }
}

RunTask<> ExportRunSteps::exportTo() {
    RollStore& store = parts_.store;
    // Printed before the export starts, so the line shows the orientations as they stood when the
    // request was made.
    ReportLines::print(ExportStepLines::orientationsLine(store.roll().get()));
    store.exportFiles(ExportStepLines::exportRequest(*parts_.options.exportTo));
    co_await poll(parts_.run, [&store] { return !store.exporting(); }, exportPeriod, exportSleeps, true);
    // Without a report neither line is printed, so the buttons line never stands alone.
    if (const std::optional<QString> report = RunValues::exportReportLine(store)) {
        ReportLines::print(*report);
        ReportLines::print(ExportStepLines::buttonsLine(store.exportRetry().has_value(), store.exportUnreadable()));
    }
}

void ExportRunSteps::renameTo() {
    RollStore& store = parts_.store;
    // Holding the shared pointer keeps this roll alive through rename and undo, so all the
    // listings below describe the same roll.
    const std::shared_ptr<Roll> roll = store.roll();
    if (!roll)
        return;
    auto print = [](const QString& line) { ReportLines::print(ReportLines::oneLine(line)); };
    print(u"RENAME before: "_s + ExportStepLines::folderEntries(roll->folder()));
    const RenamePlan plan = store.renamePlan(*parts_.options.renameTo, renameStart, renameDigits);
    // The problem is only printed here. The rename is tried even when there is one, so that the
    // run also shows how the store answers it.
    print(u"RENAME problem: "_s + store.renameProblem(plan, std::nullopt).value_or(u"none"_s));
    // The result is a problem text; an empty optional means success and is printed as "ok".
    const std::optional<QString> result = store.rename(plan);
    print(u"RENAME result: "_s + result.value_or(u"ok"_s));
    print(u"RENAME after: "_s + ExportStepLines::folderEntries(roll->folder()));
    print(u"RENAME frames: "_s + ExportStepLines::frameKeys(*roll));
    // Only the rename itself is taken back: a refused or failed rename
    // leaves the edits made before it alone.
    UndoManager* undo = store.undoManager();
    // The name check matters even after a successful rename: if the latest action is some other
    // edit, undoing would take that back instead.
    if (!result && undo && undo->undoActionName() == renameAction)
        undo->undo();
    // These two lines are printed even when nothing was undone; they then show the folder and
    // frames as the attempt left them.
    print(u"RENAME undone: "_s + ExportStepLines::folderEntries(roll->folder()));
    print(u"RENAME frames: "_s + ExportStepLines::frameKeys(*roll));
}

RunTask<> ExportRunSteps::showSheet(Step step) {
    RollStore& store = parts_.store;
    switch (step) {
    case Step::showContactSheet:
        store.setShowContactSheet(true);
        break;
    case Step::showRename:
        store.setShowRename(true);
        break;
    case Step::showExport:
        store.setShowExport(true);
        break;
    case Step::showGroups:
        // The copy comes before the sheet is set, so the settings are already copied when the
        // paste sheet appears.
        if (*parts_.options.showGroups == GroupsAction::paste)
            store.copySettings();
        store.setGroupsSheet(parts_.options.showGroups);
        break;
    case Step::showRollDetails: {
        const std::shared_ptr<Roll> roll = store.roll();
        // Without a roll, or when the host presents nothing, there is nothing to look at, so the
        // pause is skipped as well.
        if (!roll || !parts_.host.presentRollDetails(store, roll))
            co_return;
        break;
    }
    default:
        co_return;
    }
    co_await parts_.run.sleep(sheetPause);
}

void ExportRunSteps::rollColorLock() {
    RollStore& store = parts_.store;
    const bool asked = *parts_.options.rollColorLock;
    store.setRollColorLock(asked);
    // The lock is read back from the store, not assumed from the option, so the line can read "set
    // true: color locked false" when the request did not take hold.
    ReportLines::print(ExportStepLines::colorLockLine(asked, store.rollColorLocked()));
}

RunTask<> ExportRunSteps::analyzeRoll() {
    RollStore& store = parts_.store;
    Clock& clock = parts_.run.clock();
    // Taken before the analysis starts, so the printed seconds include the polling and are no
    // finer than its 25 ms period.
    const Clock::Duration start = clock.now();
    store.analyzeRoll();
    co_await poll(
        parts_.run,
        [&store] {
            // Every question is printed once: answering clears it.
            if (const std::optional<MixedBases>& question = store.mixedBases()) {
                // The differing frames are printed before the answer, because answering clears the
                // question they belong to.
                ReportLines::print(ExportStepLines::mixedBasesLine(question->differing));
                store.answerMixedBases(true);
            }
            // Both conditions must hold at the same poll; a finished analysis keeps the wait going
            // while the store is still loading.
            return store.rollAnalysis().kind == RollAnalysisState::Kind::done && !store.loading();
        },
        analysisPeriod, analysisSleeps, true);
    // Fetched only after the wait, as the open roll can change while this step is suspended.
    // Without a roll or a report the clip list stays empty and its line is still printed.
    const std::shared_ptr<Roll> roll = store.roll();
    std::vector<RollReport::ContrastClip> clips;
    if (roll && roll->report())
        clips = roll->report()->contrastClips;
    const double seconds = std::chrono::duration<double>(clock.now() - start).count();
    ReportLines::print(ExportStepLines::clipsLine(clips, seconds));
    co_await parts_.run.sleep(slopesPause);
    // Asked for again because the pause suspends this step too; the roll from before it may no
    // longer be the open one.
    const std::shared_ptr<Roll> open = store.roll();
    ReportLines::print(ExportStepLines::slopesLine(store.rollSlopes(), open ? open->rollRange() : std::nullopt,
                                                   store.rollColorLocked(), store.rollContrastLocked()));
}

RunTask<> ExportRunSteps::training() {
    const TrainingStart& start = *parts_.options.training;
    // The lesson keeps the step within its own; only the int range is ours.
    const auto step = std::clamp<std::int64_t>(start.step, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max());
    // The clamp keeps this cast exact: a step of 3000000000 arrives as 2147483647, where a bare
    // cast would give -1294967296.
    parts_.host.showLesson(start.flow, int(step));
    co_await parts_.run.sleep(lessonPause);
}

RunTask<> ExportRunSteps::rollMeasures() {
    RollStore& store = parts_.store;
    // One of the two measures is enough for the line, and the other then shows as "-". The pause
    // follows whether or not a line was printed.
    if (const std::shared_ptr<Roll> roll = store.roll(); roll && (roll->rollSlopes() || roll->rollRange()))
        ReportLines::print(ExportStepLines::measuresLine(roll->rollSlopes(), roll->rollRange(), store.rollColorLocked(),
                                                         store.rollContrastLocked()));
    co_await parts_.run.sleep(measuresPause);
}
