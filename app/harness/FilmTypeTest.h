// The film-type harness, for developer runs ("--film-type-test c,b,s,p…"):
// checks the rules by which the roll and its frames decide their film type,
// then the open roll's guesses against the expected list, printing one
// "FILMTYPETEST PASS <name>" or "FILMTYPETEST FAIL <name>" line per check.
#pragma once

#include <vector>

#include "app/scripted/RunTask.h"
#include "client/records/Settings.h"

class RollStore;

namespace FilmTypeTest {

RunTask<> run(RunContext& run, RollStore& store, std::vector<CorvelCore::FilmType> expected);

}  // namespace FilmTypeTest
