#include "app/harness/FilmTypeTest.h"

#include <utility>

#include "app/document/RollStore.h"

namespace FilmTypeTest {

RunTask<> run(RunContext& run, RollStore& store, std::vector<CorvelCore::FilmType> expected) {
    (void)run;
    (void)store;
    (void)expected;
    co_return;
}

}  // namespace FilmTypeTest
