#include "app/selfcheck/ConversionDefaultChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> conversionDefaultChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
