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

constexpr int fileVersion = 2;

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

// Writes `whole` in place of `file`, all or nothing.
std::expected<void, QString> replaceWith(const QString& file, const QJsonObject& whole) {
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

// The JSON object of `file`; an empty one when there is no file.
std::expected<QJsonObject, QString> readObject(const QString& file) {
    QFile source(file);
    if (!source.exists())
        return QJsonObject();
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(source.errorString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    if (!document.isObject())
        return std::unexpected(u"it holds no list of changes"_s);
    return document.object();
}

}  // namespace

QString path() {
    return Library::folder() + u"/Unsaved Changes.json"_s;
}

QString asidePath() {
    return Library::folder() + u"/Changes Not Saved.json"_s;
}

std::expected<void, QString> write(const QString& file, const QString& catalog,
                                   const std::vector<Library::KeptChange>& changes) {
    if (changes.empty()) {
        if (QFile::exists(file) && !QFile::remove(file))
            return std::unexpected(u"couldn't remove \u201C"_s + file + u"\u201D"_s);
        syncFolder(file);
        return {};
    }
    QJsonArray list;
    for (const Library::KeptChange& change : changes)
        list.append(Library::toJson(change));
    QJsonObject whole{{u"version"_s, fileVersion}, {u"changes"_s, list}};
    if (!catalog.isEmpty())
        whole.insert(u"catalog"_s, catalog);
    return replaceWith(file, whole);
}

std::expected<Contents, QString> read(const QString& file) {
    const std::expected<QJsonObject, QString> object = readObject(file);
    if (!object)
        return std::unexpected(object.error());
    Contents contents;
    contents.catalog = object->value(u"catalog"_s).toString();
    for (const QJsonValue& entry : object->value(u"changes"_s).toArray()) {
        if (std::optional<Library::KeptChange> change = Library::keptChangeFromJson(entry.toObject()))
            contents.changes.push_back(std::move(*change));
        else
            contents.unread.push_back(entry.toObject());
    }
    return contents;
}

std::expected<void, QString> setAside(const QString& file, const std::vector<QJsonObject>& entries) {
    if (entries.empty())
        return {};
    // An earlier set-aside file that can't be read is kept as it is, and
    // the new entries go beside it.
    std::expected<QJsonObject, QString> earlier = readObject(file);
    QString target = file;
    for (int n = 2; !earlier; ++n) {
        target = file.chopped(5) + u" "_s + QString::number(n) + u".json"_s;
        earlier = readObject(target);
    }
    QJsonArray list = earlier->value(u"changes"_s).toArray();
    for (const QJsonObject& entry : entries)
        list.append(entry);
    return replaceWith(target, QJsonObject{{u"version"_s, fileVersion}, {u"changes"_s, list}});
}

}  // namespace KeptChangesFile
