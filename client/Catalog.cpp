/*
 * Forwards catalogue operations to the engine, one call per member. Except for `open`, each member
 * expands `CATALOG_CALL`, which derives the interface entry and the C entry point from a single
 * name and hands both to `callMethod` with this object and the arguments in order. `open` has to
 * run first, because it makes the object whose handle the others pass along. No results are cached
 * here, so the state that calls share lives in the engine, and `beginKeptChange` and
 * `endKeptChange` work as a pair around other calls.
 */
#include "client/Catalog.h"

#include "client/Call.h"
#include "client/FolderIndex.h"

namespace CorvelCore {

namespace {

namespace iface = corvel_engine::ffi::interface;

// The result is a template argument of `callMethod`, so the lookup has to finish during
// compilation; without `constexpr` the macro below would not compile.
constexpr std::size_t operation(std::string_view name) { return iface::method(iface::Object::Catalog, name); }

}  // namespace

// One operation: its interface entry and its entry point named once.
#define CATALOG_CALL(Result, name, ...) \
    callMethod<operation(#name), Result>(*this, &corvel_ffi_fn_method_catalog_##name __VA_OPT__(, ) __VA_ARGS__)

// No object exists yet, so the macro, which passes `*this`, cannot serve here; the constructor
// entry and its entry point are paired by hand and must be changed together.
Catalog Catalog::open(std::string_view path, std::string_view device) {
    return call<iface::constructor(iface::Object::Catalog), Catalog>(&corvel_ffi_fn_constructor_catalog_open, path,
                                                                     device);
}

// Here the macro turns `add_flat_field` into `operation("add_flat_field")` and
// `&corvel_ffi_fn_method_catalog_add_flat_field`, then appends `path` and `name`.
Calibration Catalog::addFlatField(std::string_view path, std::string_view name) const {
    return CATALOG_CALL(Calibration, add_flat_field, path, name);
}

// The lists are crossed, not paired: 3 images and 2 names ask for 6 taggings.
void Catalog::addTags(const std::vector<std::string>& imageIds, const std::vector<std::string>& names) const {
    CATALOG_CALL(void, add_tags, imageIds, names);
}

void Catalog::addToProject(std::string_view projectId, const std::vector<std::string>& imageIds) const {
    CATALOG_CALL(void, add_to_project, projectId, imageIds);
}

// `keep` and `minAgeHours` share a type, so swapping them still compiles. With `minAgeHours` 24
// and a newest copy 10 hours old, nothing is written and the result is absent.
std::optional<std::string> Catalog::backupIfDue(std::string_view dir, std::uint32_t keep,
                                                std::uint32_t minAgeHours) const {
    return CATALOG_CALL(std::optional<std::string>, backup_if_due, dir, keep, minAgeHours);
}

// With no arguments `__VA_OPT__` also drops the comma, which would otherwise be left dangling
// before the closing parenthesis.
void Catalog::checkpoint() const { CATALOG_CALL(void, checkpoint); }

void Catalog::close() const { CATALOG_CALL(void, close); }

std::string Catalog::identity() const { return CATALOG_CALL(std::string, identity); }

// After true, the same thread must reach `endKeptChange` on every path, including when a call in
// between throws, or the transaction stays open and other threads stay shut out. After false there
// is nothing to end.
bool Catalog::beginKeptChange(std::string_view changeId, std::uint64_t legacySequence) const {
    return CATALOG_CALL(bool, begin_kept_change, changeId, legacySequence);
}

// With `keep` false the id is not recorded either, so the same change can be begun again later.
void Catalog::endKeptChange(bool keep) const { CATALOG_CALL(void, end_kept_change, keep); }

std::vector<std::string> Catalog::absentImages(const std::vector<std::string>& imageIds) const {
    return CATALOG_CALL(std::vector<std::string>, absent_images, imageIds);
}

ProjectRecord Catalog::createProject(std::string_view name) const {
    return CATALOG_CALL(ProjectRecord, create_project, name);
}

void Catalog::deleteTag(std::string_view name) const { CATALOG_CALL(void, delete_tag, name); }

// An absent `rollId` widens the work to the whole library, so a caller that merely lacks an id
// must not pass it on.
std::uint32_t Catalog::fillContentHashes(const std::optional<std::string>& rollId) const {
    return CATALOG_CALL(std::uint32_t, fill_content_hashes, rollId);
}

std::vector<FoundImage> Catalog::findImages(std::string_view query, std::uint32_t limit) const {
    return CATALOG_CALL(std::vector<FoundImage>, find_images, query, limit);
}

// The index is itself an engine object passed as an argument; the header only declares
// `FolderIndex`, so this file includes its full definition for the call.
std::vector<FoundImage> Catalog::findInFolder(const FolderIndex& index, std::string_view root,
                                              std::string_view query, std::uint32_t limit) const {
    return CATALOG_CALL(std::vector<FoundImage>, find_in_folder, index, root, query, limit);
}

std::vector<Calibration> Catalog::flatFields() const { return CATALOG_CALL(std::vector<Calibration>, flat_fields); }

std::vector<HistoryEntry> Catalog::history(std::string_view imageId) const {
    return CATALOG_CALL(std::vector<HistoryEntry>, history, imageId);
}

void Catalog::markRollOpened(std::string_view id) const { CATALOG_CALL(void, mark_roll_opened, id); }

void Catalog::nameVersion(std::string_view historyId, const std::optional<std::string>& name) const {
    CATALOG_CALL(void, name_version, historyId, name);
}

// More than a lookup: marking the roll as opened moves it to the front of `rolls()`.
RollRecord Catalog::openRoll(std::string_view folderPath, const std::optional<Bytes>& bookmark) const {
    return CATALOG_CALL(RollRecord, open_roll, folderPath, bookmark);
}

std::vector<Preset> Catalog::presets() const { return CATALOG_CALL(std::vector<Preset>, presets); }

std::vector<FoundImage> Catalog::projectImages(std::string_view projectId) const {
    return CATALOG_CALL(std::vector<FoundImage>, project_images, projectId);
}

std::vector<ProjectRecord> Catalog::projects() const { return CATALOG_CALL(std::vector<ProjectRecord>, projects); }

void Catalog::relocateRoll(std::string_view id, std::string_view folderPath,
                           const std::optional<Bytes>& bookmark) const {
    CATALOG_CALL(void, relocate_roll, id, folderPath, bookmark);
}

void Catalog::removeCalibration(std::string_view id) const { CATALOG_CALL(void, remove_calibration, id); }

void Catalog::removeFromProject(std::string_view projectId, const std::vector<std::string>& imageIds) const {
    CATALOG_CALL(void, remove_from_project, projectId, imageIds);
}

void Catalog::removePreset(std::string_view id) const { CATALOG_CALL(void, remove_preset, id); }

void Catalog::removeProject(std::string_view id) const { CATALOG_CALL(void, remove_project, id); }

void Catalog::removeRoll(std::string_view id) const { CATALOG_CALL(void, remove_roll, id); }

// Unlike `deleteTag`, this touches only the listed images. For a tag on images A, B and C,
// removing it from A and B keeps the tag; removing it from C as well deletes it.
void Catalog::removeTags(const std::vector<std::string>& imageIds, const std::vector<std::string>& names) const {
    CATALOG_CALL(void, remove_tags, imageIds, names);
}

void Catalog::renameCalibration(std::string_view id, std::string_view name) const {
    CATALOG_CALL(void, rename_calibration, id, name);
}

// The disk is renamed first, so after a throw the files carry new names while the catalogue still
// holds the old ones; the caller has to reconcile the two.
void Catalog::renameImages(const std::vector<ImageRename>& renames) const {
    CATALOG_CALL(void, rename_images, renames);
}

void Catalog::renameProject(std::string_view id, std::string_view name) const {
    CATALOG_CALL(void, rename_project, id, name);
}

// Both values are written each time, and absent means reset, not unchanged. To change only the
// title, pass the current stock along with it.
void Catalog::renameRoll(std::string_view id, const std::optional<std::string>& title,
                         const std::optional<std::string>& stock) const {
    CATALOG_CALL(void, rename_roll, id, title, stock);
}

// A merge cannot be undone by renaming back: if "sea" is on 3 images and "coast" on 2 others,
// renaming "sea" to "coast" leaves one tag on 5, with no trace of which had which.
void Catalog::renameTag(std::string_view oldName, std::string_view newName) const {
    CATALOG_CALL(void, rename_tag, oldName, newName);
}

std::vector<ImageRecord> Catalog::rollImages(std::string_view rollId) const {
    return CATALOG_CALL(std::vector<ImageRecord>, roll_images, rollId);
}

std::vector<ImageTags> Catalog::rollTags(std::string_view rollId) const {
    return CATALOG_CALL(std::vector<ImageTags>, roll_tags, rollId);
}

std::vector<RollRecord> Catalog::rolls() const { return CATALOG_CALL(std::vector<RollRecord>, rolls); }

void Catalog::saveImage(std::string_view id, const std::optional<std::string>& settingsJson, std::int32_t rating,
                        const std::optional<std::string>& label, EditMark edited) const {
    CATALOG_CALL(void, save_image, id, settingsJson, rating, label, edited);
}

void Catalog::savePreset(const Preset& preset) const { CATALOG_CALL(void, save_preset, preset); }

// Position alone ties an id to its type, so both lists must be built in the same order. With 5 ids
// and 3 types, the last 2 images are passed over without an error.
void Catalog::setGuessedFilmTypes(const std::vector<std::string>& imageIds,
                                  const std::vector<FilmType>& filmTypes) const {
    CATALOG_CALL(void, set_guessed_film_types, imageIds, filmTypes);
}

void Catalog::setImageNotes(std::string_view id, const std::optional<std::string>& notes) const {
    CATALOG_CALL(void, set_image_notes, id, notes);
}

void Catalog::setRollDetails(std::string_view id, const std::optional<std::string>& detailsJson) const {
    CATALOG_CALL(void, set_roll_details, id, detailsJson);
}

// The result follows `files`, whereas `rollImages` sorts by file name, so the two lists cannot be
// matched by position.
std::vector<ImageRecord> Catalog::syncImages(std::string_view rollId, const std::vector<std::string>& files,
                                             const std::vector<ImportedEdits>& imported) const {
    return CATALOG_CALL(std::vector<ImageRecord>, sync_images, rollId, files, imported);
}

std::vector<TagCount> Catalog::tags() const { return CATALOG_CALL(std::vector<TagCount>, tags); }

std::vector<ImageTags> Catalog::tagsForImages(const std::vector<std::string>& imageIds) const {
    return CATALOG_CALL(std::vector<ImageTags>, tags_for_images, imageIds);
}

std::vector<FoundImage> Catalog::findTaggedImages(std::string_view tag, std::uint32_t limit) const {
    return CATALOG_CALL(std::vector<FoundImage>, find_tagged_images, tag, limit);
}

// Exactly half still counts as mixed: 5 and 5 of 10 images qualify, 6 and 4 do not.
std::vector<std::string> Catalog::mixedRollIds() const {
    return CATALOG_CALL(std::vector<std::string>, mixed_roll_ids);
}

void Catalog::removeSmartFolder(std::string_view id) const { CATALOG_CALL(void, remove_smart_folder, id); }

void Catalog::saveSmartFolder(const SmartFolder& folder) const { CATALOG_CALL(void, save_smart_folder, folder); }

// Element i of the result belongs to `rules[i]`. These counts take no limit, so they can exceed
// the number of images `smartImages` returns for the same rule.
std::vector<std::uint32_t> Catalog::smartCounts(const std::vector<SmartRule>& rules) const {
    return CATALOG_CALL(std::vector<std::uint32_t>, smart_counts, rules);
}

std::vector<SmartFolder> Catalog::smartFolders() const {
    return CATALOG_CALL(std::vector<SmartFolder>, smart_folders);
}

std::vector<FoundImage> Catalog::smartImages(const SmartRule& rule, std::uint32_t limit) const {
    return CATALOG_CALL(std::vector<FoundImage>, smart_images, rule, limit);
}

#undef CATALOG_CALL

}  // namespace CorvelCore
