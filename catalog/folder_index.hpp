// The folder index: a small SQLite database of its own, apart from the
// catalogue, that records which folders exist below the folders the user
// searches and which scan files each holds, by name only. It lets "this
// folder and below" find scans the catalogue has never seen without walking
// the disk while the user types.
//
// A refresh walks one root depth first (16 levels at most) and reads a
// folder's entries again only when its modification time changed since the
// last read. It holds the connection's lock only for each database step, so
// searches and other refreshes run between them; `progress` and `cancel`
// take no lock at all and may be called from any thread while it runs.
//
// Folder keys are paths as bytes with trailing "/" removed ("/" for the
// file-system root). Names are stored as the file system gives them, so a
// folder or file whose name is not valid UTF-8 can still be reached; folded
// and composed forms are used only for matching and identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/error.hpp"

namespace corvel_engine::catalog {

// The full name of the film stock a folder's name refers to, if any (the
// same type as in catalog.hpp).
using StockNamer = std::function<std::optional<std::string>(std::string_view folder_name)>;

}  // namespace corvel_engine::catalog

namespace corvel_engine::catalog::folder_index {

// What one refresh did.
struct IndexRefresh {
    std::uint64_t folders = 0;   // folders looked at, vanished ones included
    std::uint64_t relisted = 0;  // folders whose entries were read and stored
    bool changed = false;        // the recorded scan files changed: search again
    bool cancelled = false;      // stopped by `cancel`; what was stored stays

    friend bool operator==(const IndexRefresh&, const IndexRefresh&) = default;
};

// One scan file the index knows.
struct IndexedFile {
    std::string folder;  // the key of its folder
    std::string name;    // its name inside that folder

    friend bool operator==(const IndexedFile&, const IndexedFile&) = default;
};

// The key of a folder path: every trailing "/" removed, "/" when nothing is
// left. Keys compare byte for byte.
std::string key(std::string_view path);
// `path` itself when it ends in "/", else `path` + "/". A folder F lies
// under R when F == R or F begins with prefix(R).
std::string prefix(std::string_view path);

// True for the failures after which `open` deletes the index file and
// starts it over: SQLite found that the file is not a database or is
// corrupt. A busy file or any other failure is never deleted.
bool is_damaged(const Error& error);

class FolderIndex {
public:
    // Opens (or creates) the index file at `path`, creating its folder. A
    // file of another layout version is emptied; a damaged one is deleted
    // with its "-wal" and "-shm" companions and made again. `extensions` are
    // the scan-file extensions to record, without the dot, in any case.
    static std::expected<FolderIndex, Error> open(const std::filesystem::path& path,
                                                  std::span<const std::string> extensions);
    // An index over a private in-memory database.
    static std::expected<FolderIndex, Error> in_memory(std::span<const std::string> extensions);

    // Brings the index up to date for `root` and everything below it. Only
    // database failures make it fail; what earlier steps stored stays.
    std::expected<IndexRefresh, Error> refresh(std::string_view root);
    // True when `root`'s entries were read at least once; false on any failure.
    bool covers(std::string_view root);
    // Folders looked at so far by the refresh running now (or the last one).
    std::uint64_t progress() const;
    // Stops every refresh running now at its next folder.
    void cancel();

    // The recorded scan files under `root` whose file name or folder text
    // holds every folded word of `query`, sorted by folder then name as
    // bytes, at most `limit`. The stock namer is called with the index
    // locked and must not call it.
    std::expected<std::vector<IndexedFile>, Error> find(std::string_view root, std::string_view query,
                                                        std::size_t limit, const StockNamer& stock_namer);

    FolderIndex(FolderIndex&&) noexcept;
    FolderIndex& operator=(FolderIndex&&) noexcept;
    ~FolderIndex();

private:
    struct State;
    explicit FolderIndex(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace corvel_engine::catalog::folder_index
