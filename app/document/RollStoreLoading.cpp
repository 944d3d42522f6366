// Loading rolls and their frames: listing a roll folder in file-name order,
// putting back files of an interrupted rename, reconciling the listing with
// the catalogue, building frames from its records, and refreshing loaded
// rolls from it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>

#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/document/rename/FileMover.h"
#include "app/services/ErrorText.h"
#include "app/services/ScanExtensions.h"
#include "app/services/LegacySidecars.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"
#include "app/services/Trouble.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

QString storedText(const std::string& text) {
    return QString::fromStdString(text);
}

std::optional<QString> storedText(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

// The order a file browser shows names in: letter case ignored, runs of
// digits by their value, the user's locale.
QCollator fileNameOrder() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// Tag names by image id; a failure counts as no tags.
QHash<QString, QStringList> tagsByImage(const CorvelCore::Catalog& catalog, const std::string& rollID) {
    QHash<QString, QStringList> tags;
    try {
        for (const CorvelCore::ImageTags& entry : catalog.rollTags(rollID)) {
            QStringList& names = tags[storedText(entry.imageId)];
            for (const std::string& name : entry.tags)
                names << storedText(name);
        }
    } catch (const std::exception&) {
        return {};
    }
    return tags;
}

// What a catalogue record's settings text reads as: the settings when they
// can be read, else the text kept unread.
struct StoredSettings {
    std::optional<CorvelCore::ConversionSettings> settings;
    std::optional<std::string> unread;
};

StoredSettings readStored(const std::optional<std::string>& json) {
    if (!json)
        return {};
    if (std::optional<CorvelCore::ConversionSettings> settings = CorvelCore::settingsFromJson(*json))
        return {std::move(settings), std::nullopt};
    return {std::nullopt, json};
}

// The frame's organising fields from its record.
void takeRecordedState(Frame& frame, const CorvelCore::ImageRecord& record, const QStringList& tags) {
    frame.setRating(record.rating);
    frame.setLabel(record.label ? colorLabelNamed(storedText(*record.label)) : std::nullopt);
    frame.setNotes(record.notes ? storedText(*record.notes) : QString());
    frame.setUserEdited(record.edited);
    frame.setTags(tags);
}

// A change still waiting to be saved is newer than the catalogue's record:
// the frame shows what the save will write, and the save writes the frame.
// A scan without a catalogue id finds its changes by its file.
void takeWaiting(Frame& frame) {
    const std::optional<QString> id = frame.catalogID();
    std::optional<Library::KeptChange> waiting = id ? Library::waitingSave(*id) : std::nullopt;
    if (!waiting)
        waiting = Library::waitingSaveOfFile(frame.file());
    if (const std::optional<Library::KeptChange>& save = waiting) {
        StoredSettings stored = readStored(save->text);
        const bool confirmed = stored.settings.has_value();
        frame.setSettings(confirmed ? std::move(*stored.settings) : Frame::defaultSettings());
        frame.setSettingsConfirmed(confirmed);
        frame.setUnreadSettingsJson(confirmed ? std::nullopt : save->text);
        frame.setRating(save->rating);
        frame.setLabel(save->other ? colorLabelNamed(storedText(*save->other)) : std::nullopt);
        if (save->mark != CorvelCore::EditMark::keep)
            frame.setUserEdited(save->mark == CorvelCore::EditMark::edited);
        frame.setUnsaved(true);
        Library::attachWaiting(frame);
    }
    if (const std::optional<QString> notes = Library::waitingNotes(id, frame.file()))
        frame.setNotes(*notes);
    frame.setTags(Library::withWaitingTags(id, frame.file(), frame.tags()));
}

std::shared_ptr<Frame> frameOf(const QString& file, int number, const CorvelCore::ImageRecord* record,
                               const QHash<QString, QStringList>& tags) {
    if (record == nullptr) {
        auto fresh = std::make_shared<Frame>(file, number, Frame::defaultSettings(), false);
        takeWaiting(*fresh);
        return fresh;
    }
    StoredSettings stored = readStored(record->settingsJson);
    const bool confirmed = stored.settings.has_value();
    auto frame = std::make_shared<Frame>(
        file, number, confirmed ? std::move(*stored.settings) : Frame::defaultSettings(), confirmed);
    frame->setUnreadSettingsJson(std::move(stored.unread));
    const QString id = storedText(record->id);
    frame->setCatalogID(id);
    takeRecordedState(*frame, *record, tags.value(id));
    takeWaiting(*frame);
    return frame;
}

// Why scans whose names aren't text are no frames of the roll in `folder`.
QString leftOut(QStringList names, const QString& folder) {
    names.sort();
    const bool one = names.size() == 1;
    return u"\u201C"_s + names.join(u"\u201D, \u201C"_s) + u"\u201D"_s + (one ? u" isn't"_s : u" aren't"_s) +
           u" shown in \u201C"_s + folder + u"\u201D: "_s + (one ? u"its name isn't"_s : u"their names aren't"_s) +
           u" valid UTF-8 text (\uFFFD marks where), so Orvane can't open "_s + (one ? u"it"_s : u"them"_s) +
           u". Rename "_s + (one ? u"it"_s : u"them"_s) + u" in your file manager, then open the roll again."_s;
}

// Why scans whose names differ from others' only in Unicode form are no
// frames of the roll in `folder`.
QString twinsLeftOut(QStringList names, const QString& folder) {
    names.sort();
    const bool one = names.size() == 1;
    return u"\u201C"_s + names.join(u"\u201D, \u201C"_s) + u"\u201D"_s + (one ? u" isn't"_s : u" aren't"_s) +
           u" shown in \u201C"_s + folder + u"\u201D: "_s +
           (one ? u"another file there has the same name, with its"_s
                : u"other files there have the same names, with their"_s) +
           u" accented letters written in another Unicode form, and Orvane keeps one set of edits for each name. "
           u"Rename "_s +
           (one ? u"it"_s : u"them"_s) + u" in your file manager, then open the roll again."_s;
}

// Why camera RAW files of formats no scan is read from are no frames of the
// roll in `folder`: the first few named, the formats by their extensions.
QString unreadLeftOut(QStringList names, const QString& folder) {
    names.sort();
    QStringList kinds;
    for (const QString& name : names)
        if (const std::optional<QString> kind = ScanExtensions::unreadRaw(name); kind && !kinds.contains(u'.' + *kind))
            kinds << u'.' + *kind;
    kinds.sort();
    const auto listed = [](const QStringList& items) {
        return items.size() == 1 ? items.front() : QStringList(items.mid(0, items.size() - 1)).join(u", "_s) +
                                                       u" and "_s + items.back();
    };
    constexpr qsizetype named = 3;
    QStringList shown;
    for (const QString& name : names.mid(0, names.size() > named ? named - 1 : named))
        shown << u"\u201C"_s + name + u"\u201D"_s;
    if (names.size() > named)
        shown << QString::number(names.size() - shown.size()) + u" more"_s;
    const bool one = names.size() == 1;
    return listed(shown) + (one ? u" isn't"_s : u" aren't"_s) + u" shown in \u201C"_s + folder +
           u"\u201D: Orvane can't read "_s + listed(kinds) + u" files. Convert "_s + (one ? u"it"_s : u"them"_s) +
           u" to DNG or TIFF to edit "_s + (one ? u"it"_s : u"them"_s) + u" here."_s;
}

// The names a roll shows: of names that differ only in Unicode form, the one
// shown before the others (in the place of the first of them); the others
// go to `twins`.
QStringList withoutTwins(const QStringList& names, QStringList& twins) {
    QStringList kept;
    QHash<QString, qsizetype> keptAt;
    for (const QString& name : names) {
        const QString form = FolderPaths::composed(name);
        const auto at = keptAt.constFind(form);
        if (at == keptAt.cend()) {
            keptAt.insert(form, kept.size());
            kept << name;
        } else if (FolderPaths::shownBefore(name, kept[*at])) {
            twins << std::exchange(kept[*at], name);
        } else {
            twins << name;
        }
    }
    return kept;
}

std::optional<QString> joined(const QStringList& sentences) {
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(u' ');
}

void readTiming(int frames, const QElapsedTimer& since) {
    if (Timing::on())
        Timing::line(QString::asprintf("roll read: %d frames in %.0f ms", frames,
                                       static_cast<double>(since.nsecsElapsed()) / 1e6));
}

}  // namespace

