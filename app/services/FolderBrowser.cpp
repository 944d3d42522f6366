/*
 * Keeps the list of places shown in the folder browser, lists their subfolders in the background
 * and searches folders for rolls. The constructor restores the places from the settings; add and
 * remove change the list and save it again. Opening a folder not yet listed queues a load, which
 * lists on a thread pool and comes back to finishLoad on the main thread, where the rows are
 * stored and the signals sent. The listing functions work without the object's state, so a worker
 * can run them; they skip hidden names and do not follow linked folders.
 */
#include "app/services/FolderBrowser.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHashFunctions>
#include <QLocale>
#include <QPromise>
#include <QSettings>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include "app/services/AppDefaults.h"
#include "app/services/Dialogs.h"
#include "app/services/FolderAccess.h"
#include "app/services/MainThread.h"
#include "app/services/Preferences.h"
#include "app/services/ScanExtensions.h"

using namespace Qt::StringLiterals;

namespace {

const QString locationsKey = u"folders.locations"_s;
const QString picturesRemovedKey = u"folders.picturesRemoved"_s;
const QString screenshotArgument = u"--screenshot"_s;
// Listings the user is waiting for go ahead of other queued background work.
constexpr int listingPriority = 1;

// A folder as one spelling: absolute, without "." and ".." components,
// doubled or trailing separators.
QString standardized(const QString& folder) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QString join(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// One visible item of a folder. `isFolder` is true for a real directory
// only: a symbolic link to one is not followed.
struct Item {
    QString name;
    bool isFolder = false;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder's items in the file system's order, without hidden ones (names
// beginning with "."). Linux has no packages: every directory is a folder.
// An item whose kind cannot be read is listed as not a folder.
std::vector<Item> visibleItems(const QString& folder) {
    std::vector<Item> items;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    // A folder that cannot be opened gives the same empty list as one without visible items.
    if (!dir)
        return items;
    // Belongs to `dir`, which closes it; it must not be closed here.
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not report a kind in the directory entry, so those items are asked
        // for one by one; AT_SYMLINK_NOFOLLOW keeps a link to a folder from counting as one.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        items.push_back({QFile::decodeName(entry->d_name), isFolder});
    }
    return items;
}

// Names in the order a file browser shows them: letter case aside, digits
// by their numeric value.
QCollator fileBrowserOrder() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

bool isVolumeParent(const QStringList& parts) {
    return parts.isEmpty() || (parts.size() == 2 && parts[0] == u"Volumes");
}

// Whether a mounted volume is built into this computer. Unknown counts as
// not: network and memory file systems, and any device we cannot place.
bool isInternalVolume(const QStorageInfo& volume) {
    const QString root = volume.rootPath();
    if (root == u"/")
        return true;
    if (root.startsWith(u"/media/") || root.startsWith(u"/run/media/"))
        return false;
    const QString device = QFileInfo(QString::fromLocal8Bit(volume.device())).canonicalFilePath();
    if (!device.startsWith(u"/dev/"))
        return false;
    const QString block = u"/sys/class/block/"_s + QFileInfo(device).fileName();
    // The entry is a link into the device tree; its real path shows the bus, so a USB disk is
    // found even if its removable flag says 0.
    const QString node = QFileInfo(block).canonicalFilePath();
    if (node.isEmpty() || node.contains(u"/usb"))
        return false;
    // A partition's removable flag is on its disk, one level up.
    for (const QString& flag : {block + u"/removable"_s, block + u"/../removable"_s}) {
        // For sda1 the first path is missing and the second leads through the link to
        // sda/removable; for a whole disk the first one answers.
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "0";
    }
    return false;
}

QString symbolFor(const QString& location) {
    const QString path = standardized(location);
    const QStorageInfo volume(path);
    // Only the top of a mounted volume gets a drive symbol: with a volume mounted at /media/card,
    // /media/card/scans is a plain folder.
    if (!volume.isValid() || !volume.isReady() || QDir::cleanPath(volume.rootPath()) != path)
        return u"folder"_s;
    return isInternalVolume(volume) ? u"internaldrive"_s : u"externaldrive"_s;
}

// The stored locations: a list of bookmark data. A list holding anything
// else restores nothing. After a restart the INI file gives a one-element
// list back as the element itself.
std::optional<QList<QByteArray>> storedBookmarks(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return QList<QByteArray>{value.toByteArray()};
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QByteArray> items;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        items << item.toByteArray();
    }
    return items;
}

}  // namespace

size_t qHash(const FolderBrowser::Entry& entry, size_t seed) {
    return qHashMulti(seed, entry.url, entry.scans, entry.hasSubfolders);
}

FolderBrowser::FolderBrowser(QObject* parent)
    : FolderBrowser(AppDefaults::store(), QCoreApplication::arguments(), picturesFolder(), parent) {}

FolderBrowser::FolderBrowser(QSettings& store, const QStringList& arguments, const QString& pictures,
                             QObject* parent)
    : QObject(parent),
      store_(store),
      pictures_(standardized(pictures)),
      persist_(!arguments.contains(screenshotArgument)) {
    assertMainThread();
    restore();
}

FolderBrowser::~FolderBrowser() = default;

QString FolderBrowser::picturesFolder() {
    return QFileInfo(Preferences::defaultLibrary()).path();
}

// Compares text only, so the folder must already be standardised, as pictures_ is.
bool FolderBrowser::isPictures(const QString& folder) const {
    return folder == pictures_;
}

// Sorts the stored bookmarks into folders that are here and folders that are away, remembering for
// each away one the last present folder before it. Stored A, B, C with B missing gives the places
// A and C, and B waiting after A.
void FolderBrowser::restore() {
    QStringList restored;
    QString previous;
    if (const auto stored = storedBookmarks(store_.value(locationsKey))) {
        for (const QByteArray& data : *stored) {
            const std::optional<FolderBookmark> bookmark = FolderBookmark::fromData(data);
            if (!bookmark)
                continue;  // not a bookmark at all: the next save leaves it out
            if (const auto resolved = bookmark->resolve()) {
                restored << resolved->folder;
                bookmarks_.insert(resolved->folder, data);
                previous = resolved->folder;
            } else {
                away_.push_back({data, bookmark->path(), previous});
            }
        }
    }
    for (const QString& folder : std::as_const(restored))
        FolderAccess::start(folder);
    // save leaves Pictures out of the stored list, so it is put back at the front here unless the
    // flag says it was removed or the folder does not exist.
    if (!AppDefaults::boolValue(store_, picturesRemovedKey, false) && !restored.contains(pictures_) &&
        QFileInfo(pictures_).isDir())
        restored.prepend(pictures_);
    setLocations(std::move(restored));
}

void FolderBrowser::setLocations(QStringList locations) {
    if (locations == locations_)
        return;
    locations_ = std::move(locations);
    emit locationsChanged();
}

void FolderBrowser::setPicturesRemoved(bool removed) {
    if (persist_)
        store_.setValue(picturesRemovedKey, removed);
}

// Rebuilds the whole stored list from the places shown and the away folders, so that a folder on
// an unplugged drive survives changes made in the meantime. Places A and C with B away after A are
// written as A, B, C.
void FolderBrowser::save() {
    if (!persist_)
        return;
    QVariantList stored;
    std::vector<bool> placed(away_.size(), false);
    const auto placeAwayAfter = [&](const QString& anchor) {
        for (std::size_t i = 0; i < away_.size(); ++i) {
            if (!placed[i] && away_[i].after == anchor) {
                stored << away_[i].bookmark;
                placed[i] = true;
            }
        }
    };
    placeAwayAfter(QString());
    for (const QString& location : std::as_const(locations_)) {
        if (!isPictures(location)) {
            if (const std::optional<FolderBookmark> bookmark = FolderBookmark::of(location)) {
                bookmarks_.insert(location, bookmark->data());
                stored << bookmark->data();
            } else if (const auto known = bookmarks_.constFind(location); known != bookmarks_.cend()) {
                // Gone since it was added (a drive pulled out): keep what we had.
                stored << *known;
            }
        }
        // Done for Pictures as well, which is not written itself but may be the anchor of an away
        // folder.
        placeAwayAfter(location);
    }
    // An anchor may have been removed from the list since; its away folders go to the end instead
    // of being lost.
    for (std::size_t i = 0; i < away_.size(); ++i)
        if (!placed[i])
            stored << away_[i].bookmark;
    store_.setValue(locationsKey, stored);
}

void FolderBrowser::add(const QString& folder) {
    assertMainThread();
    if (folder.isEmpty())
        return;
    const QString location = standardized(folder);
    if (locations_.contains(location))
        return;
    // The drive came back and the user added it again: one entry is enough.
    std::erase_if(away_, [&](const Away& away) { return away.path == location; });
    // Taken while the folder is here, so that save can still write it if the folder has gone by
    // then.
    if (const std::optional<FolderBookmark> bookmark = FolderBookmark::of(location))
        bookmarks_.insert(location, bookmark->data());
    setLocations(locations_ + QStringList{location});
    if (!expanded_.contains(location)) {
        expanded_.insert(location);
        emit expandedChanged();
    }
    if (isPictures(location))
        setPicturesRemoved(false);
    save();
    queueLoad(location);
}

void FolderBrowser::addLocation(Dialogs& dialogs) {
    const FolderPanel panel{
        .message = u"Choose a folder or drive where you keep scans. Its folders show under Folders."_s,
        .directory = QString(),
        .button = u"Add"_s,
    };
    if (const std::optional<QString> folder = dialogs.chooseFolder(panel))
        add(*folder);
}

void FolderBrowser::remove(const QString& folder) {
    assertMainThread();
    const QString location = standardized(folder);
    QStringList kept = locations_;
    kept.removeAll(location);
    setLocations(std::move(kept));
    // restore adds Pictures by itself, so its removal needs a flag of its own to last beyond this
    // run.
    if (isPictures(location))
        setPicturesRemoved(true);
    save();
}

// Uses the folder text as the key without cleaning it, so it has to be spelled as in the places or
// rows. Closing keeps the rows, and opening again shows them without a new listing.
void FolderBrowser::toggle(const QString& folder) {
    assertMainThread();
    if (expanded_.remove(folder)) {
        emit expandedChanged();
        return;
    }
    expanded_.insert(folder);
    emit expandedChanged();
    if (!children_.contains(folder))
        queueLoad(folder);
}

// Drops the rows first, so that finishLoad reports a change even if the new listing is the same.
void FolderBrowser::reload(const QString& folder) {
    assertMainThread();
    if (children_.remove(folder))
        emit childrenChanged();
    queueLoad(folder);
}

// Runs the load from the event loop, after the caller has finished its own changes and signals; a
// queued call is dropped if this object is destroyed first.
void FolderBrowser::queueLoad(const QString& folder) {
    QMetaObject::invokeMethod(this, [this, folder] { load(folder); }, Qt::QueuedConnection);
}

void FolderBrowser::load(const QString& folder) {
    assertMainThread();
    // One listing per folder at a time: a request made while one is running is met by its result.
    if (loading_.contains(folder))
        return;
    loading_.insert(folder);
    emit loadingChanged();

    using Rows = QList<Entry>;
    auto promise = std::make_shared<QPromise<Rows>>();
    // The watcher belongs to this object: when it goes first, the result
    // is dropped and nothing comes back to it.
    auto* watcher = new QFutureWatcher<Rows>(this);
    // Connected before setFuture, so that a future that finishes at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, folder] {
        const QFuture<Rows> future = watcher->future();
        const Rows rows = future.resultCount() > 0 ? future.resultAt(0) : Rows();
        watcher->deleteLater();
        finishLoad(folder, rows);
    });
    watcher->setFuture(promise->future());
    // The task holds the promise and the path but not `this`, so it can finish after the browser
    // is gone.
    QThreadPool::globalInstance()->start(
        [promise, folder] {
            promise->start();
            promise->addResult(subfolders(folder));
            promise->finish();
        },
        listingPriority);
}

