#include "app/services/UserHome.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QFile>

#include "app/services/Dev.h"

namespace UserHome {

QString real() {
    if (const std::optional<QString> standIn = Dev::realHome())
        return QDir::cleanPath(*standIn);
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // `sysconf` gives -1 when it has no size to suggest; 16384 bytes serve then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0')
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

}  // namespace UserHome
