/*
 * Reading, writing and listing Looks is done on the engine's own type; the bridge record is
 * converted just before writing and just after reading or listing, so a failed read converts
 * nothing.
 */
#include "ffi/functions/looks.hpp"

#include "engine/looks/builtin.hpp"
#include "engine/looks/look.hpp"
#include "ffi/convert/settings.hpp"

namespace corvel_engine::ffi::functions {

std::string look_to_json(const Look& look) {
    return looks::look_to_json(convert::to_engine(look));
}

std::optional<Look> look_from_json(std::string_view json) {
    auto look = looks::look_file_from_json(json);
    if (!look) return std::nullopt;
    return convert::to_bridge(*look);
}

std::vector<Look> builtin_looks() {
    std::vector<Look> out;
    for (const looks::Look& look : looks::builtin_looks()) out.push_back(convert::to_bridge(look));
    return out;
}

}  // namespace corvel_engine::ffi::functions
