// The film-roll list: its filter and order, adding the rolls below a
// folder in bulk, creating a roll, removing and renaming rolls.
#include <algorithm>
#include <exception>
#include <expected>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include "app/document/CatalogBookmark.h"
#include "app/document/FolderPaths.h"
#include "app/document/RollOrder.h"
#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/FolderAccess.h"
#include "app/services/FolderBrowser.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/document/FrameSaver.h"
#include "app/services/ThumbnailCache.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// How far below a chosen folder adding looks for roll folders.
constexpr int addDepth = 8;

// Nothing stays nothing, so a cleared name is handed on as absent and not as an empty text.
std::optional<std::string> toStd(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

// Text as typed: white space and line breaks at both ends removed; nothing
// when that leaves nothing.
std::optional<QString> typed(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A folder's scan names in the order a file browser shows them.
QStringList scanNames(const QString& folder) {
    QStringList names = FolderPaths::fileNames(FolderPaths::resolved(folder));
    names.removeIf([](const QString& name) { return !RollStore::isScanName(name); });
    QCollator order{QLocale()};
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so scan2 comes before scan10; names equal but for case keep the
    // order of the listing.
    order.setNumericMode(true);
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    return names;
}

// One folder to register and what registering it gave: the catalogue's
// record, or nothing when the catalogue refused it.
struct Registration {
    // The folder is a cleaned path. The record stays empty until openRoll succeeds, and that is
    // how the job tells its callback which folders were refused.
    QString folder;
    std::optional<CorvelCore::Bytes> bookmark;
    std::optional<CorvelCore::RollRecord> record;
    int scans = 0;
};

// Holds cleaned paths, so look a folder up here only after cleaning it the same way.
QSet<QString> knownFolders(const RollList& rolls) {
    QSet<QString> known;
    for (const std::shared_ptr<Roll>& roll : rolls)
        known.insert(FolderPaths::cleaned(roll->folder()));
    return known;
}

}  // namespace

// ---- The list as shown -------------------------------------------------------

RollList RollStore::visibleRolls() const {
    return RollOrder::visible(rolls_, rollFilter_, rollSort_);
}

// Both conditions have to hold; with no label chosen any label passes, and a minimum rating of 0
// counts as no rating filter.
bool RollStore::passesFilter(const Frame& frame) const {
    if (frame.rating() < minRating_)
        return false;
    return !labelFilter_ || frame.label() == labelFilter_;
}

bool RollStore::filterActive() const {
    return minRating_ > 0 || labelFilter_.has_value();
}

void RollStore::setRollSort(RollSort sort) {
    Observed::assertGuiThread();
    // Every choice is remembered, also one that changes nothing.
    AppDefaults::store().setValue(u"rollSort"_s, storedName(sort));
    if (rollSort_ == sort)
        return;
    rollSort_ = sort;
    emit rollSortChanged();
}

// ---- Adding rolls --------------------------------------------------------------

void RollStore::addRolls(const QString& folder, std::function<void(int added)> done) {
    findAndRegister(FolderPaths::cleaned(folder), false, std::move(done));
}

// The first of two jobs: the walk runs here and registerFolders starts the second. The chosen path
// must be cleaned already, as it is compared with ==.
void RollStore::findAndRegister(const QString& chosen, bool insideOnly, std::function<void(int)> done) {
    if (Library::catalog() == nullptr) {
        // The callback gets 0 all the same, so a caller waiting for it isn't left hanging.
        if (done)
            done(0);
        return;
    }
    services_.jobs.run(
        Lane::viewer, this, [chosen] { return FolderBrowser::findRolls(chosen, addDepth); },
        [this, chosen, insideOnly, done = std::move(done)](std::expected<FolderBrowser::Rolls, QString> found) mutable {
            // A failed walk counts as one that found nothing, so registerFolders still shows a
            // notice and calls done.
            FolderBrowser::Rolls rolls = found ? *found : FolderBrowser::Rolls{};
            // The walk can return the chosen folder itself when it holds scans; here it is taken
            // out.
            if (insideOnly)
                rolls.folders.removeIf([&chosen](const QString& one) { return FolderPaths::cleaned(one) == chosen; });
            registerFolders(chosen, rolls.folders, rolls.deeper, std::move(done));
        });
}

void RollStore::registerFolders(const QString& chosen, QStringList folders, bool deeper,
                                std::function<void(int)> done) {
    // Added to whatever message ends the run, since even a run that added rolls may have stopped
    // short of deeper ones.
    const QString depthNote =
        deeper ? u". Folders more than %1 levels down weren't looked in: choose Add All Rolls Inside on a folder nearer to them."_s
                     .arg(addDepth)
               : QString();
    // Each way out of registerFolders goes through here once, so done is called once too. It is
    // copied into the job's callback because that runs after this function has returned.
    const auto finish = [this, depthNote, done](const QString& message, int added, bool failed = false) {
        if (failed)
            announceFailure(message + depthNote);
        else
            announce(message + depthNote);
        if (added > 0)
            fingerprintInBackground();
        if (done)
            done(added);
    };
    if (folders.isEmpty()) {
        finish(u"No folders with scans in \u201C"_s + FolderPaths::lastComponent(chosen) + u"\u201D"_s, 0);
        return;
    }
    const QSet<QString> known = knownFolders(rolls_);
    std::vector<Registration> registrations;
    for (const QString& found : std::as_const(folders)) {
        const QString path = FolderPaths::cleaned(found);
        // Only folders not yet in the list go on; their bookmarks are made here, before the job
        // starts.
        if (!known.contains(path))
            registrations.push_back({path, CatalogBookmark::of(path), std::nullopt});
    }
    if (registrations.empty()) {
        finish(u"Those folders are already rolls"_s, 0);
        return;
    }

    // One registration at a time, in the walk's order; the catalogue is the
    // only thing the work touches.
    std::shared_ptr<const CorvelCore::Catalog> catalog = Library::sharedCatalog();
    // Kept because the list moves into the job, and a job that fails as a whole hands nothing back
    // to count.
    const int total = static_cast<int>(registrations.size());
    services_.jobs.run(
        Lane::viewer, this,
        [catalog, registrations = std::move(registrations)]() mutable {
            // One refused folder doesn't stop the others: its record stays empty and the loop goes
            // on. Without a catalogue the loop ends at once and all folders count as refused.
            for (Registration& registration : registrations) {
                if (!catalog)
                    break;
                try {
                    registration.record =
                        catalog->openRoll(registration.folder.toStdString(), registration.bookmark);
                } catch (const std::exception&) {
                    continue;
                }
                std::vector<std::string> files;
                for (const QString& name : scanNames(registration.folder))
                    files.push_back(name.toStdString());
                // Counted before syncImages, so the number of scans is known even when that call
                // fails.
                registration.scans = static_cast<int>(files.size());
                try {
                    (void)catalog->syncImages(registration.record->id, files, {});
                } catch (const std::exception&) {
                    // Reconciled when the roll is first shown.
                }
            }
            return registrations;
        },
        [this, finish, total](std::expected<std::vector<Registration>, QString> registered) {
            int added = 0;
            int refused = 0;
            RollList shells;
            for (const Registration& registration : registered ? *registered : std::vector<Registration>{}) {
                if (!registration.record) {
                    ++refused;
                    continue;
                }
                // The open roll may already show this folder without being in the list. It is
                // adopted as it stands, since a second Roll for the same folder would split its
                // state.
                if (roll_ && FolderPaths::sameFolder(roll_->folder(), registration.folder)) {
                    adopt(roll_, true);
                } else {
                    RollList rolls = rolls_;
                    // Registered before its images: the listing gives the count.
                    std::shared_ptr<Roll> shell = rollShell(registration.folder, *registration.record, {});
                    shell->setKnownCount(registration.scans);
                    rolls.push_back(shell);
                    shells.push_back(std::move(shell));
                    setRolls(std::move(rolls));
                }
                ++added;
            }
            // The added rolls were registered as opened now; the open roll
            // stays the one the next launch opens.
            if (added > 0)
                keepOpenRoll();
            // A job that failed as a whole gives no records to go by, so each folder counts as
            // refused.
            if (!registered)
                refused = total;
            // The rolls not shown have their film types recorded in the
            // background, the counts following roll by roll.
            guessUnshownRolls(shells);
            // Refusals are mentioned only when nothing was added: three new folders with one
            // refused give "Added 2 rolls".
            if (added > 0)
                finish(u"Added %1 %2"_s.arg(added).arg(added == 1 ? u"roll"_s : u"rolls"_s), added);
            else if (refused == 1)
                finish(u"The catalog refused the new folder, so it wasn't added"_s, 0, true);
            else
                finish(u"The catalog refused all %1 new folders, so none was added"_s.arg(refused), 0, true);
        });
}

void RollStore::newRollsInside(const QString& folder, std::function<void(int count)> done) {
    const QString chosen = FolderPaths::cleaned(folder);
    QSet<QString> known = knownFolders(rolls_);
    // The browsed folder counts as known, which leaves out the same folder that addRollsInside
    // leaves out.
    known.insert(chosen);
    services_.jobs.run(
        Lane::utility, this, [chosen] { return FolderBrowser::findRolls(chosen, addDepth).folders; },
        [known, done = std::move(done)](std::expected<QStringList, QString> found) {
            // After a failed walk the count is 0, the same as when nothing new was found.
            int count = 0;
            if (found)
                for (const QString& inside : *found)
                    if (!known.contains(FolderPaths::cleaned(inside)))
                        ++count;
            if (done)
                done(count);
        });
}

void RollStore::addRollsInside(const QString& folder, std::function<void()> done) {
    const QString noted = FolderPaths::cleaned(folder);
    const auto shown = [this, noted, done = std::move(done)](int added) {
        // Moves on to a roll inside only when the user is still on the browsed folder and it has
        // no frames; someone who opened another roll meanwhile stays there.
        if (added > 0 && roll_ && roll_->frames().empty() && FolderPaths::sameFolder(roll_->folder(), noted)) {
            // The closing slash keeps /scans/a from matching /scans/ab; the root folder already
            // ends in one.
            const QString inside = noted.endsWith(u'/') ? noted : noted + u'/';
            for (const std::shared_ptr<Roll>& roll : rolls_)
                if (FolderPaths::cleaned(roll->folder()).startsWith(inside)) {
                    show(roll, 0);
                    break;
                }
        }
        if (done)
            done();
    };
    // Only the folders inside become rolls, as many as `newRollsInside`
    // counted: the browsed folder itself stays out even when it holds scans.
    findAndRegister(noted, true, std::move(shown));
}

// ---- Creating, removing and renaming ---------------------------------------------

void RollStore::newRoll(const QString& folder) {
    // A folder that exists already is opened all the same; when there is no
    // folder afterwards, nothing is listed and the notice says why.
    std::error_code error;
    // The error goes into a variable instead of being thrown. It doesn't decide the outcome: the
    // isDir check below does, and the error only words the notice.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (!QFileInfo(folder).isDir()) {
        const QString why = error ? QString::fromLocal8Bit(error.message()) : u"it isn't a folder"_s;
        announceFailure(u"Couldn't create the roll folder \u201C"_s + QDir::toNativeSeparators(folder) + u"\u201D: "_s +
                        why + u"."_s);
        return;
    }
    openAsRoll(folder);
    // openAsRoll may not end up showing the folder, so the capture roll is set only when it did.
    if (roll_ && FolderPaths::sameFolder(roll_->folder(), folder))
        setCaptureRoll(roll_);
}

