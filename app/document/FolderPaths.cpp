/*
 * Spells, compares and lists paths for the document model. Comparison has two strengths: cleaned
 * works on the text of a path and keeps links, while resolved asks the disk and falls back to
 * cleaned. Listing goes through Qt where names as text are enough, and through the system's
 * directory calls where a file with an undecodable name must still be noticed.
 */
#include "app/document/FolderPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FolderPaths {

QString cleaned(const QString& path) {
    // An empty path would otherwise become the current directory.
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
    // Only the parent is resolved, not the file: a link in the folder to a scan elsewhere still
    // lies in the folder.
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

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

FileListing files(const QString& folder) {
    FileListing listing;
    if (folder.isEmpty())
        return listing;
    // Read as bytes: Qt's own listing drops a name that isn't UTF-8 without
    // a word.
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return listing;
    // The descriptor belongs to the directory stream and is closed with it, so it must not be
    // closed separately.
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Links followed: a link to a file is one, a link to a device isn't.
        if (entry->d_type != DT_REG) {
            // Some file systems don't report an entry's type, so anything not marked as a regular
            // file is asked about here. The zero flag makes the call follow links, and a broken
            // link fails and is skipped.
            struct stat status {};
            if (::fstatat(fd, entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
                continue;
        }
        QString text = QFile::decodeName(name);
        // A name counts as text only if encoding it again gives the same bytes; otherwise a path
        // built from it would not reach the file.
        if (QFile::encodeName(text) == name)
            listing.names.push_back(std::move(text));
        else
            listing.unspellable.push_back(std::move(text));
    }
    return listing;
}

QStringList fileNames(const QString& folder) {
    return files(folder).names;
}

QString join(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString composed(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

bool shownBefore(const QString& a, const QString& b) {
    const bool aComposed = composed(a) == a;
    if (aComposed != (composed(b) == b))
        return aComposed;
    return a < b;
}

QString listedName(const QString& folder, const QString& name) {
    const bool ascii = std::ranges::all_of(name, [](QChar c) { return c.unicode() < 0x80; });
    if (ascii || folder.isEmpty())
        return name;
    // Looks at the entry itself without following it, so a broken link of exactly this name still
    // counts as found.
    struct stat status {};
    if (::lstat(QFile::encodeName(join(folder, name)).constData(), &status) == 0)
        return name;
    const QString wanted = composed(name);
    std::optional<QString> found;
    // Keeps the best entry by shownBefore, so the answer doesn't depend on the order the file
    // system lists them in.
    for (const QString& entry : entryNames(folder))
        if (composed(entry) == wanted && (!found || shownBefore(entry, *found)))
            found = entry;
    return found.value_or(name);
}

}  // namespace FolderPaths
