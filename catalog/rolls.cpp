/*
 * Registers roll folders and reads and changes their rows in the catalogue. The public methods
 * take the connection with lock() and hold it until they return, so a lookup and the write that
 * follows it use the same hold. Reads share one SELECT text, to which the callers append a filter
 * or an order, and roll_row turns its columns into a record by position. Changes are single
 * statements keyed by the roll id.
 */
#include "catalog/rolls.hpp"

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

// An image's film type: the "film_type" text of its saved settings when they
// are valid JSON and it is a string, else the film type guessed for it.
constexpr std::string_view saved_film_type =
    "CASE WHEN json_valid(settings) THEN CASE WHEN json_type(settings, '$.film_type') = 'text' "
    "THEN json_extract(settings, '$.film_type') END END";
// An image without an image_files row is not in this set and so counts as present. A NULL in the
// set would make NOT IN reject the images outside it too; image_id can't be NULL, being the
// primary key of a WITHOUT ROWID table.
constexpr std::string_view missing_images = "(SELECT image_id FROM image_files WHERE missing_since IS NOT NULL)";

// Every roll with its count of images not marked missing and the film type
// held by more than half of its typed images (SQLite takes the bare `ft`
// from the group that holds MAX(n); with a strict majority it is unique).
const std::string& roll_query() {
    // With typed images slide, slide, slide and positive, MAX(n) is 3 and SUM(n) is 4, and 6 > 4
    // gives slide. Two slide and two positive give 4 > 4, which is false, so the result is NULL,
    // as it is when no image is typed. The json_valid test has to stay outermost in the film type
    // expression, because json_type raises an error on malformed text; a CASE without a match
    // yields NULL and lets COALESCE take the guess.
    static const std::string query =
        std::string(
            "SELECT id, folder_path, folder_bookmark, title, stock, opened_at, "
            "(SELECT COUNT(*) FROM images i WHERE i.roll_id = rolls.id AND i.id NOT IN ") +
        std::string(missing_images) +
        "), details, (SELECT CASE WHEN MAX(n) * 2 > SUM(n) THEN ft END FROM (SELECT COALESCE(" +
        std::string(saved_film_type) +
        ", guessed_film_type) AS ft, COUNT(*) AS n FROM images i WHERE i.roll_id = rolls.id AND i.id NOT IN " +
        std::string(missing_images) + " AND ft IS NOT NULL GROUP BY ft)) FROM rolls";
    return query;
}

