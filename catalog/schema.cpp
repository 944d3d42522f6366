/*
 * Builds the catalogue's tables and brings an existing file up to the same layout. The script
 * creates tables and indexes, then add_missing_columns appends the later columns; that order
 * matters, because ALTER TABLE needs its table to exist. needs_upgrade runs the same two steps on
 * an empty in-memory database and compares the resulting names with the file's, so the expected
 * layout is not written down a second time.
 */
#include "catalog/schema.hpp"

#include <array>

namespace corvel_engine::catalog {

namespace {

// Deleting a roll removes its images; deleting an image removes its history,
// tag and project links and its file facts; deleting a history row removes
// its version name. The cascades need foreign keys on in every connection.
constexpr std::string_view schema_script = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS rolls (
  id TEXT PRIMARY KEY,
  folder_path TEXT NOT NULL,
  folder_bookmark BLOB,
  title TEXT,
  stock TEXT,
  added_at INTEGER NOT NULL,
  opened_at INTEGER NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS rolls_path ON rolls(folder_path);
CREATE TABLE IF NOT EXISTS images (
  id TEXT PRIMARY KEY,
  roll_id TEXT NOT NULL REFERENCES rolls(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  content_hash TEXT,
  settings TEXT,
  rating INTEGER NOT NULL DEFAULT 0,
  label TEXT,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  UNIQUE (roll_id, file_name)
);
CREATE INDEX IF NOT EXISTS images_hash ON images(content_hash);
CREATE TABLE IF NOT EXISTS history (
  id TEXT PRIMARY KEY,
  image_id TEXT NOT NULL REFERENCES images(id) ON DELETE CASCADE,
  at INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  settings TEXT,
  rating INTEGER NOT NULL,
  label TEXT
);
CREATE INDEX IF NOT EXISTS history_image ON history(image_id, at);
CREATE TABLE IF NOT EXISTS tags (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  added_at INTEGER NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS image_tags (
  image_id TEXT NOT NULL REFERENCES images(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  added_at INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  PRIMARY KEY (image_id, tag_id)
);
CREATE INDEX IF NOT EXISTS image_tags_tag ON image_tags(tag_id);
CREATE TABLE IF NOT EXISTS calibrations (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  name TEXT NOT NULL,
  camera TEXT,
  source_file TEXT,
  data BLOB NOT NULL,
  added_at INTEGER NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS version_names (
  history_id TEXT PRIMARY KEY REFERENCES history(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  details TEXT,
  created_at INTEGER NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS project_images (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  image_id TEXT NOT NULL REFERENCES images(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  added_at INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  PRIMARY KEY (project_id, image_id)
);
CREATE INDEX IF NOT EXISTS project_images_image ON project_images(image_id);
CREATE TABLE IF NOT EXISTS smart_folders (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  rule TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS image_files (
  image_id TEXT PRIMARY KEY REFERENCES images(id) ON DELETE CASCADE,
  file_size INTEGER,
  file_mtime INTEGER,
  missing_since INTEGER
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS presets (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  data TEXT NOT NULL,
  added_at INTEGER NOT NULL,
  modified_at INTEGER NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS kept_changes (
  sequence INTEGER PRIMARY KEY,
  applied_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS applied_changes (
  id TEXT PRIMARY KEY,
  applied_at INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

// A column that arrived after the first release. The texts are fixed here;
// ALTER TABLE takes no parameters, so they are spliced into its statement.
struct LaterColumn {
    std::string_view table;
    std::string_view column;
    // Goes right after the column name in the ALTER TABLE text. The types used here carry no NOT
    // NULL or default, so rows that already exist get NULL.
    std::string_view type;
    std::string_view backfill;  // run in the same transaction, right after the column is added
};

// Columns are appended in this order, so a new entry belongs at the end, and the array size must
// grow with it. A size larger than the list would leave an empty entry, whose ALTER TABLE would
// fail. The edited_at backfill gives an image with settings and modified_at 500 an edited_at of
// 500, and leaves one without settings at NULL.
constexpr std::array<LaterColumn, 4> later_columns{{
    {"rolls", "details", "TEXT", ""},
    {"images", "notes", "TEXT", ""},
    {"images", "guessed_film_type", "TEXT", ""},
    {"images", "edited_at", "INTEGER", "UPDATE images SET edited_at = modified_at WHERE settings IS NOT NULL;"},
}};

std::expected<bool, Error> has_column(Database& db, std::string_view table, std::string_view column) {
    auto stmt = db.prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, table); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = stmt->bind(2, column); !ok) return std::unexpected(std::move(ok.error()));
    // The SELECT gives a row just when the column exists, so the step's own result is the answer.
    return stmt->step();
}

// SQLite can roll back ALTER TABLE, so a failed backfill takes the new column with it and a later
// run tries both again. Without the transaction the column would stay behind unfilled, and
// has_column would make later runs pass over it.
std::expected<void, Error> add_column(Database& db, const LaterColumn& c) {
    auto tx = Transaction::begin(db);
    if (!tx) return std::unexpected(std::move(tx.error()));
    std::string alter = "ALTER TABLE ";
    // For the notes entry this gives "ALTER TABLE images ADD COLUMN notes TEXT;".
    alter.append(c.table).append(" ADD COLUMN ").append(c.column).append(" ").append(c.type).append(";");
    if (auto ok = db.exec(alter); !ok) return ok;
    if (!c.backfill.empty()) {
        if (auto ok = db.exec(c.backfill); !ok) return ok;
    }
    return tx->commit();
}

}  // namespace

std::expected<void, Error> run_schema_script(Database& db) { return db.exec(schema_script); }

// Stops at the first failure. Columns added before it stay, having been committed one by one, and
// the next call finds them present and goes on from there.
std::expected<void, Error> add_missing_columns(Database& db) {
    for (const auto& c : later_columns) {
        auto present = has_column(db, c.table, c.column);
        if (!present) return std::unexpected(std::move(present.error()));
        if (*present) continue;
        if (auto ok = add_column(db, c); !ok) return ok;
    }
    return {};
}

std::expected<Layout, Error> layout(Database& db) {
    auto stmt = db.prepare(
        "SELECT m.name, COALESCE(p.name, '') FROM sqlite_master m "
        "LEFT JOIN pragma_table_info(m.name) p "
        "WHERE m.type IN ('table', 'index') AND m.name NOT LIKE 'sqlite_%'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    Layout result;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        // Copied into strings before the next step, which ends the life of SQLite's column text.
        result.emplace(std::string(stmt->column_text(0)), std::string(stmt->column_text(1)));
    }
    return result;
}

// A change to the script or to later_columns is picked up here by itself, as long as it adds a
// name; a changed type or constraint goes unseen. The price is a full build of the schema in
// memory on each call.
std::expected<bool, Error> needs_upgrade(Database& db) {
    auto fresh = Database::open_memory();
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    if (auto ok = run_schema_script(*fresh); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = add_missing_columns(*fresh); !ok) return std::unexpected(std::move(ok.error()));
    auto expected_layout = layout(*fresh);
    if (!expected_layout) return std::unexpected(std::move(expected_layout.error()));
    auto actual_layout = layout(db);
    if (!actual_layout) return std::unexpected(std::move(actual_layout.error()));
    // The test runs one way, from expected to actual. A file without the notes column lacks
    // ("images", "notes") and needs the upgrade; an empty file already fails on the first entry.
    for (const auto& entry : *expected_layout) {
        if (!actual_layout->contains(entry)) return true;
    }
    return false;
}

}  // namespace corvel_engine::catalog
