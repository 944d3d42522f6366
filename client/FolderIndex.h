// The folder index as the application holds it: the names of scan files and
// folders below the roots it has read, in a database file of its own, which
// `Catalog::findInFolder` searches together with the catalogue.
//
// `open` and `refresh` throw `CorvelError` (kind `Catalog`, the index
// database's sentence); the other operations cannot fail for their caller.
// `progress` and `cancel` are made to be called from another thread while a
// refresh runs: they return at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/EngineObject.h"
#include "client/Errors.h"
#include "client/records/Catalog.h"

namespace CorvelCore {

class FolderIndex : public EngineObject<ObjectKind::FolderIndex> {
  public:
    using EngineObject::EngineObject;

    // Opens the index file at `path`, creating it and its folder; a file
    // made by another version of the index is started over empty.
    // `extensions` (without the dot, compared in lower case) name the scan
    // files to keep.
    static FolderIndex open(std::string_view path, const std::vector<std::string>& extensions);

    // Every refresh running now stops at the next folder it reaches and
    // returns normally, cancelled, keeping what it read; later refreshes
    // are not affected.
    void cancel() const;
    // Whether `root` has been read into the index at least once.
    bool covers(std::string_view root) const;
    // Folders looked at by the refresh running now: 0 until the first
    // refresh, restarting at each, the last count kept after it ends.
    std::uint64_t progress() const;
    // Brings the index up to date for `root` and every folder below it,
    // re-reading only folders whose contents changed and forgetting folders
    // that went away. Blocks until done or cancelled.
    IndexRefresh refresh(std::string_view root) const;
};

}  // namespace CorvelCore
