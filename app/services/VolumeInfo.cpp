/*
 * Answers from the running Linux system through one shared object that holds no state, so each
 * question looks at the drive anew and a changed mount shows in the next answer.
 */
#include "app/services/VolumeInfo.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QStorageInfo>

namespace {

// "1" or "0" from a sysfs attribute; absent when it can't be read.
std::optional<bool> readFlag(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The attribute's text ends in a line feed, which would make both comparisons fail.
    const QByteArray text = file.read(8).trimmed();
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

}  // namespace

const VolumeInfo& VolumeInfo::system() {
    static const SystemVolumeInfo info;
    return info;
}

std::optional<bool> SystemVolumeInfo::removable(const QString& folder) const {
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt;
    // A folder on device 8:1 leads to "/sys/dev/block/8:1/removable" and, when that gives no flag,
    // to "/sys/dev/block/8:1/../removable".
    const QString device = QStringLiteral("/sys/dev/block/%1:%2/")
                               .arg(::major(status.st_dev))
                               .arg(::minor(status.st_dev));
    if (const std::optional<bool> own = readFlag(device + QStringLiteral("removable")))
        return own;
    // A partition: its disk carries the attribute.
    return readFlag(device + QStringLiteral("../removable"));
}

std::optional<bool> SystemVolumeInfo::readOnly(const QString& folder) const {
    const QStorageInfo volume(folder);
    if (!volume.isValid())
        return std::nullopt;
    return volume.isReadOnly();
}

bool SystemVolumeInfo::writable(const QString& folder) const {
    // `access` checks against the process's real user id, not its effective one.
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}
