/*
 * Stores the user's work on images and reads back its history. A save updates the image row and
 * inserts a history row with the same values in one transaction, so neither exists without the
 * other. History is read newest first and joined with version names, which live in their own table
 * and can change without touching the saved state. Notes and guessed film types go straight to the
 * image row and leave no history.
 */
#include "catalog/saves.hpp"

#include <vector>

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

// The image update of a save for each mark. In the `Edited` form,
// `edited_at` and `settings` are the row's values before the update: the
// image is edited from now when it was not yet, or when its settings change
// (compared NULL-safe); otherwise it keeps its earlier time.
std::string_view save_statement(EditMark mark) {
    // The three forms use ?1 to ?6 for the same values, so the caller binds one list whatever the
    // mark; a new form must keep that numbering.
    switch (mark) {
        case EditMark::Keep:
            return "UPDATE images SET edited_at = edited_at, settings = ?2, rating = ?3, label = ?4, "
                   "modified_at = ?5, device_id = ?6 WHERE id = ?1";
        // An image edited at 100 and saved at 200 keeps 100 if the settings text is the same and
        // gets 200 if it differs. The comparison is of text, so the same JSON with its keys in
        // another order counts as a change. A plain <> would yield NULL when one side is NULL and
        // miss settings that appear or vanish.
        case EditMark::Edited:
            return "UPDATE images SET edited_at = CASE WHEN edited_at IS NULL OR settings IS NOT ?2 THEN ?5 "
                   "ELSE edited_at END, settings = ?2, rating = ?3, label = ?4, modified_at = ?5, device_id = ?6 "
                   "WHERE id = ?1";
        case EditMark::Unedited:
            return "UPDATE images SET edited_at = NULL, settings = ?2, rating = ?3, label = ?4, "
                   "modified_at = ?5, device_id = ?6 WHERE id = ?1";
    }
    // Reached only by a value that is none of the three marks.
    return {};
}

// A user's text without blanks around it; all-blank is no text.
std::optional<std::string_view> trimmed_or_none(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const auto trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// Reads the columns in the order of the SELECT in Catalog::history. Column 6 is NULL for a version
// without a name, through the LEFT JOIN.
std::expected<HistoryEntry, Error> history_row(const Statement& stmt) {
    auto id = text_column(stmt, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    auto at = integer_column(stmt, 1);
    if (!at) return std::unexpected(std::move(at.error()));
    auto device = text_column(stmt, 2);
    if (!device) return std::unexpected(std::move(device.error()));
    auto settings = optional_text_column(stmt, 3);
    if (!settings) return std::unexpected(std::move(settings.error()));
    auto rating = int32_column(stmt, 4);
    if (!rating) return std::unexpected(std::move(rating.error()));
    auto label = optional_text_column(stmt, 5);
    if (!label) return std::unexpected(std::move(label.error()));
    auto name = optional_text_column(stmt, 6);
    if (!name) return std::unexpected(std::move(name.error()));
    return HistoryEntry{std::move(*id),  *at, std::move(*device), std::move(*settings), *rating, std::move(*label),
                        std::move(*name)};
}

}  // namespace

std::expected<void, Error> Catalog::save_image_marked(std::string_view image_id,
                                                      std::optional<std::string_view> settings_json,
                                                      std::int32_t rating, std::optional<std::string_view> label,
                                                      EditMark mark) {
    // The lambda brings the failures of begin, both writes and commit to one place, where
    // naming_holder can work on them. The connection and transaction are local to it, so they are
    // gone before that call; the transaction, declared later, is destroyed first, while the
    // connection is still held.
    auto saved = [&]() -> std::expected<void, Error> {
        auto connection = lock();
        auto& db = connection.database();
        auto tx = Transaction::begin(db);
        if (!tx) return std::unexpected(std::move(tx.error()));
        // Read once, so the history row's time equals the image's modified_at and, where it moves,
        // its edited_at.
        const std::int64_t time = now();
        if (auto ok = run_statement(db, save_statement(mark), image_id, settings_json, std::int64_t{rating}, label,
                                    time, device());
            !ok) {
            return ok;
        }
        // An id that no image has fails here, on the history row's foreign
        // key, and the whole save is rolled back.
        if (auto ok = run_statement(db,
                                    "INSERT INTO history (id, image_id, at, device_id, settings, rating, label) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                    new_id(), image_id, time, device(), settings_json, std::int64_t{rating}, label);
            !ok) {
            return ok;
        }
        return tx->commit();
    }();
    // A save that another program's lock kept out names that program.
    if (!saved) return std::unexpected(naming_holder(std::move(saved.error())));
    return saved;
}

// Leaves edited_at alone even when the settings differ from the stored ones; a user's edit has to
// go through save_image_marked with Edited.
std::expected<void, Error> Catalog::save_image(std::string_view image_id, std::optional<std::string_view> settings_json,
                                               std::int32_t rating, std::optional<std::string_view> label) {
    return save_image_marked(image_id, settings_json, rating, label, EditMark::Keep);
}

std::expected<std::vector<HistoryEntry>, Error> Catalog::history(std::string_view image_id) {
    auto connection = lock();
    // Two saves within one millisecond have equal times; the one inserted later has the higher
    // rowid and comes first.
    auto stmt = connection.database().prepare(
        "SELECT h.id, h.at, h.device_id, h.settings, h.rating, h.label, n.name FROM history h "
        "LEFT JOIN version_names n ON n.history_id = h.id WHERE h.image_id = ?1 ORDER BY h.at DESC, h.rowid DESC");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, image_id); !ok) return std::unexpected(std::move(ok.error()));
    return collect_rows(*stmt, history_row);
}

// An absent or blank name removes the stored one, and removing a name that isn't there is no
// error. Naming a history id that doesn't exist fails on the foreign key of version_names.
std::expected<void, Error> Catalog::name_version(std::string_view history_id, std::optional<std::string_view> name) {
    auto connection = lock();
    auto& db = connection.database();
    const auto trimmed = trimmed_or_none(name);
    if (!trimmed) return run_statement(db, "DELETE FROM version_names WHERE history_id = ?1", history_id);
    // history_id is the primary key, so naming a version "A" and then "B" leaves one row, with
    // "B".
    return run_statement(db,
                         "INSERT INTO version_names (history_id, name, modified_at, device_id) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT(history_id) DO UPDATE SET name = ?2, modified_at = ?3, device_id = ?4",
                         history_id, *trimmed, now(), device());
}

// Moves the change stamp but not edited_at: notes are not an edit. Blank notes are stored as NULL.
std::expected<void, Error> Catalog::set_image_notes(std::string_view image_id, std::optional<std::string_view> notes) {
    auto connection = lock();
    return run_statement(connection.database(),
                         "UPDATE images SET notes = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1", image_id,
                         trimmed_or_none(notes), now(), device());
}

// The list is applied as a whole: if the third of five updates fails, the first two are undone.
// The change stamp stays as it was.
std::expected<void, Error> Catalog::set_guessed_film_types(std::span<const GuessedFilmType> types) {
    auto connection = lock();
    auto& db = connection.database();
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    // Rows that already hold this guess are not rewritten. IS NOT also matches a row whose guess
    // is still NULL, which <> would skip.
    auto stmt = db.prepare("UPDATE images SET guessed_film_type = ?2 WHERE id = ?1 AND guessed_film_type IS NOT ?2");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    for (const auto& type : types) {
        if (auto ok = rerun(*stmt, type.image_id, type.film_type); !ok) return ok;
    }
    return tx->commit();
}

}  // namespace corvel_engine::catalog
