// The film-type harness, for developer runs ("--film-type-test c,b,s,p…"):
// checks the rules by which the roll and its frames decide their film type,
// then the open roll's guesses against the expected list, printing one
// "FILMTYPETEST PASS <name>" or "FILMTYPETEST FAIL <name>" line per check.
//
// First, without a roll: the roll-vote rules, the stock vote and what the
// thumbnail cache keeps beside a thumbnail (a fixture entry under
// "filmtypetest-<UUID>", removed again). Then, on the open roll when it has
// one frame per expected letter (at least two): the guesses once they have
// come ("FILMTYPETEST guesses a.tif=c b.tif=b? c.tif=-?"), each frame's film
// type, the frames 2, 0 and 1 once opened, an outvoted odd frame, a user's
// choice that makes the roll mixed, the real guesses back, and the film types
// once the rebuilt thumbnails have settled. The frames' guesses, the user's
// frame's settings and confirmed flag and the roll's chosen film type are
// put back; nothing is saved. The run never ends the process.
#pragma once

#include <vector>

#include "app/scripted/RunTask.h"
#include "client/records/Settings.h"

class RollStore;

namespace FilmTypeTest {

RunTask<> run(RunContext& run, RollStore& store, std::vector<CorvelCore::FilmType> expected);

}  // namespace FilmTypeTest
