// Group 12 of the self check: the polish checks over the roll under test,
// regression checks of small decisions made elsewhere (how Info names the
// film base, how a day-first date reads, what a training callout says, how
// the roll colour switch treats an older frame, what Analyze Roll counts,
// when the exposure chart shows, how a new capture is numbered), ending with
// the imported-Looks checks in developer runs.
#pragma once

#include <memory>

#include "app/scripted/RunTask.h"
#include "app/selfcheck/SelfCheckRun.h"

class RollStore;
class Roll;

RunTask<> polishChecks(SelfCheckRun& run);

namespace PolishAppTest {

// Runs every polish check on `roll`, the store's open roll of at least two
// frames, without waiting for anything; each check reports once through
// `check` (the two report checks only when the roll has a report). The roll's
// frames, its roll measures and its stored colour-lock choice are put back
// as they were; the renders and thumbnails that starts run on afterwards.
void run(RollStore& store, const std::shared_ptr<Roll>& roll, const SelfCheckReporter& check);

}  // namespace PolishAppTest
