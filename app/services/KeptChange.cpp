/*
 * Carries a catalogue change from its description to the catalogue, directly or by way of JSON.
 * `apply` is the entry point: a change without an id is written straight away, while one with an
 * id runs between `beginKeptChange` and `endKeptChange` and first loses the images that are gone.
 * Both ways end in `write`, which picks the catalogue call for the kind. `toJson` and
 * `keptChangeFromJson` store enum values by name through the tables below, and `replaces` tells
 * which waiting changes a newer one covers. The functions keep no state between calls.
 */
#include "app/services/KeptChange.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QJsonArray>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Library {

namespace {

using Kind = KeptChange::Kind;
using CorvelCore::EditMark;
using CorvelCore::FilmType;

// The names the file keeps, in the order of the kinds.
constexpr std::array kindNames{u"image", u"notes", u"addTags", u"removeTags", u"renameTag", u"deleteTag",
                               u"nameVersion", u"guessedFilmTypes", u"renameRoll", u"rollDetails",
                               u"addToProject", u"removeFromProject", u"renameProject", u"removeProject",
                               u"removeRoll", u"renameCalibration", u"removeCalibration", u"removePreset",
                               u"removeSmartFolder"};
// As with the kinds, a name's position is the enum's value: `toJson` indexes these tables with the
// value and `keptChangeFromJson` casts the position back. Reordering an enum without its table
// would change what saved files mean, and rewording a name would make entries that use it
// unreadable.
constexpr std::array markNames{u"keep", u"edited", u"unedited"};
constexpr std::array filmTypeNames{u"colorNegative", u"blackAndWhite", u"slide", u"positive"};

// The position of `name`, compared exactly and with case; absent for a name the table doesn't
// have, which the reader below takes as a reason to refuse the whole object.
template <typename Names>
std::optional<std::size_t> indexOf(const Names& names, const QString& name) {
    for (std::size_t index = 0; index < names.size(); ++index)
        if (name == QString::fromUtf16(names[index]))
            return index;
    return std::nullopt;
}

QJsonArray textsOf(const std::vector<std::string>& texts) {
    QJsonArray array;
    for (const std::string& text : texts)
        array.append(QString::fromStdString(text));
    return array;
}

// A value that is missing or isn't an array gives an empty list. An item that isn't a string
// becomes an empty text instead of being skipped, so that lists paired by position, such as files
// and fingerprints, stay in step.
std::vector<std::string> textsFrom(const QJsonValue& value) {
    std::vector<std::string> texts;
    for (const QJsonValue& item : value.toArray())
        texts.push_back(item.toString().toStdString());
    return texts;
}

// An absent text leaves its key out, while an empty one is written as "". `textFrom` tells the two
// apart by the key's presence, so both survive the trip through the file.
void putText(QJsonObject& object, const QString& key, const std::optional<std::string>& text) {
    if (text)
        object.insert(key, QString::fromStdString(*text));
}

std::optional<std::string> textFrom(const QJsonObject& object, const QString& key) {
    if (!object.contains(key))
        return std::nullopt;
    return object.value(key).toString().toStdString();
}

// Returns a reference into `texts`, or to a static empty string when there is none, so callers may
// use it without checking for an empty list. The list must outlive the reference; a temporary must
// not be passed.
const std::string& first(const std::vector<std::string>& texts) {
    static const std::string none;
    return texts.empty() ? none : texts.front();
}

// The kinds that write to images by their ids.
bool writesImages(Kind kind) {
    switch (kind) {
        case Kind::image:
        case Kind::notes:
        case Kind::addTags:
        case Kind::removeTags:
        case Kind::guessedFilmTypes:
        case Kind::addToProject:
        case Kind::removeFromProject:
            return true;
        default:
            return false;
    }
}

// The change without the images the catalogue doesn't have; refused when
// what it was made to is gone altogether. Without this check an update of a
// gone image would "succeed" while writing nothing.
KeptChange withPresentTargets(const CorvelCore::Catalog& catalog, KeptChange change) {
    if (writesImages(change.kind) && !change.ids.empty()) {
        const std::vector<std::string> missing = catalog.absentImages(change.ids);
        if (missing.size() == change.ids.size())
            throw NotApplicable(change.ids.size() == 1 ? "the photo it was made to isn't in this catalog"
                                                       : "the photos it was made to aren't in this catalog");
        if (!missing.empty()) {
            // Film types are paired with ids by position, so both lists are filtered in the same
            // pass. With ids a, b, c, types 0, 1, 2 and b missing, what remains is a, c with 0, 2.
            std::vector<std::string> present;
            std::vector<FilmType> types;
            for (std::size_t index = 0; index < change.ids.size(); ++index) {
                if (std::ranges::find(missing, change.ids[index]) != missing.end())
                    continue;
                present.push_back(change.ids[index]);
                // For the other kinds that write to images the list of types may be empty or
                // shorter than the ids, hence the bound.
                if (index < change.filmTypes.size())
                    types.push_back(change.filmTypes[index]);
            }
            change.ids = std::move(present);
            if (change.kind == Kind::guessedFilmTypes)
                change.filmTypes = std::move(types);
        }
    }
    // The roll kinds name a single roll, so there is nothing to thin out: either it is in the
    // catalogue or the change is refused.
    if (change.kind == Kind::renameRoll || change.kind == Kind::rollDetails) {
        const std::string& roll = first(change.ids);
        const std::vector<CorvelCore::RollRecord> rolls = catalog.rolls();
        if (std::ranges::none_of(rolls, [&](const CorvelCore::RollRecord& record) { return record.id == roll; }))
            throw NotApplicable("its roll isn't in this catalog");
    }
    return change;
}

// An image save made to a frame whose catalogue state wasn't read (its scan
// had no catalogue id yet): what it left as a new frame has it keeps what
// the catalogue holds, as its newest saved state tells.
KeptChange withCatalogState(const CorvelCore::Catalog& catalog, KeptChange change) {
    if (change.kind != Kind::image || change.ids.empty())
        return change;
    // The front entry is taken as the newest, so this relies on `history` listing the latest state
    // first. An image without history leaves the change as it is.
    const std::vector<CorvelCore::HistoryEntry> saved = catalog.history(change.ids.front());
    if (saved.empty())
        return change;
    const CorvelCore::HistoryEntry& newest = saved.front();
    // Each field is filled on its own, and only when the change left it at its default. A save
    // with its own settings, rating 0 and no label, over a newest state with rating 4 and label
    // "red", writes its settings with rating 4 and "red".
    if (!change.text)
        change.text = newest.settingsJson;
    if (change.rating == 0)
        change.rating = newest.rating;
    if (!change.other)
        change.other = newest.label;
    return change;
}

// Declared ahead because `apply` calls it; the definition is in the second unnamed namespace
// below.
void write(const CorvelCore::Catalog& catalog, const KeptChange& change);

}  // namespace

