#include "app/selfcheck/EditedStateChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> editedStateChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
