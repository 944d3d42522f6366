#include "app/selfcheck/PolishChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> polishChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