// ---- Rolls -----------------------------------------------------------------

std::shared_ptr<Roll> RollStore::loadRoll(const QString& folder, const std::optional<CorvelCore::RollRecord>& record) {
    QElapsedTimer since;
    since.start();
    const QString path = FolderPaths::cleaned(folder);
    FolderFrames read = readFolder(path, record ? std::optional(storedText(record->id)) : std::nullopt);
    if (read.catalogWaits)
        readAgainWhenFree(path);
    auto roll = std::make_shared<Roll>(path);
    roll->setFrames(std::move(read.frames));
    roll->setLeftOut(std::move(read.leftOut));
    if (record) {
        roll->setCatalogID(storedText(record->id));
        roll->setCustomTitle(storedText(record->title));
        roll->setCustomStock(storedText(record->stock));
    }
    roll->setDetails(record ? RollDetails::fromJson(storedText(record->detailsJson)).value_or(RollDetails{}) : RollDetails{});
    if (record)
        roll->setCatalogFilmType(record->filmType);
    roll->setDate(RollDate::of(path, roll->details()));
    roll->setLoaded(true);
    roll->setKnownCount(0);
    syncFilmStock(*roll);
    recallRollMeasures(*roll);
    readTiming(static_cast<int>(roll->frames().size()), since);
    return roll;
}

