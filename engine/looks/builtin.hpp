// The seven Looks the engine ships, offered to the application as starter Looks.
#pragma once

#include <string_view>
#include <vector>

#include "engine/looks/look.hpp"

namespace corvel_engine::looks {

// A Look with id "corvel." + slug, the given name and description, made by
// "Corvel", format version 1, no curves, no matrix, no saturation change.
Look look(std::string_view slug, std::string_view name, std::string_view description);

// Portra 400, Gold 200, Ektar 100, CineStill 800T, Fuji 400H, HP5 Plus and
// Tri-X 400, in that order; made afresh on every call.
std::vector<Look> builtin_looks();

}  // namespace corvel_engine::looks