// The rows are stored before the folder leaves loading_, so a listener to loadingChanged finds
// them in place. An empty listing is stored too, which keeps toggle from loading it again.
void FolderBrowser::finishLoad(const QString& folder, const QList<Entry>& rows) {
    const auto existing = children_.constFind(folder);
    if (existing == children_.cend() || *existing != rows) {
        children_.insert(folder, rows);
        emit childrenChanged();
    }
    loading_.remove(folder);
    emit loadingChanged();
    emit loaded(folder);
}

QString FolderBrowser::placeSymbol(const QString& location) {
    assertMainThread();
    // The answer is kept because finding it reads the mounts and device files; storing it before
    // the signal lets a listener ask again without a second lookup.
    if (const auto cached = placeSymbols_.constFind(location); cached != placeSymbols_.cend())
        return *cached;
    const QString symbol = symbolFor(location);
    placeSymbols_.insert(location, symbol);
    emit placeSymbolsChanged();
    return symbol;
}

QStringList FolderBrowser::folders(const QString& folder) {
    const QString parent = standardized(folder);
    QStringList result;
    for (const Item& item : visibleItems(parent))
        if (item.isFolder)
            result << join(parent, item.name);
    return result;
}

// Reads one level for the rows and one more for each row's figures. A subfolder with three scans
// and one folder gives scans 3 and hasSubfolders true; scans are counted by name alone.
QList<FolderBrowser::Entry> FolderBrowser::subfolders(const QString& folder) {
    QList<Entry> rows;
    for (const QString& subfolder : folders(folder)) {
        Entry row{.url = subfolder};
        for (const Item& item : visibleItems(subfolder)) {
            if (ScanExtensions::isScan(item.name))
                ++row.scans;
            row.hasSubfolders = row.hasSubfolders || item.isFolder;
        }
        rows << row;
    }
    // Numbers sort by value, so Roll 2 comes before Roll 10; stable sorting leaves names that
    // compare equal in directory order.
    const QCollator order = fileBrowserOrder();
    std::stable_sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
        return order.compare(QFileInfo(a.url).fileName(), QFileInfo(b.url).fileName()) < 0;
    });
    return rows;
}

