#include "app/document/FolderPaths.h"

#include <QDir>
#include <QFileInfo>

namespace FolderPaths {

QString cleaned(const QString& path) {
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString resolved(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? cleaned(path) : canonical;
}

bool sameFolder(const QString& a, const QString& b) {
    return cleaned(a) == cleaned(b);
}

bool holdsFile(const QString& folder, const QString& file) {
    const QString parent = QFileInfo(cleaned(file)).path();
    return resolved(parent) == resolved(folder);
}

QString lastComponent(const QString& path) {
    return QFileInfo(cleaned(path)).fileName();
}

QStringList entryNames(const QString& folder) {
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

QStringList fileNames(const QString& folder) {
    if (folder.isEmpty())
        return {};
    // Without QDir::System, which would add pipes, sockets and devices.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
}

QString join(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace FolderPaths
