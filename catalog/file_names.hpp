// File names inside a roll folder: which names the catalogue accepts, the
// reserved names it writes into the `file_name` column itself, and the
// sentences that refuse a name.
//
// A roll's files are always reached as the roll folder joined with one
// name. A name that could lead anywhere else (a "/", "." or "..", a NUL that
// would cut the path short) or that could be mistaken for a reserved name is
// refused before anything is read or written.
#pragma once

#include <string>
#include <string_view>

#include "catalog/error.hpp"

namespace corvel_engine::catalog {

// Prefix of the temporary name an image holds only inside a transaction
// that renames images.
inline constexpr std::string_view temporary_name_prefix = ".renaming-";
// Prefix of the name of an image set aside because another file took its name.
inline constexpr std::string_view set_aside_prefix = ".corvel-missing/";

// True for a name that stands for one entry of the roll folder itself: not
// empty, not "." or "..", no "/" or NUL, not a temporary name.
bool is_plain_file_name(std::string_view name);

// ".renaming-" + image id.
std::string temporary_name(std::string_view image_id);
// ".corvel-missing/" + image id + "/" + name. It contains "/", so no file in
// the folder can bear it.
std::string set_aside_name(std::string_view image_id, std::string_view name);

// `text` between double quotes, with backslash escapes for quotes,
// backslashes, control characters and bytes that are not valid UTF-8.
std::string quoted(std::string_view text);

// "not a file name: "…"".
Error not_a_file_name(std::string_view name);

}  // namespace corvel_engine::catalog
