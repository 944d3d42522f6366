#include "app/services/Preferences.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/services/AppDefaults.h"
#include "app/services/FolderAccess.h"
#include "app/services/UserHome.h"

using namespace Qt::StringLiterals;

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
    return QDir::cleanPath(UserHome::real() + u"/Pictures/Orvane"_s);
}

}  // namespace Preferences
