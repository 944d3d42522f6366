// Runs SQL straight against the test catalogue, behind the library's back:
// for tests that plant states the application itself never writes.
#pragma once

#include <sqlite3.h>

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

}  // namespace test_support