// Fills only the fields that most kinds share. The id stays empty, so `apply` would write the
// result directly; a caller that keeps the change sets the id, and the names, files, rating, mark
// or film types where the kind needs them.
KeptChange keptChange(KeptChange::Kind kind, QString what, std::vector<std::string> ids, std::optional<std::string> text,
                      std::optional<std::string> other) {
    KeptChange change;
    change.kind = kind;
    change.what = std::move(what);
    change.ids = std::move(ids);
    change.text = std::move(text);
    change.other = std::move(other);
    return change;
}

std::string newChangeID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

Applied apply(const CorvelCore::Catalog& catalog, const KeptChange& change, bool namedByFile) {
    // Without an id there is nothing to record and no repeat to guard against, so neither the
    // begin and end calls nor the check for missing targets take part.
    if (change.id.empty()) {
        write(catalog, namedByFile ? withCatalogState(catalog, change) : change);
        return Applied::written;
    }
    // A false answer means that the change is already in, by its id or its older number. Nothing
    // is written then, and `endKeptChange` isn't called.
    if (!catalog.beginKeptChange(change.id, change.legacySequence))
        return Applied::alreadyIn;
    try {
        // The check runs inside the try, so a `NotApplicable` also ends the begun change. It comes
        // before the catalogue state is filled in, so that the history is read for an image that
        // is still there.
        const KeptChange present = withPresentTargets(catalog, change);
        write(catalog, namedByFile ? withCatalogState(catalog, present) : present);
    } catch (...) {
        try {
            catalog.endKeptChange(false);
        } catch (const std::exception&) {
            // The failure of the change itself is the one to tell.
        }
        // Rethrows the failure that led here, not one caught while ending the change, since that
        // inner handler has already finished.
        throw;
    }
    // `written` is returned only after this call has come back; if it throws, the caller gets the
    // exception instead.
    catalog.endKeptChange(true);
    return Applied::written;
}

