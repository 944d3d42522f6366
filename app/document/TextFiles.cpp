/*
 * Reads a small file whole after checking its size and encoding, and writes through a temporary
 * file that takes the target's name only at commit().
 */
#include "app/document/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace TextFiles {

std::optional<std::string> readUtf8(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > largest)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read at most one byte more than allowed: a file that grew since it was
    // looked at is refused as well.
    const QByteArray bytes = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > largest)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoded only to learn whether the bytes are valid. Stateless makes a character cut off at
    // the end an error too, instead of waiting for more input.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    if (decoder.hasError())
        return std::nullopt;
    // The bytes go back as read, so a leading byte-order mark is kept.
    return bytes.toStdString();
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        // The text is copied first; cancelling then leaves the target untouched.
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

}  // namespace TextFiles