std::shared_ptr<Roll> RollStore::rollShell(const QString& folder, const CorvelCore::RollRecord& record,
                                           const QSet<QString>& mixed) {
    const QString path = FolderPaths::cleaned(folder);
    auto roll = std::make_shared<Roll>(path);
    const QString id = storedText(record.id);
    roll->setCatalogID(id);
    roll->setCustomTitle(storedText(record.title));
    roll->setCustomStock(storedText(record.stock));
    roll->setDetails(RollDetails::fromJson(storedText(record.detailsJson)).value_or(RollDetails{}));
    roll->setCatalogFilmType(record.filmType);
    roll->setCatalogMixed(mixed.contains(id));
    roll->setDate(RollDate::of(path, roll->details()));
    roll->setLoaded(false);
    roll->setKnownCount(static_cast<int>(std::clamp<std::int64_t>(record.imageCount, 0, std::numeric_limits<int>::max())));
    return roll;
}

void RollStore::ensureLoaded(Roll& roll) {
    if (roll.loaded())
        return;
    QElapsedTimer since;
    since.start();
    FolderFrames read = readFolder(roll.folder(), roll.catalogID());
    const bool waits = read.catalogWaits;
    roll.setFrames(std::move(read.frames));
    roll.setLeftOut(std::move(read.leftOut));
    roll.setLoaded(true);
    if (waits)
        readAgainWhenFree(roll.folder());
    recallRollMeasures(roll);
    syncFilmStock(roll);
    readTiming(static_cast<int>(roll.frames().size()), since);
}

void RollStore::syncFilmStock(Roll& roll) {
    const std::optional<std::string> stock = roll.filmStock();
    for (const std::shared_ptr<Frame>& frame : roll.frames()) {
        if (frame->settings().processVersion < 2 || frame->settings().filmStock == stock)
            continue;
        CorvelCore::ConversionSettings settings = frame->settings();
        settings.filmStock = stock;
        frame->setSettings(std::move(settings));
        // Stored settings with the old stock would take the frame back to it
        // the next time the roll is shown. Frames whose settings were never
        // stored save nothing of them.
        if (frame->settingsConfirmed() && frame->catalogID())
            Library::save(*frame, false);
    }
}

// ---- Frames ----------------------------------------------------------------

RollStore::ScanListing RollStore::listScans(const QString& folder) {
    const QString resolved = FolderPaths::resolved(folder);
    FolderPaths::FileListing listing = FolderPaths::files(resolved);
    QStringList unread;
    for (const QString& name : listing.names)
        if (!name.startsWith(u'.') && ScanExtensions::unreadRaw(name))
            unread << name;
    QStringList listed = std::move(listing.names);
    listed.removeIf([](const QString& name) { return !isScanName(name); });
    listing.unspellable.removeIf([](const QString& name) { return !isScanName(name); });
    const QCollator order = fileNameOrder();
    // Names equal to the collator (one text in two Unicode forms) in one
    // order whatever the listing's.
    std::ranges::sort(listed, [&](const QString& a, const QString& b) {
        const int compared = order.compare(a, b);
        return compared != 0 ? compared < 0 : a < b;
    });
    QStringList twins;
    ScanListing scans;
    scans.folder = resolved;
    scans.names = withoutTwins(listed, twins);
    QStringList left;
    if (!listing.unspellable.isEmpty())
        left << leftOut(listing.unspellable, FolderPaths::lastComponent(folder));
    if (!twins.isEmpty())
        left << twinsLeftOut(twins, FolderPaths::lastComponent(folder));
    if (!unread.isEmpty())
        left << unreadLeftOut(unread, FolderPaths::lastComponent(folder));
    scans.leftOut = joined(left);
    return scans;
}