bool FolderBrowser::isSystemFolder(const QString& folder) {
    static const QSet<QString> anywhere{u"node_modules"_s, u"$RECYCLE.BIN"_s, u"System Volume Information"_s,
                                        u"Caches"_s, u"lost+found"_s};
    // Directly in the root folder or in a volume: the system's own folders,
    // the Mac ones and the Linux ones.
    static const QSet<QString> inVolume{
        u"System"_s, u"Library"_s, u"Applications"_s, u"private"_s, u"usr"_s,   u"bin"_s,   u"sbin"_s,
        u"opt"_s,    u"cores"_s,   u"dev"_s,          u"Volumes"_s, u"boot"_s,  u"etc"_s,   u"lib"_s,
        u"lib32"_s,  u"lib64"_s,   u"libx32"_s,       u"media"_s,   u"mnt"_s,   u"proc"_s,  u"root"_s,
        u"run"_s,    u"snap"_s,    u"srv"_s,          u"sys"_s,     u"tmp"_s,   u"var"_s,
    };
    const QString path = standardized(folder);
    if (path == u"/")
        return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (anywhere.contains(name))
        return true;
    // For /usr the parent has no parts and the name matches; for /home/me/usr the parent is [home,
    // me], so it is an ordinary folder.
    const QStringList parent = info.path().split(u'/', Qt::SkipEmptyParts);
    if (isVolumeParent(parent) && inVolume.contains(name))
        return true;
    return parent.size() == 2 && parent[0] == u"Users" && name == u"Library";
}

