/*
 * Reads and writes the setup preferences in the store passed in.
 */
#include "app/preferences/SetupKeys.h"

#include <QSettings>

#include "app/services/FolderAccess.h"

namespace SetupKeys {

// A stored empty text is returned as it is, not replaced by the fallback.
QString storedText(const QSettings& defaults, const QString& key, const QString& fallback) {
    return defaults.contains(key) ? defaults.value(key).toString() : fallback;
}

void storeFolder(QSettings& defaults, const QString& key, const QString& folder) {
    FolderAccess::remember(folder, key, defaults);
    defaults.setValue(key, folder);
}

}  // namespace SetupKeys
