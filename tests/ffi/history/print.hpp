// Readable test failures for lists of changes.
#pragma once

#include <ostream>

#include "ffi/history/settings_changes.hpp"

namespace corvel_engine::ffi::history {

inline void PrintTo(const SettingsChange& c, std::ostream* os) {
    *os << "{" << c.section << " | " << c.label << " | " << c.before << " | " << c.after << "}";
}

}  // namespace corvel_engine::ffi::history
