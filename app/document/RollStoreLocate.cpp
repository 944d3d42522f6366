// Keeping the catalogue's roll folders in step with the disk: locating a
// moved roll folder, adopting a browsed folder into the library, and
// reading missing content fingerprints in the background.
#include <exception>
#include <expected>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

#include "app/document/CatalogBookmark.h"
#include "app/document/FolderPaths.h"
#include "app/document/FrameIds.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Dialogs.h"
#include "app/services/ErrorText.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"
#include "app/services/Trouble.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// An accented letter can be stored as one code point or as a base letter plus a combining mark.
// Composing both sides makes "é" in the catalogue equal "é" on disk however either one was
// written, so locate() doesn't count such a file as missing.
QString composedName(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

// A failed read gives an empty set, not an error. The result just feeds rollShell(), and locate()
// can still finish the move without it.
QSet<QString> mixedRolls(const CorvelCore::Catalog& catalog) {
    QSet<QString> mixed;
    try {
        for (const std::string& id : catalog.mixedRollIds())
            mixed.insert(QString::fromStdString(id));
    } catch (const std::exception&) {
        return {};
    }
    return mixed;
}

}  // namespace

// ---- Locating --------------------------------------------------------------------

void RollStore::locate(const std::shared_ptr<Roll>& wanted) {
    // A copy: the caller's pointer may be an element of the list this
    // replaces below.
    const std::shared_ptr<Roll> roll = wanted;
    // "Choose Another…" starts over.
    for (;;) {
        // The catalogue is asked for afresh on each round. A roll without a catalogue id has no
        // record to point at a new folder, so there is nothing to locate.
        const CorvelCore::Catalog* catalog = Library::catalog();
        if (!roll || !roll->catalogID() || catalog == nullptr)
            return;
        const std::string rollID = roll->catalogID()->toStdString();
        const QString name = roll->name();
        const std::optional<QString> chosen = services_.dialogs.chooseFolder(
            FolderPanel{u"Where is \u201C"_s + name + u"\u201D now? Choose its folder."_s, QString(), u"Choose"_s});
        if (!chosen || !QFileInfo(*chosen).isDir())
            return;
        // This one cleaned spelling goes to the name check, the catalogue, the bookmark and the
        // new shell, so they all speak of the same path.
        const QString folder = FolderPaths::cleaned(*chosen);

        // The file names the catalogue has recorded for the roll. If they can't be read the list
        // stays empty, which skips the mismatch question below and picks the closing message
        // without counts.
        QStringList expected;
        try {
            for (const CorvelCore::ImageRecord& image : catalog->rollImages(rollID))
                expected << QString::fromStdString(image.fileName);
        } catch (const std::exception&) {
            expected.clear();
        }
        QSet<QString> listed;
        for (const QString& entry : FolderPaths::entryNames(folder))
            listed.insert(composedName(entry));
        // With 36 recorded names of which 30 are in the folder, found ends at 30, no question is
        // asked and the closing message says "30 of 36 photos found".
        int found = 0;
        for (const QString& file : std::as_const(expected))
            if (listed.contains(composedName(file)))
                ++found;

        // A single match is enough to accept the folder silently. The question is kept for a
        // folder that shares no file name with the roll.
        if (!expected.isEmpty() && found == 0) {
            const std::optional<int> answer = services_.dialogs.ask(Question{
                u"None of this roll\u2019s %1 photos are in \u201C%2\u201D."_s.arg(expected.size()).arg(
                    FolderPaths::lastComponent(folder)),
                u"Its photos would show as new, without their edits. Use this folder anyway?"_s,
                {u"Choose Another\u2026"_s, u"Use Anyway"_s, u"Cancel"_s},
                0,
                2,
                Question::Style::warning});
            if (answer == 0)
                continue;
            // Cancel and a dialog closed without an answer both land here, because an empty
            // optional differs from 1. Nothing has been written yet, so returning leaves the roll
            // as it was.
            if (answer != 1)
                return;
        }

        // The catalogue is written before the list in memory changes, so a failure here leaves the
        // old roll in place and still shown.
        try {
            catalog->relocateRoll(rollID, folder.toStdString(), CatalogBookmark::of(folder));
        } catch (const std::exception& error) {
            Library::reportFailure(u"Couldn\u2019t update \u201C"_s + name + u"\u201D: "_s + ErrorText::plain(error));
            return;
        }
        // The record is read back after the move so that the shell is built from what the
        // catalogue now holds.
        std::optional<CorvelCore::RollRecord> record;
        try {
            for (CorvelCore::RollRecord& one : catalog->rolls())
                if (one.id == rollID) {
                    record = std::move(one);
                    break;
                }
        } catch (const std::exception&) {
            return;
        }
        if (!record)
            return;
        const std::shared_ptr<Roll> shell = rollShell(folder, *record, mixedRolls(*catalog));
        // The swap is made in a copy, which setRolls() then takes as a whole. Entries are matched
        // by pointer, so a roll that isn't in the list replaces nothing.
        RollList rolls = rolls_;
        for (std::shared_ptr<Roll>& known : rolls)
            if (known == roll)
                known = shell;
        setRolls(std::move(rolls));
        // The advice about the missing roll is for the object just replaced.
        if (missingLastRoll_ == roll)
            setMissingLastRoll(nullptr);
        show(shell, 0);
        if (expected.isEmpty())
            announce(u"\u201C"_s + shell->name() + u"\u201D is back"_s);
        else
            announce(u"\u201C%1\u201D is back: %2 of %3 photos found"_s.arg(shell->name()).arg(found).arg(expected.size()));
        return;
    }
}

