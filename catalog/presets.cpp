/*
 * Lists, saves and deletes presets, each call working on a connection it takes from `lock`. Saving
 * is a single statement that either inserts or updates, so callers need not check whether the id
 * exists.
 */
#include "catalog/presets.hpp"

#include <vector>

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog {

std::expected<std::vector<PresetRecord>, Error> Catalog::presets() {
    auto connection = lock();
    // By name without regard to ASCII case; presets of one name in the order they were added.
    auto stmt =
        connection.database().prepare("SELECT id, name, data FROM presets ORDER BY name COLLATE NOCASE, added_at");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<PresetRecord> presets;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return presets;
        auto id = text_column(*stmt, 0);
        if (!id) return std::unexpected(std::move(id.error()));
        auto name = text_column(*stmt, 1);
        if (!name) return std::unexpected(std::move(name.error()));
        auto data = text_column(*stmt, 2);
        if (!data) return std::unexpected(std::move(data.error()));
        presets.push_back(PresetRecord{std::move(*id), std::move(*name), std::move(*data)});
    }
}

// On insert ?4 fills both times. An update leaves `added_at` out, so a preset added at 1000 and
// saved again at 2000 keeps 1000 and its place among presets of the same name.
std::expected<void, Error> Catalog::save_preset(std::string_view id, std::string_view name, std::string_view data) {
    auto connection = lock();
    return run_statement(connection.database(),
                         "INSERT INTO presets (id, name, data, added_at, modified_at, device_id) "
                         "VALUES (?1, ?2, ?3, ?4, ?4, ?5) "
                         "ON CONFLICT(id) DO UPDATE SET name = ?2, data = ?3, modified_at = ?4, device_id = ?5",
                         id, trim(name), data, now(), device());
}

// An id that is not stored matches no row, which SQL does not treat as an error.
std::expected<void, Error> Catalog::remove_preset(std::string_view id) {
    auto connection = lock();
    return run_statement(connection.database(), "DELETE FROM presets WHERE id = ?1", id);
}

}  // namespace corvel_engine::catalog
