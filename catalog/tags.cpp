/*
 * Reads and edits tags and their links to images through SQL. Every `Catalog` method here takes
 * the connection lock before its first statement and holds it until it returns, while
 * `folded_tags` relies on a lock its caller holds. Adding, removing and renaming each run in one
 * transaction whose commit is the last step, so a failing step returns its error without reaching
 * the commit. Adding and removing also stamp the images they are given with the time and device.
 * Tag names from callers are trimmed before they are bound.
 */
#include "catalog/tags.hpp"

#include "catalog/clock.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

// Each `rerun` of this must pass image id, time and device in that order. An id that matches no
// image updates nothing and is not an error.
constexpr std::string_view stamp_image = "UPDATE images SET modified_at = ?2, device_id = ?3 WHERE id = ?1";

// Gathers (image id, tag name) rows, ordered by image id, into one entry
// per image.
std::expected<void, Error> gather_tags(Statement& stmt, std::vector<ImageTags>& out) {
    // Only the last entry of `out` is compared, so rows of one image must be adjacent: (a, x), (a,
    // y), (b, x) gives a with {x, y} and b with {x}. In another order an image could get several
    // entries.
    for (;;) {
        auto row = stmt.step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return {};
        auto image = text_column(stmt, 0);
        if (!image) return std::unexpected(std::move(image.error()));
        auto name = text_column(stmt, 1);
        if (!name) return std::unexpected(std::move(name.error()));
        if (out.empty() || out.back().image_id != *image) out.push_back(ImageTags{std::move(*image), {}});
        out.back().names.push_back(std::move(*name));
    }
}

// The id of the tag bearing `name` (ASCII case ignored), if any.
std::expected<std::optional<std::string>, Error> tag_id(Statement& find, std::string_view name) {
    // `find` is reused for one name after another, and SQLite refuses to bind a statement that is
    // still in the middle of a run.
    find.reset();
    if (auto ok = find.bind(1, name); !ok) return std::unexpected(std::move(ok.error()));
    auto row = find.step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::nullopt;
    auto id = text_column(find, 0);
    if (!id) return std::unexpected(std::move(id.error()));
    // The lookup stops after its first row, so it is reset here to end the read before the caller
    // goes on to write.
    find.reset();
    return std::optional<std::string>(std::move(*id));
}

}  // namespace

std::expected<FoldedTags, Error> folded_tags(Database& db) {
    auto stmt = db.prepare("SELECT it.image_id, t.name FROM image_tags it JOIN tags t ON t.id = it.tag_id");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    FoldedTags tags;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return tags;
        auto image = text_column(*stmt, 0);
        if (!image) return std::unexpected(std::move(image.error()));
        auto name = text_column(*stmt, 1);
        if (!name) return std::unexpected(std::move(name.error()));
        // The map creates an image's entry at its first row, so the query needs no ordering. The
        // inner join yields no row for an untagged image, which therefore has no key.
        tags[std::move(*image)].push_back(folded_phrase(*name));
    }
}

std::expected<std::vector<TagCount>, Error> Catalog::tags() {
    auto connection = lock();
    // The inner join leaves out a tag without links, so each count is at least 1.
    auto stmt = connection.database().prepare(
        "SELECT t.name, COUNT(it.image_id) FROM tags t JOIN image_tags it ON it.tag_id = t.id "
        "GROUP BY t.id ORDER BY t.name COLLATE NOCASE");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<TagCount> counts;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return counts;
        auto name = text_column(*stmt, 0);
        if (!name) return std::unexpected(std::move(name.error()));
        auto count = integer_column(*stmt, 1);
        if (!count) return std::unexpected(std::move(count.error()));
        counts.push_back(TagCount{std::move(*name), *count});
    }
}

