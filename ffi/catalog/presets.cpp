/*
 * Lists, saves and removes presets, treating the JSON text as the authority over the fields beside
 * it. Both listing and saving parse that text with the same reader.
 */
#include "ffi/catalog/presets.hpp"

#include <utility>

#include "catalog/catalog.hpp"
#include "catalog/presets.hpp"
#include "ffi/functions/presets.hpp"

namespace corvel_engine::ffi::catalog_methods {

namespace {

std::unexpected<CorvelError> refused(std::string sentence) {
    return std::unexpected(CorvelError{CorvelError::Kind::Catalog, "catalog: " + std::move(sentence)});
}

}  // namespace

Result<std::vector<Preset>> presets(catalog::Catalog& c) {
    auto rows = c.presets();
    if (!rows) return failed(rows.error());
    // A row that does not parse is skipped, while a failed query fails the whole listing, so the
    // result may be shorter than the reserved size.
    std::vector<Preset> out;
    out.reserve(rows->size());
    for (const auto& row : *rows) {
        if (auto preset = presets::Preset::from_json(row.data)) out.push_back(functions::preset_record(*preset));
    }
    return out;
}

Result<void> save_preset(catalog::Catalog& c, const Preset& preset) {
    const auto read = presets::Preset::from_json(preset.json);
    if (!read) return refused("the preset “" + preset.name + "” can't be read, so it was not saved");
    if (read->id != preset.id) {
        return refused("the preset “" + read->name + "” is stored under the id “" + read->id + "”, not “" + preset.id +
                       "”, so it was not saved");
    }
    // The id and name come from the parsed text, so a differing name in the record is ignored; the
    // text itself is stored unchanged.
    return done(c.save_preset(read->id, read->name, preset.json));
}

Result<void> remove_preset(catalog::Catalog& c, const std::string& id) {
    return done(c.remove_preset(id));
}

}  // namespace corvel_engine::ffi::catalog_methods
