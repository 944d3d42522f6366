// The catalogue: one SQLite database file holding the user's rolls, images,
// saved settings and their history, version names, tags, projects, smart
// folders, presets and flat-field calibrations.
//
// A `Catalog` owns the file's one connection behind a mutex. Every operation
// takes the connection with `lock()` and keeps it for its whole work (only
// backups, content fingerprinting and reconciling a roll folder take it more
// than once, so that slow file work runs without it). Operations that change several rows run them
// in one `Transaction`, which rolls back unless it is committed; and a
// connection is never handed to the next caller inside a transaction.
//
// Opening brings any file to the current layout. A file written by a newer
// version, or one whose format number can't be read, is refused before a
// single byte of it is written. An older file is copied into "Backups"
// beside it before anything in it changes; when that copy can't be made the
// file is not upgraded and opening fails.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/error.hpp"
#include "catalog/roll_locks.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog {

// Records of the operations below, each defined in the header of its module.
struct RollRecord;     // rolls.hpp
struct ImageRecord;    // images.hpp
struct ImportedEdits;  // reconcile.hpp
struct ImageRename;    // renames.hpp
struct HistoryEntry;   // saves.hpp
struct GuessedFilmType;
enum class EditMark : std::uint8_t;
struct TagCount;  // tags.hpp
struct ImageTags;
struct FoundImage;         // found_image.hpp
struct LibraryImage;       // search.hpp
struct ProjectRecord;      // projects.hpp
struct PresetRecord;       // presets.hpp
struct SmartFolderRecord;  // smart_folders.hpp
struct CalibrationRecord;  // calibrations.hpp
struct CalibrationList;
namespace folder_index {
class FolderIndex;  // folder_index.hpp
}

// The edits imported from a legacy sidecar for a file name, if any.
using ImportedEditsLookup = std::function<std::optional<ImportedEdits>(std::string_view file_name)>;

// The full name of the film stock a roll folder's name refers to, if any.
// Called while the catalogue is locked: it must not call the catalogue.
using StockNamer = std::function<std::optional<std::string>(std::string_view folder_name)>;

class Catalog {
public:
    // Exclusive use of the connection for as long as it lives. When it goes,
    // any transaction still open on the connection is rolled back.
    class Connection {
    public:
        Database& database() { return *db_; }
        Connection(Connection&& other) noexcept;
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        Connection& operator=(Connection&&) = delete;
        ~Connection();

    private:
        friend class Catalog;
        Connection(std::mutex& mutex, Database& db) : lock_(mutex), db_(&db) {}
        // The connection the calling thread already holds for a kept change.
        explicit Connection(Database& db) : db_(&db) {}
        std::unique_lock<std::mutex> lock_;
        Database* db_;
    };

    // Opens the catalogue at `path`, creating it and its parent folders when
    // missing. `device` names this computer; writes stamp it into the rows
    // they change. A catalogue another program keeps to itself is told at
    // once; one that a copy of this program holds (most likely one that is
    // quitting and about to let go) is waited for, at most
    // `own_program_wait`.
    static std::expected<Catalog, Error> open(const std::filesystem::path& path, std::string_view device,
                                              std::chrono::milliseconds own_program_wait = lock_wait);

    // The format number of the catalogue at `path` when it is newer than this
    // version reads; nothing for a missing, unreadable or non-catalogue file,
    // a format this version reads, or a format value that is not a whole
    // number. Never writes to the file.
    static std::optional<std::int64_t> newer_schema(const std::filesystem::path& path);

    // Folds the write-ahead log into the catalogue file and empties it, so
    // that the file alone holds every committed change.
    std::expected<void, Error> checkpoint();
    // Closes the connection now, also while work in other threads holds
    // this object: a statement running there is interrupted, and every
    // later operation fails. The log is folded in and goes with it.
    void close();

    // Writes a backup "catalog-<now>.sqlite" into `folder` and then prunes the
    // folder's backups to `keep` (never the one just written). Returns the
    // new backup's path.
    std::expected<std::filesystem::path, Error> backup(const std::filesystem::path& folder, std::uint32_t keep);

    // The newest backup time in `folder` not later than now, or nothing.
    static std::optional<std::int64_t> last_backup(const std::filesystem::path& folder);

    Connection lock();