RollStore::FolderRecords RollStore::folderRecords(const ScanListing& scans, const QString& folder,
                                                  const std::optional<QString>& rollID) {
    // Records by the composed name the catalogue keeps.
    FolderRecords read;
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (!rollID || catalog == nullptr)
        return read;
    std::vector<CorvelCore::ImportedEdits> imported;
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(scans.names.size()));
    for (const QString& name : scans.names) {
        files.push_back(name.toStdString());
        if (std::optional<CorvelCore::ImportedEdits> edits =
                Library::legacySidecar(FolderPaths::join(scans.folder, name))) {
            // The catalogue asks for a file's imported edits by its
            // composed name.
            edits->fileName = FolderPaths::composed(name).toStdString();
            imported.push_back(std::move(*edits));
        }
    }
    const std::string id = rollID->toStdString();
    try {
        for (CorvelCore::ImageRecord& record : catalog->syncImages(id, files, imported)) {
            QString name = FolderPaths::composed(storedText(record.fileName));
            read.records.insert_or_assign(std::move(name), std::move(record));
        }
        Library::requestFingerprints();
    } catch (const std::exception& error) {
        read.records.clear();
        read.failed = true;
        if (Trouble::catalogHeld(error)) {
            // The catalogue can still be read: the roll shows what it
            // holds, its frames' changes wait with the others, and the
            // folder is read again once the other program lets go.
            read.waits = true;
            try {
                for (CorvelCore::ImageRecord& record : catalog->rollImages(id)) {
                    QString name = FolderPaths::composed(storedText(record.fileName));
                    read.records.insert_or_assign(std::move(name), std::move(record));
                }
            } catch (const std::exception&) {
                read.records.clear();
            }
            Library::reportFailure(u"\u201C"_s + FolderPaths::lastComponent(folder) +
                                   u"\u201D is shown as the catalog holds it, and scans new to it wait: "_s +
                                   ErrorText::clause(error) +
                                   u". Quit that program: Orvane keeps your changes meanwhile and reads the roll "
                                   u"again as soon as the catalog is free."_s);
        } else {
            Library::reportFailure(u"\u201C"_s + FolderPaths::lastComponent(folder) +
                                   u"\u201D couldn't be read from the catalog, so its edits aren't shown "_s +
                                   u"and changes to it can't be saved: "_s + ErrorText::plain(error));
        }
    }
    if (!read.records.empty())
        read.tags = tagsByImage(*catalog, id);
    return read;
}

RollStore::FolderFrames RollStore::readFolder(const QString& folder, const std::optional<QString>& rollID) {
    recoverRenames(FolderPaths::resolved(folder));
    const ScanListing scans = listScans(folder);
    const FolderRecords read = folderRecords(scans, folder, rollID);

    FrameList frames;
    frames.reserve(static_cast<std::size_t>(scans.names.size()));
    int number = 0;
    for (const QString& name : scans.names) {
        const auto found = read.records.find(FolderPaths::composed(name));
        frames.push_back(frameOf(FolderPaths::join(scans.folder, name), ++number,
                                 found == read.records.end() ? nullptr : &found->second, read.tags));
    }
    return {std::move(frames), scans.leftOut, read.waits};
}