std::expected<void, Error> Catalog::add_tags(std::span<const std::string> image_ids,
                                             std::span<const std::string> names) {
    // Names that are blank after trimming are dropped: {" Portra ", "  "} leaves just "Portra".
    std::vector<std::string_view> kept;
    for (const auto& name : names) {
        if (const auto trimmed = trim(name); !trimmed.empty()) kept.push_back(trimmed);
    }
    // With no image or no usable name there is nothing to write, so this returns before locking or
    // opening a transaction.
    if (image_ids.empty() || kept.empty()) return {};

    auto connection = lock();
    auto& db = connection.database();
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    // Read once, so that every row written by this call carries the same time.
    const std::int64_t time = now();
    // An existing tag of the name, in any ASCII case, keeps its spelling.
    auto create = db.prepare(
        "INSERT INTO tags (id, name, added_at, modified_at, device_id) VALUES (?1, ?2, ?3, ?3, ?4) "
        "ON CONFLICT(name) DO NOTHING");
    if (!create) return std::unexpected(std::move(create.error()));
    auto find = db.prepare("SELECT id FROM tags WHERE name = ?1");
    if (!find) return std::unexpected(std::move(find.error()));
    // An existing link keeps its added time.
    auto link =
        db.prepare("INSERT OR IGNORE INTO image_tags (image_id, tag_id, added_at, device_id) VALUES (?1, ?2, ?3, ?4)");
    if (!link) return std::unexpected(std::move(link.error()));
    auto stamp = db.prepare(stamp_image);
    if (!stamp) return std::unexpected(std::move(stamp.error()));

    for (const auto name : kept) {
        // The fresh id is used only if the insert takes place. When "Portra" exists and "portra"
        // is added, the insert does nothing and the id is discarded, so the lookup below must
        // supply the id to link.
        if (auto ok = rerun(*create, new_id(), name, time, device()); !ok) return ok;
        auto id = tag_id(*find, name);
        if (!id) return std::unexpected(std::move(id.error()));
        // The name was just inserted or already there, so a missing row is an error and not a case
        // to skip.
        if (!*id) return std::unexpected(no_rows());
        for (const auto& image : image_ids) {
            if (auto ok = rerun(*link, image, **id, time, device()); !ok) return ok;
            // Runs even when the link already existed. Two names on three images make six updates,
            // the later ones writing the same values again.
            if (auto ok = rerun(*stamp, image, time, device()); !ok) return ok;
        }
    }
    return tx->commit();
}

std::expected<void, Error> Catalog::remove_tags(std::span<const std::string> image_ids,
                                                std::span<const std::string> names) {
    auto connection = lock();
    auto& db = connection.database();
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    const std::int64_t time = now();
    // Empty input skips only the unlinking; the sweep of unused tags below still runs.
    if (!image_ids.empty() && !names.empty()) {
        auto unlink =
            db.prepare("DELETE FROM image_tags WHERE image_id = ?1 AND tag_id = (SELECT id FROM tags WHERE name = ?2)");
        if (!unlink) return std::unexpected(std::move(unlink.error()));
        auto stamp = db.prepare(stamp_image);
        if (!stamp) return std::unexpected(std::move(stamp.error()));
        for (const auto& name : names) {
            const auto trimmed = trim(name);
            for (const auto& image : image_ids) {
                // For an unknown name the subquery is NULL, which equals no tag id, so nothing is
                // deleted and the call goes on.
                if (auto ok = rerun(*unlink, image, trimmed); !ok) return ok;
                if (auto ok = rerun(*stamp, image, time, device()); !ok) return ok;
            }
        }
    }
    // Every tag left without images goes, not only the ones named.
    if (auto ok = db.exec("DELETE FROM tags WHERE id NOT IN (SELECT DISTINCT tag_id FROM image_tags)"); !ok) return ok;
    // The sweep has to follow all the unlinking, since only then is it known which tags have lost
    // their last image.
    return tx->commit();
}

