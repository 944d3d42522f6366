#include "app/selfcheck/SteppingChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> steppingChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
