#include "app/selfcheck/LibrarySelfCheck.h"

void librarySelfCheck(RollStore& store, const SelfCheckReporter& check) {
    (void)store;
    (void)check;
}
