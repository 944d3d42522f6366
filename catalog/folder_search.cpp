// "This folder and below": the folder index's search and its merge with the
// catalogue's library search.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "catalog/catalog.hpp"
#include "catalog/columns.hpp"
#include "catalog/fold.hpp"
#include "catalog/folder_index.hpp"
#include "catalog/folder_index_state.hpp"
#include "catalog/found_image.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog {

namespace {

// Wraps an error so that it converts to the result type of whichever function returns it, whatever
// value type that result holds.
std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

// The text a file is matched by besides its own name: the root's name and
// each folder below the root down to the file, each with the film stock and
// the year its name gives, folded.
std::string folder_text(std::string_view root, std::string_view folder, const StockNamer& stock_namer) {
    std::vector<std::string_view> pieces;
    const auto slash = root.rfind('/');
    pieces.push_back(root == "/" ? std::string_view{} : slash == std::string_view::npos ? root : root.substr(slash + 1));
    // The root is cut off by length alone, so `folder` must be the root or lie below it, as the
    // rows selected in `find` do. For root "/a/Scans" and folder "/a/Scans/2019/Roll 3" the pieces
    // are "Scans", "2019" and "Roll 3"; "a", above the root, takes no part.
    std::string_view below = folder.size() > root.size() ? folder.substr(root.size()) : std::string_view{};
    while (!below.empty()) {
        const auto end = below.find('/');
        const auto part = below.substr(0, end);
        if (!part.empty()) pieces.push_back(part);
        below = end == std::string_view::npos ? std::string_view{} : below.substr(end + 1);
    }
    std::string text;
    for (const auto piece : pieces) {
        // The spaces keep one name from running into the next, where a word could match across the
        // join.
        if (!text.empty()) text.push_back(' ');
        text.append(piece);
        text.push_back(' ');
        if (stock_namer) text.append(stock_namer(piece).value_or(""));
        text.push_back(' ');
        text.append(folder_year(piece).value_or(""));
    }
    return fold(text);
}

// Each word may be found in either text, so the words "portra" and "0012" match a file "0012.tif"
// in a folder "portra 400". A word matches anywhere inside a text, and both texts must be folded
// as the words are. An empty word list would match every file, which is why `find` returns early
// on one.
bool holds_every(std::span<const std::string_view> words, std::string_view name, std::string_view folder) {
    return std::ranges::all_of(words, [&](std::string_view word) {
        return name.find(word) != std::string_view::npos || folder.find(word) != std::string_view::npos;
    });
}

using Identity = std::pair<std::string, std::string>;

// The key that tells whether a file on disk and a catalogue row are the same image. Both parts are
// normalised, so an accented letter stored as one character and the same letter stored as base
// plus accent give one key.
Identity identity_of(std::string_view folder, std::string_view name) { return {nfc(folder), nfc(name)}; }

bool under(std::string_view folder, std::string_view root, std::string_view root_prefix) {
    return folder == root || folder.starts_with(root_prefix);
}

}  // namespace

namespace folder_index {

std::expected<std::vector<IndexedFile>, Error> FolderIndex::find(std::string_view root, std::string_view query,
                                                                 std::size_t limit, const StockNamer& stock_namer) {
    const std::string folded = fold(query);
    // The words are views, so `folded` has to stay alive and unchanged while they are in use.
    const auto words = split_words(folded);
    if (limit == 0 || words.empty()) return std::vector<IndexedFile>{};
    const std::string root_key = key(root);

    // Held until the function returns, so it covers every step of the statement and also the calls
    // to `stock_namer`.
    const std::lock_guard guard(state_->mutex);
    auto stmt = state_->db.prepare(
        "SELECT d.path, f.name FROM files f JOIN dirs d ON d.id = f.dir\n"
        "    WHERE d.path = ?1 OR substr(d.path, 1, length(?2)) = ?2");
    if (!stmt) return fail(std::move(stmt.error()));
    if (auto ok = bind_all(*stmt, root_key, prefix(root_key)); !ok) return fail(std::move(ok.error()));

    // Folder texts are built once per folder, not once per file, and the rows may therefore come
    // in any order. The map copies the path as its key, because `folder` itself is moved into the
    // hits.
    std::unordered_map<std::string, std::string> folder_texts;
    std::vector<IndexedFile> hits;
    for (;;) {
        auto row = stmt->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) break;
        auto folder = text_column(*stmt, 0);
        if (!folder) return fail(std::move(folder.error()));
        auto name = text_column(*stmt, 1);
        if (!name) return fail(std::move(name.error()));
        auto text = folder_texts.find(*folder);
        if (text == folder_texts.end()) {
            text = folder_texts.emplace(*folder, folder_text(root_key, *folder, stock_namer)).first;
        }
        if (holds_every(words, fold(*name), text->second)) hits.push_back({std::move(*folder), std::move(*name)});
    }
    // The query sets no order, so all matches are gathered and sorted before the cut. This makes
    // `limit` keep the first files by folder and name.
    std::ranges::stable_sort(hits, {}, [](const IndexedFile& f) { return std::tie(f.folder, f.name); });
    if (hits.size() > limit) hits.resize(limit);
    return hits;
}

}  // namespace folder_index

