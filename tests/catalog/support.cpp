/*
 * Gives the catalogue tests real files to work on and a way to inspect them without going through
 * the catalogue. A raw connection from open_raw is passed to the SQL helpers, which report errors
 * as test failures together with the statement that caused them. Folder and digest helpers then
 * let a test check what was left on disk.
 */
#include "support.hpp"

#include <openssl/evp.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

namespace catalog_test {

namespace cat = corvel_engine::catalog;

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-catalog-XXXXXX").native();
    // mkdtemp writes the unique name over the X characters in place, so the pattern must be a
    // modifiable string and path_ is taken from it afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string sha256_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, so a byte 0x3e becomes "3e".
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0f]);
    }
    return text;
}

cat::Database open_raw(const std::filesystem::path& path) {
    auto db = cat::Database::open(path, cat::OpenMode::CreateReadWrite);
    if (!db) {
        ADD_FAILURE() << db.error().text();
        // There is no Database to return here, so the whole test program stops.
        std::abort();
    }
    return std::move(*db);
}

void exec(cat::Database& db, std::string_view sql) {
    auto ok = db.exec(sql);
    // A failing ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(ok) << ok.error().text() << "\n" << sql;
}

std::optional<std::string> query_text(cat::Database& db, std::string_view sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) {
        ADD_FAILURE() << stmt.error().text() << "\n" << sql;
        return std::nullopt;
    }
    auto row = stmt->step();
    if (!row) ADD_FAILURE() << row.error().text() << "\n" << sql;
    // The order matters: the column may be looked at only once a row is known to exist.
    if (!row || !*row || stmt->column_type(0) == cat::ColumnType::Null) return std::nullopt;
    return std::string(stmt->column_text(0));
}

std::vector<std::string> query_column(cat::Database& db, std::string_view sql) {
    std::vector<std::string> values;
    auto stmt = db.prepare(sql);
    if (!stmt) {
        ADD_FAILURE() << stmt.error().text() << "\n" << sql;
        return values;
    }
    for (;;) {
        auto row = stmt->step();
        if (!row) ADD_FAILURE() << row.error().text() << "\n" << sql;
        // An error ends the loop too, and the rows read so far are returned.
        if (!row || !*row) break;
        values.emplace_back(stmt->column_text(0));
    }
    return values;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace catalog_test