// ---- Adopting ----------------------------------------------------------------------

bool RollStore::adopt(const std::shared_ptr<Roll>& roll, bool quietly) {
    // The result tells whether the roll belongs to the library afterwards. The quietly flag
    // silences just the success announcement; failures are reported regardless.
    if (!roll)
        return false;
    // This test comes before the catalogue check, so a roll that is already adopted gives true
    // even when there is no catalogue.
    if (!roll->isBrowsing())
        return true;
    if (Library::catalog() == nullptr)
        return false;

    // Declared before the guard, which captures it by reference: locals are destroyed in reverse
    // order, so the timer is still alive when the guard runs on return. The division turns
    // nanoseconds into milliseconds: 42,300,000 ns prints as 42 ms.
    QElapsedTimer since;
    since.start();
    const auto timing = qScopeGuard([&] {
        if (Timing::on())
            Timing::line(QString::asprintf("added %s as a roll in %.0f ms", qUtf8Printable(roll->name()),
                                           static_cast<double>(since.nsecsElapsed()) / 1e6));
    });
    try {
        registerRoll(*roll);
    } catch (const std::exception& error) {
        // Another program's lock: the roll's edits wait with the other
        // changes (by their files) and the roll is added with them; said
        // once.
        if (Trouble::catalogHeld(error)) {
            // If the library already knows the catalogue is held, no message is given and the
            // false result is all the caller gets.
            if (!Library::catalogHeld())
                Library::reportFailure(u"\u201C"_s + roll->name() + u"\u201D isn't in your rolls yet: "_s +
                                       ErrorText::clause(error) +
                                       u". Quit that program: Orvane keeps your changes meanwhile and adds the roll "
                                       u"with them as soon as the catalog is free."_s);
            return false;
        }
        Library::reportFailure(u"Couldn't add \u201C"_s + roll->name() + u"\u201D to the catalog: "_s +
                               ErrorText::plain(error));
        return false;
    }
    finishAdopting(roll, quietly);
    return true;
}

// The first half of adopting. Catalogue errors are not caught here but left to the caller, and
// openRoll() runs before any setter, so an exception from it leaves the roll's id, title and stock
// untouched.
void RollStore::registerRoll(Roll& roll) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return;
    const QString folder = FolderPaths::cleaned(roll.folder());
    const CorvelCore::RollRecord record = catalog->openRoll(folder.toStdString(), CatalogBookmark::of(folder));
    roll.setCatalogID(QString::fromStdString(record.id));
    // The record wins over what the roll held: a record without a title or stock clears the custom
    // value.
    roll.setCustomTitle(record.title ? std::optional(QString::fromStdString(*record.title)) : std::nullopt);
    roll.setCustomStock(record.stock ? std::optional(QString::fromStdString(*record.stock)) : std::nullopt);
}

