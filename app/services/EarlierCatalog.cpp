/*
 * Brings an earlier catalogue and its two data folders to the current place. copyIfNeeded first
 * rules out the cases with nothing to do, then copies the catalogue files to temporary names,
 * renames them as a group and undoes the group when one step fails. The data folders follow one by
 * one through the same copy-then-rename path, and their failures do not change the result.
 */
#include "app/services/EarlierCatalog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace EarlierCatalog {

namespace {

// The catalogue must stay first: copyIfNeeded tests for catalogFiles[0], and reversing the copies
// puts it last in the renames.
const std::array<QString, 3> catalogFiles{u"Corvel Pro.catalog"_s, u"Corvel Pro.catalog-wal"_s,
                                          u"Corvel Pro.catalog-shm"_s};
const std::array<QString, 2> dataFolders{u"Thumbnails"_s, u"Looks"_s};
constexpr qint64 chunk = 1 << 20;

// The canonical path resolves symbolic links but is empty for a path that does not exist, so such
// a path is only made absolute and cleaned.
QString standardised(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir::current().absoluteFilePath(path)) : canonical;
}

// QFileInfo::exists follows links and is false for a dangling one; the second test counts that
// name as taken too.
bool exists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Sits in the folder of the final name, so the later rename stays within one file system. For
// "Looks" in /data it gives something like /data/.Looks.1a2b3c4d.partial.
QString temporaryIn(const QString& folder, const QString& name) {
    return folder + u"/."_s + name + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(8) + u".partial"_s;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Renames without replacing anything already at `to`.
std::expected<void, QString> renameNew(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // These two codes mean that the kernel or the file system does not support the call; a
    // different one, such as EEXIST, is a real refusal.
    if (errno != EINVAL && errno != ENOSYS)
        return std::unexpected(errnoText(errno));
    // A file system without the flag: the check and the rename are apart.
    if (exists(to))
        return std::unexpected(errnoText(EEXIST));
    if (std::rename(source.constData(), target.constData()) != 0)
        return std::unexpected(errnoText(errno));
    return {};
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies one regular file to `to` (a new name) and makes it durable. On
// failure nothing is left at `to`.
std::expected<void, QString> copyFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(source.errorString());
    QFile target(to);
    // NewOnly fails on an existing file, and that return comes before `fail` is defined, so a file
    // that was already there is not removed.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::unexpected(target.errorString());
    const auto fail = [&](const QString& text) {
        target.close();
        QFile::remove(to);
        return std::unexpected(text);
    };
    while (true) {
        const QByteArray bytes = source.read(chunk);
        // An empty read means the end or a failure, so both the error and atEnd are checked before
        // the copy counts as complete.
        if (bytes.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                return fail(source.errorString());
            if (!source.atEnd())
                return fail(source.errorString());
            break;
        }
        if (target.write(bytes) != bytes.size())
            return fail(target.errorString());
    }
    if (!target.flush())
        return fail(target.errorString());
    // flush only hands Qt's buffer to the system; fsync waits for the data to reach the device,
    // before a rename can give the file its final name.
    if (::fsync(target.handle()) != 0)
        return fail(errnoText(errno));
    target.close();
    if (target.error() != QFileDevice::NoError)
        return fail(target.errorString());
    return {};
}

// Copies a folder's visible files and folders into `to` (a new folder).
std::expected<void, QString> copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkdir(to))
        return std::unexpected(u"the folder can't be made"_s);
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo item(it.next());
        const QString target = to + u'/' + source.relativeFilePath(item.filePath());
        if (item.isDir()) {
            if (!QDir().mkpath(target))
                return std::unexpected(u"the folder can't be made"_s);
        } else if (item.isFile()) {
            if (auto copied = copyFile(item.filePath(), target); !copied)
                return copied;
        }
    }
    return {};
}

void copyDataFolder(const QString& earlierFolder, const QString& dataFolder, const QString& name) {
    const QString from = earlierFolder + u'/' + name;
    const QString to = dataFolder + u'/' + name;
    if (!QFileInfo(from).isDir() || exists(to))
        return;
    const QString temporary = temporaryIn(dataFolder, name);
    if (copyFolder(from, temporary) && renameNew(temporary, to))
        return;
    QDir(temporary).removeRecursively();
}

}  // namespace

std::expected<bool, QString> copyIfNeeded(const QString& catalogFolder, const QString& earlierFolder) {
    // Cleaning drops a trailing slash, with which path() would return the folder itself:
    // /data/Catalog/ becomes /data/Catalog and then /data.
    const QString dataFolder = QFileInfo(QDir::cleanPath(catalogFolder)).path();
    if (standardised(dataFolder) == standardised(earlierFolder))
        return false;
    if (exists(catalogFolder + u'/' + catalogFiles[0]))
        return false;
    const QString earlierCatalog = earlierFolder + u"/Catalog"_s;
    if (!QFileInfo::exists(earlierCatalog + u'/' + catalogFiles[0]))
        return false;
    if (!QDir().mkpath(catalogFolder))
        return std::unexpected(u"The folder \u201C"_s + catalogFolder + u"\u201D can't be made."_s);

    // Every file under a temporary name first.
    struct Copy {
        QString temporary;
        QString target;
    };
    std::vector<Copy> copies;
    const auto discard = [&](std::size_t renamed, const QString& why) {
        // Entries before `renamed` already have their final name, the rest their temporary one. If
        // the rename at index 1 of three fails, target 0 and temporaries 1 and 2 are removed.
        for (std::size_t i = 0; i < copies.size(); ++i)
            QFile::remove(i < renamed ? copies[i].target : copies[i].temporary);
        return std::unexpected(why);
    };
    for (const QString& name : catalogFiles) {
        const QString from = earlierCatalog + u'/' + name;
        const QString to = catalogFolder + u'/' + name;
        if (!exists(from) || exists(to))
            continue;
        const QString temporary = temporaryIn(catalogFolder, name);
        // copyFile has removed its own partial file, and that one is not in the list yet, so only
        // the earlier copies are left to discard.
        if (auto copied = copyFile(from, temporary); !copied)
            return discard(0, copied.error());
        copies.push_back({temporary, to});
    }
    // Then into place in reverse order, the catalogue itself last: a log
    // without its catalogue would be taken up by the next catalogue made here.
    std::reverse(copies.begin(), copies.end());
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (auto renamed = renameNew(copies[i].temporary, copies[i].target); !renamed)
            return discard(i, renamed.error());
    // Writes the folder's new entries out too, since syncing a file does not cover its name in the
    // folder.
    syncFolder(catalogFolder);

    for (const QString& name : dataFolders)
        copyDataFolder(earlierFolder, dataFolder, name);
    return true;
}

}  // namespace EarlierCatalog