    // Changes kept outside the catalogue while another program held it, to
    // go in later exactly once. The catalogue's identity (made when it is
    // first opened, kept by its backups) tells which catalogue a kept change
    // was made to; each kept change has a random id of its own, recorded in
    // the catalogue in the same transaction as the change itself.
    std::expected<std::string, Error> identity();
    // Starts writing the kept change `change_id`: false (nothing started)
    // when it is already in, or when `legacy_sequence` (the number an older
    // build gave the change; 0 for none) is recorded. Otherwise the
    // catalogue's write lock is taken and the calling thread has the
    // connection to itself, its operations joining one transaction, until
    // `end_kept_change`, which records the id with the change when `keep`,
    // or leaves out the whole change.
    std::expected<bool, Error> begin_kept_change(std::string_view change_id, std::uint64_t legacy_sequence);
    std::expected<void, Error> end_kept_change(bool keep);
    // Those of `image_ids` that no image has.
    std::expected<std::vector<std::string>, Error> absent_images(std::span<const std::string> image_ids);

    // Exclusive use of one roll for work that must not overlap with other
    // work on it but releases the connection between its steps. Take it
    // before the connection, never while holding it.
    RollLocks::Guard lock_roll(std::string_view roll_id);

    // Rolls (rolls.hpp). Operations by id do not check that the roll exists.
    // Registers the folder as a roll, or re-opens the roll that has it: moves
    // its opened time and stores the bookmark when one is given.
    std::expected<RollRecord, Error> open_roll(std::string_view folder_path,
                                               std::optional<std::span<const std::byte>> bookmark);
    // Moves the opened time of the roll `id` to now, as opening its folder
    // does, whatever its folder path; an unknown id adds no roll.
    std::expected<void, Error> mark_roll_opened(std::string_view id);
    // Every roll, most recently opened first.
    std::expected<std::vector<RollRecord>, Error> rolls();
    // Title and stock trimmed; absent or all-blank clears them.
    std::expected<void, Error> rename_roll(std::string_view id, std::optional<std::string_view> title,
                                           std::optional<std::string_view> stock);
    // A folder path another roll has is refused by the database.
    std::expected<void, Error> relocate_roll(std::string_view id, std::string_view folder_path,
                                             std::optional<std::span<const std::byte>> bookmark);
    std::expected<void, Error> set_roll_details(std::string_view id, std::optional<std::string_view> details_json);
    // The roll and everything that hangs from it; no file is touched.
    std::expected<void, Error> remove_roll(std::string_view id);

    // A roll's images and reconciling its folder (images.hpp, reconcile.hpp).
    // Every image row of the roll, missing and set-aside ones included, in
    // byte order of file names.
    std::expected<std::vector<ImageRecord>, Error> roll_images(std::string_view roll_id);
    // Reconciles the listing of the roll folder with the roll's images; one
    // record per distinct listed name, in listing order.
    std::expected<std::vector<ImageRecord>, Error> sync_images(std::string_view roll_id,
                                                               std::span<const std::string> files,
                                                               const ImportedEditsLookup& imported);

    // Content fingerprints (fingerprint.hpp): fills in what is missing, for
    // one roll or all; how many images were recorded.
    std::expected<std::uint64_t, Error> fill_content_hashes(std::optional<std::string_view> roll_id);

    // Renamed files (renames.hpp), all or nothing.
    std::expected<void, Error> rename_images(std::span<const ImageRename> renames);

    // Saves, history, version names and notes (saves.hpp).
    // Stores a frame's settings, rating and label with a history row, in one
    // transaction; `mark` says what the save does to the edited state.
    std::expected<void, Error> save_image_marked(std::string_view image_id,
                                                 std::optional<std::string_view> settings_json, std::int32_t rating,
                                                 std::optional<std::string_view> label, EditMark mark);
    // `save_image_marked` with `EditMark::Keep`.
    std::expected<void, Error> save_image(std::string_view image_id, std::optional<std::string_view> settings_json,
                                          std::int32_t rating, std::optional<std::string_view> label);
    // The image's saves, newest first.
    std::expected<std::vector<HistoryEntry>, Error> history(std::string_view image_id);
    // Trimmed; absent or all-blank removes the name.
    std::expected<void, Error> name_version(std::string_view history_id, std::optional<std::string_view> name);
    // Trimmed; absent or all-blank clears the notes.
    std::expected<void, Error> set_image_notes(std::string_view image_id, std::optional<std::string_view> notes);
    // Local facts: writes only the values that differ and stamps nothing.
    std::expected<void, Error> set_guessed_film_types(std::span<const GuessedFilmType> types);

