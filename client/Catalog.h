// The catalogue as the application holds it: the engine's one database of
// rolls, images with their settings history and version names, tags,
// projects, develop presets, flat-field calibrations and smart folders.
//
// A `Catalog` holds nothing but its engine handle. Every operation is one
// synchronous engine call in throwing mode: a failure the catalogue reports
// is thrown as `CorvelError` (kind `Catalog`, a sentence beginning
// "catalog: "; `addFlatField` also `Decode` and `Calibration`), a broken
// call as `BridgeInternalError`. The object stays usable after a throw. The
// engine runs the operations of one catalogue one at a time, so any thread
// may call; slow ones (backups, fingerprints, syncing a large roll) belong
// off the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/EngineObject.h"
#include "client/Errors.h"
#include "client/records/Basics.h"
#include "client/records/Catalog.h"
#include "client/records/Looks.h"

namespace CorvelCore {

class FolderIndex;

class Catalog : public EngineObject<ObjectKind::Catalog> {
  public:
    using EngineObject::EngineObject;

    // Opens the catalogue file at `path`, creating it (and its folder) when
    // missing, and makes its flat-field calibrations available to scans.
    // `device` names this computer in every change written. Throws `Catalog`
    // when the file cannot be opened, read or upgraded, or was written by a
    // newer catalogue format.
    static Catalog open(std::string_view path, std::string_view device);

    // A calibration made from the blank shot at `path` (a camera RAW file),
    // stored under `name` (a blank name gets the engine's default) and
    // available to scans at once.
    Calibration addFlatField(std::string_view path, std::string_view name) const;
    // Every named tag on every listed image, creating missing tags; one
    // transaction.
    void addTags(const std::vector<std::string>& imageIds, const std::vector<std::string>& names) const;
    // Appends the images after the project's last one; images already in it
    // keep their place.
    void addToProject(std::string_view projectId, const std::vector<std::string>& imageIds) const;
    // A complete copy of the catalogue in `dir`, pruning older copies there
    // to `keep`, unless the newest copy not dated in the future is younger
    // than `minAgeHours` (0 always writes). The new file's path, or absent.
    std::optional<std::string> backupIfDue(std::string_view dir, std::uint32_t keep,
                                           std::uint32_t minAgeHours) const;
    // Writes the pending write-ahead log into the catalogue file.
    void checkpoint() const;
    // Closes the catalogue now, also while work elsewhere holds this object:
    // a statement running there is interrupted, and every later call fails.
    // Its log is folded in and goes with the connection.
    void close() const;

