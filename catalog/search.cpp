/*
 * Answers searches and listings by reading image rows joined to their rolls from SQLite and doing
 * the word and tag comparisons in C++, on folded text. The two searches take the connection, load
 * the folded tags, step through the candidate rows and collect hits paired with the roll's
 * opened_at; newest_rolls_first then orders and cuts them. The full listing sorts its own rows
 * with listed_before. Film types are settled in SQL instead, by a shared count per roll from which
 * both the majority type and the mixed rolls are derived. A failure on one row ends the call with
 * that error, and no partial result is returned.
 */
#include "catalog/search.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/tags.hpp"

namespace corvel_engine::catalog {

namespace {

// One image_files row with a missing_since is enough to put an image in this list; an image with
// no row there counts as present. The queries use it with NOT IN, which is never true once the
// list holds a NULL, so image_id must not be NULL in these rows.
constexpr std::string_view missing_images = "(SELECT image_id FROM image_files WHERE missing_since IS NOT NULL)";

// Every string value of the roll details JSON at any depth, joined by
// spaces, except a "developedAt" of "Lab"; details that are not JSON as they are.
constexpr std::string_view details_text =
    "CASE WHEN json_valid(r.details) THEN (SELECT group_concat(value, ' ') FROM json_tree(r.details) "
    "WHERE type = 'text' AND NOT (key = 'developedAt' AND value = 'Lab')) ELSE r.details END";

// An image's film type: its saved settings' "film_type" when that is text
// in valid JSON, else the guessed one.
constexpr std::string_view image_film_type =
    "COALESCE(CASE WHEN json_valid(settings) THEN CASE WHEN json_type(settings, '$.film_type') = 'text' "
    "THEN json_extract(settings, '$.film_type') END END, guessed_film_type)";

// Per roll, the number of images not marked missing of each film type.
std::string per_roll_counts() {
    // Images with neither a saved nor a guessed type are dropped before grouping, so they do not
    // count towards a roll's total.
    return "rf AS (SELECT roll_id, " + std::string(image_film_type) +
           " AS ft, COUNT(*) AS n FROM images WHERE id NOT IN " + std::string(missing_images) +
           " AND ft IS NOT NULL GROUP BY roll_id, ft)";
}

// The film type held by more than half of a roll's counted images; SQLite
// takes the bare `ft` from the row that holds MAX(n).
std::string roll_majority() {
    // Strictly more than half, so at most one type per roll qualifies. Counts of 4 and 3 give 8 >
    // 7 and the first type wins; 2 and 2 give 4 > 4, which fails, and the roll gets no row at all.
    return per_roll_counts() + ", rm AS (SELECT roll_id, ft FROM rf GROUP BY roll_id HAVING MAX(n) * 2 > SUM(n))";
}

// These fill columns 0 to 8, and each query appends its own from 9 on. Columns are read by
// position, so adding or moving one here shifts the indexes used in the loops below.
constexpr std::string_view found_columns =
    "i.id, r.id, r.folder_path, i.file_name, i.settings, i.rating, i.label, i.notes, i.edited_at IS NOT NULL";

// The last component of a folder path; empty for "/" (trailing slashes do
// not count as a component).
std::string_view folder_name(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are gone by now, so "/a/b/" gives "b", while "/" keeps its only slash and
    // gives an empty name. The result is a view into the caller's path and must not outlive it.
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A last component of ".." is no folder's own name, so it adds nothing to the searchable text.
    return name == ".." ? std::string_view{} : name;
}

// What is derived from a roll's folder path, kept for the length of one search so that images
// sharing a path reuse it. The year is empty when the name yields none.
struct FolderFacts {
    std::string name;
    std::string year;
};

// Compares the whole tag, byte for byte, so the phrase must already be folded as the tags are. An
// image without an entry in the map has no tags.
bool has_tag(const FoldedTags& tags, const std::string& image, std::string_view phrase) {
    const auto found = tags.find(image);
    return found != tags.end() && std::ranges::find(found->second, phrase) != found->second.end();
}

// A word matches the image's text anywhere, or one of its tags at the start
// of one of the tag's words.
bool word_matches(std::string_view word, std::string_view text, const std::vector<std::string>* tags) {
    if (text.find(word) != std::string_view::npos) return true;
    if (tags == nullptr) return false;
    // The leading space ties the match to the start of a later word: "art" is found in "street
    // art" but not in "party".
    const std::string after_space = " " + std::string(word);
    return std::ranges::any_of(*tags, [&](const std::string& tag) {
        return tag.starts_with(word) || tag.find(after_space) != std::string::npos;
    });
}

// The view points into the optional's own string, so the optional must outlive it.
std::string_view or_empty(const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : "";
}

using Hits = std::vector<std::pair<std::int64_t, FoundImage>>;

// Pairs the current row's image with its roll's opening time, the sort key. The caller passes that
// column's index because it differs between queries. On failure nothing is added to the hits.
std::expected<void, Error> keep_hit(const Statement& stmt, int opened_column, Hits& hits) {
    auto opened = integer_column(stmt, opened_column);
    if (!opened) return std::unexpected(std::move(opened.error()));
    auto found = found_row(stmt);
    if (!found) return std::unexpected(std::move(found.error()));
    hits.emplace_back(*opened, std::move(*found));
    return {};
}

}  // namespace

std::expected<std::vector<FoundImage>, Error> Catalog::find_images(std::string_view query, std::size_t limit,
                                                                   const StockNamer& stock_namer) {
    const std::string phrase = folded_phrase(query);
    // A query without words finds nothing (rather than everything).
    if (limit == 0 || phrase.empty()) return std::vector<FoundImage>{};
    const auto words = split_words(phrase);

    // Declared before the statement and so destroyed after it: the statement is finalised while
    // this object still exists, on every return path.
    auto connection = lock();
    auto& db = connection.database();
    auto tags = folded_tags(db);
    if (!tags) return std::unexpected(std::move(tags.error()));
    // After the shared columns come title (9), stock (10), details (11) and opened_at (12). There
    // is no ORDER BY or LIMIT, since SQLite cannot tell which rows will match.
    auto stmt = db.prepare("SELECT " + std::string(found_columns) + ", r.title, r.stock, " + std::string(details_text) +
                           ", r.opened_at FROM images i JOIN rolls r ON r.id = i.roll_id WHERE i.id NOT IN " +
                           std::string(missing_images));
    if (!stmt) return std::unexpected(std::move(stmt.error()));

    std::unordered_map<std::string, FolderFacts> folders;
    Hits hits;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto image = text_column(*stmt, 0);
        if (!image) return std::unexpected(std::move(image.error()));
        // A tag equal to the whole query settles the row, so its text columns need not be read or
        // folded.
        if (has_tag(*tags, *image, phrase)) {
            if (auto ok = keep_hit(*stmt, 12, hits); !ok) return std::unexpected(std::move(ok.error()));
            continue;
        }

        auto path = text_column(*stmt, 2);
        if (!path) return std::unexpected(std::move(path.error()));
        auto folder = folders.find(*path);
        if (folder == folders.end()) {
            const auto name = folder_name(*path);
            folder = folders.emplace(*path, FolderFacts{std::string(name), folder_year(name).value_or("")}).first;
        }
        const FolderFacts& facts = folder->second;

        auto file = text_column(*stmt, 3);
        if (!file) return std::unexpected(std::move(file.error()));
        auto notes = optional_text_column(*stmt, 7);
        if (!notes) return std::unexpected(std::move(notes.error()));
        auto title = optional_text_column(*stmt, 9);
        if (!title) return std::unexpected(std::move(title.error()));
        auto stock = optional_text_column(*stmt, 10);
        if (!stock) return std::unexpected(std::move(stock.error()));
        auto details = optional_text_column(*stmt, 11);
        if (!details) return std::unexpected(std::move(details.error()));
        // A stored stock, even an empty one, wins over the folder name's.
        if (!*stock && stock_namer) *stock = stock_namer(facts.name);

        // The searchable parts are joined into one string and folded together, because the words
        // were folded too and are compared byte for byte.
        std::string text = *file;
        for (const std::string_view part : {std::string_view(facts.name), or_empty(*title), or_empty(*stock),
                                            std::string_view(facts.year), or_empty(*details), or_empty(*notes)}) {
            // The space keeps a word from matching across two parts: a file name ending in "12"
            // before a folder name starting with "34" must not match "1234".
            text.push_back(' ');
            text.append(part);
        }
        const std::string folded = fold(text);
        const auto image_tags = tags->find(*image);
        const std::vector<std::string>* tag_list = image_tags == tags->end() ? nullptr : &image_tags->second;
        // Each word may match in a different place, one in the title and another in a tag, but a
        // single word without a match drops the image.
        const bool all =
            std::ranges::all_of(words, [&](std::string_view word) { return word_matches(word, folded, tag_list); });
        if (!all) continue;
        if (auto ok = keep_hit(*stmt, 12, hits); !ok) return std::unexpected(std::move(ok.error()));
    }
    // The limit is applied only after every row has been examined; stopping at the first hits
    // could leave out images from newer rolls.
    return newest_rolls_first(std::move(hits), limit);
}

