/*
 * Collects a file's metadata and size into one record; a missing path or a folder leaves the size
 * absent.
 */
#include "app/inspector/FileFacts.h"

#include <QFileInfo>

#include "client/Engine.h"

FileFacts readFileFacts(const QString& path) {
    FileFacts facts;
    facts.metadata = CorvelCore::readMetadata(path.toStdString());
    const QFileInfo info(path);
    if (info.exists() && info.isFile())
        facts.size = info.size();
    return facts;
}
