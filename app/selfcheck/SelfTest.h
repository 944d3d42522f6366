// The built-in self check, for developer runs ("--self-test"): a
// behavioural test inside the running application over the store's open
// roll. It prints one line per check on standard output,
// "SELFTEST PASS <name>" or "SELFTEST FAIL <name>", never stops at a failed
// check, and returns to the scripted run when its last group is done; the
// lines, not the exit status, carry the result.
#pragma once

#include "app/scripted/RunTask.h"

class RollStore;

namespace SelfTest {

RunTask<> run(RunContext& run, RollStore& store);

}  // namespace SelfTest
