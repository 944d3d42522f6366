// Small file helpers the application tests share.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace test_support {

// Writes `bytes` to `path`, replacing what was there; true when all of it was
// written.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file's bytes, empty when it can't be read.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace test_support
