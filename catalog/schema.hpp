// The catalogue's tables and indexes, and the additive upgrade of files
// written by earlier builds.
//
// The schema script only ever creates what is missing ("IF NOT EXISTS"), so
// running it on every open is harmless. Columns that arrived after the first
// release can't be added that way; `add_missing_columns` adds them, to new
// and old files alike, so they always stand last in their tables. Upgrades
// are additive only: nothing is renamed, retyped or dropped.
#pragma once

#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/error.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog {

// Creates every table and index that is missing.
std::expected<void, Error> run_schema_script(Database& db);

// Adds each later column its table lacks, each in its own transaction with
// its backfill (images that already have settings count as edited when they
// were last changed).
std::expected<void, Error> add_missing_columns(Database& db);

// A database's layout: (table, column) for every column of every table and
// (index, "") for every index, SQLite's own objects left out. Only names
// count, not types or constraints.
using Layout = std::set<std::pair<std::string, std::string>>;
std::expected<Layout, Error> layout(Database& db);

// Whether the file lacks any table, column or index that a freshly built
// catalogue has. Extra objects in the file never count. Reads only.
std::expected<bool, Error> needs_upgrade(Database& db);

}  // namespace corvel_engine::catalog
