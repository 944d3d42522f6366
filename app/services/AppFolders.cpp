/*
 * Works out the application's own folders as cleaned path strings; it neither creates them nor
 * checks that they exist.
 */
#include "app/services/AppFolders.h"

#include <QDir>
#include <QStandardPaths>

#include "app/services/Dev.h"

using namespace Qt::Literals::StringLiterals;

namespace AppFolders {

std::optional<QString> developerFolder() {
    // The variable counts as set even when empty, and then resolves to the current directory.
    if (const std::optional<QString> catalogDir = Dev::catalogDir())
        return QDir::cleanPath(QDir::current().absoluteFilePath(*catalogDir));
    return std::nullopt;
}

QString userDataFolder() {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + u"/.local/share"_s;
    return QDir::cleanPath(data) + u"/Corvel Pro"_s;
}

}  // namespace AppFolders
