// One catalogue change that may have to wait: what it writes, in a form
// that outlives the process. A change that another program's lock keeps out
// of the catalogue waits as one of these in memory and in the file of kept
// changes beside the catalogue (KeptChanges.h), and goes in later as it
// was made.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "client/Catalog.h"

namespace Library {

struct KeptChange {
    enum class Kind {
        image,             // a frame's settings, rating, label and mark: `saveImage`
        notes,             // `setImageNotes`
        addTags,           // `addTags` of `names` to the images `ids`
        removeTags,        // `removeTags`
        renameTag,         // `renameTag` of `names[0]` to `names[1]`
        deleteTag,         // `deleteTag` of `names[0]`
        nameVersion,       // `nameVersion` of the history entry `ids[0]`
        guessedFilmTypes,  // `setGuessedFilmTypes` of `ids` to `filmTypes`
        renameRoll,        // `renameRoll` of `ids[0]`: title `text`, stock `other`
        rollDetails,       // `setRollDetails` of `ids[0]` to `text`
        addToProject,      // `addToProject` of the images `ids` to the project `other`
        removeFromProject, // `removeFromProject` of the images `ids` from the project `other`
        renameProject,     // `renameProject` of `ids[0]` to `text`
        removeProject,     // `removeProject` of `ids[0]`
        removeRoll,        // `removeRoll` of `ids[0]`
        renameCalibration, // `renameCalibration` of `ids[0]` to `text`
        removeCalibration, // `removeCalibration` of `ids[0]`
        removePreset,      // `removePreset` of `ids[0]`
        removeSmartFolder, // `removeSmartFolder` of `ids[0]`
    };

    Kind kind = Kind::image;
    // Its own random id (a UUID), given when it starts to wait and recorded
    // in the catalogue with the change, so that it goes in once whatever
    // happens to the file meanwhile; empty for a change not kept.
    std::string id;
    // The identity of the catalogue it was made to; empty when that
    // catalogue couldn't be read when the change was made (it is then
    // the one at the catalogue's place).
    std::string catalog;
    // The number an older build gave the change in place of an id (0 for
    // none): recorded by that build, it says that the change is in.
    std::uint64_t legacySequence = 0;
    // The change in words, as it reads after "Couldn't ".
    QString what;
    // An image save's file name, for the sentences about it.
    QString fileName;
    std::vector<std::string> ids;
    // The images that have no catalogue id yet (a scan that arrived, or a
    // folder first opened, while another program held the catalogue), by
    // their files' paths: they get their ids before the change goes in.
    // Renames and moves made by Orvane carry the paths along.
    std::vector<std::string> files;
    // For each of `files`, its content fingerprint when the change was kept
    // (empty when it couldn't be read): a path that names another scan by
    // the time the change goes in is never written to.
    std::vector<std::string> fingerprints;
    std::vector<std::string> names;
    std::optional<std::string> text;
    std::optional<std::string> other;
    int rating = 0;
    CorvelCore::EditMark mark = CorvelCore::EditMark::keep;
    std::vector<CorvelCore::FilmType> filmTypes;

    bool operator==(const KeptChange&) const = default;
};

// A change of `kind` named `what` (as it reads after "Couldn't ") of `ids`,
// with its `text` and `other`.
KeptChange keptChange(KeptChange::Kind kind, QString what, std::vector<std::string> ids,
                      std::optional<std::string> text = std::nullopt, std::optional<std::string> other = std::nullopt);

// A change that can't go into this catalogue: what it was made to is not
// in it (a catalogue restored from a backup, or replaced).
struct NotApplicable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Applied { written, alreadyIn };

// Writes the change; a kept one (with its id) together with that id, and
// not again once it is in. Throws `NotApplicable`, or what the catalogue
// throws. Its `files` must have become `ids` first; an image save whose
// scan was named by its file writes, for what it left as it was found
// (settings never read, no rating, no label), what the catalogue holds.
Applied apply(const CorvelCore::Catalog& catalog, const KeptChange& change, bool namedByFile = false);

// A new random id for a kept change.
std::string newChangeID();

// Whether `later` makes `earlier` needless: the same image's save or notes,
// the same roll's name or details, the same version's name.
bool replaces(const KeptChange& later, const KeptChange& earlier);

QJsonObject toJson(const KeptChange& change);
// Absent for an object this version can't read.
std::optional<KeptChange> keptChangeFromJson(const QJsonObject& object);

}  // namespace Library
