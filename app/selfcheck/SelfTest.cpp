#include "app/selfcheck/SelfTest.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "app/camera/PtpLink.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/scripted/ReportLines.h"
#include "app/selfcheck/ConversionDefaultChecks.h"
#include "app/selfcheck/EditedStateChecks.h"
#include "app/selfcheck/ExportChecks.h"
#include "app/selfcheck/KeptEdits.h"
#include "app/selfcheck/LibraryBrowsingChecks.h"
#include "app/selfcheck/MenuChecks.h"
#include "app/selfcheck/OpeningChecks.h"
#include "app/selfcheck/PasteUndoChecks.h"
#include "app/selfcheck/PolishChecks.h"
#include "app/selfcheck/PressureChecks.h"
#include "app/selfcheck/RollLockChecks.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/selfcheck/SteppingChecks.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace SelfTestParts {
namespace {

constexpr std::size_t framesNeeded = 3;

// Runs a group when it is there.
RunTask<> runGroup(const SelfTest::Groups::Group& group, SelfCheckRun& run) {
    if (group)
        co_await group(run);
}

// The current frame is not shown yet: still loading, no After picture, or
// no frame or no analysis of it.
bool stillSettling(const RollStore& store) {
    if (store.loading() || store.after().isNull())
        return true;
    const std::shared_ptr<Frame> frame = store.frame();
    return !frame || !frame->analysis();
}

}  // namespace
}  // namespace SelfTestParts

namespace SelfTest {

QString line(const QString& name, bool passed) {
    return (passed ? u"SELFTEST PASS "_s : u"SELFTEST FAIL "_s) + name;
}

Groups Groups::standard() {
    Groups groups;
    groups.opening = openingChecks;
    groups.pasteUndo = pasteUndoChecks;  // ends with the library self check
    groups.stepping = steppingChecks;
    groups.conversionDefaults = conversionDefaultChecks;
    groups.editedState = editedStateChecks;
    groups.menus = menuChecks;
    groups.rollLocks = rollLockChecks;
    groups.exports = exportChecks;
    groups.libraryBrowsing = libraryBrowsingChecks;
    groups.pressure = pressureChecks;
    groups.polish = polishChecks;
    return groups;
}

RunTask<> run(RunContext& run, RollStore& store) {
    return SelfTest::run(run, store, Groups::standard());
}

RunTask<> run(RunContext& context, RollStore& store, Groups groups) {
    // Printed before anything else and whatever comes next, not through the
    // reporter.
    ReportLines::print(line(u"camera allowlist refuses card changes"_s, PTPLink::refusesCardChanges()));

    std::shared_ptr<Roll> roll = store.roll();
    if (!roll || roll->frames().size() < SelfTestParts::framesNeeded) {
        ReportLines::print(u"SELFTEST FAIL need 3 frames"_s);
        co_return;
    }

    SelfCheckRun run(context, store, std::move(roll), [](const QString& name, bool passed) {
        ReportLines::print(line(ReportLines::oneLine(name), passed));
    });

    co_await SelfTestParts::runGroup(groups.opening, run);
    if (groups.pasteUndo && !co_await groups.pasteUndo(run))
        co_return;
    co_await SelfTestParts::runGroup(groups.stepping, run);
    co_await SelfTestParts::runGroup(groups.conversionDefaults, run);
    if (groups.editedState && run.catalog && run.roll->catalogID()) {
        co_await run.pause(100ms);
        co_await groups.editedState(run);
    }
    co_await SelfTestParts::runGroup(groups.menus, run);
    co_await SelfTestParts::runGroup(groups.rollLocks, run);
    co_await SelfTestParts::runGroup(groups.exports, run);
    co_await SelfTestParts::runGroup(groups.libraryBrowsing, run);
    co_await SelfTestParts::runGroup(groups.pressure, run);
    co_await SelfTestParts::runGroup(groups.polish, run);

    // Nothing the checks did is left to undo: their frames were put back by
    // hand, and an undo now would write the checks' settings into them.
    KeptEdits::dropUndoSteps(store);

    // The final settle: the current frame shown with its picture and
    // analysis, or 20 s gone.
    const std::function<bool()> settling = [&store] { return SelfTestParts::stillSettling(store); };
    co_await run.poll(settling, 100ms, 200);
}

}  // namespace SelfTest