void RollStore::removeRoll(const std::shared_ptr<Roll>& roll) {
    if (!roll)
        return;
    const CorvelCore::Catalog* catalog = Library::catalog();
    std::vector<QString> ids;
    bool listed = false;
    // The image ids are read before the roll is removed, while the catalogue can still list them;
    // they are needed to clear the thumbnails.
    if (roll->catalogID() && catalog != nullptr) {
        try {
            for (const CorvelCore::ImageRecord& image : catalog->rollImages(roll->catalogID()->toStdString()))
                ids.push_back(QString::fromStdString(image.id));
            listed = true;
        } catch (const std::exception&) {
            // A listing that broke off halfway is thrown away, and the ids come from the roll's
            // frames instead.
            ids.clear();
        }
    }
    if (!listed)
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            if (frame->catalogID())
                ids.push_back(*frame->catalogID());

    if (const std::optional<QString> id = roll->catalogID()) {
        // When the change isn't accepted, the roll stays in the list with its thumbnails and
        // folder access; nothing has been touched so far. A roll without a catalogue id skips this
        // step.
        const bool removed = Library::change(
            Library::keptChange(Library::KeptChange::Kind::removeRoll,
                                u"remove \u201C"_s + roll->name() + u"\u201D from the catalog"_s, {id->toStdString()}));
        if (!removed)
            return;
    }
    ThumbnailCache::remove(ids);
    FolderAccess::stop(roll->folder());

    RollList rolls;
    rolls.reserve(rolls_.size());
    for (const std::shared_ptr<Roll>& known : rolls_)
        if (known != roll)
            rolls.push_back(known);
    setRolls(std::move(rolls));
    // Members that still point to the removed roll are cleared; otherwise endResults, for
    // instance, could bring it back from homeRoll_.
    if (captureRoll_ == roll)
        setCaptureRoll(nullptr);
    if (homeRoll_ == roll)
        setHomeRoll(nullptr);
    if (missingLastRoll_ == roll)
        setMissingLastRoll(nullptr);
    // Runs after setRolls, so the roll chosen here can't be the one just removed.
    if (roll_ == roll) {
        // An offline roll cannot be shown: the first one that can, else none.
        const auto reachable =
            std::ranges::find_if(rolls_, [](const std::shared_ptr<Roll>& known) { return !known->offline(); });
        if (reachable != rolls_.end()) {
            show(*reachable, 0);
        } else {
            setRoll(nullptr);
            clearViewer();
        }
    }
}

