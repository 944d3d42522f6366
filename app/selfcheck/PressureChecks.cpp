#include "app/selfcheck/PressureChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> pressureChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