    // Changes kept outside the catalogue while another program held it: the
    // catalogue's identity (made when first opened, kept by its backups),
    // and the writing of one kept change by its random id. `beginKeptChange`
    // is false when the change is in already (its id recorded, or the number
    // an older build gave it, `legacySequence`, when not 0); otherwise the
    // calling thread has the catalogue to itself, its calls forming one
    // transaction, until `endKeptChange` records the id with the change
    // (`keep`) or leaves the whole change out.
    std::string identity() const;
    bool beginKeptChange(std::string_view changeId, std::uint64_t legacySequence) const;
    void endKeptChange(bool keep) const;
    // Those of `imageIds` that no image has.
    std::vector<std::string> absentImages(const std::vector<std::string>& imageIds) const;
    // A new empty project, with image count 0.
    ProjectRecord createProject(std::string_view name) const;
    // The tag leaves every image that carried it.
    void deleteTag(std::string_view name) const;
    // Reads the content fingerprints images were added without, for one
    // roll or (absent) every roll, skipping missing files; how many were
    // read. Slow on network drives.
    std::uint32_t fillContentHashes(const std::optional<std::string>& rollId) const;
    // The library search: every word of `query`, folded, in the image's or
    // its roll's names, details, tags or notes; newest rolls first.
    std::vector<FoundImage> findImages(std::string_view query, std::uint32_t limit) const;
    // Scan files under `root`, from the folder index and the catalogue, each
    // once; files the catalogue does not hold have empty ids. By folder, then
    // file name.
    std::vector<FoundImage> findInFolder(const FolderIndex& index, std::string_view root, std::string_view query,
                                         std::uint32_t limit) const;
    // Every calibration, oldest first; listing makes each available to scans.
    std::vector<Calibration> flatFields() const;
    // The image's saved versions, newest first.
    std::vector<HistoryEntry> history(std::string_view imageId) const;
    // Marks the roll `id` as opened now, whatever its folder path; an
    // unknown id adds no roll.
    void markRollOpened(std::string_view id) const;
    // Names a saved version; absent or blank removes its name.
    void nameVersion(std::string_view historyId, const std::optional<std::string>& name) const;
    // The roll of `folderPath`, added when new and marked as opened now. A
    // bookmark replaces the stored one; absent keeps it.
    RollRecord openRoll(std::string_view folderPath, const std::optional<Bytes>& bookmark) const;
    // The develop presets by name, case ignored; unreadable ones left out.
    std::vector<Preset> presets() const;
    // The project's images in the order they were added.
    std::vector<FoundImage> projectImages(std::string_view projectId) const;
    // Every project by name, case ignored, with its image count.
    std::vector<ProjectRecord> projects() const;
    // Points the roll at its moved folder; absent keeps the stored bookmark.
    void relocateRoll(std::string_view id, std::string_view folderPath, const std::optional<Bytes>& bookmark) const;
    // Frames that name the calibration convert without it afterwards.
    void removeCalibration(std::string_view id) const;
    void removeFromProject(std::string_view projectId, const std::vector<std::string>& imageIds) const;
    void removePreset(std::string_view id) const;
    // The project goes; its images and their edits stay.
    void removeProject(std::string_view id) const;
    // The roll goes with its images, edits, history and links; the files on
    // disk stay.
    void removeRoll(std::string_view id) const;
    // Takes the tags off the images, then deletes tags no image carries.
    void removeTags(const std::vector<std::string>& imageIds, const std::vector<std::string>& names) const;
    void renameCalibration(std::string_view id, std::string_view name) const;
    // New file names after the files were renamed on disk; all or nothing
    // (a name that is not a plain file name, or is taken in the roll,
    // changes nothing and throws).
    void renameImages(const std::vector<ImageRename>& renames) const;
    void renameProject(std::string_view id, std::string_view name) const;
    // The user's title and film stock; absent takes them from the folder
    // name again.
    void renameRoll(std::string_view id, const std::optional<std::string>& title,
                    const std::optional<std::string>& stock) const;
    // Renames the tag everywhere, merging it into a tag that already has the
    // new name (case ignored).
    void renameTag(std::string_view oldName, std::string_view newName) const;
    // Every image of the roll by file name, also while its folder is offline.
    std::vector<ImageRecord> rollImages(std::string_view rollId) const;
    // The tags of the roll's tagged images.
    std::vector<ImageTags> rollTags(std::string_view rollId) const;
    // Every roll, most recently opened first.
    std::vector<RollRecord> rolls() const;
    // Stores settings, rating and label and adds the saved state to the
    // image's history, in one transaction; `edited` moves its edited mark.
    void saveImage(std::string_view id, const std::optional<std::string>& settingsJson, std::int32_t rating,
                   const std::optional<std::string>& label, EditMark edited) const;
    // Adds the preset, or replaces the one with its id.
    void savePreset(const Preset& preset) const;
    // The film types guessed for images without saved settings, paired by
    // position up to the shorter list.
    void setGuessedFilmTypes(const std::vector<std::string>& imageIds, const std::vector<FilmType>& filmTypes) const;
    // Blank notes clear them.
    void setImageNotes(std::string_view id, const std::optional<std::string>& notes) const;
    // The roll-details JSON, stored as given; absent clears it.
    void setRollDetails(std::string_view id, const std::optional<std::string>& detailsJson) const;
    // Reconciles the folder's file names with the catalogue: the roll's
    // images in the order of `files`, renamed files recognised by their
    // fingerprints, new files added (taking their `imported` edits).
    std::vector<ImageRecord> syncImages(std::string_view rollId, const std::vector<std::string>& files,
                                        const std::vector<ImportedEdits>& imported) const;
    // Every tag in use by name, case ignored, with its image count.
    std::vector<TagCount> tags() const;
    std::vector<ImageTags> tagsForImages(const std::vector<std::string>& imageIds) const;

    // The images carrying exactly this tag, newest rolls first.
    std::vector<FoundImage> findTaggedImages(std::string_view tag, std::uint32_t limit) const;
    // Rolls whose images are of several film types, none on more than half.
    std::vector<std::string> mixedRollIds() const;
    void removeSmartFolder(std::string_view id) const;
    // Adds the smart folder, or replaces the one with its id.
    void saveSmartFolder(const SmartFolder& folder) const;
    // How many images each rule matches, in the order of `rules`, from one
    // pass over the library.
    std::vector<std::uint32_t> smartCounts(const std::vector<SmartRule>& rules) const;
    // The user's smart folders by name, case ignored (not the built-in ones).
    std::vector<SmartFolder> smartFolders() const;
    // The images matching the rule, newest rolls first.
    std::vector<FoundImage> smartImages(const SmartRule& rule, std::uint32_t limit) const;
};

}  // namespace CorvelCore
