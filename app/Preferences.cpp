/*
 * Finds the folder that holds the library. The folder FolderAccess gives for the key comes first,
 * then the path text in the store, then a default under the home folder.
 */
#include "app/Preferences.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/AppDefaults.h"
#include "app/FolderAccess.h"
#include "app/UserHome.h"

using namespace Qt::StringLiterals;

namespace Preferences {

QString libraryFolder() {
    return libraryFolder(AppDefaults::store());
}

QString libraryFolder(QSettings& store) {
    const QString libraryKey = QStringLiteral("libraryFolder");
    if (const std::optional<QString> remembered = FolderAccess::folder(libraryKey, store)) {
        // Compares first, so the store is written to only when the path differs.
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
