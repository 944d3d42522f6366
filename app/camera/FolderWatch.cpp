/*
 * Finds new scans in one folder and hands them on once they have stopped changing and can be
 * opened. watch() records what is already there in `seen_`; folderChanged() queues whatever
 * differs from that in `pending_`. A pump then makes timed passes over the queue: runPass() picks
 * the settled files, nextDue() has them opened one at a time by a job, and tested() passes them to
 * the receiver, whose callback leads to the next file. Each step carries its pump's number and
 * stops when `pump_` no longer matches.
 */
#include "app/camera/FolderWatch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <expected>
#include <utility>
#include <vector>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>

#include "app/camera/FolderEvents.h"
#include "app/document/FolderPaths.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/ScanExtensions.h"

using namespace Qt::StringLiterals;

namespace {

const QString lastSeenKey = u"watchLastSeen"_s;

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

QString quoted(const QString& text) {
    return u"\u201C"_s + text + u"\u201D"_s;
}

// The extensions of camera RAW files: the scan extensions but the rasters.
bool isRawExtension(const QString& extension) {
    static const QSet<QString> rasters{u"tif"_s, u"tiff"_s, u"jpg"_s, u"jpeg"_s, u"png"_s};
    return ScanExtensions::all().contains(extension) && !rasters.contains(extension);
}

QString baseName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 ? name.left(dot) : name).toLower();
}

QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

QDateTime fromTimestamp(const struct statx_timestamp& stamp) {
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

}  // namespace

// One pass over the queued files: the files due in it, in order, and where
// it has got to. A pass of a pump that was stopped ends at its next step.
struct FolderWatch::Pass {
    int pump = 0;
    // Taken once at the start, so time spent opening files doesn't count towards any file's age in
    // this pass.
    Clock::Duration now{};
    QStringList due;
    qsizetype next = 0;
};

FolderWatch::FolderWatch(Services services, std::function<void(const QString&)> status, QObject* parent)
    : QObject(parent), services_(services), status_(std::move(status)), setting_(services.defaults) {
    connect(&setting_, &WatchSetting::changed, this, &FolderWatch::followSetting);
}

FolderWatch::~FolderWatch() {
    if (pumpWait_)
        services_.clock.cancel(*pumpWait_);
    if (recheckWait_)
        services_.clock.cancel(*recheckWait_);
}

// ---- Files of the folder -------------------------------------------------------

QStringList FolderWatch::scans(const QString& folder) {
    const QString resolved = FolderPaths::resolved(folder);
    const QStringList names = QDir(resolved).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList files;
    for (const QString& name : names)
        if (!name.startsWith(u'.') && ScanExtensions::isScan(name))
            files << FolderPaths::join(resolved, name);
    return files;
}

bool FolderWatch::hasRawTwin(const QString& name, const QStringList& names) {
    // Bases are lowercased, so IMG_7.JPG has a twin in a RAW file named img_7.
    const QString base = baseName(name);
    return std::ranges::any_of(names, [&](const QString& other) {
        return baseName(other) == base && isRawExtension(extensionOf(other));
    });
}

std::pair<QString, qint64> FolderWatch::signatureAndSize(const QString& file) {
    struct stat info{};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return {QString(), -1};
    const double seconds = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    const qint64 size = info.st_size;
    return {QString::number(size) + u'|' + QString::number(seconds, 'g', QLocale::FloatingPointShortest), size};
}

