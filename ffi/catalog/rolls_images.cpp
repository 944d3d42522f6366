/*
 * Opens a catalogue and serves its rolls, images and edit history to the bridge. Opening also
 * fills the flat-field registry, so a handle is returned only after registration has run. The
 * other methods work on a catalogue that is already open: they turn optional arguments into views,
 * make one catalogue call and convert its outcome. The views borrow the caller's strings and
 * bytes, which must stay alive until that call returns.
 */
#include "ffi/catalog/rolls_images.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "catalog/images.hpp"
#include "catalog/reconcile.hpp"
#include "catalog/renames.hpp"
#include "catalog/rolls.hpp"
#include "ffi/scan/registry.hpp"
#include "catalog/saves.hpp"
#include "engine/settings/film.hpp"
#include "ffi/catalog/calibrations.hpp"
#include "ffi/convert/settings.hpp"

namespace corvel_engine::ffi::catalog_methods {

namespace {

// Views the bookmark's bytes without copying them. An absent bookmark stays absent, while one that
// is present but empty becomes an empty span, so the catalogue can tell the two apart.
std::optional<std::span<const std::byte>> bytes_of(const Bookmark& bookmark) {
    if (!bookmark) return std::nullopt;
    return std::span<const std::byte>{reinterpret_cast<const std::byte*>(bookmark->data()), bookmark->size()};
}

// Keeps absent and empty apart in the same way: no text gives nothing, and an empty text gives an
// empty view.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

}  // namespace

Result<std::shared_ptr<Catalog>> open(const std::string& path, const std::string& device) {
    auto opened = catalog::Catalog::open(path, device);
    if (!opened) return failed(opened.error());
    // The catalogue is moved into its shared object first, so registration runs on the one the
    // caller will hold. If registration fails, the object is the only owner and goes with the
    // return.
    auto object = std::make_shared<Catalog>(std::move(*opened));
    // Scans find the calibrations that frames name only once they are
    // registered; a catalogue whose calibrations can't be read is dropped. A
    // single unreadable row does not stop the opening: listing the
    // calibrations names it.
    if (auto registered = registry::register_catalog(object->catalog); !registered)
        return std::unexpected(registered.error());
    return object;
}

Result<std::vector<RollRecord>> rolls(catalog::Catalog& c) {
    return each(c.rolls(), convert::roll_record);
}

Result<RollRecord> open_roll(catalog::Catalog& c, const std::string& folder_path, const Bookmark& bookmark) {
    return converted(c.open_roll(folder_path, bytes_of(bookmark)), convert::roll_record);
}

Result<void> mark_roll_opened(catalog::Catalog& c, const std::string& id) {
    return done(c.mark_roll_opened(id));
}

Result<void> relocate_roll(catalog::Catalog& c, const std::string& id, const std::string& folder_path,
                           const Bookmark& bookmark) {
    return done(c.relocate_roll(id, folder_path, bytes_of(bookmark)));
}

Result<void> remove_roll(catalog::Catalog& c, const std::string& id) {
    return done(c.remove_roll(id));
}

Result<void> rename_roll(catalog::Catalog& c, const std::string& id, const std::optional<std::string>& title,
                         const std::optional<std::string>& stock) {
    return done(c.rename_roll(id, view_of(title), view_of(stock)));
}

Result<std::vector<ImageRecord>> roll_images(catalog::Catalog& c, const std::string& roll_id) {
    return each(c.roll_images(roll_id), convert::image_record);
}

// Passes the roll's file names to the catalogue together with a way to look up edits imported for
// a file. The catalogue asks by name when it wants them, so entries are converted only on request.
Result<std::vector<ImageRecord>> sync_images(catalog::Catalog& c, const std::string& roll_id,
                                             const std::vector<std::string>& files,
                                             const std::vector<ImportedEdits>& imported) {
    // The lambda refers to the caller's list instead of copying it, so it may be used only while
    // this call runs.
    const catalog::ImportedEditsLookup lookup =
        [&imported](std::string_view file_name) -> std::optional<catalog::ImportedEdits> {
        // Names must match exactly, and the first match wins: with two entries for the same file,
        // the later one is never used. Each lookup walks the list from the start.
        const auto found = std::find_if(imported.begin(), imported.end(),
                                        [&](const ImportedEdits& e) { return e.file_name == file_name; });
        if (found == imported.end()) return std::nullopt;
        // Only the edits half of the converted pair is what the catalogue's lookup returns.
        return convert::imported_edits(*found).second;
    };
    return each(c.sync_images(roll_id, files, lookup), convert::image_record);
}

Result<void> rename_images(catalog::Catalog& c, const std::vector<ImageRename>& renames) {
    // All renames go down in one call, so the catalogue sees a swap, such as a to b together with
    // b to a, as a whole.
    std::vector<catalog::ImageRename> pairs;
    pairs.reserve(renames.size());
    for (const ImageRename& r : renames) pairs.push_back(convert::image_rename(r));
    return done(c.rename_images(pairs));
}

Result<void> save_image(catalog::Catalog& c, const std::string& id, const std::optional<std::string>& settings_json,
                        std::int32_t rating, const std::optional<std::string>& label, EditMark edited) {
    // Absent settings or an absent label reach the catalogue as absent, not as empty text.
    return done(c.save_image_marked(id, view_of(settings_json), rating, view_of(label), convert::edit_mark(edited)));
}

Result<void> set_image_notes(catalog::Catalog& c, const std::string& id, const std::optional<std::string>& notes) {
    return done(c.set_image_notes(id, view_of(notes)));
}

Result<void> set_roll_details(catalog::Catalog& c, const std::string& id,
                              const std::optional<std::string>& details_json) {
    return done(c.set_roll_details(id, view_of(details_json)));
}

Result<void> set_guessed_film_types(catalog::Catalog& c, const std::vector<std::string>& image_ids,
                                    const std::vector<FilmType>& film_types) {
    // The two lists are paired by position and the longer one is cut: five ids with three film
    // types give three guesses, and the last two ids are not sent. This also keeps both indexes
    // below in range.
    const std::size_t n = std::min(image_ids.size(), film_types.size());
    std::vector<catalog::GuessedFilmType> guesses;
    guesses.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The film type is sent as the engine's text for it, so the bridge's enum values do not
        // reach the catalogue.
        guesses.push_back({image_ids[i], std::string(settings::film_type_text(convert::to_engine(film_types[i])))});
    }
    return done(c.set_guessed_film_types(guesses));
}

Result<std::vector<HistoryEntry>> history(catalog::Catalog& c, const std::string& image_id) {
    return each(c.history(image_id), convert::history_entry);
}

Result<void> name_version(catalog::Catalog& c, const std::string& history_id, const std::optional<std::string>& name) {
    // The id here is that of a history entry, not of an image, and an absent name is passed on as
    // absent.
    return done(c.name_version(history_id, view_of(name)));
}

}  // namespace corvel_engine::ffi::catalog_methods