// The second half of adopting. It needs the id that registerRoll() sets and returns without doing
// anything if that is missing.
void RollStore::finishAdopting(const std::shared_ptr<Roll>& roll, bool quietly) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr || !roll->catalogID())
        return;
    const QString folder = FolderPaths::cleaned(roll->folder());
    std::vector<std::string> files;
    files.reserve(roll->frames().size());
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        files.push_back(frame->fileName().toStdString());
    // A failed sync doesn't undo the adoption: matching goes on with no records, and the roll
    // still joins the list.
    std::vector<CorvelCore::ImageRecord> images;
    try {
        images = catalog->syncImages(roll->catalogID()->toStdString(), files, {});
    } catch (const std::exception&) {
        images.clear();
    }
    // The ids run parallel to the frames, so ids[i] belongs to frames()[i]. Ids the frames already
    // had are overwritten here, unlike in syncFrames().
    const std::vector<std::optional<QString>> ids = FrameIds::match(roll->frames(), images);
    for (std::size_t i = 0; i < ids.size(); ++i)
        roll->frames()[i]->setCatalogID(ids[i]);
    // The film types browsing guessed are the library's now; frames not
    // guessed yet are recorded when their thumbnail run ends.
    FrameList guessed;
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        if (frame->guess() || frame->rollVotedType())
            guessed.push_back(frame);
    recordGuesses(guessed);

    fingerprintInBackground();
    // The adopted roll goes to the front, and older entries for the same object or the same folder
    // are left out so it can't appear twice. Adopting B into A, B, C gives B, A, C.
    RollList rolls{roll};
    rolls.reserve(rolls_.size() + 1);
    for (const std::shared_ptr<Roll>& known : rolls_)
        if (known != roll && !FolderPaths::sameFolder(known->folder(), folder))
            rolls.push_back(known);
    setRolls(std::move(rolls));
    if (!quietly)
        announce(u"Added \u201C"_s + roll->name() + u"\u201D to your rolls"_s);
}

// Gives ids to frames that turned up after their roll was registered. An exception from
// syncImages() reaches the caller, where finishAdopting() would carry on without records.
void RollStore::syncFrames(Roll& roll) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr || !roll.catalogID())
        return;
    std::vector<std::string> files;
    files.reserve(roll.frames().size());
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        files.push_back(frame->fileName().toStdString());
    const std::vector<CorvelCore::ImageRecord> images = catalog->syncImages(roll.catalogID()->toStdString(), files, {});
    const std::vector<std::optional<QString>> ids = FrameIds::match(roll.frames(), images);
    // Only blanks are filled, so a frame keeps the id it already has.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (!roll.frames()[i]->catalogID())
            roll.frames()[i]->setCatalogID(ids[i]);
    fingerprintInBackground();
}

// More than a lookup: it may load the file's folder, adopt it and sync its frames to obtain an id.
// The result is empty when there is no catalogue, no frame for the file, or still no id after the
// sync. Catalogue errors from registering or syncing pass to the caller.
std::optional<QString> RollStore::catalogIdOfFile(const QString& file) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (catalog == nullptr)
        return std::nullopt;
    // The parent is taken from the path as given and resolved afterwards. For a link /a/x.tif that
    // points to /b/x.tif, the roll searched for is the one at /a, while its frames are compared by
    // /b/x.tif.
    const QString wanted = FolderPaths::resolved(file);
    const QString parent = QFileInfo(file).path();
    const QString canonical = FolderPaths::resolved(parent);
    const auto frameOfFile = [&](const Roll& roll) -> std::shared_ptr<Frame> {
        for (const std::shared_ptr<Frame>& own : roll.frames())
            if (FolderPaths::resolved(own->file()) == wanted)
                return own;
        return nullptr;
    };
    std::shared_ptr<Roll> roll;
    for (const std::shared_ptr<Roll>& known : rolls_)
        if (FolderPaths::resolved(known->folder()) == canonical) {
            roll = known;
            break;
        }
    // The current roll is checked separately because it may be missing from the list; using it
    // avoids loading a second object for the same folder.
    if (!roll && roll_ && FolderPaths::resolved(roll_->folder()) == canonical)
        roll = roll_;
    // A folder not listed (a change kept by an earlier run, a search's
    // result) is read and adopted, as a save of one of its frames does.
    if (!roll)
        roll = loadRoll(parent, std::nullopt);
    // Must come before adopting and before the frame search, as both walk the roll's frames.
    ensureLoaded(*roll);
    // The two halves are called directly instead of through adopt(), which would turn an exception
    // into a message and a false result.
    if (roll->isBrowsing()) {
        registerRoll(*roll);
        finishAdopting(roll, false);
    }
    const std::shared_ptr<Frame> frame = frameOfFile(*roll);
    if (!frame)
        return std::nullopt;
    // A scan that arrived while the catalogue was held.
    if (!frame->catalogID())
        syncFrames(*roll);
    return frame->catalogID();
}

