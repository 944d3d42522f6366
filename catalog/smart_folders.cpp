/*
 * Lists, saves and deletes rows of the smart_folders table, each call taking the connection for
 * its whole length. The rule passes through as plain text and is never parsed here.
 */
#include "catalog/smart_folders.hpp"

#include <vector>

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog {

std::expected<std::vector<SmartFolderRecord>, Error> Catalog::smart_folders() {
    auto connection = lock();
    // NOCASE ignores case for ASCII letters only, so a name starting with "É" sorts after "z".
    auto stmt = connection.database().prepare("SELECT id, name, rule FROM smart_folders ORDER BY name COLLATE NOCASE");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<SmartFolderRecord> folders;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return folders;
        auto id = text_column(*stmt, 0);
        if (!id) return std::unexpected(std::move(id.error()));
        auto name = text_column(*stmt, 1);
        if (!name) return std::unexpected(std::move(name.error()));
        auto rule = text_column(*stmt, 2);
        if (!rule) return std::unexpected(std::move(rule.error()));
        folders.push_back(SmartFolderRecord{std::move(*id), std::move(*name), std::move(*rule)});
    }
}

std::expected<void, Error> Catalog::save_smart_folder(std::string_view id, std::string_view name,
                                                      std::string_view rule) {
    auto connection = lock();
    // One statement both creates and updates, keyed on the id. The time ?4 fills both created_at
    // and modified_at on insert, but the conflict branch leaves created_at out, so it survives
    // later saves. The arguments must stay in the order of ?1 to ?5.
    return run_statement(connection.database(),
                         "INSERT INTO smart_folders (id, name, rule, created_at, modified_at, device_id) "
                         "VALUES (?1, ?2, ?3, ?4, ?4, ?5) "
                         "ON CONFLICT(id) DO UPDATE SET name = ?2, rule = ?3, modified_at = ?4, device_id = ?5",
                         id, trim(name), rule, now(), device());
}

std::expected<void, Error> Catalog::remove_smart_folder(std::string_view id) {
    auto connection = lock();
    // An id with no row matches nothing, which SQL does not treat as an error.
    return run_statement(connection.database(), "DELETE FROM smart_folders WHERE id = ?1", id);
}

}  // namespace corvel_engine::catalog