std::expected<std::vector<FoundImage>, Error> Catalog::find_tagged(std::string_view tag, std::size_t limit) {
    // Folded like the stored tags, then compared whole: "port" does not find an image tagged
    // "portrait" here, unlike in the word search.
    const std::string wanted = folded_phrase(tag);
    if (limit == 0 || wanted.empty()) return std::vector<FoundImage>{};

    auto connection = lock();
    auto& db = connection.database();
    auto tags = folded_tags(db);
    if (!tags) return std::unexpected(std::move(tags.error()));
    // The image_tags condition only skips untagged images; the comparison itself is made on folded
    // tags in the loop. No text columns are added, so opened_at is column 9 here.
    auto stmt = db.prepare("SELECT " + std::string(found_columns) +
                           ", r.opened_at FROM images i JOIN rolls r ON r.id = i.roll_id WHERE i.id NOT IN " +
                           std::string(missing_images) + " AND i.id IN (SELECT image_id FROM image_tags)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    Hits hits;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto image = text_column(*stmt, 0);
        if (!image) return std::unexpected(std::move(image.error()));
        if (!has_tag(*tags, *image, wanted)) continue;
        if (auto ok = keep_hit(*stmt, 9, hits); !ok) return std::unexpected(std::move(ok.error()));
    }
    return newest_rolls_first(std::move(hits), limit);
}

