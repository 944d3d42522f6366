// Smart folders: saved searches. The rule JSON belongs to the engine
// bridge; the catalogue stores and returns it unchanged. Ids are chosen by
// the caller: saving an id again replaces its name and rule and keeps the
// time it was created.
#pragma once

#include <string>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

struct SmartFolderRecord {
    std::string id;
    std::string name;  // trimmed; may be empty
    std::string rule;  // the rule's JSON text

    friend bool operator==(const SmartFolderRecord&, const SmartFolderRecord&) = default;
};

}  // namespace corvel_engine::catalog