// A user's text without blanks around it; all-blank is no text.
std::optional<std::string_view> trimmed_or_none(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const auto trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// An id that no roll has is an error here, no_rows(), not an empty record.
std::expected<RollRecord, Error> read_roll(Database& db, std::string_view id) {
    auto stmt = db.prepare(roll_query() + " WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return std::unexpected(std::move(ok.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::unexpected(no_rows());
    return roll_row(*stmt);
}

}  // namespace

// The statement must already stand on a row. The numbers 0 to 8 follow the SELECT list of
// roll_query, so a column put in the middle there shifts the ones after it here.
std::expected<RollRecord, Error> roll_row(const Statement& stmt) {
    RollRecord roll;
    auto id = text_column(stmt, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    auto folder = text_column(stmt, 1);
    if (!folder) return std::unexpected(std::move(folder.error()));
    auto bookmark = optional_blob_column(stmt, 2);
    if (!bookmark) return std::unexpected(std::move(bookmark.error()));
    auto title = optional_text_column(stmt, 3);
    if (!title) return std::unexpected(std::move(title.error()));
    auto stock = optional_text_column(stmt, 4);
    if (!stock) return std::unexpected(std::move(stock.error()));
    auto opened = integer_column(stmt, 5);
    if (!opened) return std::unexpected(std::move(opened.error()));
    auto count = integer_column(stmt, 6);
    if (!count) return std::unexpected(std::move(count.error()));
    auto details = optional_text_column(stmt, 7);
    if (!details) return std::unexpected(std::move(details.error()));
    auto film_type = optional_text_column(stmt, 8);
    if (!film_type) return std::unexpected(std::move(film_type.error()));
    // The values follow the declared order of RollRecord's fields. Title and stock share a type,
    // so swapping them would still compile.
    return RollRecord{
        std::move(*id), std::move(*folder),  std::move(*bookmark), std::move(*title), std::move(*stock), *opened,
        *count,         std::move(*details), std::move(*film_type)};
}

// The folder path is the key, compared byte for byte: two spellings of one folder are two rolls.
// The row is read back at the end because the image count and film type are computed by the query,
// not stored.
std::expected<RollRecord, Error> Catalog::open_roll(std::string_view folder_path,
                                                    std::optional<std::span<const std::byte>> bookmark) {
    auto connection = lock();
    auto& db = connection.database();
    const std::int64_t time = now();

    auto find = db.prepare("SELECT id FROM rolls WHERE folder_path = ?1");
    if (!find) return std::unexpected(std::move(find.error()));
    if (auto ok = find->bind(1, folder_path); !ok) return std::unexpected(std::move(ok.error()));
    auto row = find->step();
    if (!row) return std::unexpected(std::move(row.error()));

    std::string id;
    const bool known = *row;
    if (known) {
        auto found = text_column(*find, 0);
        if (!found) return std::unexpected(std::move(found.error()));
        id = std::move(*found);
    }
    // The id has been taken out by now, since a reset ends the life of the column data. A SELECT
    // left standing on a row would keep its read open through the write below.
    find->reset();
    if (known) {
        // COALESCE keeps the stored bookmark when the caller brings none, so a bookmark can't be
        // cleared this way.
        auto ok = run_statement(
            db, "UPDATE rolls SET opened_at = ?2, folder_bookmark = COALESCE(?3, folder_bookmark) WHERE id = ?1", id,
            time, bookmark);
        if (!ok) return std::unexpected(std::move(ok.error()));
    } else {
        id = new_id();
        // ?4 fills three columns, so a new roll starts with equal added, opened and modified
        // times. Title, stock and details are left NULL.
        auto ok = run_statement(
            db,
            "INSERT INTO rolls (id, folder_path, folder_bookmark, added_at, opened_at, modified_at, device_id) "
            "VALUES (?1, ?2, ?3, ?4, ?4, ?4, ?5)",
            id, folder_path, bookmark, time, device());
        if (!ok) return std::unexpected(std::move(ok.error()));
    }
    return read_roll(db, id);
}

std::expected<void, Error> Catalog::mark_roll_opened(std::string_view id) {
    auto connection = lock();
    return run_statement(connection.database(), "UPDATE rolls SET opened_at = ?2 WHERE id = ?1", id, now());
}

// The roll opened last comes first; rolls with equal opened_at have no fixed order between them.
std::expected<std::vector<RollRecord>, Error> Catalog::rolls() {
    auto connection = lock();
    auto stmt = connection.database().prepare(roll_query() + " ORDER BY opened_at DESC");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    return collect_rows(*stmt, roll_row);
}

// Both texts are written on each call, and one that is absent or blank clears what was stored. A
// caller that changes the stock alone must pass the present title again.
std::expected<void, Error> Catalog::rename_roll(std::string_view id, std::optional<std::string_view> title,
                                                std::optional<std::string_view> stock) {
    auto connection = lock();
    return run_statement(connection.database(),
                         "UPDATE rolls SET title = ?2, stock = ?3, modified_at = ?4, device_id = ?5 WHERE id = ?1", id,
                         trimmed_or_none(title), trimmed_or_none(stock), now(), device());
}

// The unique index on folder_path makes this fail when another roll already has the new path, and
// the row then keeps its old one. An absent bookmark leaves the stored one in place, even though
// the path has changed.
std::expected<void, Error> Catalog::relocate_roll(std::string_view id, std::string_view folder_path,
                                                  std::optional<std::span<const std::byte>> bookmark) {
    auto connection = lock();
    return run_statement(connection.database(),
                         "UPDATE rolls SET folder_path = ?2, folder_bookmark = COALESCE(?3, folder_bookmark), "
                         "modified_at = ?4, device_id = ?5 WHERE id = ?1",
                         id, folder_path, bookmark, now(), device());
}

// The text is stored as given, without trimming or a JSON check; an absent value clears it.
std::expected<void, Error> Catalog::set_roll_details(std::string_view id,
                                                     std::optional<std::string_view> details_json) {
    auto connection = lock();
    return run_statement(connection.database(),
                         "UPDATE rolls SET details = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1", id,
                         details_json, now(), device());
}

// One statement is enough because the schema's foreign keys cascade to the roll's images and on to
// their history and links. Files in the folder are not touched.
std::expected<void, Error> Catalog::remove_roll(std::string_view id) {
    auto connection = lock();
    return run_statement(connection.database(), "DELETE FROM rolls WHERE id = ?1", id);
}

}  // namespace corvel_engine::catalog
