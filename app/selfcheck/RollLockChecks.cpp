#include "app/selfcheck/RollLockChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> rollLockChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
