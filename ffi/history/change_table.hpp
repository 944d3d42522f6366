// The settings the History panel compares, in the order of the inspector:
// where each lives in the settings tree, the section and label it is listed
// under, and how its value is shown.
#pragma once

#include <span>
#include <string_view>

#include "ffi/history/show.hpp"

namespace corvel_engine::ffi::history {

struct ChangeRow {
    std::string_view key;  // dotted path into the settings tree
    std::string_view section;
    std::string_view label;
    Show show;
};

// The 54 rows, in the order their changes are listed.
std::span<const ChangeRow> change_table();

}  // namespace corvel_engine::ffi::history
