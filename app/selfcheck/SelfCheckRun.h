// What every group of the self check shares while the run lasts: the store,
// the roll under test, the reporter, the waits, and the values one group
// leaves for later ones. One object for the whole run, on the GUI thread.
//
// A group is a task over it:
//
//     RunTask<> someChecks(SelfCheckRun& run) {
//         run.store.update(...);
//         co_await run.pause(100ms);
//         co_await run.poll([&] { return run.store.loading(); }, 100ms, 200);
//         run.check(u"the frame is loaded"_s, !run.store.loading());
//     }
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "app/scripted/RunTask.h"
#include "client/records/Settings.h"

namespace CorvelCore {
class Catalog;
}
class RollStore;
class Roll;

// The holder-edge measurement: the conversion process new edits use, and the
// first negative of the roll under test whose picture area inside the
// holder's edge gave a crop both at that process and at process 2.
struct HolderEdgeMeasure {
    struct Crops {
        QString file;  // the scan's file name
        CorvelCore::CropRect current{};
        CorvelCore::CropRect processTwo{};
    };
    std::uint32_t process = 0;
    std::optional<Crops> found;
};

// The reporter: prints "SELFTEST PASS <name>" or "SELFTEST FAIL <name>".
using SelfCheckReporter = std::function<void(const QString& name, bool passed)>;

class SelfCheckRun {
  public:
    SelfCheckRun(RunContext& context, RollStore& store, std::shared_ptr<Roll> roll, SelfCheckReporter check);

    RunContext& context;
    RollStore& store;
    // The store's open roll when the run started (at least three frames).
    std::shared_ptr<Roll> roll;
    SelfCheckReporter check;

    // A pause of fixed length on the run's clock; ends at once once the run
    // is cancelled.
    RunContext::Sleep pause(std::chrono::milliseconds length);
    // While `condition` holds, pause `period` and look again, at most
    // `tries` looks; ends without pausing at the first look at which the
    // condition no longer holds. True when it ended because the condition
    // cleared.
    RunTask<bool> poll(std::function<bool()> condition, std::chrono::milliseconds period, int tries);
    // While `condition` holds, pause `period` and look again, for as long as
    // it holds: for a condition that work under way ends, however slow the
    // machine, whether the work succeeds or fails.
    RunTask<> waitWhile(std::function<bool()> condition, std::chrono::milliseconds period);

    // Every frame's settings at the start of the paste checks, in frame order.
    std::vector<CorvelCore::ConversionSettings> savedCopy;
    // The catalogue, looked up at the end of the paste checks; none when no
    // catalogue is open.
    const CorvelCore::Catalog* catalog = nullptr;
    // Started at the end of the stepping checks, judged first by the
    // conversion-default checks.
    HolderEdgeMeasure holderEdge;
    // The roll under test was a catalogue roll when the run began; a browsed
    // folder, which the paste checks add to the catalogue on the way, was
    // not.
    bool catalogRollAtStart = false;
};
