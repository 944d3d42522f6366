#include "app/selfcheck/PasteUndoChecks.h"

#include "app/selfcheck/SelfCheckRun.h"

RunTask<bool> pasteUndoChecks(SelfCheckRun& run) {
    (void)run;
    co_return true;
}
