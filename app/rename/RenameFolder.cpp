/*
 * Gathers the facts about a folder that matter before its files are renamed: the names in it,
 * whether it lies on a camera card, and a message for the user if it cannot be changed. The
 * answers describe the moment of the call, so a later rename can still fail.
 */
#include "app/rename/RenameFolder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "app/document/FolderPaths.h"

using namespace Qt::StringLiterals;

namespace RenameFolder {

namespace {

// The disk's removable flag in sysfs (a partition's is on its disk, one
// level up), or whether it hangs off USB.
bool removableDevice(const QString& device) {
    if (!device.startsWith(u"/dev/")) return false;
    // Follows links to the real device node; a missing device gives an empty path and fails the
    // next test.
    const QString node = QFileInfo(device).canonicalFilePath();
    if (!node.startsWith(u"/dev/")) return false;
    const QString block = u"/sys/class/block/"_s + QFileInfo(node).fileName();
    if (QFileInfo(block).canonicalFilePath().contains(u"/usb")) return true;
    // For sdb1 the first path does not exist and the second reads the flag of sdb. The first file
    // that opens decides.
    for (const QString& flag : {block + u"/removable"_s, block + u"/../removable"_s}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly)) return file.readAll().trimmed() == "1";
    }
    return false;
}

}  // namespace

bool onCameraCard(const QString& folder) {
    const QString path = FolderPaths::cleaned(folder);
    // Matches a whole path component in exact case: "/x/DCIM/100" counts, "/x/DCIM-old" does not.
    if (path.split(u'/', Qt::SkipEmptyParts).contains(u"DCIM"_s)) return true;
    const QStorageInfo volume(path);
    if (!volume.isValid()) return false;
    const QString root = volume.rootPath();
    if (root.startsWith(u"/media/") || root.startsWith(u"/run/media/")) return true;
    return removableDevice(QString::fromLocal8Bit(volume.device()));
}

std::optional<QString> readOnly(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs volume {};
    // Asked before the permissions, since access() also fails on a read-only drive and would lead
    // to the wrong advice.
    if (::statvfs(path.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        return u"This roll's folder is on a read-only drive, so its files can't be renamed. Copy the roll to this "
               u"computer first, then rename the copies."_s;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    // Renaming changes the folder's entries, so write and search permission on the folder count,
    // not those of the files.
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return u"This roll's folder is read-only (locked, or you don't have permission to change it), so its files "
               u"can't be renamed. Change its permissions in the File Manager (Properties \u203A Permissions), or "
               u"copy the roll to a folder you can change."_s;
    return std::nullopt;
}

RenameFolderFacts read(const QString& folder) {
    return {FolderPaths::entryNames(folder), onCameraCard(folder), readOnly(folder)};
}

}  // namespace RenameFolder
