// Recording the new names of files the application renamed on disk, so that
// settings, history, tags and notes stay with their files.
//
// `Catalog::rename_images(renames)` records them all or nothing. Each new
// name is trimmed of white space and put in composed form (NFC). A name that
// is not a plain file name is refused with "not a file name: "…"" before
// anything is written. A name that another image of the roll still bears is
// refused with the name-taken sentence and nothing is recorded, unless that
// image is marked missing, or the file now bearing the name is provably the
// renamed image's (its last-seen stamp is the file's and the holder's is
// not): then the holder is set aside (".corvel-missing/<id>/<name>", marked
// missing) and can come back when reconciling finds its file. Swaps and
// rotations of names within one call are fine: every renamed image first
// takes a temporary name. The renamed images' file facts are left to the
// next reconciliation of the roll.
#pragma once

#include <string>
#include <string_view>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

struct ImageRename {
    std::string image_id;
    std::string new_file_name;

    friend bool operator==(const ImageRename&, const ImageRename&) = default;
};

// "another photo of this roll is already called “<name>” in the catalog".
Error name_taken(std::string_view name);

}  // namespace corvel_engine::catalog
