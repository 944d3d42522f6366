// The library self check: the roll finder, roll places and names, capture
// numbering and Look import, on a fixture tree in the catalogue folder.
// Runs to its end without waiting.
#pragma once

#include "app/selfcheck/SelfCheckRun.h"

class RollStore;

void librarySelfCheck(RollStore& store, const SelfCheckReporter& check);
