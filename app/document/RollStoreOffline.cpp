// Restoring the film-roll list at launch, offline rolls and the drives that
// bring them back, and the two folder tests asked before renaming files.
#include <algorithm>
#include <exception>
#include <expected>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "app/document/CatalogBookmark.h"
#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/ErrorText.h"
#include "app/services/FolderAccess.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/MountWatcher.h"
#include "app/services/Timing.h"
#include "app/services/VolumeInfo.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// Where a record's bookmark led: nothing without a bookmark; else the
// folder (absent when it didn't resolve) and whether to renew it.
using Resolution = std::optional<std::pair<std::optional<QString>, bool>>;

// Yields exactly one entry per bookmark, in the same order, because finishRestore pairs entry i
// with record i. Leaving out a roll without a bookmark would shift every later folder onto the
// wrong roll.
std::vector<Resolution> resolveAll(const std::vector<std::optional<CorvelCore::Bytes>>& bookmarks) {
    std::vector<Resolution> resolved;
    resolved.reserve(bookmarks.size());
    for (const std::optional<CorvelCore::Bytes>& bookmark : bookmarks) {
        if (!bookmark) {
            resolved.emplace_back(std::nullopt);
            continue;
        }
        const std::optional<FolderBookmark::Resolved> found = CatalogBookmark::resolve(*bookmark);
        if (found)
            resolved.emplace_back(std::pair{std::optional(found->folder), found->stale});
        else
            resolved.emplace_back(std::pair{std::optional<QString>(), false});
    }
    return resolved;
}

// Without a catalogue, or when reading it throws, the set is empty, so the rolls are still listed.
QSet<QString> mixedRolls(const CorvelCore::Catalog* catalog) {
    QSet<QString> mixed;
    if (catalog == nullptr)
        return mixed;
    try {
        for (const std::string& id : catalog->mixedRollIds())
            mixed.insert(QString::fromStdString(id));
    } catch (const std::exception&) {
        return {};
    }
    return mixed;
}

bool present(const QString& path) {
    return QFileInfo::exists(path);
}

// The path with the home folder written as "~".
QString abbreviated(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home)
        return u"~"_s;
    // The slash keeps a sibling folder from matching: with home "/home/user", "/home/user/Film"
    // becomes "~/Film", while "/home/user2/Film" stays whole.
    if (path.startsWith(home + u'/'))
        return u"~"_s + path.mid(home.size());
    return path;
}

}  // namespace

// Reads the records here, resolves their bookmarks in a job, and lists the rolls in the job's
// completion. `done` runs last, also when the catalogue was absent or unreadable, as the empty
// list takes the same path.
void RollStore::restoreRolls(std::function<void()> done) {
    std::vector<CorvelCore::RollRecord> records;
    if (const CorvelCore::Catalog* catalog = Library::catalog()) {
        try {
            records = catalog->rolls();
        } catch (const std::exception& error) {
            Library::reportFailure(u"Your rolls couldn't be read from the catalog, so none are listed: "_s +
                                   ErrorText::plain(error) +
                                   u" Nothing has been deleted. Quit and reopen Orvane; if it keeps happening, "
                                   u"use Help \u203A Send Feedback."_s);
        }
    }
    std::vector<std::optional<CorvelCore::Bytes>> bookmarks;
    bookmarks.reserve(records.size());
    for (const CorvelCore::RollRecord& record : records)
        bookmarks.push_back(record.folderBookmark);
    // Counted before `records` is moved. The fallback in the completion can't ask `records` for
    // its size, since that call moves it too and the order of arguments isn't fixed.
    const std::size_t count = records.size();
    services_.jobs.run(
        Lane::viewer, this, [bookmarks = std::move(bookmarks)] { return resolveAll(bookmarks); },
        [this, records = std::move(records), count, done = std::move(done)](
            std::expected<std::vector<Resolution>, QString> resolved) mutable {
            // A failed job gives every record an empty entry, so each roll falls back to the
            // folder path stored in the catalogue.
            finishRestore(std::move(records), resolved ? std::move(*resolved) : std::vector<Resolution>(count));
            if (done)
                done();
        });
}