std::expected<std::vector<FoundImage>, Error> Catalog::images_under(std::string_view folder) {
    // "/scans/" becomes "/scans" with the prefix "/scans/", which matches "/scans/a" but not
    // "/scans2". For "/" the trimmed path is empty and the prefix "/" matches every absolute path.
    // The query compares with substr, so "%" and "_" in folder names have no special meaning.
    std::string_view trimmed = folder;
    while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
    const std::string below = std::string(trimmed) + "/";

    auto connection = lock();
    auto stmt = connection.database().prepare(
        "SELECT i.id, r.id, r.folder_path, i.file_name, i.settings, i.rating, i.label, i.notes,\n"
        "    i.edited_at IS NOT NULL\n"
        "    FROM images i JOIN rolls r ON r.id = i.roll_id\n"
        "    WHERE r.folder_path = ?1 OR substr(r.folder_path, 1, length(?2)) = ?2\n"
        "    ORDER BY r.folder_path, i.file_name");
    if (!stmt) return fail(std::move(stmt.error()));
    if (auto ok = bind_all(*stmt, std::string(trimmed), below); !ok) return fail(std::move(ok.error()));
    std::vector<FoundImage> images;
    for (;;) {
        auto row = stmt->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) return images;
        auto image = found_row(*stmt);
        if (!image) return fail(std::move(image.error()));
        images.push_back(std::move(*image));
    }
}

std::expected<std::vector<FoundImage>, Error> Catalog::find_in_folder(folder_index::FolderIndex& index,
                                                                      std::string_view root, std::string_view query,
                                                                      std::size_t limit,
                                                                      const StockNamer& stock_namer) {
    const std::string root_key = folder_index::key(root);
    const std::string root_prefix = folder_index::prefix(root_key);

    // Asked for without a limit, because hits outside the root are dropped below. A limit here
    // could be used up by images elsewhere in the library.
    auto library = find_images(query, SIZE_MAX, stock_namer);
    if (!library) return fail(std::move(library.error()));
    std::map<Identity, FoundImage> hits;
    for (auto& image : *library) {
        if (!under(image.folder_path, root_key, root_prefix)) continue;
        // The key is built in its own statement, before the image whose fields it reads is moved
        // away.
        auto id = identity_of(image.folder_path, image.file_name);
        hits.insert_or_assign(std::move(id), std::move(image));
    }

    auto on_disk = index.find(root, query, limit, stock_namer);
    if (!on_disk) return fail(std::move(on_disk.error()));
    // Without hits on disk there is nothing to look up, so the catalogue's rows below the root are
    // not read.
    if (!on_disk->empty()) {
        auto known = images_under(root_key);
        if (!known) return fail(std::move(known.error()));
        std::map<Identity, FoundImage> catalogued;
        for (auto& image : *known) {
            auto id = identity_of(image.folder_path, image.file_name);
            catalogued.insert_or_assign(std::move(id), std::move(image));
        }
        for (auto& file : *on_disk) {
            auto id = identity_of(file.folder, file.name);
            // A file found by both searches is listed once, with the library's result.
            if (hits.contains(id)) continue;
            const auto record = catalogued.find(id);
            FoundImage image;
            // A file may match on disk without being a library hit. If the catalogue has a row for
            // it, even one marked missing, that row's ids, rating and notes are returned.
            // Otherwise just the folder and the name are set, and `image_id` and `roll_id` stay
            // empty.
            if (record != catalogued.end()) {
                image = record->second;
            } else {
                image.folder_path = std::move(file.folder);
                image.file_name = std::move(file.name);
            }
            hits.emplace(std::move(id), std::move(image));
        }
    }

    std::vector<FoundImage> merged;
    merged.reserve(hits.size());
    for (auto& [id, image] : hits) merged.push_back(std::move(image));
    // The map was ordered by normalised keys; this orders by the spelling that is returned, and
    // the limit then applies to both sources together.
    std::ranges::stable_sort(merged, {}, [](const FoundImage& f) { return std::tie(f.folder_path, f.file_name); });
    if (merged.size() > limit) merged.resize(limit);
    return merged;
}

}  // namespace corvel_engine::catalog