// Lists the folders that hold scans, down to `depth` levels below the start, and says through
// `deeper` if folders were left unsearched. With depth 1, the start and its subfolders are read,
// and a walkable folder inside one of those sets the flag. The start is searched even if it is a
// system folder.
FolderBrowser::Rolls FolderBrowser::findRolls(const QString& folder, int depth) {
    Rolls rolls;
    // A lambda cannot call itself by name, so it receives itself as `self`. Links are not walked,
    // so a linked loop cannot trap it.
    const auto walk = [&](const auto& self, const QString& current, int level) -> void {
        const std::vector<Item> items = visibleItems(current);
        if (std::ranges::any_of(items, [](const Item& item) { return ScanExtensions::isScan(item.name); }))
            rolls.folders << current;
        QStringList walkable;
        for (const Item& item : items) {
            // Skipped before the depth test, so a folder of exports does not set `deeper` either.
            if (!item.isFolder || item.name.compare(u"Exports", Qt::CaseInsensitive) == 0)
                continue;
            const QString subfolder = join(current, item.name);
            if (!isSystemFolder(subfolder))
                walkable << subfolder;
        }
        if (level < depth) {
            for (const QString& subfolder : std::as_const(walkable))
                self(self, subfolder, level + 1);
        } else if (!walkable.isEmpty()) {
            rolls.deeper = true;
        }
    };
    walk(walk, standardized(folder), 0);
    // Whole paths are compared here, unlike the bare names in subfolders.
    const QCollator order = fileBrowserOrder();
    std::stable_sort(rolls.folders.begin(), rolls.folders.end(),
                     [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    return rolls;
}
