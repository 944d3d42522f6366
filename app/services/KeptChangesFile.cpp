#include "app/services/KeptChangesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/services/Library.h"

using namespace Qt::StringLiterals;

namespace KeptChangesFile {

namespace {

constexpr int fileVersion = 1;

QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// Writes `bytes` into `file` and flushes them to the disk.
std::expected<void, QString> writeSynced(const QString& file, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(file);
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return std::unexpected(systemError(errno));
    qsizetype written = 0;
    int failure = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(handle, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += step;
    }
    if (failure == 0 && ::fsync(handle) != 0)
        failure = errno;
    if (::close(handle) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(name.constData());
        return std::unexpected(systemError(failure));
    }
    return {};
}

// Flushes the folder's entries, so that a rename is on the disk too.
void syncFolder(const QString& file) {
    const QByteArray folder = QFile::encodeName(file.section(u'/', 0, -2));
    const int handle = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    (void)::fsync(handle);
    ::close(handle);
}

}  // namespace

QString path() {
    return Library::folder() + u"/Unsaved Changes.json"_s;
}

std::expected<void, QString> write(const QString& file, const std::vector<Library::KeptChange>& changes) {
    if (changes.empty()) {
        if (QFile::exists(file) && !QFile::remove(file))
            return std::unexpected(u"couldn't remove \u201C"_s + file + u"\u201D"_s);
        syncFolder(file);
        return {};
    }
    QJsonArray list;
    for (const Library::KeptChange& change : changes)
        list.append(Library::toJson(change));
    const QJsonObject whole{{u"version"_s, fileVersion}, {u"changes"_s, list}};
    const QString temporary = file + u".new"_s;
    if (auto written = writeSynced(temporary, QJsonDocument(whole).toJson(QJsonDocument::Indented)); !written)
        return written;
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0) {
        const int failure = errno;
        QFile::remove(temporary);
        return std::unexpected(systemError(failure));
    }
    syncFolder(file);
    return {};
}

std::expected<std::vector<Library::KeptChange>, QString> read(const QString& file) {
    std::vector<Library::KeptChange> changes;
    QFile source(file);
    if (!source.exists())
        return changes;
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(source.errorString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    for (const QJsonValue& entry : document.object().value(u"changes"_s).toArray())
        if (std::optional<Library::KeptChange> change = Library::keptChangeFromJson(entry.toObject()))
            changes.push_back(std::move(*change));
    return changes;
}

}  // namespace KeptChangesFile