// Adds the records to the rolls already listed, then opens one if none is open, then starts
// listening for drives. It can run again later in a session, so folders already listed and an
// existing mount connection are left alone.
void RollStore::finishRestore(std::vector<CorvelCore::RollRecord> records,
                              std::vector<std::optional<std::pair<std::optional<QString>, bool>>> resolved) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    QSet<QString> known;
    for (const std::shared_ptr<Roll>& roll : rolls_)
        known.insert(FolderPaths::cleaned(roll->folder()));
    const QSet<QString> mixed = mixedRolls(catalog);

    RollList rolls = rolls_;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CorvelCore::RollRecord& record = records[i];
        QString folder = QString::fromStdString(record.folderPath);
        if (i < resolved.size() && resolved[i] && resolved[i]->first) {
            folder = *resolved[i]->first;
            FolderAccess::start(folder);
            const QString path = FolderPaths::cleaned(folder);
            // The record is rewritten when the bookmark led elsewhere or has gone stale. Stored as
            // "/media/a/Roll12" and found at "/media/b/Roll12", it gets the new path and a new
            // bookmark; found in place but stale, it gets the same path with a new bookmark.
            if ((path.toStdString() != record.folderPath || resolved[i]->second) && catalog != nullptr) {
                try {
                    catalog->relocateRoll(record.id, path.toStdString(), CatalogBookmark::of(folder));
                } catch (const std::exception&) {
                    // Tried again at the next launch.
                }
            }
        }
        const QString path = FolderPaths::cleaned(folder);
        // Checked after the relocation, so a record's new place is stored even if its folder is
        // already listed. Of two records that lead to one folder, the first is listed.
        if (known.contains(path))
            continue;
        known.insert(path);
        std::shared_ptr<Roll> shell = rollShell(folder, record, mixed);
        // A roll whose folder is absent is listed all the same, marked offline, so that
        // recheckOffline can bring it back.
        shell->setOffline(!present(path));
        rolls.push_back(std::move(shell));
    }
    setRolls(std::move(rolls));

    if (Timing::on()) {
        const auto offline = std::ranges::count_if(rolls_, [](const std::shared_ptr<Roll>& roll) { return roll->offline(); });
        Timing::line(u"rolls listed: %1, offline: %2"_s.arg(rolls_.size()).arg(offline));
    }

    std::shared_ptr<Roll> missing;
    // The front of the list counts as the roll last open. With A and B offline and C present, A
    // becomes the missing roll and C is shown; if A is present, it is shown and nothing is
    // missing.
    if (!roll_) {
        if (!rolls_.empty() && rolls_.front()->offline())
            missing = rolls_.front();
        // The copy keeps `roll` valid through display, even if rolls_ were replaced meanwhile.
        const RollList listed = rolls_;
        // Shown, not chosen: a roll shown in place of a missing one doesn't
        // become the one the next launch opens.
        for (const std::shared_ptr<Roll>& roll : listed)
            if (!roll->offline()) {
                display(roll, 0);
                break;
            }
    }
    // The notice names both rolls, so it is given only when another one could be shown. With every
    // roll offline, just the missing roll is recorded.
    if (missing) {
        setMissingLastRoll(missing);
        if (roll_)
            announceFailure(u"\u201C"_s + missing->name() + u"\u201D, the roll you had open, isn't available, so \u201C"_s +
                            roll_->name() +
                            u"\u201D is open. Connect its drive, or right-click it in Film Rolls \u203A Locate\u2026"_s);
    }

    // A watcher handed to watchMounts earlier is used in place of the system's.
    if (!mountObserver_) {
        if (!mountWatcher_)
            mountWatcher_ = new SystemMountWatcher(this);
        mountObserver_ = connect(mountWatcher_.data(), &MountWatcher::mountsChanged, this, [this] { recheckOffline(); });
    }
}

// Before the first restore this only stores the watcher, and finishRestore connects it. Afterwards
// the connection moves over at once, so two watchers are never heard together.
void RollStore::watchMounts(MountWatcher& watcher) {
    if (mountWatcher_ == &watcher)
        return;
    if (mountObserver_) {
        disconnect(*mountObserver_);
        mountObserver_ = connect(&watcher, &MountWatcher::mountsChanged, this, [this] { recheckOffline(); });
    }
    mountWatcher_ = &watcher;
}

// Only clears offline marks; a folder that has vanished since is not marked here.
void RollStore::recheckOffline() {
    for (const std::shared_ptr<Roll>& roll : rolls_)
        if (roll->offline() && present(roll->folder()))
            roll->setOffline(false);
    if (missingLastRoll_ && !missingLastRoll_->offline()) {
        const std::shared_ptr<Roll> missing = missingLastRoll_;
        setMissingLastRoll(nullptr);
        // The returned roll opens only if nothing is shown, so it never replaces the roll being
        // worked on.
        if (!roll_)
            display(missing, 0);
    }
}

QString RollStore::missingRollAdvice(const Roll& roll) {
    return u"It's the roll you had open last, but its folder ("_s + abbreviated(FolderPaths::cleaned(roll.folder())) +
           u") can't be found. If it's on a drive or card, connect it and the roll opens. If the folder was moved or "
           u"renamed, Locate\u2026 it. Its edits, ratings and tags are safe in the catalog."_s;
}

bool RollStore::onCameraCard(const QString& folder) {
    return onCameraCard(folder, VolumeInfo::system());
}

bool RollStore::onCameraCard(const QString& folder, const VolumeInfo& volumes) {
    if (volumes.removable(folder) == true)
        return true;
    // Matches a whole path component, case included: "/media/card/DCIM/100" counts,
    // "/home/user/DCIM-old" doesn't. A DCIM folder copied to a fixed disk counts too.
    return FolderPaths::cleaned(folder).split(u'/', Qt::SkipEmptyParts).contains(u"DCIM"_s);
}

std::optional<QString> RollStore::readOnlyFolder(const QString& folder) {
    return readOnlyFolder(folder, VolumeInfo::system());
}

// Returns the sentence to show, or nothing when there is no objection. The drive is asked first,
// because changing permissions wouldn't help on a read-only one.
std::optional<QString> RollStore::readOnlyFolder(const QString& folder, const VolumeInfo& volumes) {
    if (volumes.readOnly(folder) == true)
        return u"This roll's folder is on a read-only drive, so its files can't be renamed. Copy the roll to this "
               u"computer first, then rename the copies."_s;
    // A missing folder must leave before the writability test, or it could be reported as a matter
    // of permissions.
    if (!present(folder))
        return std::nullopt;
    if (!volumes.writable(folder))
        return u"This roll's folder is read-only (locked, or you don't have permission to change it), so its files "
               u"can't be renamed. Change its permissions in your file manager (Properties \u203A Permissions), or copy "
               u"the roll to a folder you can change."_s;
    return std::nullopt;
}