    // Tags (tags.hpp). Names are trimmed; ASCII case does not tell tags apart.
    std::expected<std::vector<TagCount>, Error> tags();
    std::expected<void, Error> add_tags(std::span<const std::string> image_ids, std::span<const std::string> names);
    // Also sweeps away every tag that no image carries any more.
    std::expected<void, Error> remove_tags(std::span<const std::string> image_ids, std::span<const std::string> names);
    // Merges into a tag that already has the new name.
    std::expected<void, Error> rename_tag(std::string_view old_name, std::string_view new_name);
    std::expected<void, Error> delete_tag(std::string_view name);
    std::expected<std::vector<ImageTags>, Error> roll_tags(std::string_view roll_id);
    std::expected<std::vector<ImageTags>, Error> tags_for_images(std::span<const std::string> image_ids);

    // Library search and listings (search.hpp). Images marked missing are
    // never part of a result.
    std::expected<std::vector<FoundImage>, Error> find_images(std::string_view query, std::size_t limit,
                                                              const StockNamer& stock_namer);
    std::expected<std::vector<FoundImage>, Error> find_tagged(std::string_view tag, std::size_t limit);
    std::expected<std::vector<LibraryImage>, Error> library_images();
    std::expected<std::vector<std::string>, Error> mixed_rolls();

    // Folder search (folder_search.cpp). Every image whose roll folder is
    // `folder` or lies below it, missing ones included, by folder and name.
    std::expected<std::vector<FoundImage>, Error> images_under(std::string_view folder);
    // The photos under `root` that library search finds, joined with the
    // scan files the folder index finds there, one per composed (folder,
    // name); by folder then name as bytes, at most `limit`. Never holds the
    // catalogue and the index locked together.
    std::expected<std::vector<FoundImage>, Error> find_in_folder(folder_index::FolderIndex& index,
                                                                 std::string_view root, std::string_view query,
                                                                 std::size_t limit, const StockNamer& stock_namer);

    // Projects (projects.hpp).
    std::expected<std::vector<ProjectRecord>, Error> projects();
    std::expected<ProjectRecord, Error> create_project(std::string_view name);
    std::expected<void, Error> rename_project(std::string_view id, std::string_view name);
    std::expected<void, Error> remove_project(std::string_view id);
    std::expected<void, Error> add_to_project(std::string_view project_id, std::span<const std::string> image_ids);
    std::expected<void, Error> remove_from_project(std::string_view project_id, std::span<const std::string> image_ids);
    std::expected<std::vector<FoundImage>, Error> project_images(std::string_view project_id);

    // Presets (presets.hpp), smart folders (smart_folders.hpp) and
    // calibrations (calibrations.hpp).
    std::expected<std::vector<PresetRecord>, Error> presets();
    std::expected<void, Error> save_preset(std::string_view id, std::string_view name, std::string_view data);
    std::expected<void, Error> remove_preset(std::string_view id);
    std::expected<std::vector<SmartFolderRecord>, Error> smart_folders();
    std::expected<void, Error> save_smart_folder(std::string_view id, std::string_view name, std::string_view rule);
    std::expected<void, Error> remove_smart_folder(std::string_view id);
    // Every readable calibration, oldest first, and a sentence for each row
    // that could not be read.
    std::expected<CalibrationList, Error> calibrations();
    // All or nothing: the new row, read back.
    std::expected<CalibrationRecord, Error> add_calibration(std::string_view kind, std::string_view name,
                                                            std::optional<std::string_view> camera,
                                                            std::optional<std::string_view> source_file,
                                                            std::span<const std::byte> data);
    std::expected<void, Error> rename_calibration(std::string_view id, std::string_view name);
    std::expected<void, Error> remove_calibration(std::string_view id);

    const std::filesystem::path& path() const;
    const std::string& device() const;

    Catalog(Catalog&&) noexcept;
    Catalog& operator=(Catalog&&) noexcept;
    ~Catalog();

private:
    struct State;
    explicit Catalog(std::unique_ptr<State> state);
    // A failure because another connection held a lock the operation needed
    // says who holds it, in the words opening uses; any other is returned as
    // it is.
    Error naming_holder(Error failure) const;
    std::unique_ptr<State> state_;
};

}  // namespace corvel_engine::catalog