namespace {

void write(const CorvelCore::Catalog& catalog, const KeptChange& change) {
    // The kinds that act on one thing take it from the front of `ids`. Those that work by names or
    // on the whole list ignore this, and it may then be the empty string.
    const std::string& id = first(change.ids);
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // kind that has no call here.
    switch (change.kind) {
        case Kind::image:
            catalog.saveImage(id, change.text, change.rating, change.other, change.mark);
            return;
        case Kind::notes:
            catalog.setImageNotes(id, change.text);
            return;
        case Kind::addTags:
            catalog.addTags(change.ids, change.names);
            return;
        case Kind::removeTags:
            catalog.removeTags(change.ids, change.names);
            return;
        case Kind::renameTag:
            if (change.names.size() == 2)
                catalog.renameTag(change.names[0], change.names[1]);
            return;
        case Kind::deleteTag:
            catalog.deleteTag(first(change.names));
            return;
        case Kind::nameVersion:
            catalog.nameVersion(id, change.text);
            return;
        case Kind::guessedFilmTypes:
            catalog.setGuessedFilmTypes(change.ids, change.filmTypes);
            return;
        case Kind::renameRoll:
            catalog.renameRoll(id, change.text, change.other);
            return;
        case Kind::rollDetails:
            catalog.setRollDetails(id, change.text);
            return;
        case Kind::addToProject:
            catalog.addToProject(change.other.value_or(std::string()), change.ids);
            return;
        case Kind::removeFromProject:
            catalog.removeFromProject(change.other.value_or(std::string()), change.ids);
            return;
        case Kind::renameProject:
            catalog.renameProject(id, change.text.value_or(std::string()));
            return;
        case Kind::removeProject:
            catalog.removeProject(id);
            return;
        case Kind::removeRoll:
            catalog.removeRoll(id);
            return;
        case Kind::renameCalibration:
            catalog.renameCalibration(id, change.text.value_or(std::string()));
            return;
        case Kind::removeCalibration:
            catalog.removeCalibration(id);
            return;
        case Kind::removePreset:
            catalog.removePreset(id);
            return;
        case Kind::removeSmartFolder:
            catalog.removeSmartFolder(id);
            return;
    }
}

}  // namespace

// The ids and files must match exactly, order included. The kinds that return true set a value
// outright, so the last one wins: of two notes for the same image only the later matters. Adding
// tag "x" and then tag "y" to an image are both needed, so the tag kinds, like the project and
// removal kinds, never replace one another.
bool replaces(const KeptChange& later, const KeptChange& earlier) {
    if (later.kind != earlier.kind || later.ids != earlier.ids || later.files != earlier.files)
        return false;
    switch (later.kind) {
        case Kind::image:
        case Kind::notes:
        case Kind::nameVersion:
        case Kind::rollDetails:
        case Kind::renameRoll:
        case Kind::renameProject:
        case Kind::renameCalibration:
            return true;
        default:
            return false;
    }
}

