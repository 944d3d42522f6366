// Bringing over the catalogue of an earlier build that kept its data in
// another place.
//
// The earlier place holds "Catalog/Corvel Pro.catalog" (with the engine's
// "-wal" and "-shm" files), "Thumbnails" and "Looks". The catalogue files go
// into the current catalogue folder, the two folders into its parent (the
// current data folder). Every item is first copied under a hidden temporary
// name and only renamed into place once it is complete: the catalogue's
// files are renamed only after all of them were copied, so a failure at any
// point leaves no catalogue at all rather than a truncated one. The earlier
// place is only read.
#pragma once

#include <expected>

#include <QString>

namespace EarlierCatalog {

// Copies the earlier catalogue when the current folder has none and the
// earlier place has one, and the two places differ. True when it was copied,
// false when there was nothing to do; on failure the error's description,
// with every file copied so far removed. Thumbnails and Looks are copied
// after the catalogue, each only when missing here; a failure there is
// skipped without a word.
std::expected<bool, QString> copyIfNeeded(const QString& catalogFolder, const QString& earlierFolder);

}  // namespace EarlierCatalog
