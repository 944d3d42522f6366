/*
 * Reads a roll's images and records when an image's file was found gone. `roll_images` selects
 * `image_columns` and `image_row` decodes them by position, so that list, the column numbers here
 * and the fields of `ImageRecord` must change together.
 */
#include "catalog/images.hpp"

#include <vector>

#include "catalog/columns.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog {

std::expected<ImageRecord, Error> image_row(const Statement& stmt) {
    auto id = text_column(stmt, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    auto name = text_column(stmt, 1);
    if (!name) return std::unexpected(std::move(name.error()));
    auto hash = optional_text_column(stmt, 2);
    if (!hash) return std::unexpected(std::move(hash.error()));
    auto settings = optional_text_column(stmt, 3);
    if (!settings) return std::unexpected(std::move(settings.error()));
    auto rating = int32_column(stmt, 4);
    if (!rating) return std::unexpected(std::move(rating.error()));
    auto label = optional_text_column(stmt, 5);
    if (!label) return std::unexpected(std::move(label.error()));
    auto notes = optional_text_column(stmt, 6);
    if (!notes) return std::unexpected(std::move(notes.error()));
    auto edited = bool_column(stmt, 7);
    if (!edited) return std::unexpected(std::move(edited.error()));
    return ImageRecord{std::move(*id), std::move(*name),  std::move(*hash),  std::move(*settings),
                       *rating,        std::move(*label), std::move(*notes), *edited};
}

// Takes an open database and no lock of its own. The first mark inserts a row; a later one meets
// the conflict, where COALESCE keeps a time already set. Marked at 1000 and again at 5000, an
// image stays at 1000, while an existing row without a mark gets 5000.
std::expected<void, Error> mark_missing(Database& db, std::string_view image_id, std::int64_t time) {
    return run_statement(db,
                         "INSERT INTO image_files (image_id, missing_since) VALUES (?1, ?2) "
                         "ON CONFLICT(image_id) DO UPDATE SET missing_since = COALESCE(missing_since, ?2)",
                         image_id, time);
}

std::expected<std::vector<ImageRecord>, Error> Catalog::roll_images(std::string_view roll_id) {
    auto connection = lock();
    // The statement is declared after the connection and so is destroyed before it.
    auto stmt = connection.database().prepare("SELECT " + std::string(image_columns) +
                                              " FROM images WHERE roll_id = ?1 ORDER BY file_name");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, roll_id); !ok) return std::unexpected(std::move(ok.error()));
    return collect_rows(*stmt, image_row);
}

}  // namespace corvel_engine::catalog
