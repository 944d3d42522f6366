#include "app/selfcheck/MenuChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> menuChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
