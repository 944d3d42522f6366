/*
 * Turns the JSON file beside a scan into one ImportedEdits record: the path is derived from the
 * scan's, the bytes are read under a size cap, then parsed and picked apart key by key. A file
 * that can't be read or parsed, or isn't an object, gives an absent result without a reason; an
 * unusable rating or label only falls back to its default. No state is kept between calls.
 */
#include "app/services/LegacySidecars.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace Library {

namespace {

// The whole file, when it is a regular file no larger than the limit. Opened
// without blocking, so a pipe of that name cannot hold the caller up.
std::optional<QByteArray> readBounded(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    struct stat facts {};
    // Asked of the open descriptor, not the path, so the answer is about the very file read below
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size <= largestLegacySidecar) {
        // One byte more than allowed tells a file that grew meanwhile.
        QByteArray bytes(largestLegacySidecar + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        // One read may return fewer bytes than asked for, so this goes on until the end of the
        // file or a full buffer.
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        if (!failed && filled <= largestLegacySidecar) {
            bytes.truncate(filled);
            contents = std::move(bytes);
        }
    }
    ::close(fd);
    return contents;
}

std::int32_t ratingOf(const QJsonValue& value) {
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return 0;
    // The range is settled before the cast, which is undefined for a double that doesn't fit: -2
    // gives 0, 7 gives 5; 3.5 already gave 0 above.
    if (number < 1)
        return 0;
    if (number > 5)
        return 5;
    return static_cast<std::int32_t>(number);
}

std::optional<std::string> jsonText(const QJsonValue& value) {
    QJsonDocument document;
    if (value.isObject())
        document = QJsonDocument(value.toObject());
    else if (value.isArray())
        document = QJsonDocument(value.toArray());
    else
        return std::nullopt;
    return document.toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

QString legacySidecarPath(const QString& scanFile) {
    const QFileInfo scan(scanFile);
    // The scan's extension stays in the name, so "a.tif" and "a.jpg" have separate sidecars.
    return scan.path() + u'/' + scan.fileName() + u".corvel.json"_s;
}

std::optional<CorvelCore::ImportedEdits> legacySidecar(const QString& scanFile) {
    const std::optional<QByteArray> bytes = readBounded(legacySidecarPath(scanFile));
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    std::optional<std::string> settingsJson;
    // The key's presence decides: a "settings" that is null or a string leaves the settings
    // absent, even beside a "film_type".
    if (object.contains(u"settings"_s))
        settingsJson = jsonText(object.value(u"settings"_s));
    else if (object.contains(u"film_type"_s))
        settingsJson = jsonText(object);

    const QJsonValue label = object.value(u"label"_s);
    return CorvelCore::ImportedEdits{
        QFileInfo(scanFile).fileName().toStdString(),
        std::move(settingsJson),
        ratingOf(object.value(u"rating"_s)),
        label.isString() ? std::optional(label.toString().toStdString()) : std::nullopt,
    };
}

}  // namespace Library
