/*
 * Saves, lists and removes smart folders through the catalogue and checks that what comes back is
 * what was stored. Rules are kept as JSON text, so one test stores text directly to see how
 * listing copes with what it can't read. The fixture's tests compare the complete list of folders,
 * so each relies on starting with none stored. The failure test uses a separate catalogue because
 * it drops the table.
 */
#include "ffi/library/smart_folders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog_suite.hpp"
#include "catalog/roll_support.hpp"
#include "catalog/smart_folders.hpp"

namespace lib = corvel_engine::ffi::library;
using corvel_engine::settings::FilmType;

namespace {

class StoredSmartFolders : public catalog_test::CatalogSuite {
  protected:
    std::vector<lib::SmartFolder> listed() {
        auto folders = lib::smart_folders(catalog());
        EXPECT_TRUE(folders) << folders.error().text();
        return folders ? *folders : std::vector<lib::SmartFolder>{};
    }

    // A failed assertion here leaves only this helper; the calling test goes on and then fails on
    // its list.
    void save(const lib::SmartFolder& folder) {
        auto ok = lib::save_smart_folder(catalog(), folder);
        ASSERT_TRUE(ok) << ok.error().text();
    }
};

std::vector<std::string> names_of(const std::vector<lib::SmartFolder>& folders) {
    std::vector<std::string> names;
    for (const auto& folder : folders) names.push_back(folder.name);
    return names;
}

}  // namespace

TEST_F(StoredSmartFolders, ListBackAsSavedByNameWithoutTheBuiltinFlag) {
    // Values that tidying would change: spaces around the query, a repeated film type, a negative
    // rating and an empty label. All must come back untouched; only the folder's name is trimmed.
    lib::SmartRule rule;
    rule.query = "  Tri-X ";
    rule.film_types = {FilmType::Slide, FilmType::BlackAndWhite, FilmType::Slide};
    rule.min_rating = -1;
    rule.label = "";
    rule.edited = true;
    rule.added_within_days = 0;
    // Saved in reverse order, so the sorted list can't be mere insertion order, and with the
    // builtin flag set, which the listing must return as false.
    save({"id-g", "gamma", rule, true});
    save({"id-b", "beta", {}, false});
    save({"id-a", "  Alpha \t", {}, false});

    const auto folders = listed();
    EXPECT_EQ(names_of(folders), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[2], (lib::SmartFolder{"id-g", "gamma", rule, false}));
    EXPECT_EQ(value("SELECT rule FROM smart_folders WHERE id = 'id-b'"), lib::rule_to_json({}));
}

TEST_F(StoredSmartFolders, SavingAgainReplacesNameAndRule) {
    lib::SmartRule first;
    first.min_rating = 2;
    lib::SmartRule second;
    second.label = "blue";
    save({"one", "First", first, false});
    save({"one", "Second", second, false});
    EXPECT_EQ(listed(), (std::vector<lib::SmartFolder>{{"one", "Second", second, false}}));
}

TEST_F(StoredSmartFolders, ABuiltinIdIsStoredAsAnOrdinaryFolder) {
    auto builtin = lib::builtin_smart_folders().front();
    save(builtin);
    // The flag is not kept, so it is cleared here before comparing; the id, name and rule come
    // back unchanged.
    builtin.builtin = false;
    EXPECT_EQ(listed(), std::vector<lib::SmartFolder>{builtin});
}

TEST_F(StoredSmartFolders, AnUnreadableRuleListsAsTheDefaultRule) {
    for (const auto& [id, text] : std::vector<std::pair<std::string, std::string>>{
             {"a", "null"}, {"b", ""}, {"c", R"({"film_types":["sepia"]})"}, {"d", R"({"label":null})"}}) {
        // Goes past the library's own save, which would write valid JSON, to put raw text into the
        // table.
        ASSERT_TRUE(catalog().save_smart_folder(id, id, text));
    }
    const auto folders = listed();
    ASSERT_EQ(folders.size(), 4u);
    for (const auto& folder : folders) EXPECT_EQ(folder.rule, lib::SmartRule{}) << folder.id;
}

TEST_F(StoredSmartFolders, RemovingAnUnknownOrBuiltinIdChangesNothing) {
    save({"kept", "Kept", {}, false});
    save({"gone", "Gone", {}, false});
    ASSERT_TRUE(lib::remove_smart_folder(catalog(), "gone"));
    // Removing the same id again succeeds, so callers needn't check that a folder exists.
    ASSERT_TRUE(lib::remove_smart_folder(catalog(), "gone"));
    ASSERT_TRUE(lib::remove_smart_folder(catalog(), "builtin.color"));
    EXPECT_EQ(names_of(listed()), std::vector<std::string>{"Kept"});
}

TEST(StoredSmartFolderFailures, AreTheCataloguesErrors) {
    catalog_test::ScratchFolder dir;
    auto catalog = catalog_test::open_catalog(dir / "catalog.sqlite");
    {
        // The braces let go of the connection before the library calls below use the catalogue.
        auto connection = catalog.lock();
        catalog_test::exec(connection.database(), "DROP TABLE smart_folders");
    }
    const auto text_of = [](const auto& result) { return result ? std::string("succeeded") : result.error().text(); };
    for (const auto& text :
         {text_of(lib::smart_folders(catalog)), text_of(lib::save_smart_folder(catalog, {"x", "X", {}, false})),
          text_of(lib::remove_smart_folder(catalog, "x"))}) {
        EXPECT_TRUE(text.starts_with("catalog: ")) << text;
        EXPECT_NE(text.find("smart_folders"), std::string::npos) << text;
    }
}
