#include "app/Preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/AppDefaults.h"
#include "app/FolderAccess.h"

using namespace Qt::StringLiterals;

namespace {

// The home folder of the real user, not one a sandbox or a test pointed
// HOME at.
QString userHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0')
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

}  // namespace

namespace Preferences {

QString libraryFolder() {
    return libraryFolder(AppDefaults::store());
}

QString libraryFolder(QSettings& store) {
    const QString libraryKey = QStringLiteral("libraryFolder");
    if (const std::optional<QString> remembered = FolderAccess::folder(libraryKey, store)) {
        if (store.value(libraryKey).toString() != *remembered)
            store.setValue(libraryKey, *remembered);
        return *remembered;
    }
    const QString stored = store.value(libraryKey).toString();
    return stored.isEmpty() ? defaultLibrary() : stored;
}

QString defaultLibrary() {
    return QDir::cleanPath(userHome() + u"/Pictures/Orvane"_s);
}

}  // namespace Preferences
