#include "app/selfcheck/SelfTest.h"

#include "app/selfcheck/SelfCheckRun.h"

namespace SelfTest {

RunTask<> run(RunContext& run, RollStore& store) {
    (void)run;
    (void)store;
    co_return;
}

}  // namespace SelfTest