std::expected<void, Error> Catalog::rename_tag(std::string_view old_name, std::string_view new_name) {
    const auto from = trim(old_name);
    const auto to = trim(new_name);
    // This compares exact bytes, so "portra" to "Portra" is not stopped here and goes on as a
    // rename.
    if (to.empty() || from == to) return {};

    auto connection = lock();
    auto& db = connection.database();
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    const std::int64_t time = now();
    auto find = db.prepare("SELECT id FROM tags WHERE name = ?1");
    if (!find) return std::unexpected(std::move(find.error()));
    auto old_id = tag_id(*find, from);
    if (!old_id) return std::unexpected(std::move(old_id.error()));
    // An unknown old name counts as success; nothing has been written at this point.
    if (!*old_id) return {};

    // Leaving out the old tag's own id keeps a change of case from finding the tag itself, which
    // would be taken for a merge and end in deleting it.
    auto other = db.prepare("SELECT id FROM tags WHERE name = ?1 AND id != ?2");
    if (!other) return std::unexpected(std::move(other.error()));
    if (auto ok = bind_all(*other, to, **old_id); !ok) return ok;
    auto row = other->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (*row) {
        // Merge: the images of the old tag carry the target instead; the
        // target keeps its spelling, its times and its earlier links.
        auto target = text_column(*other, 0);
        if (!target) return std::unexpected(std::move(target.error()));
        other->reset();
        // The links must be copied while the old tag's links can still be found by its id. If the
        // old tag is on images a and b and the target on b, only a gets a new link; the one on b
        // is left as it was.
        if (auto ok = run_statement(db,
                                    "INSERT OR IGNORE INTO image_tags (image_id, tag_id, added_at, device_id) "
                                    "SELECT image_id, ?2, ?3, ?4 FROM image_tags WHERE tag_id = ?1",
                                    **old_id, *target, time, device());
            !ok) {
            return ok;
        }
        if (auto ok = run_statement(db, "DELETE FROM tags WHERE id = ?1", **old_id); !ok) return ok;
    } else {
        other->reset();
        // Also a change of ASCII case only: the one tag that matches the new
        // name is the old tag itself.
        if (auto ok = run_statement(db, "UPDATE tags SET name = ?2, modified_at = ?3, device_id = ?4 WHERE id = ?1",
                                    **old_id, to, time, device());
            !ok) {
            return ok;
        }
    }
    return tx->commit();
}

// A single statement is atomic in SQLite by itself, so no transaction is opened. A name that
// matches no tag deletes nothing and still succeeds.
std::expected<void, Error> Catalog::delete_tag(std::string_view name) {
    auto connection = lock();
    return run_statement(connection.database(), "DELETE FROM tags WHERE name = ?1", trim(name));
}

std::expected<std::vector<ImageTags>, Error> Catalog::roll_tags(std::string_view roll_id) {
    auto connection = lock();
    auto stmt = connection.database().prepare(
        "SELECT it.image_id, t.name FROM image_tags it JOIN tags t ON t.id = it.tag_id "
        "JOIN images i ON i.id = it.image_id WHERE i.roll_id = ?1 ORDER BY it.image_id, t.name COLLATE NOCASE");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, roll_id); !ok) return std::unexpected(std::move(ok.error()));
    std::vector<ImageTags> tags;
    // `gather_tags` depends on the query ordering by image id first; the second sort key puts the
    // names within each image in order.
    if (auto ok = gather_tags(*stmt, tags); !ok) return std::unexpected(std::move(ok.error()));
    return tags;
}

std::expected<std::vector<ImageTags>, Error> Catalog::tags_for_images(std::span<const std::string> image_ids) {
    auto connection = lock();
    auto stmt = connection.database().prepare(
        "SELECT t.name FROM image_tags it JOIN tags t ON t.id = it.tag_id "
        "WHERE it.image_id = ?1 ORDER BY t.name COLLATE NOCASE");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<ImageTags> tags;
    // In the order given: an id given twice gives two entries.
    for (const auto& image : image_ids) {
        // The previous image's run must be reset before the next id can be bound.
        stmt->reset();
        if (auto ok = stmt->bind(1, std::string_view(image)); !ok) return std::unexpected(std::move(ok.error()));
        ImageTags entry{image, {}};
        for (;;) {
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            auto name = text_column(*stmt, 0);
            if (!name) return std::unexpected(std::move(name.error()));
            entry.names.push_back(std::move(*name));
        }
        // Untagged images get no entry, so results must be matched by `image_id` and not by
        // position: {a, b, c} with b untagged gives entries for a and c.
        if (!entry.names.empty()) tags.push_back(std::move(entry));
    }
    return tags;
}

}  // namespace corvel_engine::catalog