void RollStore::readAgainWhenFree(const QString& folder) {
    // The catalogue's short wait is tried each second, as saves are.
    services_.clock.schedule(std::chrono::seconds(1), [store = QPointer<RollStore>(this), folder] {
        RollStore* open = store.data();
        if (open == nullptr || !open->roll_ || open->roll_->folder() != folder || !open->roll_->loaded())
            return;
        const std::shared_ptr<Roll> roll = open->roll_;
        // The changes that wait go in first: then the roll is read as they
        // leave it.
        if (Library::catalogHeld()) {
            open->readAgainWhenFree(folder);
            return;
        }
        FolderFrames read = readFolder(roll->folder(), roll->catalogID());
        if (read.catalogWaits) {
            open->readAgainWhenFree(folder);
            return;
        }
        const int selected = open->selected();
        roll->setFrames(std::move(read.frames));
        roll->setLeftOut(std::move(read.leftOut));
        open->syncFilmStock(*roll);
        open->select(std::clamp(selected, 0, std::max(static_cast<int>(roll->frames().size()) - 1, 0)));
        open->makeThumbnails(roll, std::nullopt);
    });
}

FrameList RollStore::loadFrames(const QString& folder, const std::optional<QString>& rollID) {
    return readFolder(folder, rollID).frames;
}

void RollStore::recoverRenames(const QString& folder) {
    const QStringList names = FolderPaths::entryNames(folder);
    const QSet<QString> listed(names.begin(), names.end());
    std::vector<std::pair<QString, QString>> moves;
    for (const QString& name : names) {
        const qsizetype mark = name.indexOf(renamingMark);
        if (mark < 0)
            continue;
        // Only back to a plain name in this folder: never "", "." or "..".
        QString original = name.left(mark);
        if (original.isEmpty() || original == u"."_s || original == u".."_s || listed.contains(original))
            continue;
        moves.emplace_back(name, std::move(original));
    }
    if (moves.empty())
        return;
    // Never onto a name taken meanwhile.
    SystemFileMover mover;
    std::vector<std::pair<QString, QString>> moved;
    for (const auto& [from, to] : moves)
        if (mover.move(folder, from, to))
            moved.emplace_back(from, to);
    Library::followMoves(folder, moved);
}

std::shared_ptr<Frame> RollStore::frameFor(const CorvelCore::FoundImage& found, int number,
                                           std::optional<CorvelCore::ConversionSettings> settings) {
    const QString folder = storedText(found.folderPath);
    const QString file = FolderPaths::join(folder, FolderPaths::listedName(folder, storedText(found.fileName)));
    const bool confirmed = settings.has_value();
    auto frame = std::make_shared<Frame>(file, number, confirmed ? std::move(*settings) : Frame::defaultSettings(),
                                         confirmed);
    if (!confirmed)
        frame->setUnreadSettingsJson(found.settingsJson);
    frame->setRating(found.rating);
    frame->setLabel(found.label ? colorLabelNamed(storedText(*found.label)) : std::nullopt);
    if (!found.imageId.empty())
        frame->setCatalogID(storedText(found.imageId));
    frame->setNotes(found.notes ? storedText(*found.notes) : QString());
    frame->setUserEdited(found.edited);
    return frame;
}

// ---- Refreshing ------------------------------------------------------------

void RollStore::refreshFromCatalog(Roll& roll) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (!roll.catalogID() || catalog == nullptr)
        return;
    const std::string rollID = roll.catalogID()->toStdString();
    std::unordered_map<QString, CorvelCore::ImageRecord> records;
    try {
        for (CorvelCore::ImageRecord& record : catalog->rollImages(rollID)) {
            QString id = storedText(record.id);
            records.insert_or_assign(std::move(id), std::move(record));
        }
    } catch (const std::exception&) {
        return;
    }
    const QHash<QString, QStringList> tags = tagsByImage(*catalog, rollID);

    for (const std::shared_ptr<Frame>& frame : roll.frames()) {
        if (!frame->catalogID())
            continue;
        const auto found = records.find(*frame->catalogID());
        if (found == records.end())
            continue;
        const CorvelCore::ImageRecord& record = found->second;
        // A change still waiting to be saved is newer than the record: the
        // frame keeps what the save will write, and takes the rest.
        if (frame->unsaved()) {
            frame->setTags(
                Library::withWaitingTags(frame->catalogID(), frame->file(), tags.value(*frame->catalogID())));
            frame->setNotes(Library::waitingNotes(frame->catalogID(), frame->file())
                                .value_or(record.notes ? storedText(*record.notes) : QString()));
            continue;
        }

        StoredSettings stored = readStored(record.settingsJson);
        const std::optional<std::string> storedText =
            stored.settings ? std::optional(CorvelCore::settingsToJson(*stored.settings)) : record.settingsJson;
        const std::optional<std::string> frameText = frame->settingsConfirmed()
                                                         ? std::optional(CorvelCore::settingsToJson(frame->settings()))
                                                         : frame->unreadSettingsJson();
        if (storedText != frameText) {
            const bool confirmed = stored.settings.has_value();
            frame->setSettings(confirmed ? std::move(*stored.settings) : Frame::defaultSettings());
            frame->setSettingsConfirmed(confirmed);
            frame->setUnreadSettingsJson(confirmed ? std::nullopt : record.settingsJson);
            frame->setAnalysis(std::nullopt);
            frame->setThumbnail({});
        }
        takeRecordedState(*frame, record, tags.value(*frame->catalogID()));
        takeWaiting(*frame);
    }
}

