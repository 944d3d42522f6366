// Where the application keeps its own files on this machine.
#pragma once

#include <QString>

#include <optional>

namespace AppFolders {

// The developer catalogue folder (`CORVEL_CATALOG_DIR` in developer mode) as
// an absolute, cleaned path; absent outside developer mode or when unset.
std::optional<QString> developerFolder();

// "Corvel Pro" in the user's data folder (XDG data, else ~/.local/share).
QString userDataFolder();

}  // namespace AppFolders
