// A catalogue with one roll whose folder is a real folder in a scratch
// place, for the tests of rolls, reconciling, fingerprints and renames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/images.hpp"
#include "catalog/reconcile.hpp"
#include "support.hpp"

namespace catalog_test {

namespace cat = corvel_engine::catalog;

// Opens a catalogue or fails the test and stops.
cat::Catalog open_catalog(const std::filesystem::path& path);

// Lower-case hex SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// Sets a file's modification time (links followed) to `seconds` since 1970.
void set_mtime(const std::filesystem::path& path, std::int64_t seconds);

struct TestRoll {
    TestRoll();

    // Writes a file of the roll folder.
    void write(std::string_view name, std::string_view bytes) const;
    std::filesystem::path file(std::string_view name) const { return folder / name; }

    // Reconciles with the given listing; fails the test on error.
    std::vector<cat::ImageRecord> sync(const std::vector<std::string>& names,
                                       const cat::ImportedEditsLookup& imported = {});

    // Another roll of the same catalogue, with a folder of its own; its id.
    std::string add_roll(std::string_view folder_name);

    // SQL straight on the catalogue's connection.
    std::optional<std::string> query(std::string_view sql);
    std::vector<std::string> column(std::string_view sql);
    void run(std::string_view sql);

    // The image bearing `name` in this roll, by id.
    std::string id_of(std::string_view name);

    ScratchFolder dir;
    std::filesystem::path folder;
    cat::Catalog catalog;
    std::string roll_id;
};

// The names of the records, in order.
std::vector<std::string> names_of(const std::vector<cat::ImageRecord>& records);

}  // namespace catalog_test
