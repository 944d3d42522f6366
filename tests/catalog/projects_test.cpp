/*
 * Exercises the catalog calls that create, rename, fill, list and remove projects. Before each
 * test the fixture seeds a roll of four images and a project named "Trip"; the tests then act
 * through catalog() and check the outcome both in the returned values and by SQL on the same
 * tables. Positions, trimmed names, image counts and the modified_at stamp are the rules under
 * test. Where a stamp matters, modified_at is first set to 1, so a larger value proves a new write
 * and an unchanged 1 proves there was none.
 */
#include "catalog/projects.hpp"

#include <gtest/gtest.h>

#include "catalog_suite.hpp"

namespace cat = corvel_engine::catalog;

namespace {

using Names = std::vector<std::string>;

class Projects : public catalog_test::CatalogSuite {
  protected:
    void SetUp() override {
        CatalogSuite::SetUp();
        const auto ids = add_images(add_roll("/scans/Roll 1"), {"A", "B", "C", "D"});
        a = ids[0], b = ids[1], c = ids[2], d = ids[3];
        auto created = catalog().create_project("Trip");
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty project id.
        ASSERT_TRUE(created);
        project = created->id;
    }

    // The project's images as "name@position", in its order.
    Names placed() {
        // Reading the table itself shows gaps in the positions; listed() goes through
        // project_images() and shows just the resulting order.
        return rows(
            "SELECT i.file_name || '@' || pi.position FROM project_images pi JOIN images i ON i.id = pi.image_id "
            "WHERE pi.project_id = ?1 ORDER BY pi.position",
            project);
    }

    Names listed() {
        auto images = catalog().project_images(project);
        EXPECT_TRUE(images) << images.error().text();
        Names names;
        if (images) {
            for (const auto& image : *images) names.push_back(image.file_name);
        }
        return names;
    }

    std::string a, b, c, d, project;
};

}  // namespace

TEST_F(Projects, PositionsAreGivenOutInOrderAndNeverRenumbered) {
    ASSERT_TRUE(catalog().add_to_project(project, Names{a, b}));
    // b is already at 2 and stays there, but its repeat still uses up number 3, so c lands on 4.
    ASSERT_TRUE(catalog().add_to_project(project, Names{b, c}));
    EXPECT_EQ(placed(), (Names{"A@1", "B@2", "C@4"}));
    EXPECT_EQ(listed(), (Names{"A", "B", "C"}));

    ASSERT_TRUE(catalog().remove_from_project(project, Names{b, "not-in-it"}));
    // The next number follows the highest one left: C holds 4, so D gets 5 and the 2 freed by b is
    // not reused. The repeated d adds no second row.
    ASSERT_TRUE(catalog().add_to_project(project, Names{d, d}));
    EXPECT_EQ(placed(), (Names{"A@1", "C@4", "D@5"}));

    mark_missing(c);  // a project lists its missing images too
    EXPECT_EQ(listed(), (Names{"A", "C", "D"}));
    EXPECT_EQ(catalog().project_images("no-such-project"), std::vector<cat::FoundImage>{});
}

TEST_F(Projects, AFailedAdditionKeepsNothingOfTheCall) {
    run("UPDATE projects SET modified_at = 1");
    // The valid a comes first, yet the table is empty afterwards: one unknown image undoes the
    // whole call, its stamp included.
    EXPECT_FALSE(catalog().add_to_project(project, Names{a, "no-such-image"}));
    EXPECT_FALSE(catalog().add_to_project("no-such-project", Names{a}));
    EXPECT_EQ(value("SELECT count(*) FROM project_images"), "0");
    EXPECT_EQ(value("SELECT modified_at FROM projects"), "1");

    // Nothing to add still stamps the project, and only that.
    run("UPDATE projects SET device_id = 'elsewhere'");
    ASSERT_TRUE(catalog().add_to_project(project, Names{}));
    EXPECT_EQ(rows("SELECT modified_at > 1, device_id FROM projects"), Names{"1|test-device"});
    EXPECT_TRUE(catalog().add_to_project("no-such-project", Names{}));
}

TEST_F(Projects, NamesAreTrimmedAndBlankOnesHaveTheirRule) {
    auto trip = catalog().create_project("  Summer  ");
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->name, "Summer");
    EXPECT_EQ(trip->image_count, 0);
    EXPECT_EQ(value("SELECT name || '|' || (modified_at = ?2) FROM projects WHERE id = ?1", trip->id, trip->created_at),
              "Summer|1");
    // U+3000 is the ideographic space, so trimming has to cover Unicode white space as well as
    // ASCII.
    for (const char* blank : {"", " \t\u3000"}) {
        auto untitled = catalog().create_project(blank);
        ASSERT_TRUE(untitled);
        EXPECT_EQ(untitled->name, "Untitled Project");
        EXPECT_EQ(value("SELECT name FROM projects WHERE id = ?1", untitled->id), "Untitled Project");
    }

    run("UPDATE projects SET modified_at = 1");
    // Unlike creation, renaming to a blank name does not fall back to a default: it succeeds and
    // leaves both name and stamp alone.
    ASSERT_TRUE(catalog().rename_project(project, "   "));
    EXPECT_EQ(value("SELECT name || '|' || modified_at FROM projects WHERE id = ?1", project), "Trip|1");
    ASSERT_TRUE(catalog().rename_project(project, " Road trip "));
    EXPECT_EQ(value("SELECT name || '|' || (modified_at > 1) FROM projects WHERE id = ?1", project), "Road trip|1");
    EXPECT_TRUE(catalog().rename_project("no-such-project", "x"));
}

TEST_F(Projects, ListedByNameWithTheirImageCounts) {
    // Clears the fixture's "Trip", which would otherwise show up in the full listing compared
    // below.
    run("DELETE FROM projects");
    auto archive = catalog().create_project("archive");
    ASSERT_TRUE(archive);
    auto alpha = catalog().create_project("Alpha");
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(catalog().add_to_project(archive->id, Names{a, b, c}));
    mark_missing(a);  // counted all the same

    auto projects = catalog().projects();
    ASSERT_TRUE(projects);
    EXPECT_EQ(*projects, (std::vector<cat::ProjectRecord>{{alpha->id, "Alpha", 0, alpha->created_at},
                                                          {archive->id, "archive", 3, archive->created_at}}));
}

TEST_F(Projects, RemovingAProjectLeavesItsImagesAlone) {
    ASSERT_TRUE(catalog().add_to_project(project, Names{a, b}));
    const auto images = rows("SELECT * FROM images ORDER BY id");
    ASSERT_TRUE(catalog().remove_project(project));
    // The second call finds nothing to remove and still has to succeed.
    ASSERT_TRUE(catalog().remove_project(project));
    EXPECT_EQ(value("SELECT count(*) FROM projects"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM project_images"), "0");
    EXPECT_EQ(rows("SELECT * FROM images ORDER BY id"), images);
}
