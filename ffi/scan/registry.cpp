/*
 * Keeps loaded flat fields in one map that all threads of the process share. A catalogue's records
 * are decoded and described first and then handed to `put`, which holds the lock just for the map
 * change. Lookups give out shared ownership, so an entry can be replaced or dropped while a caller
 * still uses the flat field it got.
 */
#include "ffi/scan/registry.hpp"

#include <map>
#include <mutex>
#include <span>
#include <utility>

#include "catalog/calibrations.hpp"
#include "catalog/catalog.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "ffi/convert/catalog.hpp"

namespace corvel_engine::ffi::registry {

namespace {

struct Registry {
    std::mutex lock;
    // The transparent comparator lets `find` take a string_view without building a string.
    std::map<std::string, SharedFlatField, std::less<>> entries;
};

Registry& the_registry() {
    static Registry registry;
    return registry;
}

}  // namespace

void put(std::string id, SharedFlatField flat_field) {
    Registry& r = the_registry();
    SharedFlatField replaced;  // released after the lock
    {
        const std::lock_guard guard(r.lock);
        // An id not seen before gets a null slot here, so `replaced` then ends up null.
        SharedFlatField& slot = r.entries[std::move(id)];
        replaced = std::exchange(slot, std::move(flat_field));
    }
}

void forget(std::string_view id) {
    Registry& r = the_registry();
    SharedFlatField removed;
    {
        const std::lock_guard guard(r.lock);
        const auto it = r.entries.find(id);
        if (it == r.entries.end()) return;
        removed = std::move(it->second);
        r.entries.erase(it);
    }
}

SharedFlatField registered_flat_field(std::string_view id) {
    Registry& r = the_registry();
    const std::lock_guard guard(r.lock);
    const auto it = r.entries.find(id);
    // The returned pointer is copied before the guard is released, so a concurrent `forget` cannot
    // free the flat field in between.
    return it == r.entries.end() ? nullptr : it->second;
}

std::optional<Calibration> register_calibration(const catalog::CalibrationRecord& record) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(record.data.data()),
                                              record.data.size());
    auto loaded = flat_field::FlatField::from_bytes(bytes);
    if (!loaded) return std::nullopt;
    auto shared = std::make_shared<const flat_field::FlatField>(std::move(*loaded));
    // Built before `put`, because the move into it leaves `shared` null here.
    Calibration described{record.id,
                          record.name,
                          record.camera,
                          record.source_file,
                          record.added_at,
                          shared->max_correction_stops(),
                          shared->source_width,
                          shared->source_height};
    put(record.id, std::move(shared));
    return described;
}

std::expected<Registered, CorvelError> register_catalog(catalog::Catalog& catalog) {
    auto list = catalog.calibrations();
    if (!list) return std::unexpected(convert::catalog_error(list.error()));
    Registered out;
    for (const catalog::CalibrationRecord& record : list->records) {
        if (record.kind != catalog::flat_field_kind) continue;
        // A record whose bytes do not load is passed over without an entry in `unreadable`, which
        // takes the rows the catalogue itself skipped.
        if (auto c = register_calibration(record)) out.calibrations.push_back(std::move(*c));
    }
    for (const catalog::Error& e : list->skipped) out.unreadable.push_back(e.text());
    return out;
}

}  // namespace corvel_engine::ffi::registry
