#include "app/selfcheck/OpeningChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> openingChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