// The frame passed in may be a different object from the roll's own frame for the same file.
// Adopting sets ids on the roll's frames, so the matching one's id is copied over at the end.
void RollStore::adoptFolder(Frame& frame) {
    // Compared with links resolved: a frame holds its file's resolved path,
    // a roll its folder as it was chosen.
    const QString parent = QFileInfo(frame.file()).path();
    const QString canonical = FolderPaths::resolved(parent);
    std::shared_ptr<Roll> roll;
    for (const std::shared_ptr<Roll>& known : rolls_)
        if (FolderPaths::resolved(known->folder()) == canonical) {
            roll = known;
            break;
        }
    if (!roll)
        roll = loadRoll(parent, std::nullopt);
    ensureLoaded(*roll);
    // The result isn't needed: adopt() reports its own catalogue errors, and the id is read from
    // the roll's frame either way.
    adopt(roll, false);
    const QString file = FolderPaths::resolved(frame.file());
    std::optional<QString> id;
    for (const std::shared_ptr<Frame>& own : roll->frames())
        if (FolderPaths::resolved(own->file()) == file) {
            id = own->catalogID();
            break;
        }
    // If no frame of the roll matches the file, the id written here is empty.
    frame.setCatalogID(id);
}

// The callbacks are held by the library and may be called after this store is gone. The QPointer
// turns null when the store is destroyed, so they then do nothing or return an empty id.
void RollStore::hookLibrary() {
    const QPointer<RollStore> store(this);
    Library::setAdopt([store](Frame& frame) {
        if (store)
            store->adoptFolder(frame);
    });
    Library::setFileIds([store](const QString& file) -> std::optional<QString> {
        if (!store)
            return std::nullopt;
        return store->catalogIdOfFile(file);
    });
    Library::setFingerprint([store] {
        if (store)
            store->fingerprintInBackground();
    });
    // Saved frames change what the library views count.
    Library::setChanged([store] {
        if (store)
            store->refreshCounts(std::chrono::milliseconds(1500));
    });
}

// ---- Fingerprints ------------------------------------------------------------------

void RollStore::fingerprintInBackground() {
    // One chain of passes runs at a time. Requests made meanwhile just set a flag, so three calls
    // during a pass lead to one further pass, not three.
    if (Library::catalog() == nullptr)
        return;
    if (fingerprinting_) {
        fingerprintAgain_ = true;
        return;
    }
    fingerprinting_ = newTask();
    runFingerprintPass();
}

void RollStore::runFingerprintPass() {
    // Cleared before the job starts, so a request that arrives while it runs is still seen when it
    // ends. Clearing it afterwards would lose that request.
    fingerprintAgain_ = false;
    // The job gets shared ownership of the catalogue, which keeps it alive until the background
    // work is done.
    services_.jobs.run(Lane::background, this, fingerprintPass(Library::sharedCatalog()),
                       [this](std::expected<std::uint32_t, QString> fingerprinted) {
                           if (fingerprinted && *fingerprinted > 0 && Timing::on())
                               Timing::line(u"fingerprinted %1 scans"_s.arg(*fingerprinted));
                           // The task stays set between chained passes, so new requests keep going
                           // to the flag. It is released once a pass ends with no request waiting,
                           // whether or not that pass succeeded.
                           if (fingerprintAgain_) {
                               runFingerprintPass();
                               return;
                           }
                           fingerprinting_.reset();
                       });
}

// The returned function captures the catalogue and not the store, so it touches none of the
// store's members while it runs in the background.
std::function<std::uint32_t()> RollStore::fingerprintPass(std::shared_ptr<const CorvelCore::Catalog> catalog) const {
    return [catalog = std::move(catalog)]() -> std::uint32_t {
        if (!catalog)
            return 0;
        try {
            return catalog->fillContentHashes(std::nullopt);
        } catch (const std::exception&) {
            // A failure counts as zero scans done: no timing line is written, and the scans wait
            // for the next requested pass.
            return 0;
        }
    };
}
