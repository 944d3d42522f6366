/*
 * Gives the catalogue tests a throwaway roll: a folder on disk with a catalogue file beside it,
 * opened as a roll whose id is kept for later calls. write and sync work as the application would,
 * through files and sync_images, while query, column, run and id_of lock the catalogue and use SQL
 * directly. Failures during set-up abort the process; later ones are reported to the test or come
 * back as empty values.
 */
#include "roll_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdlib>

#include "catalog/rolls.hpp"
#include "catalog/statements.hpp"

namespace catalog_test {

cat::Catalog open_catalog(const std::filesystem::path& path) {
    auto catalog = cat::Catalog::open(path, "test-device");
    if (!catalog) {
        ADD_FAILURE() << catalog.error().text();
        // There is no catalogue to return at this point, so the error is reported first and the
        // process then stops.
        std::abort();
    }
    return std::move(*catalog);
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    constexpr char hex[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7", and a digest of 32 bytes
    // becomes 64 characters.
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0f]);
    }
    return text;
}

void set_mtime(const std::filesystem::path& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    // A fatal assertion leaves just this function; the calling test carries on, though marked as
    // failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// folder and catalog are built from dir, so dir has to be declared before them in the class.
TestRoll::TestRoll() : folder(dir / "Roll 1"), catalog(open_catalog(dir / "catalog.sqlite")) {
    std::filesystem::create_directory(folder);
    auto roll = catalog.open_roll(folder.native(), std::nullopt);
    if (!roll) {
        ADD_FAILURE() << roll.error().text();
        std::abort();
    }
    roll_id = roll->id;
}

// roll_id is left alone, so sync and id_of keep working on the first roll.
std::string TestRoll::add_roll(std::string_view folder_name) {
    const auto path = dir / folder_name;
    std::filesystem::create_directory(path);
    auto roll = catalog.open_roll(path.native(), std::nullopt);
    if (!roll) {
        ADD_FAILURE() << roll.error().text();
        return {};
    }
    return roll->id;
}

void TestRoll::write(std::string_view name, std::string_view bytes) const {
    write_file(folder / name, bytes);
}

std::vector<cat::ImageRecord> TestRoll::sync(const std::vector<std::string>& names,
                                             const cat::ImportedEditsLookup& imported) {
    auto records = catalog.sync_images(roll_id, names, imported);
    if (!records) {
        ADD_FAILURE() << records.error().text();
        return {};
    }
    return *records;
}

std::optional<std::string> TestRoll::query(std::string_view sql) {
    auto c = catalog.lock();
    return query_text(c.database(), sql);
}

std::vector<std::string> TestRoll::column(std::string_view sql) {
    auto c = catalog.lock();
    return query_column(c.database(), sql);
}

void TestRoll::run(std::string_view sql) {
    auto c = catalog.lock();
    exec(c.database(), sql);
}

std::string TestRoll::id_of(std::string_view name) {
    auto c = catalog.lock();
    auto stmt = c.database().prepare("SELECT id FROM images WHERE roll_id = ?1 AND file_name = ?2");
    if (!stmt || !cat::bind_all(*stmt, roll_id, name)) return {};
    auto row = stmt->step();
    // A failed step and a missing row both give an empty string; callers cannot tell them apart.
    if (!row || !*row) return {};
    // The text is copied because SQLite's column memory does not outlive the statement.
    return std::string(stmt->column_text(0));
}

std::vector<std::string> names_of(const std::vector<cat::ImageRecord>& records) {
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r.file_name);
    return names;
}

}  // namespace catalog_test
