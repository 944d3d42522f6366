/*
 * Renames a file within one folder through a descriptor of that folder, so that each step acts on
 * the same directory even if its path changes meanwhile. A single renameat2 call is tried first,
 * and a link followed by an unlink stands in where that call isn't supported. Failures come back
 * as sentences built from the error number.
 */
#include "app/document/rename/FileMover.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>

#include "app/document/FolderPaths.h"

using namespace Qt::StringLiterals;

namespace {

// An open folder, closed when it goes.
class FolderHandle {
  public:
    // O_DIRECTORY makes opening anything but a folder fail, and O_CLOEXEC keeps the descriptor out
    // of programs started later.
    explicit FolderHandle(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_;
};

QString quoted(const QString& text) {
    return u"\u201C"_s + text + u"\u201D"_s;
}

QString failure(const QString& folder, const QString& from, const QString& to, int error) {
    if (error == EEXIST)
        return quoted(FolderPaths::join(folder, to)) + u" already exists, so "_s + quoted(from) +
               u" wasn't given that name."_s;
    // The full stop is added only when the system's text lacks one.
    QString reason = qt_error_string(error);
    if (!reason.endsWith(u'.')) reason += u'.';
    return quoted(from) + u" couldn't be renamed to "_s + quoted(to) + u": "_s + reason;
}

}  // namespace

std::expected<void, QString> SystemFileMover::move(const QString& folder, const QString& from, const QString& to) {
    const FolderHandle handle(folder);
    if (!handle.valid())
        return std::unexpected(quoted(FolderPaths::lastComponent(folder)) + u" couldn't be opened: "_s +
                               qt_error_string(errno) + u'.');
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(handle.fd(), source.constData(), handle.fd(), target.constData(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL and ENOSYS mean that the flag or the call isn't supported, so the second way is
    // tried. Other errors, such as EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) return std::unexpected(failure(folder, from, to, errno));
    // No rename without replacing here: a second name for the file, which
    // fails when the name is taken, then the first name goes.
    if (::linkat(handle.fd(), source.constData(), handle.fd(), target.constData(), 0) != 0)
        return std::unexpected(failure(folder, from, to, errno));
    if (::unlinkat(handle.fd(), source.constData(), 0) != 0) {
        // Kept before the new name is taken back, because that unlinkat may overwrite errno.
        // Removing the new name leaves the file under its old one.
        const int error = errno;
        ::unlinkat(handle.fd(), target.constData(), 0);
        return std::unexpected(failure(folder, from, to, error));
    }
    return {};
}
