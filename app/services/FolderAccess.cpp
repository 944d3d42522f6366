/*
 * Stores folders in the settings as small JSON bookmarks, tracks which folders the process has
 * started to use, and passes the folder chosen in a panel to a RollOpener. Reading a remembered
 * folder runs from the stored bytes through fromData and resolve to start, and writes the bookmark
 * again when its path was not in clean form. The started folders sit in one process-wide table
 * that is used on the main thread. Overloads without a settings argument use AppDefaults::store().
 */
#include "app/services/FolderAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>

#include "app/services/AppDefaults.h"
#include "app/services/Dialogs.h"
#include "app/services/MainThread.h"
#include "app/services/Preferences.h"

using namespace Qt::StringLiterals;

namespace {

// The stored form: {"path": "/cleaned/absolute/path", "version": 1}.
constexpr int bookmarkVersion = 1;
// Checked before parsing, so an oversized value is turned away without building a document from
// it.
constexpr qsizetype largestBookmark = 64 * 1024;

// Works on the text alone: /scans/./a/ and /scans/a give one path, but a symbolic link and its
// target stay two.
QString absoluteClean(const QString& folder) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QString bookmarkKey(QStringView name) {
    return u"bookmark."_s + name.toString();
}

// Folder whose access was started, keyed by its cleaned path, valued as the
// caller gave it. Only grows; lives as long as the process.
QHash<QString, QString>& accessing() {
    static QHash<QString, QString> table;
    return table;
}

}  // namespace

std::optional<FolderBookmark> FolderBookmark::of(const QString& folder) {
    if (folder.isEmpty())
        return std::nullopt;
    QString path = absoluteClean(folder);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    // The path was cleaned above, so the bookmark is not stale.
    return FolderBookmark(std::move(path), false);
}

std::optional<FolderBookmark> FolderBookmark::fromData(const QByteArray& data) {
    if (data.size() > largestBookmark)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    const QJsonValue path = record.value(u"path");
    // toInt gives 0 for a missing or non-numeric version, so such a record fails the comparison as
    // well.
    if (record.value(u"version").toInt() != bookmarkVersion || !path.isString())
        return std::nullopt;
    const QString stored = path.toString();
    if (!stored.startsWith(u'/') || stored.contains(QChar(u'\0')))
        return std::nullopt;
    const QString clean = QDir::cleanPath(stored);
    // A stored /scans//a/ is used as /scans/a and marked stale, which makes FolderAccess::folder
    // store the clean form.
    return FolderBookmark(clean, clean != stored);
}

QByteArray FolderBookmark::data() const {
    return QJsonDocument(QJsonObject{{u"path"_s, path_}, {u"version"_s, bookmarkVersion}}).toJson(QJsonDocument::Compact);
}

std::optional<FolderBookmark::Resolved> FolderBookmark::resolve() const {
    if (!QFileInfo(path_).isDir())
        return std::nullopt;
    return Resolved{path_, stale_};
}

namespace FolderAccess {

void remember(const QString& folder, QStringView name) {
    remember(folder, name, AppDefaults::store());
}

// When the folder is not there, an earlier bookmark under the same name stays in place.
void remember(const QString& folder, QStringView name, QSettings& store) {
    if (const std::optional<FolderBookmark> bookmark = FolderBookmark::of(folder))
        store.setValue(bookmarkKey(name), bookmark->data());
}

std::optional<QString> folder(QStringView name) {
    return folder(name, AppDefaults::store());
}

std::optional<QString> folder(QStringView name, QSettings& store) {
    const QVariant stored = store.value(bookmarkKey(name));
    if (!stored.isValid())
        return std::nullopt;
    const std::optional<FolderBookmark> bookmark = FolderBookmark::fromData(stored.toByteArray());
    // Bytes that are no bookmark and a folder that is away both end as no value, and the setting
    // is left untouched.
    const std::optional<FolderBookmark::Resolved> resolved = bookmark ? bookmark->resolve() : std::nullopt;
    if (!resolved)
        return std::nullopt;  // kept as it is: the folder may come back
    start(resolved->folder);
    if (resolved->stale)
        remember(resolved->folder, name, store);
    return resolved->folder;
}

void start(const QString& folder) {
    assertMainThread();
    const QString key = absoluteClean(folder);
    // The first spelling given stays as the value; a later start with another spelling of it
    // changes nothing.
    if (accessing().contains(key))
        return;
    // Folders are reached through the file system's own permissions: there
    // is nothing to open, only the folder to note as reached.
    accessing().insert(key, folder);
}

void stop(const QString& folder) {
    assertMainThread();
    accessing().remove(absoluteClean(folder));
}

QStringList startedFolders() {
    assertMainThread();
    return accessing().keys();
}

}  // namespace FolderAccess

namespace RollPicker {

void newRoll(RollOpener& opener, Dialogs& dialogs) {
    newRoll(opener, dialogs, AppDefaults::store());
}

void newRoll(RollOpener& opener, Dialogs& dialogs, QSettings& store) {
    const NewFolderPanel panel{
        .title = QStringLiteral("New Roll"),
        .nameLabel = QStringLiteral("Roll name:"),
        .proposedName = QStringLiteral("New Roll"),
        .button = QStringLiteral("Create"),
        .directory = Preferences::libraryFolder(store),
    };
    if (const std::optional<QString> folder = dialogs.chooseNewFolder(panel))
        opener.newRoll(*folder);
}

void open(RollOpener& opener, Dialogs& dialogs) {
    open(opener, dialogs, AppDefaults::store());
}

void open(RollOpener& opener, Dialogs& dialogs, QSettings& store) {
    const FolderPanel panel{
        .message = QStringLiteral("Choose a folder of scans (one roll)"),
        .directory = Preferences::libraryFolder(store),
        .button = QString(),
    };
    if (const std::optional<QString> folder = dialogs.chooseFolder(panel))
        opener.openFolder(*folder);
}

}  // namespace RollPicker