// ---- Following the folder ----------------------------------------------------

void RollStore::takeListing(const std::shared_ptr<Roll>& roll, const ScanListing& scans, bool leaveNew) {
    // The changes that wait go in first: a renamed frame is read again from
    // the catalogue as they leave it.
    flushNotes();
    flushSaves();
    QHash<QString, std::shared_ptr<Frame>> byName;
    QHash<QString, std::shared_ptr<Frame>> byImage;
    for (const std::shared_ptr<Frame>& frame : roll->frames()) {
        byName.insert(FolderPaths::composed(frame->fileName()), frame);
        if (frame->catalogID())
            byImage.insert(*frame->catalogID(), frame);
    }
    const FolderRecords read = folderRecords(scans, roll->folder(), roll->catalogID());

    FrameList frames;
    FrameList arrived;
    QHash<QString, QString> renamed;  // a frame's file before -> after
    int number = 0;
    for (const QString& name : scans.names) {
        const QString composed = FolderPaths::composed(name);
        if (const auto kept = byName.constFind(composed); kept != byName.cend()) {
            (*kept)->setNumber(++number);
            frames.push_back(*kept);
            continue;
        }
        const auto found = read.records.find(composed);
        const CorvelCore::ImageRecord* record = found == read.records.end() ? nullptr : &found->second;
        const std::shared_ptr<Frame> before = record ? byImage.value(storedText(record->id)) : nullptr;
        if (!before && leaveNew)
            continue;
        std::shared_ptr<Frame> frame = frameOf(FolderPaths::join(scans.folder, name), ++number, record, read.tags);
        if (before) {
            // The same scan under a new name: what was read from it holds.
            frame->setThumbnail(before->thumbnail());
            frame->setGuess(before->guess());
            frame->setRollVotedType(before->rollVotedType());
            frame->setUnreadable(before->unreadable());
            if (before->settings() == frame->settings() && before->analysis()) {
                frame->setAnalysis(before->analysis());
                frame->setAnalysisFor(before->analysisFor());
            }
            renamed.insert(before->file(), frame->file());
        }
        if (frame->thumbnail().isNull())
            arrived.push_back(frame);
        frames.push_back(std::move(frame));
    }

    const bool open = roll == roll_;
    const std::shared_ptr<Frame> current = open ? this->frame() : nullptr;
    roll->setFrames(std::move(frames));
    syncFilmStock(*roll);
    if (open && roll == roll_) {
        const FrameList& now = roll->frames();
        TextSet files;
        for (const std::shared_ptr<Frame>& frame : now)
            files.insert(frame->file());
        TextSet selection;
        for (const QString& file : selection_)
            if (const QString after = renamed.value(file, file); files.contains(after))
                selection.insert(after);
        setSelection(std::move(selection));
        const QString currentFile = current ? renamed.value(current->file(), current->file()) : QString();
        const auto at = std::ranges::find_if(now, [&](const std::shared_ptr<Frame>& frame) {
            return current && (frame == current || frame->file() == currentFile);
        });
        const int count = static_cast<int>(now.size());
        if (at != now.end() && *at == current) {
            setSelected(static_cast<int>(at - now.begin()));
        } else if (at != now.end()) {
            select(static_cast<int>(at - now.begin()));
        } else if (count > 0) {
            select(std::clamp(selected_, 0, count - 1));
        } else {
            clearViewer();
        }
    }
    if (!arrived.empty())
        makeThumbnails(roll, arrived);
    if (roll->catalogID())
        refreshCounts(std::chrono::milliseconds(300));
}
