// One catalogue shared by all tests of a suite: opened once for the suite
// and, unless a fixture says otherwise, emptied before each test. Rolls
// need no folder on disk; images are added by reconciling a listing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/statements.hpp"
#include "support.hpp"

namespace catalog_test {

namespace cat = corvel_engine::catalog;

class CatalogSuite : public ::testing::Test {
  public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

  protected:
    // Empties every table but the catalogue's own facts.
    void SetUp() override { empty(); }
    static void empty();

    static cat::Catalog& catalog() { return *catalog_; }

    // Registers the roll folder `folder_path`; its id.
    static std::string add_roll(std::string_view folder_path);
    // Adds images named `names` to the roll; their ids in order.
    static std::vector<std::string> add_images(std::string_view roll_id, const std::vector<std::string>& names);
    static void mark_missing(std::string_view image_id);

    // Runs one statement with `values` bound to ?1, ?2, …; fails the test on error.
    template <typename... Values>
    static void run(std::string_view sql, const Values&... values) {
        auto connection = catalog().lock();
        auto ok = cat::run_statement(connection.database(), sql, values...);
        ASSERT_TRUE(ok) << ok.error().text() << "\n" << sql;
    }

    // Every row of a query, its columns joined by "|" (NULL as "NULL").
    template <typename... Values>
    static std::vector<std::string> rows(std::string_view sql, const Values&... values) {
        auto connection = catalog().lock();
        auto stmt = connection.database().prepare(sql);
        if (!stmt || !cat::bind_all(*stmt, values...)) {
            ADD_FAILURE() << "can't run: " << sql;
            return {};
        }
        return rows_of(*stmt);
    }

    // The first column of the only row, or "NONE" without a row.
    template <typename... Values>
    static std::string value(std::string_view sql, const Values&... values) {
        const auto all = rows(sql, values...);
        return all.empty() ? "NONE" : all.front();
    }

  private:
    static std::vector<std::string> rows_of(cat::Statement& stmt);
    static std::unique_ptr<ScratchFolder> dir_;
    static std::unique_ptr<cat::Catalog> catalog_;
};

}  // namespace catalog_test
