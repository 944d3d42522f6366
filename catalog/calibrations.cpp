/*
 * Lists, adds, renames and removes the rows of the calibrations table. Each catalogue operation
 * first takes the connection through lock() and keeps it until it returns, so a listing or an
 * insert with its read-back is not interleaved with another thread's work on that connection.
 * Listing and adding select the same columns and pass the row to one decoder, so a new record is
 * returned just as a later listing would read it.
 */
#include "catalog/calibrations.hpp"

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

// The order is fixed: calibration_row and skipped_row read by position, from 0 for id to 6 for
// added_at.
constexpr std::string_view calibration_columns = "id, kind, name, camera, source_file, data, added_at";

// The sentence for a row that was left out of the listing, naming it as
// well as its readable columns allow.
Error skipped_row(const Statement& stmt, const Error& cause) {
    // This row has already failed to decode, so either column may be the one at fault and its type
    // is checked before its text is used. A numeric id beside the name “Lamp” gives: the
    // calibration “Lamp” can't be read.
    const bool named = stmt.column_type(2) == ColumnType::Text;
    const bool identified = stmt.column_type(0) == ColumnType::Text;
    std::string which = "a calibration";
    if (named) which = "the calibration “" + std::string(stmt.column_text(2)) + "”";
    if (identified) which += " (id " + std::string(stmt.column_text(0)) + ")";
    return Error::message(which + " can't be read (" + cause.cause() + "), so it was left out");
}

}  // namespace

// The statement must already stand on a row. It is not stepped here, so after a failure the caller
// can still read the same row. The first column that fails decides the error.
std::expected<CalibrationRecord, Error> calibration_row(const Statement& stmt) {
    auto id = text_column(stmt, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    auto kind = text_column(stmt, 1);
    if (!kind) return std::unexpected(std::move(kind.error()));
    auto name = text_column(stmt, 2);
    if (!name) return std::unexpected(std::move(name.error()));
    auto camera = optional_text_column(stmt, 3);
    if (!camera) return std::unexpected(std::move(camera.error()));
    auto source = optional_text_column(stmt, 4);
    if (!source) return std::unexpected(std::move(source.error()));
    auto data = blob_column(stmt, 5);
    if (!data) return std::unexpected(std::move(data.error()));
    auto added = integer_column(stmt, 6);
    if (!added) return std::unexpected(std::move(added.error()));
    return CalibrationRecord{
        std::move(*id), std::move(*kind), std::move(*name), std::move(*camera), std::move(*source), std::move(*data),
        *added};
}

std::expected<CalibrationList, Error> Catalog::calibrations() {
    auto connection = lock();
    auto stmt = connection.database().prepare("SELECT " + std::string(calibration_columns) +
                                              " FROM calibrations ORDER BY added_at");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    CalibrationList list;
    for (;;) {
        // A failing step is the database's failure and ends the listing; a
        // row that can't be read is that row's alone.
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        // An empty table ends here at once, with both lists empty and no error.
        if (!*row) return list;
        auto record = calibration_row(*stmt);
        if (record) {
            list.records.push_back(std::move(*record));
        } else {
            list.skipped.push_back(skipped_row(*stmt, record.error()));
        }
    }
}

std::expected<CalibrationRecord, Error> Catalog::add_calibration(std::string_view kind, std::string_view name,
                                                                 std::optional<std::string_view> camera,
                                                                 std::optional<std::string_view> source_file,
                                                                 std::span<const std::byte> data) {
    auto connection = lock();
    auto& db = connection.database();
    const std::string id = new_id();
    const std::int64_t time = now();
    // The insert and its read-back are one transaction: a failure of either
    // leaves no row behind.
    auto tx = Transaction::begin(db);
    // Declared after the connection, so on an early return it is destroyed first, while the
    // connection is still held.
    if (!tx) return std::unexpected(std::move(tx.error()));
    // ?7 fills both added_at and modified_at, so the two are equal in a new row.
    if (auto ok = run_statement(db,
                                "INSERT INTO calibrations (id, kind, name, camera, source_file, data, added_at, "
                                "modified_at, device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8)",
                                id, kind, trim(name), camera, source_file, std::optional(data), time, device());
        !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    // Starts as an error, so a read-back that finds no row counts as a failure and is never
    // committed.
    std::expected<CalibrationRecord, Error> record = std::unexpected(no_rows());
    {
        // The inner block destroys this statement before the commit, so the read is over by then.
        auto read = db.prepare("SELECT " + std::string(calibration_columns) + " FROM calibrations WHERE id = ?1");
        if (!read) return std::unexpected(std::move(read.error()));
        if (auto ok = read->bind(1, std::string_view(id)); !ok) return std::unexpected(std::move(ok.error()));
        auto row = read->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (*row) record = calibration_row(*read);
    }
    if (!record) return record;
    if (auto ok = tx->commit(); !ok) return std::unexpected(std::move(ok.error()));
    return record;
}

// added_at is untouched, so a renamed calibration keeps its place in the listing.
std::expected<void, Error> Catalog::rename_calibration(std::string_view id, std::string_view name) {
    auto connection = lock();
    return run_statement(connection.database(),
                         "UPDATE calibrations SET name = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1", id,
                         trim(name), now(), device());
}

// During a kept change on the same thread, this joins the transaction already open and is undone
// if that change is not kept.
std::expected<void, Error> Catalog::remove_calibration(std::string_view id) {
    auto connection = lock();
    return run_statement(connection.database(), "DELETE FROM calibrations WHERE id = ?1", id);
}

}  // namespace corvel_engine::catalog