std::optional<QDateTime> FolderWatch::addedDate(const QString& file) {
    struct statx info{};
    if (::statx(AT_FDCWD, QFile::encodeName(file).constData(), 0, STATX_CTIME | STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    // The change time comes first because a copy can carry over an old modification time, while
    // the kernel sets the change time itself. The mask says which of them the file system
    // supplied.
    if ((info.stx_mask & STATX_CTIME) != 0)
        return fromTimestamp(info.stx_ctime);
    if ((info.stx_mask & STATX_BTIME) != 0)
        return fromTimestamp(info.stx_btime);
    if ((info.stx_mask & STATX_MTIME) != 0)
        return fromTimestamp(info.stx_mtime);
    return std::nullopt;
}

void FolderWatch::sortByName(QStringList& files) {
    QCollator order{QLocale()};
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so `scan2` comes before `scan10`.
    order.setNumericMode(true);
    std::ranges::stable_sort(files, [&](const QString& a, const QString& b) {
        return order.compare(nameOf(a), nameOf(b)) < 0;
    });
}

std::optional<QDateTime> FolderWatch::added(const QString& file) const {
    return addedDate_ ? addedDate_(file) : addedDate(file);
}

// ---- Observed state ---------------------------------------------------------------

void FolderWatch::setWatchFolder(const std::optional<QString>& folder) {
    if (watchFolder_ == folder)
        return;
    watchFolder_ = folder;
    emit watchFolderChanged();
}

void FolderWatch::setWatching(bool on) {
    if (watching_ == on)
        return;
    watching_ = on;
    emit watchingChanged();
}

void FolderWatch::setArrived(QStringList arrived) {
    if (arrived_ == arrived)
        return;
    arrived_ = std::move(arrived);
    emit arrivedWhileClosedChanged();
}

// The last-seen time marks every file up to it as taken care of, so it moves
// on only while nothing waits: a file still queued at quit, or one that
// arrived while closed and wasn't answered about, is offered again at the
// next launch.
void FolderWatch::noteSeen() {
    if (pending_.empty() && arrived_.isEmpty())
        services_.defaults.setValue(lastSeenKey, QDateTime::currentDateTimeUtc());
}

// ---- Starting and stopping ----------------------------------------------------------

void FolderWatch::watch(const QString& folder, bool remember, bool resume) {
    endWatch();
    setWatchFolder(folder);

    std::optional<QDateTime> lastSeen;
    if (resume) {
        const QVariant stored = services_.defaults.value(lastSeenKey);
        // A missing or unusable value leaves `lastSeen` unset, and the files already there then
        // all count as seen.
        if (stored.metaType().id() == QMetaType::QDateTime && stored.toDateTime().isValid())
            lastSeen = stored.toDateTime();
    }
    seen_.clear();
    QStringList arrived;
    for (const QString& file : scans(folder)) {
        const std::optional<QDateTime> when = lastSeen ? added(file) : std::nullopt;
        // With a last-seen time of 10:00, a file dated 10:05 has arrived since, and one dated
        // exactly 10:00 is seen. A file without a date counts as seen too.
        if (lastSeen && when && *when > *lastSeen)
            arrived << file;
        else
            seen_.insert(nameOf(file), signatureAndSize(file).first);
    }
    sortByName(arrived);
    setArrived(std::move(arrived));

    if (!attach(folder))
        return;
    noteSeen();
    if (remember) {
        setting_.setFolder(folder);
        setting_.setOnLaunch(true);
    }
}

void FolderWatch::resume() {
    const std::optional<QString> kept = setting_.reopened();
    // Starts a watch only if the setting asks for it and reopened() yields a folder; in the other
    // cases a folder is at most shown, with the stored path as last resort.
    if (setting_.onLaunch() && kept) {
        watch(*kept, true, true);
        return;
    }
    if (kept) {
        setWatchFolder(*kept);
        return;
    }
    if (const QString path = setting_.folder(); !path.isEmpty())
        setWatchFolder(path);
}

// A folder chosen outside the watch is shown at once, ready to watch. A
// watch in progress goes on in its own folder (the chosen one is watched
// from the next launch on, or once this watch is stopped and started again).
void FolderWatch::followSetting() {
    const QString chosen = setting_.folder();
    if (chosen.isEmpty() || watchFolder_ == chosen || watching_)
        return;
    setWatchFolder(chosen);
}

bool FolderWatch::attach(const QString& folder) {
    const QString name = FolderPaths::lastComponent(folder);
    const QPointer<FolderWatch> self(this);
    events_ = FolderEvents::open(FolderPaths::resolved(folder), this, [self](FolderEvents::Kind kind) {
        if (!self)
            return;
        if (kind == FolderEvents::Kind::moved)
            self->folderMoved();
        else
            self->folderChanged();
    });
    if (!events_) {
        setWatching(false);
        status_(u"Can\u2019t watch "_s + quoted(name) + u": it isn\u2019t there. Choose it again."_s);
        return false;
    }
    setWatching(true);
    status_(u"Watching "_s + name);
    return true;
}

void FolderWatch::stopWatching() {
    endWatch();
    // A folder chosen while this watch ran is the one shown from now on.
    followSetting();
}

// Shared by watch() and stopWatching(). It leaves out followSetting(), which in watch() could
// briefly switch to the setting's folder. Files in `arrived_` are left alone.
void FolderWatch::endWatch() {
    events_.reset();
    if (recheckWait_) {
        services_.clock.cancel(*recheckWait_);
        recheckWait_.reset();
    }
    if (pumpWait_) {
        services_.clock.cancel(*pumpWait_);
        pumpWait_.reset();
    }
    // Makes steps still under way stale; a later pump gets a fresh number from `pumps_`, so they
    // can't be taken for part of it.
    pump_ = 0;
    pending_.clear();
    setWatching(false);
}

// ---- Folder events ------------------------------------------------------------------

void FolderWatch::folderChanged() {
    if (!watchFolder_)
        return;
    const QStringList files = scans(*watchFolder_);
    QSet<QString> names;
    for (const QString& file : files)
        names.insert(nameOf(file));
    // Names no longer in the folder are forgotten, so a file that comes back under one is treated
    // as new.
    for (auto it = seen_.begin(); it != seen_.end();)
        it = names.contains(it.key()) ? std::next(it) : seen_.erase(it);
    for (const QString& file : files) {
        // Files that arrived while closed wait for the user's answer.
        if (pending_.contains(file) || arrived_.contains(file))
            continue;
        const auto seen = seen_.constFind(nameOf(file));
        // A seen file with another size or time, such as one scanned again over the old name, is
        // queued again. The blank entry has no signature yet; the first pass fills it in.
        if (seen == seen_.cend() || *seen != signatureAndSize(file).first)
            pending_[file] = Pending{};
    }
    // Comes after the queue is filled, so that a file found just now holds back the last-seen
    // time.
    noteSeen();
    pumpPending();
}

void FolderWatch::folderMoved() {
    if (!watchFolder_)
        return;
    const QString folder = *watchFolder_;
    // An inotify watch follows the folder itself and not its path, so it is of no use after a
    // move. `watching_` stays set meanwhile, until recheck() has looked whether the path is back.
    events_.reset();
    if (recheckWait_)
        services_.clock.cancel(*recheckWait_);
    const QPointer<FolderWatch> self(this);
    recheckWait_ = services_.clock.schedule(recheckAfter, [self, folder] {
        if (FolderWatch* watch = self.data())
            watch->recheck(folder);
    });
}

void FolderWatch::recheck(const QString& folder) {
    recheckWait_.reset();
    if (events_ || watchFolder_ != folder)
        return;
    if (QFileInfo::exists(FolderPaths::resolved(folder)) && attach(folder)) {
        // Events went unseen while no watch was attached, so the folder is compared in full.
        folderChanged();
        return;
    }
    setWatching(false);
    status_(u"Stopped watching: "_s + quoted(FolderPaths::lastComponent(folder)) +
            u" was moved or deleted. Choose it again."_s);
}

// ---- The answer about files that arrived while closed, renames ---------------------

void FolderWatch::takeArrived(bool take) {
    const QStringList arrived = arrived_;
    for (const QString& file : arrived) {
        if (take)
            pending_[file] = Pending{};
        else
            seen_.insert(nameOf(file), signatureAndSize(file).first);
    }
    // Must come before noteSeen(), which keeps the old time while `arrived_` holds anything.
    setArrived({});
    if (take)
        pumpPending();
    noteSeen();
}

// Records the files' current signatures so that folderChanged() passes over them. Call it once
// they have these names, as a missing file yields a null signature that won't match later.
void FolderWatch::markSeen(const QStringList& names, const QString& folder) {
    if (!watchFolder_)
        return;
    const QString resolved = FolderPaths::resolved(folder);
    if (FolderPaths::resolved(*watchFolder_) != resolved)
        return;
    for (const QString& name : names)
        seen_.insert(name, signatureAndSize(FolderPaths::join(resolved, name)).first);
}

// ---- The pump ------------------------------------------------------------------------

void FolderWatch::pumpPending() {
    // One pump at a time: files queued while it runs are found by its next pass, which reads
    // `pending_` afresh.
    if (pump_ != 0 || pending_.empty())
        return;
    pump_ = ++pumps_;
    const QPointer<FolderWatch> self(this);
    pumpWait_ = services_.clock.schedule(Clock::Duration{0}, [self, pump = pump_] {
        if (self)
            self->runPass(pump);
    });
}

void FolderWatch::runPass(int pump) {
    if (pump != pump_)
        return;
    pumpWait_.reset();
    if (pending_.empty()) {
        pump_ = 0;
        return;
    }
    auto pass = std::make_shared<Pass>();
    pass->pump = pump;
    pass->now = services_.clock.now();
    const std::map<QString, Pending> queued = pending_;
    for (const auto& [file, entry] : queued) {
        const auto [signature, size] = signatureAndSize(file);
        if (size < 0) {
            pending_.erase(file);
            continue;
        }
        if (signature != entry.signature) {
            // The wait starts over with each change: a file that grew from 10 to 24 MB since the
            // last pass must now stand still for the whole of `settleTime`. New entries also come
            // through here first.
            pending_[file] = Pending{signature, size, pass->now};
            continue;
        }
        // An empty file is never due, however long it stands; it stays queued until it has content
        // or disappears.
        if (entry.size >= 1 && entry.since && pass->now - *entry.since >= settleTime)
            pass->due << file;
    }
    sortByName(pass->due);
    nextDue(pass);
}

void FolderWatch::nextDue(const std::shared_ptr<Pass>& pass) {
    if (pass->pump != pump_)
        return;
    if (pass->next >= pass->due.size()) {
        passEnded(pass->pump);
        return;
    }
    const QString file = pass->due[pass->next++];
    const auto found = pending_.find(file);
    if (found == pending_.end()) {
        passEnded(pass->pump);
        return;
    }
    const Pending entry = found->second;
    const QString name = nameOf(file);
    const QString extension = extensionOf(name);
    if (extension == u"jpg" || extension == u"jpeg") {
        // With a RAW file of the same name beside it, the JPEG is marked seen and not handed on.
        if (hasRawTwin(name, FolderPaths::entryNames(QFileInfo(file).path()))) {
            pending_.erase(file);
            seen_.insert(name, entry.signature);
            nextDue(pass);
            return;
        }
    }
    // The job gets just the engine and the path, so it touches none of the watch's state while it
    // runs; the engine must outlive it.
    const ImageEngine* engine = &services_.engine;
    services_.jobs.run(
        Lane::utility, this, [engine, file] { (void)engine->open(file, true); },
        [this, pass, file, entry](const std::expected<void, QString>& opened) {
            tested(pass, file, entry, opened ? std::nullopt : std::optional(opened.error()));
        });
}

void FolderWatch::tested(const std::shared_ptr<Pass>& pass, const QString& file, const Pending& entry,
                         const std::optional<QString>& failure) {
    if (pass->pump != pump_)
        return;
    const auto found = pending_.find(file);
    if (found == pending_.end() || found->second.signature != entry.signature) {
        nextDue(pass);
        return;
    }
    const QString name = nameOf(file);
    if (failure) {
        // A failed file stays queued and is tried again in later passes, as it may still be
        // incomplete. After standing unchanged for longer than `giveUpAfter` it is marked seen; a
        // later change to it makes folderChanged() queue it again.
        if (entry.since && pass->now - *entry.since > giveUpAfter) {
            pending_.erase(found);
            seen_.insert(name, entry.signature);
            status_(u"Skipped "_s + name + u": "_s + *failure);
        }
        nextDue(pass);
        return;
    }
    // Settled before the receiver runs, so a folder event meanwhile doesn't queue the same file
    // again. The tested signature is recorded, not a fresh one, so a later change still shows.
    pending_.erase(found);
    seen_.insert(name, entry.signature);
    if (!receiver_) {
        noteSeen();
        nextDue(pass);
        return;
    }
    const QPointer<FolderWatch> self(this);
    // The receiver has to call back: until it does, `pump_` stays set, no further file is tested
    // and pumpPending() starts nothing.
    receiver_(file, [self, pass] {
        if (!self)
            return;
        self->noteSeen();
        self->nextDue(pass);
    });
}

void FolderWatch::passEnded(int pump) {
    if (pump != pump_)
        return;
    noteSeen();
    // With `pump_` at 0 the next queued file can start a new pump; otherwise this one goes on
    // after `pumpInterval` under the same number.
    if (pending_.empty()) {
        pump_ = 0;
        return;
    }
    const QPointer<FolderWatch> self(this);
    pumpWait_ = services_.clock.schedule(pumpInterval, [self, pump] {
        if (self)
            self->runPass(pump);
    });
}
