// A file's metadata as the Info tab shows it.
#pragma once

#include <string_view>

#include "ffi/records/analysis.hpp"

namespace corvel_engine::ffi::functions {

// The summary texts and every listed field of the file at `path`; a file
// that cannot be read gives every text absent and no fields.
PhotoMetadata read_metadata(std::string_view path);

}  // namespace corvel_engine::ffi::functions
