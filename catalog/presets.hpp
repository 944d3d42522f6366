// Develop presets stored in the catalogue. The preset's JSON belongs to the
// settings model; the catalogue stores and returns it unchanged. Ids are
// chosen by the caller: saving an id again replaces its name and JSON and
// keeps the time it was first added.
#pragma once

#include <string>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

struct PresetRecord {
    std::string id;
    std::string name;  // trimmed; may be empty
    std::string data;  // the preset's JSON text

    friend bool operator==(const PresetRecord&, const PresetRecord&) = default;
};

}  // namespace corvel_engine::catalog
