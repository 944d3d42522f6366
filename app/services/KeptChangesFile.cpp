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
#include <QtDebug>

#include "app/services/Library.h"

using namespace Qt::StringLiterals;

namespace KeptChangesFile {

namespace {

// 3: each change names its catalogue and has an id of its own; 2: the file
// names the catalogue and numbers its changes; 1: neither.
constexpr int fileVersion = 3;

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

// Why `file` holds no list of changes that can be read.
struct Unreadable {
    QString why;
    // The file is there but its content isn't a list (not a failure to read
    // it from the disk).
    bool content = false;
};

// The JSON object of `file`; an empty one when there is no file.
std::expected<QJsonObject, Unreadable> readObject(const QString& file) {
    QFile source(file);
    if (!source.exists())
        return QJsonObject();
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(Unreadable{source.errorString()});
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(Unreadable{error.errorString(), true});
    if (!document.isObject() || !document.object().value(u"changes"_s).isArray())
        return std::unexpected(Unreadable{u"it holds no list of changes"_s, true});
    return document.object();
}

// A free name beside `file` that says it couldn't be read.
QString unreadableName(const QString& file) {
    const QString stem = file.endsWith(u".json"_s) ? file.chopped(5) : file;
    QString name = stem + u" (unreadable).json"_s;
    for (int n = 2; QFile::exists(name); ++n)
        name = stem + u" (unreadable "_s + QString::number(n) + u").json"_s;
    return name;
}

// Brings `file` to a state the next read or write can rely on:
// - a complete list left beside it as "<file>.new" (the process ended
//   between writing the new list and putting it in place) is the newest
//   list: it is put in place; an incomplete one is removed, the list in
//   `file` being the one in force;
// - a file whose content isn't a list is moved beside it under a name that
//   says so, so that nothing written later takes its place.
// The path it was moved to, when it was; a failure when it couldn't be
// moved (it must then not be written over).
struct Settled {
    std::optional<QString> movedTo;
    QString why;
};

std::expected<Settled, QString> settle(const QString& file) {
    const QString temporary = file + u".new"_s;
    if (QFile::exists(temporary)) {
        if (readObject(temporary)) {
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0)
                return std::unexpected(u"the newest list, \u201C"_s + temporary + u"\u201D, couldn't be put in place: "_s +
                                       systemError(errno));
            syncFolder(file);
        } else {
            QFile::remove(temporary);
        }
    }
    const std::expected<QJsonObject, Unreadable> object = readObject(file);
    if (object || !object.error().content)
        return Settled{};
    const QString target = unreadableName(file);
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
        return std::unexpected(object.error().why + u"; it couldn't be moved aside either ("_s +
                               systemError(errno) + u"), so it stays as it is"_s);
    syncFolder(file);
    return Settled{target, object.error().why};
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
    // An unreadable file is never written over: it is moved aside first.
    if (const std::expected<Settled, QString> settled = settle(file); !settled)
        return std::unexpected(settled.error());
    else if (settled->movedTo)
        qWarning().noquote() << "The unreadable file of kept changes" << file << "was moved to" << *settled->movedTo;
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
    const std::expected<Settled, QString> settled = settle(file);
    if (!settled)
        return std::unexpected(settled.error());
    if (settled->movedTo)
        return std::unexpected(settled->why + u". It's kept as \u201C"_s + *settled->movedTo +
                               u"\u201D, and nothing in it was saved."_s);
    const std::expected<QJsonObject, Unreadable> object = readObject(file);
    if (!object)
        return std::unexpected(object.error().why);
    Contents contents;
    contents.catalog = object->value(u"catalog"_s).toString();
    for (const QJsonValue& entry : object->value(u"changes"_s).toArray()) {
        if (std::optional<Library::KeptChange> change = Library::keptChangeFromJson(entry.toObject())) {
            // A file that named its catalogue once for all its changes.
            if (change->catalog.empty())
                change->catalog = contents.catalog.toStdString();
            contents.changes.push_back(std::move(*change));
        } else {
            contents.unread.push_back(entry.toObject());
        }
    }
    return contents;
}

std::expected<void, QString> setAside(const QString& file, const std::vector<QJsonObject>& entries) {
    if (entries.empty())
        return {};
    // An earlier set-aside file that can't be read is kept as it is, and
    // the new entries go beside it.
    std::expected<QJsonObject, Unreadable> earlier = readObject(file);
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
