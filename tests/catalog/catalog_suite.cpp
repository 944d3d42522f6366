/*
 * Opens one catalogue in a scratch folder for a whole suite and gives its tests short ways to fill
 * and read it. The folder and the catalogue are static, so rows outlive a test until `empty`
 * deletes them. The helpers that touch the database directly take the connection lock for the
 * length of the call, and failures are reported through GoogleTest.
 */
#include "catalog_suite.hpp"

#include <cstdlib>

#include "catalog/images.hpp"
#include "catalog/rolls.hpp"

namespace catalog_test {

std::unique_ptr<ScratchFolder> CatalogSuite::dir_;
std::unique_ptr<cat::Catalog> CatalogSuite::catalog_;

void CatalogSuite::SetUpTestSuite() {
    dir_ = std::make_unique<ScratchFolder>();
    auto opened = cat::Catalog::open(*dir_ / "catalog.sqlite", "test-device");
    if (!opened) {
        ADD_FAILURE() << opened.error().text();
        // Going on would let the tests dereference a null `catalog_`, so the whole process stops.
        std::abort();
    }
    catalog_ = std::make_unique<cat::Catalog>(std::move(*opened));
}

void CatalogSuite::TearDownTestSuite() {
    // The catalogue goes first because its open file lies in the folder.
    catalog_.reset();
    dir_.reset();
}

void CatalogSuite::empty() {
    auto connection = catalog().lock();
    exec(connection.database(),
         "BEGIN; DELETE FROM rolls; DELETE FROM tags; DELETE FROM projects; DELETE FROM presets; "
         "DELETE FROM smart_folders; DELETE FROM calibrations; COMMIT;");
}

std::string CatalogSuite::add_roll(std::string_view folder_path) {
    auto roll = catalog().open_roll(folder_path, std::nullopt);
    if (!roll) {
        ADD_FAILURE() << roll.error().text();
        return {};
    }
    return roll->id;
}

std::vector<std::string> CatalogSuite::add_images(std::string_view roll_id, const std::vector<std::string>& names) {
    auto records = catalog().sync_images(roll_id, names, {});
    std::vector<std::string> ids;
    if (!records) {
        ADD_FAILURE() << records.error().text();
        return ids;
    }
    for (const auto& record : *records) ids.push_back(record.id);
    return ids;
}

void CatalogSuite::mark_missing(std::string_view image_id) {
    auto connection = catalog().lock();
    auto ok = cat::mark_missing(connection.database(), image_id, 1);
    // A fatal assertion leaves only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(ok) << ok.error().text();
}

std::vector<std::string> CatalogSuite::rows_of(cat::Statement& stmt) {
    std::vector<std::string> all;
    for (;;) {
        auto row = stmt.step();
        if (!row) ADD_FAILURE() << row.error().text();
        // An error and the end of the rows both stop here, so after an error the result holds the
        // rows read so far.
        if (!row || !*row) return all;
        std::string line;
        for (int column = 0; column < stmt.column_count(); ++column) {
            if (column > 0) line += "|";
            // A row of 1, NULL and 'a' becomes "1|NULL|a"; a text that reads NULL would look the
            // same.
            line += stmt.column_type(column) == cat::ColumnType::Null ? std::string("NULL")
                                                                      : std::string(stmt.column_text(column));
        }
        all.push_back(std::move(line));
    }
}

}  // namespace catalog_test
