// Developer mode and the developer's own data folder.
//
// Developer mode is on exactly when `CORVEL_DEV` is the one-character string
// "1". It enables the command-line launch options, scripted runs, the self
// check and the harnesses, and it gates `CORVEL_CATALOG_DIR`: only in
// developer mode does that variable move the catalogue, the folder index, the
// thumbnails, the Looks and the defaults into a folder of the developer's
// choice. Outside developer mode the variable is ignored everywhere.
#pragma once

#include <optional>

#include <QString>

class QProcessEnvironment;

namespace Dev {

// Fixed at the first call (from any thread) for the life of the process.
bool enabled();

// `CORVEL_CATALOG_DIR` exactly as set (the empty string counts as set) while
// developer mode is on; absent otherwise. Read afresh at every call.
std::optional<QString> catalogDir();

// The same two rules over a given environment.
bool enabledIn(const QProcessEnvironment& env);
std::optional<QString> catalogDirIn(const QProcessEnvironment& env);

}  // namespace Dev
