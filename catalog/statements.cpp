/*
 * Supplies one shared error, with SQLite's not-found code, for empty results.
 */
#include "catalog/statements.hpp"

#include <sqlite3.h>

namespace corvel_engine::catalog {

Error no_rows() {
    return Error::database(SQLITE_NOTFOUND, "query returned no rows");
}

}  // namespace corvel_engine::catalog
