/*
 * Creates, lists and edits projects and the links that tie images to them. Adding and removing
 * images follow one path: take the connection, begin a transaction, change the links, stamp the
 * project, commit. An error on the way returns before the commit is reached. Reading a project's
 * images joins the links to images and rolls and hands the rows to `found_row`.
 */
#include "catalog/projects.hpp"

#include <vector>

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

// Links live in a table of their own, so a change to them would not show on the project's row
// without this stamp.
constexpr std::string_view stamp_project = "UPDATE projects SET modified_at = ?2, device_id = ?3 WHERE id = ?1";

}  // namespace

std::expected<std::vector<ProjectRecord>, Error> Catalog::projects() {
    auto connection = lock();
    // Counting in a subquery keeps empty projects in the list with a count of 0; an inner join to
    // the links would drop them.
    auto stmt = connection.database().prepare(
        "SELECT p.id, p.name, (SELECT COUNT(*) FROM project_images pi WHERE pi.project_id = p.id), p.created_at "
        "FROM projects p ORDER BY p.name COLLATE NOCASE");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<ProjectRecord> projects;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return projects;
        auto id = text_column(*stmt, 0);
        if (!id) return std::unexpected(std::move(id.error()));
        auto name = text_column(*stmt, 1);
        if (!name) return std::unexpected(std::move(name.error()));
        auto count = integer_column(*stmt, 2);
        if (!count) return std::unexpected(std::move(count.error()));
        auto created = integer_column(*stmt, 3);
        if (!created) return std::unexpected(std::move(created.error()));
        projects.push_back(ProjectRecord{std::move(*id), std::move(*name), *count, *created});
    }
}

std::expected<ProjectRecord, Error> Catalog::create_project(std::string_view name) {
    // The record is filled first and then stored, so the caller gets the same id, name and time as
    // the database. A name of blanks trims to nothing and takes the default.
    ProjectRecord project{new_id(), std::string(trim(name)), 0, now()};
    if (project.name.empty()) project.name = untitled_project;
    auto connection = lock();
    auto ok = run_statement(connection.database(),
                            "INSERT INTO projects (id, name, created_at, modified_at, device_id) "
                            "VALUES (?1, ?2, ?3, ?3, ?4)",
                            project.id, project.name, project.created_at, device());
    if (!ok) return std::unexpected(std::move(ok.error()));
    return project;
}

std::expected<void, Error> Catalog::rename_project(std::string_view id, std::string_view name) {
    const auto trimmed = trim(name);
    // A blank name leaves the project as it is and counts as success, before any connection is
    // taken.
    if (trimmed.empty()) return {};
    auto connection = lock();
    return run_statement(connection.database(),
                         "UPDATE projects SET name = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1", id, trimmed,
                         now(), device());
}

std::expected<void, Error> Catalog::remove_project(std::string_view id) {
    auto connection = lock();
    return run_statement(connection.database(), "DELETE FROM projects WHERE id = ?1", id);
}

std::expected<void, Error> Catalog::add_to_project(std::string_view project_id,
                                                   std::span<const std::string> image_ids) {
    auto connection = lock();
    auto& db = connection.database();
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    // One time serves all the new links and the project's stamp.
    const std::int64_t time = now();

    // An empty project has no maximum, so COALESCE gives 0 and the first image gets position 1. An
    // aggregate without GROUP BY yields one row even then.
    auto highest = db.prepare("SELECT COALESCE(MAX(position), 0) FROM project_images WHERE project_id = ?1");
    if (!highest) return std::unexpected(std::move(highest.error()));
    if (auto ok = highest->bind(1, project_id); !ok) return ok;
    auto row = highest->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::unexpected(no_rows());
    auto position = integer_column(*highest, 0);
    if (!position) return std::unexpected(std::move(position.error()));
    // Ends the read before the links are written and the transaction is committed.
    highest->reset();

    // An image already in the project keeps its place but uses up a position.
    auto link = db.prepare(
        "INSERT OR IGNORE INTO project_images (project_id, image_id, position, added_at, device_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!link) return std::unexpected(std::move(link.error()));
    for (const auto& image : image_ids) {
        // Raised before each insert, whether or not the insert is ignored. With 5 as the highest,
        // adding a, b and c where a is already linked uses up 6 and puts b at 7 and c at 8. An
        // image given twice is linked at its first position.
        ++*position;
        if (auto ok = rerun(*link, project_id, image, *position, time, device()); !ok) return ok;
    }
    // Runs even when no link was added, so the project's modified time moves on every successful
    // call.
    if (auto ok = run_statement(db, stamp_project, project_id, time, device()); !ok) return ok;
    return tx->commit();
}

std::expected<void, Error> Catalog::remove_from_project(std::string_view project_id,
                                                        std::span<const std::string> image_ids) {
    auto connection = lock();
    auto& db = connection.database();
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    auto unlink = db.prepare("DELETE FROM project_images WHERE project_id = ?1 AND image_id = ?2");
    if (!unlink) return std::unexpected(std::move(unlink.error()));
    for (const auto& image : image_ids) {
        // An image that is not in the project deletes nothing. The rest keep their positions:
        // removing 2 from 1, 2, 3 leaves 1 and 3, and the next image added gets 4.
        if (auto ok = rerun(*unlink, project_id, image); !ok) return ok;
    }
    if (auto ok = run_statement(db, stamp_project, project_id, now(), device()); !ok) return ok;
    return tx->commit();
}

std::expected<std::vector<FoundImage>, Error> Catalog::project_images(std::string_view project_id) {
    auto connection = lock();
    // The nine columns must stay in the order `found_row` reads them. The query does not test for
    // missing files, so missing images are returned too.
    auto stmt = connection.database().prepare(
        "SELECT i.id, r.id, r.folder_path, i.file_name, i.settings, i.rating, i.label, i.notes, "
        "i.edited_at IS NOT NULL FROM project_images pi JOIN images i ON i.id = pi.image_id "
        "JOIN rolls r ON r.id = i.roll_id WHERE pi.project_id = ?1 ORDER BY pi.position");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, project_id); !ok) return std::unexpected(std::move(ok.error()));
    return collect_rows(*stmt, found_row);
}

}  // namespace corvel_engine::catalog
