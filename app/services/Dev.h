// Developer mode and the developer's own data folder.
//
// Developer mode is on exactly when `CORVEL_DEV` is the one-character string
// "1". It enables the command-line launch options, scripted runs, the self
// check and the harnesses, and it gates `CORVEL_CATALOG_DIR`: only in
// developer mode does that variable move the catalogue, the folder index, the
// thumbnails, the Looks and the defaults into a folder of the developer's
// choice. `CORVEL_REAL_HOME` likewise stands, in developer mode only, for the
// user's real home folder (see UserHome), so that test runs never reach the
// account's own library. `CORVEL_DECODE_BUDGET_MB`, in developer mode only,
// sets the engine's decode memory budget in megabytes, so that a run tries
// what a machine with less memory does. Outside developer mode all three are
// ignored everywhere.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

class QProcessEnvironment;

namespace Dev {

// Fixed at the first call (from any thread) for the life of the process.
bool enabled();

// `CORVEL_CATALOG_DIR` exactly as set (the empty string counts as set) while
// developer mode is on; absent otherwise. Read afresh at every call.
std::optional<QString> catalogDir();

// `CORVEL_REAL_HOME` when it is set to a non-empty path while developer
// mode is on; absent otherwise. Read afresh at every call.
std::optional<QString> realHome();

// The decode budget in bytes that `CORVEL_DECODE_BUDGET_MB` asks for (a
// whole number of megabytes above 0) while developer mode is on; absent
// otherwise.
std::optional<std::uint64_t> decodeBudget();

// The same rules over a given environment.
bool enabledIn(const QProcessEnvironment& env);
std::optional<QString> catalogDirIn(const QProcessEnvironment& env);
std::optional<QString> realHomeIn(const QProcessEnvironment& env);
std::optional<std::uint64_t> decodeBudgetIn(const QProcessEnvironment& env);

}  // namespace Dev
