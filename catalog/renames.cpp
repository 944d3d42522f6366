/*
 * Gives images new names in the catalogue after their files were renamed, all within one
 * transaction. rename_images normalises and checks every name first, then record_renames makes
 * three passes under one connection: it frees names held by images outside the call, moves the
 * renamed images to temporary names, and writes the final ones. The first pass must see the old
 * names, and the last needs the other two done, or names would collide.
 */
#include "catalog/renames.hpp"

#include <sqlite3.h>

#include <unordered_set>
#include <vector>

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/file_names.hpp"
#include "catalog/fingerprint.hpp"
#include "catalog/fold.hpp"
#include "catalog/images.hpp"
#include "catalog/roll_folder.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog {

namespace {

struct Rename {
    // Borrowed from the caller's ImageRename, which must outlive this entry; the name is owned
    // because it was rebuilt.
    std::string_view id;
    std::string name;  // trimmed, composed
};

// Where the renamed image lives and what it last saw of its file.
struct Renamed {
    std::string folder_path;
    std::string roll_id;
    // Empty when no complete stamp was recorded; free_name can then prove nothing from it.
    std::optional<FileStamp> stamp;
};

// The image that bears a name in a roll.
struct Holder {
    std::string id;
    bool missing = false;
    std::optional<FileStamp> stamp;
};

std::optional<FileStamp> stamp_of(const std::optional<std::int64_t>& size, const std::optional<std::int64_t>& time) {
    if (size && time) return FileStamp{*size, *time};
    return std::nullopt;
}

// Two levels of result: an error means the database failed, an empty optional that no such image
// exists. The LEFT JOIN lets an image without file facts through, with an empty stamp.
std::expected<std::optional<Renamed>, Error> renamed_image(Database& db, std::string_view id) {
    auto stmt = db.prepare(
        "SELECT r.folder_path, f.file_size, f.file_mtime, i.roll_id FROM images i JOIN rolls r ON r.id = i.roll_id "
        "LEFT JOIN image_files f ON f.image_id = i.id WHERE i.id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return std::unexpected(std::move(ok.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::nullopt;
    auto folder = text_column(*stmt, 0);
    if (!folder) return std::unexpected(std::move(folder.error()));
    auto size = optional_integer_column(*stmt, 1);
    if (!size) return std::unexpected(std::move(size.error()));
    auto time = optional_integer_column(*stmt, 2);
    if (!time) return std::unexpected(std::move(time.error()));
    auto roll = text_column(*stmt, 3);
    if (!roll) return std::unexpected(std::move(roll.error()));
    return Renamed{std::move(*folder), std::move(*roll), stamp_of(*size, *time)};
}

// Matches the stored name exactly, so the name passed in must already be composed. An empty
// optional means the name is free in this roll.
std::expected<std::optional<Holder>, Error> holder_of(Database& db, std::string_view roll_id, std::string_view name) {
    auto stmt = db.prepare(
        "SELECT i.id, f.missing_since IS NOT NULL, f.file_size, f.file_mtime FROM images i "
        "LEFT JOIN image_files f ON f.image_id = i.id WHERE i.roll_id = ?1 AND i.file_name = ?2");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = bind_all(*stmt, roll_id, name); !ok) return std::unexpected(std::move(ok.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::nullopt;
    auto id = text_column(*stmt, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    auto missing = bool_column(*stmt, 1);
    if (!missing) return std::unexpected(std::move(missing.error()));
    auto size = optional_integer_column(*stmt, 2);
    if (!size) return std::unexpected(std::move(size.error()));
    auto time = optional_integer_column(*stmt, 3);
    if (!time) return std::unexpected(std::move(time.error()));
    return Holder{std::move(*id), *missing, stamp_of(*size, *time)};
}

// Frees `name` for the renamed image when its holder may go: the holder is
// marked missing, or the file now bearing the name is provably the renamed
// image's and not the holder's. Otherwise the name is taken.
std::expected<void, Error> free_name(Database& db, const Renamed& renamed, const Holder& holder,
                                     const std::string& name, std::int64_t time) {
    bool may_move = holder.missing;
    if (!may_move) {
        RollFolder folder{std::filesystem::path(renamed.folder_path)};
        const auto path = folder.locate(name);
        const auto on_disk = path ? file_stamp(*path) : std::nullopt;
        // With the file and the renamed image both at {5000, 10} and the holder at {7000, 20}, the
        // file is the renamed image's and the holder may go. Were the holder at {5000, 10} too,
        // the stamps couldn't tell them apart and the name would count as taken. No file under the
        // name means no proof either.
        may_move = on_disk && renamed.stamp == on_disk && holder.stamp != on_disk;
    }
    if (!may_move) return std::unexpected(name_taken(name));
    if (auto ok = run_statement(db, "UPDATE images SET file_name = ?2 WHERE id = ?1", holder.id,
                                set_aside_name(holder.id, name));
        !ok) {
        return ok;
    }
    return mark_missing(db, holder.id, time);
}

std::expected<void, Error> record_renames(Database& db, const std::vector<Rename>& renames, const std::string& device) {
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    const std::int64_t time = now();

    std::unordered_set<std::string_view> renamed_ids;
    // Collected before the first pass, so that a holder which is itself renamed in this call isn't
    // mistaken for an obstacle, whatever its place in the list.
    for (const auto& r : renames) renamed_ids.insert(r.id);

    for (const auto& r : renames) {
        auto renamed = renamed_image(db, r.id);
        if (!renamed) return std::unexpected(std::move(renamed.error()));
        if (!*renamed) continue;  // no such image: nothing to rename
        auto holder = holder_of(db, (*renamed)->roll_id, r.name);
        if (!holder) return std::unexpected(std::move(holder.error()));
        // In a swap, a's new name is held by b, whose id is in the set, so nothing is set aside.
        // The same test covers an image renamed to the name it already has.
        if (!*holder || renamed_ids.contains((*holder)->id)) continue;
        if (auto ok = free_name(db, **renamed, **holder, r.name, time); !ok) return ok;
    }

    // Temporary names first, so that swaps and rotations never collide.
    auto set_name = db.prepare("UPDATE images SET file_name = ?2 WHERE id = ?1");
    if (!set_name) return std::unexpected(std::move(set_name.error()));
    for (const auto& r : renames) {
        // An id without an image changes no row, here or in the final pass, just as the first pass
        // skipped it.
        if (auto ok = rerun(*set_name, r.id, temporary_name(r.id)); !ok) return ok;
    }
    auto set_final = db.prepare("UPDATE images SET file_name = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1");
    if (!set_final) return std::unexpected(std::move(set_final.error()));
    for (const auto& r : renames) {
        if (auto ok = rerun(*set_final, r.id, r.name, time, device); !ok) {
            // The first pass compares with names already stored, so two images of one roll sent to
            // the same new name get past it. The second final update then violates the unique
            // constraint, reported here as a taken name instead of a raw database error.
            if (ok.error().database_code == SQLITE_CONSTRAINT_UNIQUE) return std::unexpected(name_taken(r.name));
            return ok;
        }
    }
    return tx->commit();
}

}  // namespace

Error name_taken(std::string_view name) {
    return Error::message("another photo of this roll is already called “" + std::string(name) + "” in the catalog");
}

std::expected<void, Error> Catalog::rename_images(std::span<const ImageRename> renames) {
    std::vector<Rename> normalised;
    normalised.reserve(renames.size());
    for (const auto& r : renames) {
        // Trimmed and composed before the check, so the check and the catalogue see the same text.
        // A refused name returns before the connection is taken, whatever its position in the
        // list.
        auto name = nfc(trim(r.new_file_name));
        if (!is_plain_file_name(name)) return std::unexpected(not_a_file_name(name));
        normalised.push_back(Rename{r.image_id, std::move(name)});
    }
    auto connection = lock();
    return record_renames(connection.database(), normalised, device());
}

}  // namespace corvel_engine::catalog
