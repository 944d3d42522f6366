#include "app/selfcheck/LibraryBrowsingChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<> libraryBrowsingChecks(SelfCheckRun& run) {
    (void)run;
    co_return;
}