void RollStore::renameRoll(const std::shared_ptr<Roll>& roll, const QString& title, const QString& stock) {
    if (!roll)
        return;
    // Blank input clears the custom title or stock.
    roll->setCustomTitle(typed(title));
    roll->setCustomStock(typed(stock));
    if (roll->loaded()) {
        syncFilmStock(*roll);
        if (roll == roll_) {
            // render() reuses an analysis whose key matches; clearing the key forces a new one
            // after the change of film stock.
            setAnalysisKey(std::nullopt);
            render();
        }
        makeThumbnails(roll, std::nullopt);
    }
    if (const std::optional<QString> id = roll->catalogID()) {
        Library::KeptChange change;
        change.kind = Library::KeptChange::Kind::renameRoll;
        change.what = u"save the name and film stock of \u201C"_s + roll->name() + u"\u201D"_s;
        change.ids = {id->toStdString()};
        change.text = toStd(roll->customTitle());
        change.other = toStd(roll->customStock());
        (void)Library::change(std::move(change));
    }
}

void RollStore::updateRoll(const std::shared_ptr<Roll>& roll, const QString& title, const QString& stock,
                           const RollDetails& details) {
    if (!roll)
        return;
    // renameRoll hands in its own change for title and stock, so a roll with a catalogue id gets
    // two changes from one call: that one and the details below.
    renameRoll(roll, title, stock);
    roll->setDetails(details);
    // The date is worked out from the folder and the new details, so it follows them.
    roll->setDate(RollDate::of(roll->folder(), details));
    if (const std::optional<QString> id = roll->catalogID()) {
        Library::KeptChange change;
        change.kind = Library::KeptChange::Kind::rollDetails;
        change.what = u"save the details of \u201C"_s + roll->name() + u"\u201D"_s;
        change.ids = {id->toStdString()};
        change.text = toStd(details.json());
        (void)Library::change(std::move(change));
    }
    // The new title or details may alter what the current search finds.
    if (!search_.isEmpty())
        runSearch();
}
