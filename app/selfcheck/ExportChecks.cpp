#include "app/selfcheck/ExportChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> exportChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
