// Runs SQL straight against the test catalogue, behind the library's back:
// for tests that plant states the application itself never writes.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>

#include <QFile>

#include "app/services/Library.h"

namespace test_support {

inline bool runCatalogSql(const char* sql) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(Library::catalogFile()).constData(), &db) == SQLITE_OK;
    const bool ran = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// The film type the test catalogue holds as guessed for an image.
inline std::optional<std::string> guessedFilmType(const std::string& imageID) {
    std::optional<std::string> type;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open(QFile::encodeName(Library::catalogFile()).constData(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT guessed_film_type FROM images WHERE id = ?1", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(query, 1, imageID.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW && sqlite3_column_type(query, 0) != SQLITE_NULL)
        type = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return type;
}

}  // namespace test_support
