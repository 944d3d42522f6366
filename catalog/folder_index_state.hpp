// The inside of a `FolderIndex`, shared by its refresh and its search.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "catalog/folder_index.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog::folder_index {

struct FolderIndex::State {
    State(Database d, std::set<std::string> e) : db(std::move(d)), extensions(std::move(e)) {}
    std::mutex mutex;  // guards `db`; held per database step, never while reading the disk
    Database db;
    const std::set<std::string> extensions;  // lower-cased, without the dot
    std::atomic<std::uint64_t> cancels{0};
    std::atomic<std::uint64_t> progress{0};
};

}  // namespace corvel_engine::catalog::folder_index
