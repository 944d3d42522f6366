// Filling in missing content fingerprints and stamps, batch by batch.
#include <map>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/columns.hpp"
#include "catalog/fingerprint.hpp"
#include "catalog/roll_folder.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog {

namespace {

// An image whose fingerprint or stamp is missing.
struct Pending {
    // The image's SQLite rowid, which the batch loop uses as its cursor.
    std::int64_t row = 0;
    std::string id;
    std::string folder_path;
    std::string file_name;
    // Empty when the image has no fingerprint yet; otherwise the file must still match it before a
    // stamp is recorded.
    std::optional<std::string> hash;
    std::optional<FileStamp> stamp;  // only when both size and time are stored
};

// What will be recorded for one image.
struct Found {
    std::string id;
    std::string hash;
    FileStamp stamp;
};

// The column numbers follow the select list in `read_batch`, so the two must change together.
std::expected<Pending, Error> read_pending(const Statement& stmt) {
    Pending p;
    auto row = integer_column(stmt, 0);
    if (!row) return std::unexpected(std::move(row.error()));
    p.row = *row;
    auto id = text_column(stmt, 1);
    if (!id) return std::unexpected(std::move(id.error()));
    p.id = std::move(*id);
    auto folder = text_column(stmt, 2);
    if (!folder) return std::unexpected(std::move(folder.error()));
    p.folder_path = std::move(*folder);
    auto name = text_column(stmt, 3);
    if (!name) return std::unexpected(std::move(name.error()));
    p.file_name = std::move(*name);
    auto hash = optional_text_column(stmt, 4);
    if (!hash) return std::unexpected(std::move(hash.error()));
    p.hash = std::move(*hash);
    auto size = optional_integer_column(stmt, 5);
    if (!size) return std::unexpected(std::move(size.error()));
    auto mtime = optional_integer_column(stmt, 6);
    if (!mtime) return std::unexpected(std::move(mtime.error()));
    // With only one of the two stored, the stamp counts as absent and nothing is compared with it
    // later.
    if (*size && *mtime) p.stamp = FileStamp{**size, **mtime};
    return p;
}

// Returns images past `cursor` in rowid order. The left join keeps images with no `image_files`
// row: their size, time and `missing_since` all read as NULL, so they count as pending and not
// missing. Without a roll id, ?2 is NULL and every roll matches.
std::expected<std::vector<Pending>, Error> read_batch(Database& db, std::int64_t cursor,
                                                      std::optional<std::string_view> roll_id) {
    auto stmt = db.prepare(
        "SELECT i.rowid, i.id, r.folder_path, i.file_name, i.content_hash, f.file_size, f.file_mtime "
        "FROM images i JOIN rolls r ON r.id = i.roll_id LEFT JOIN image_files f ON f.image_id = i.id "
        "WHERE (i.content_hash IS NULL OR f.file_size IS NULL OR f.file_mtime IS NULL) "
        "AND f.missing_since IS NULL AND i.rowid > ?1 AND (?2 IS NULL OR i.roll_id = ?2) "
        "ORDER BY i.rowid LIMIT ?3");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = bind_all(*stmt, cursor, roll_id, fill_batch_size); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    return collect_rows(*stmt, read_pending);
}

// Reads one image's file; nothing when it must be skipped.
std::optional<Found> fingerprint(const Pending& p, RollFolder& folder) {
    const auto path = folder.locate(p.file_name);
    if (!path) return std::nullopt;
    // Stamped before and after hashing, so that a file written to in between is not recorded with
    // a stamp that belongs to other content.
    const auto before = file_stamp(*path);
    if (!before) return std::nullopt;
    if (p.stamp && *p.stamp != *before) return std::nullopt;  // changed since its stamp was recorded
    auto hash = quick_hash(*path);
    if (!hash) return std::nullopt;
    if (file_stamp(*path) != before) return std::nullopt;  // changed while it was read
    // A stored fingerprint that differs means the file holds other content, so it gets no stamp
    // and the stored value stays.
    if (p.hash && *p.hash != *hash) return std::nullopt;
    return Found{p.id, std::move(*hash), *before};
}

// Writes the whole batch in one transaction; an early return drops `tx` uncommitted, which rolls
// back the rows already written.
std::expected<void, Error> record(Database& db, const std::vector<Found>& found) {
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    // The connection was free while the files were read, so a fingerprint stored meanwhile is
    // kept, not overwritten.
    auto set_hash = db.prepare("UPDATE images SET content_hash = ?2 WHERE id = ?1 AND content_hash IS NULL");
    if (!set_hash) return std::unexpected(std::move(set_hash.error()));
    auto set_stamp = db.prepare(
        "INSERT INTO image_files (image_id, file_size, file_mtime) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(image_id) DO UPDATE SET file_size = ?2, file_mtime = ?3");
    if (!set_stamp) return std::unexpected(std::move(set_stamp.error()));
    for (const auto& f : found) {
        if (auto ok = rerun(*set_hash, f.id, f.hash); !ok) return ok;
        if (auto ok = rerun(*set_stamp, f.id, f.stamp.size, f.stamp.modified_ns); !ok) return ok;
    }
    return tx->commit();
}

}  // namespace

// Alternates between short locked steps and unlocked file reading. Each batch commits by itself,
// so an error in a later one leaves the earlier ones recorded.
std::expected<std::uint64_t, Error> Catalog::fill_content_hashes(std::optional<std::string_view> roll_id) {
    std::int64_t cursor = 0;
    std::uint64_t count = 0;
    for (;;) {
        std::expected<std::vector<Pending>, Error> batch;
        {
            // The inner scope releases the connection before any file is read, so other operations
            // can run meanwhile.
            auto connection = lock();
            batch = read_batch(connection.database(), cursor, roll_id);
        }
        if (!batch) return std::unexpected(std::move(batch.error()));
        if (batch->empty()) return count;
        // Moves past the whole batch, skipped images included. They still match the query, so
        // without this the loop would fetch them forever. After rowids 3, 7 and 9, the next batch
        // starts above 9.
        cursor = batch->back().row;

        std::map<std::string, RollFolder, std::less<>> folders;
        std::vector<Found> found;
        for (const auto& p : *batch) {
            // Images of one folder share a `RollFolder` within the batch; `try_emplace` returns
            // the existing entry when the path is already there.
            auto& folder = folders.try_emplace(p.folder_path, std::filesystem::path(p.folder_path)).first->second;
            if (auto f = fingerprint(p, folder)) found.push_back(std::move(*f));
        }
        // Nothing to write, so no transaction is opened; the cursor has already moved on.
        if (found.empty()) continue;
        {
            auto connection = lock();
            if (auto ok = record(connection.database(), found); !ok) return std::unexpected(std::move(ok.error()));
        }
        // Added only after the commit; images that lacked just a stamp count too.
        count += found.size();
    }
}

}  // namespace corvel_engine::catalog
