// The last two polish checks, over the imported Looks library: importing a
// file that holds a built-in Look, a changed copy of it and two new Looks of
// one name, and removing one of two library files whose Looks share an id.
// Developer runs with their own catalogue folder only: the checks write into
// the Looks folder, and take away every file they added there.
#pragma once

#include "app/selfcheck/SelfCheckRun.h"

class RollStore;

namespace PolishLooks {

// Developer mode, `CORVEL_CATALOG_DIR` in the environment and at least one
// built-in Look.
bool wanted();

// The two checks, each reported once.
void run(RollStore& store, const SelfCheckReporter& check);

}  // namespace PolishLooks