std::expected<std::vector<LibraryImage>, Error> Catalog::library_images() {
    auto connection = lock();
    // The LEFT JOIN keeps images whose roll has no majority type; their rm.ft is NULL. Added
    // columns run from title (9) to opened_at (14).
    auto stmt = connection.database().prepare(
        "WITH " + roll_majority() + " SELECT " + std::string(found_columns) +
        ", r.title, r.stock, r.added_at, rm.ft, i.guessed_film_type, r.opened_at "
        "FROM images i JOIN rolls r ON r.id = i.roll_id LEFT JOIN rm ON rm.roll_id = r.id WHERE i.id NOT IN " +
        std::string(missing_images));
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<std::pair<std::int64_t, LibraryImage>> listed;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto found = found_row(*stmt);
        if (!found) return std::unexpected(std::move(found.error()));
        auto title = optional_text_column(*stmt, 9);
        if (!title) return std::unexpected(std::move(title.error()));
        auto stock = optional_text_column(*stmt, 10);
        if (!stock) return std::unexpected(std::move(stock.error()));
        auto added = integer_column(*stmt, 11);
        if (!added) return std::unexpected(std::move(added.error()));
        auto roll_type = optional_text_column(*stmt, 12);
        if (!roll_type) return std::unexpected(std::move(roll_type.error()));
        auto guessed = optional_text_column(*stmt, 13);
        if (!guessed) return std::unexpected(std::move(guessed.error()));
        auto opened = integer_column(*stmt, 14);
        if (!opened) return std::unexpected(std::move(opened.error()));
        listed.emplace_back(*opened, LibraryImage{std::move(*found), std::move(*title), std::move(*stock), *added,
                                                  std::move(*roll_type), std::move(*guessed)});
    }
    // The opening time is needed only for this sort and is dropped afterwards. Entries that
    // compare equal stay in the order SQLite returned them.
    std::ranges::stable_sort(listed, [](const auto& a, const auto& b) {
        return listed_before(a.first, a.second.image.roll_id, a.second.image.file_name, b.first, b.second.image.roll_id,
                             b.second.image.file_name);
    });
    std::vector<LibraryImage> images;
    images.reserve(listed.size());
    for (auto& entry : listed) images.push_back(std::move(entry.second));
    return images;
}

std::expected<std::vector<std::string>, Error> Catalog::mixed_rolls() {
    auto connection = lock();
    // The reverse of the majority test: counts of 5, 3 and 2 give 10 <= 10, so the roll is mixed,
    // while 3 and 1 give 6 <= 4, which fails. A roll with two types is therefore left out when one
    // holds a majority. The rolls come back in no promised order.
    auto stmt = connection.database().prepare(
        "WITH " + per_roll_counts() +
        " SELECT roll_id FROM rf GROUP BY roll_id HAVING COUNT(*) > 1 AND MAX(n) * 2 <= SUM(n)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<std::string> rolls;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return rolls;
        auto roll = text_column(*stmt, 0);
        if (!roll) return std::unexpected(std::move(roll.error()));
        rolls.push_back(std::move(*roll));
    }
}

}  // namespace corvel_engine::catalog