// Optional parts are left out when they are empty or zero, and the reader gives a missing key that
// same default. The kind, the wording and the ids are written in every case.
QJsonObject toJson(const KeptChange& change) {
    QJsonObject object;
    object.insert(u"kind"_s, QString::fromUtf16(kindNames[std::to_underlying(change.kind)]));
    object.insert(u"what"_s, change.what);
    if (!change.fileName.isEmpty())
        object.insert(u"fileName"_s, change.fileName);
    if (!change.id.empty())
        object.insert(u"id"_s, QString::fromStdString(change.id));
    if (!change.catalog.empty())
        object.insert(u"catalog"_s, QString::fromStdString(change.catalog));
    // Stored as text because a JSON number can't be relied on to hold every unsigned 64-bit value
    // exactly.
    if (change.legacySequence != 0)
        object.insert(u"sequence"_s, QString::number(change.legacySequence));
    object.insert(u"ids"_s, textsOf(change.ids));
    if (!change.files.empty())
        object.insert(u"files"_s, textsOf(change.files));
    if (!change.fingerprints.empty())
        object.insert(u"fingerprints"_s, textsOf(change.fingerprints));
    if (!change.names.empty())
        object.insert(u"names"_s, textsOf(change.names));
    putText(object, u"text"_s, change.text);
    putText(object, u"other"_s, change.other);
    if (change.kind == Kind::image) {
        object.insert(u"rating"_s, change.rating);
        object.insert(u"mark"_s, QString::fromUtf16(markNames[std::to_underlying(change.mark)]));
    }
    if (!change.filmTypes.empty()) {
        QJsonArray types;
        for (const FilmType type : change.filmTypes)
            types.append(QString::fromUtf16(filmTypeNames[std::to_underlying(type)]));
        object.insert(u"filmTypes"_s, types);
    }
    return object;
}

// Refuses an object as a whole rather than reading part of it: an unknown name, a broken sequence
// or lists that don't pair up give no change at all. Missing keys are mostly fine and read as
// empty.
std::optional<KeptChange> keptChangeFromJson(const QJsonObject& object) {
    const std::optional<std::size_t> kind = indexOf(kindNames, object.value(u"kind"_s).toString());
    if (!kind)
        return std::nullopt;
    KeptChange change;
    change.kind = static_cast<Kind>(*kind);
    change.what = object.value(u"what"_s).toString();
    change.fileName = object.value(u"fileName"_s).toString();
    change.ids = textsFrom(object.value(u"ids"_s));
    change.files = textsFrom(object.value(u"files"_s));
    change.fingerprints = textsFrom(object.value(u"fingerprints"_s));
    // Fingerprints are either left out entirely or given one for each file. Two files with one
    // fingerprint are refused, since nothing would tell which file it belongs to.
    if (!change.fingerprints.empty() && change.fingerprints.size() != change.files.size())
        return std::nullopt;
    change.id = object.value(u"id"_s).toString().toStdString();
    change.catalog = object.value(u"catalog"_s).toString().toStdString();
    if (object.contains(u"sequence"_s)) {
        bool number = false;
        change.legacySequence = object.value(u"sequence"_s).toString().toULongLong(&number);
        // Zero stands for "no number" in memory and is never written, so a key that holds it is
        // refused just like text that isn't a number.
        if (!number || change.legacySequence == 0)
            return std::nullopt;
    }
    change.names = textsFrom(object.value(u"names"_s));
    change.text = textFrom(object, u"text"_s);
    change.other = textFrom(object, u"other"_s);
    change.rating = object.value(u"rating"_s).toInt();
    // `toJson` writes a mark only for image saves, so a missing one reads as "keep"; a mark that
    // is present but unknown is still refused.
    const std::optional<std::size_t> mark = indexOf(markNames, object.value(u"mark"_s).toString(u"keep"_s));
    if (!mark)
        return std::nullopt;
    change.mark = static_cast<EditMark>(*mark);
    for (const QJsonValue& type : object.value(u"filmTypes"_s).toArray()) {
        const std::optional<std::size_t> found = indexOf(filmTypeNames, type.toString());
        // Skipping an unknown type would shift the later ones onto the wrong images, so the whole
        // change is refused.
        if (!found)
            return std::nullopt;
        change.filmTypes.push_back(static_cast<FilmType>(*found));
    }
    // A change must name something to act on. Files alone are enough, because an image without a
    // catalogue id yet is known only by its path.
    if (change.ids.empty() && change.names.empty() && change.files.empty())
        return std::nullopt;
    return change;
}

}  // namespace Library
