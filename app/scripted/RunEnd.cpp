/*
 * Closes a scripted run down in two passes: the store's values are cleared first so that their
 * views close themselves, then the host ends whatever is still open.
 */
#include "app/scripted/RunEnd.h"

#include <chrono>

#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/RunValues.h"

using namespace std::chrono_literals;

namespace RunEnd {

void clearSheets(RollStore& store) {
    store.setExportReport(std::nullopt);
    store.setConfirmSyncRoll(false);
    store.setConfirmCropRoll(false);
    store.setShowExport(false);
    store.setShowRename(false);
    store.setShowContactSheet(false);
    store.setGroupsSheet(std::nullopt);
    store.setShowTagger(false);
    store.setShowWelcome(false);
    store.setShowFeedback(false);
}

RunTask<> quit(RunContext& run, RollStore& store, RunHost& host, int status) {
    // Read before clearSheets, which empties the export report.
    if (const std::optional<QString> report = RunValues::exportReportLine(store))
        ReportLines::print(*report);
    clearSheets(store);
    // The views close what the flags opened meanwhile.
    co_await run.sleep(300ms);
    host.closeSheets();
    host.closeModal();
    // A refusal ends this task early: the application stays open and `status` goes unused.
    if (!host.closeWindows())
        co_return;
    host.quitApplication(status);
}

}  // namespace RunEnd
