// The preferences the first-run setup and the Settings window both edit:
// their keys, reading one as text, and storing a chosen folder with the
// access that reopens it.
#pragma once

#include <QString>

#include "app/export/ExportPresets.h"

class QSettings;

namespace SetupKeys {

inline const QString libraryFolder = QStringLiteral("libraryFolder");
inline const QString watchFolder = QStringLiteral("watchFolder");
inline const QString watchOnLaunch = QStringLiteral("watchOnLaunch");
inline const QString workflow = QStringLiteral("workflow");
inline const QString exportSpace = ExportKeys::defaultSpace.toString();

// The text stored under `key`, or `fallback` when the key is absent.
QString storedText(const QSettings& defaults, const QString& key, const QString& fallback);

// Stores `folder` under `key` together with the access that reopens it.
void storeFolder(QSettings& defaults, const QString& key, const QString& folder);

}  // namespace SetupKeys
