// Reconciling a roll folder's listing with the roll's images.
//
// `Catalog::sync_images(roll, files, imported)` keeps each image's identity
// (its id, and with it settings, history, rating, label, tags and notes)
// across renames made outside the application, edits of a file in place,
// files that vanish and files that come back:
//
//   - a listed name that an image already bears matches it, unless the
//     file's content provably changed (a conflict, settled below);
//   - a file whose name no image bears is recognised by its content
//     fingerprint, or failing that by a stamp (size and modification time)
//     that exactly one vanished image shares; a guess is never made;
//   - a file changed in place keeps its image, unless its new content
//     already belongs to another image, in which case the old image is set
//     aside (renamed ".corvel-missing/<id>/<name>" and marked missing) and
//     the file is treated as any other;
//   - an image whose file is gone is marked missing, never deleted; it
//     comes back when its file is listed again;
//   - a new file becomes a new image, seeded with the edits imported from a
//     legacy sidecar when the lookup has any.
//
// Names are compared in composed form (NFC); files are read and stat'ed
// through the names as the folder lists them. Listed names that are not
// plain file names are refused before anything is read. The result is one
// record per distinct listed name, in the order of first listing.
//
// The connection is held only while reading the roll's rows and while
// writing (in one transaction); files are stat'ed and fingerprinted without
// it. Reconciliations of one roll never overlap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalog/catalog.hpp"
#include "catalog/images.hpp"

namespace corvel_engine::catalog {

// The edits a legacy sidecar held for one file.
struct ImportedEdits {
    std::optional<std::string> settings_json;
    std::int32_t rating = 0;
    std::optional<std::string> label;

    friend bool operator==(const ImportedEdits&, const ImportedEdits&) = default;
};

}  // namespace corvel_engine::catalog
