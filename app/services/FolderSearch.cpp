/*
 * Works out where the index file lives, opens it and keeps one open index for the process. The
 * path comes from fileFor, fed with the developer catalogue folder and the caches folder, and
 * index() opens what file() names. Both keep their result in a function-local static, so a changed
 * folder is not noticed later.
 */
#include "app/services/FolderSearch.h"

#include <QDir>
#include <QStandardPaths>
#include <QtDebug>

#include <string>
#include <vector>

#include "app/services/Dev.h"
#include "app/services/ScanExtensions.h"
#include "client/Errors.h"
#include "client/FolderIndex.h"

using namespace Qt::Literals::StringLiterals;

namespace FolderSearch {

namespace {

QString cachesFolder() {
    const QStringList places = QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation);
    if (!places.isEmpty() && !places.first().isEmpty())
        return places.first();
    return QDir::homePath() + u"/.cache"_s;
}

}  // namespace

QString fileFor(const std::optional<QString>& catalogDir, const QString& caches) {
    // A relative folder is taken from the current directory: "cat" under /work gives
    // /work/cat/Folder Index.sqlite.
    if (catalogDir)
        return QDir::cleanPath(QDir::current().absoluteFilePath(*catalogDir)) + u"/Folder Index.sqlite"_s;
    return QDir::cleanPath(caches) + u"/Corvel Pro/Folder Index.sqlite"_s;
}

QString file() {
    static const QString path = fileFor(Dev::catalogDir(), cachesFolder());
    return path;
}

std::optional<CorvelCore::FolderIndex> open(const QString& path) {
    std::vector<std::string> extensions;
    for (const QString& extension : ScanExtensions::all())
        extensions.push_back(extension.toLower().toStdString());
    try {
        return CorvelCore::FolderIndex::open(path.toStdString(), extensions);
    } catch (const CorvelCore::CorvelError& error) {
        // Nothing is shown: the searches simply do without the index.
        qWarning().noquote() << "The folder index at" << path << "could not be opened:"
                             << QString::fromStdString(error.message());
        return std::nullopt;
    }
}

const CorvelCore::FolderIndex* index() {
    static const std::optional<CorvelCore::FolderIndex> opened = open(file());
    // The pointer leads into the static optional, so callers borrow the index and must not delete
    // it.
    return opened ? &*opened : nullptr;
}

}  // namespace FolderSearch
