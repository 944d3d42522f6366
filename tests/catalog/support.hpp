// Helpers shared by the catalogue tests: a scratch folder, file digests and
// direct SQL on a database file for building fixtures and looking inside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sqlite.hpp"

namespace catalog_test {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Lower-case hex SHA-256 of a file's bytes ("" when it can't be read).
std::string sha256_of(const std::filesystem::path& path);

// A plain connection to a database file (created when missing), for fixtures.
corvel_engine::catalog::Database open_raw(const std::filesystem::path& path);
// Runs a batch of SQL; fails the test on error.
void exec(corvel_engine::catalog::Database& db, std::string_view sql);
// The first column of the first row as text; nothing for no row or NULL.
std::optional<std::string> query_text(corvel_engine::catalog::Database& db, std::string_view sql);
// Every row's first column as text.
std::vector<std::string> query_column(corvel_engine::catalog::Database& db, std::string_view sql);

// The names of the entries of a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// Writes `bytes` as the whole content of a file.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace catalog_test
