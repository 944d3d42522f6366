/*
 * Copies one file with plain POSIX calls so that the target name appears in a single step, after
 * the bytes have been flushed. copyNew() reads the source in 64 KiB blocks into a temporary file
 * and hands it to renameNoReplace(). Errors travel as errno values and become a Failure at the
 * point of return.
 */
#include "app/capture/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <QFile>
#include <QFileInfo>

namespace {

// A descriptor closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false (with errno) when closing reported an error.
    bool close() {
        // Forgetting the descriptor first keeps the destructor, or a second close(), from closing
        // a number that may by then belong to another file.
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

FileCopy::Failure failure(int error) {
    return {error == EEXIST, QString::fromLocal8Bit(std::strerror(error))};
}

// write() may take less than it was given: if 40000 of 65536 bytes go through, the loop continues
// with the remaining 25536. On false, errno still holds the cause.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, static_cast<size_t>(size));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += wrote;
        size -= wrote;
    }
    return true;
}

// Gives `temporary` the name `target` unless something has that name.
int renameNoReplace(const QByteArray& temporary, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two mean that the file system or the kernel lacks the flag; other errors, EEXIST among
    // them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails just as surely on a
    // taken name.
    if (::link(temporary.constData(), target.constData()) != 0)
        return errno;
    ::unlink(temporary.constData());
    return 0;
}

}  // namespace

namespace FileCopy {

// The early lstat() merely saves a useless copy, and it counts a dangling link as taken. A name
// taken during the copy is caught by the rename.
std::expected<void, Failure> copyNew(const QString& source, const QString& target) {
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    const QByteArray targetPath = QFile::encodeName(targetInfo.absoluteFilePath());

    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return std::unexpected(failure(errno));
    // The mode is wanted for the copy: masked with 0666, a source of 0755 gives 0644, where
    // mkostemp() alone would leave 0600.
    struct stat sourceInfo{};
    if (::fstat(in.get(), &sourceInfo) != 0)
        return std::unexpected(failure(errno));
    // Taken already: nothing is written.
    if (struct stat existing{}; ::lstat(targetPath.constData(), &existing) == 0)
        return std::unexpected(failure(EEXIST));

    // It sits in the target's folder because neither a rename nor a hard link can cross file
    // systems. mkostemp() overwrites the X's in place, so this array then holds the real name.
    QByteArray temporary = folder + "/.orvane-copy-XXXXXX";
    Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0)
        return std::unexpected(failure(errno));
    // The error is passed by value, so close() and unlink() can't change it by overwriting errno.
    auto fail = [&](int error) -> std::expected<void, Failure> {
        out.close();
        ::unlink(temporary.constData());
        return std::unexpected(failure(error));
    };

    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (got == 0)
            break;
        if (!writeAll(out.get(), buffer.data(), got))
            return fail(errno);
    }
    ::fchmod(out.get(), sourceInfo.st_mode & 0666);
    if (::fsync(out.get()) != 0)
        return fail(errno);
    // Some file systems report a failed write only on closing, so this is checked before the file
    // gets its name. The second close() inside fail() then does nothing.
    if (!out.close())
        return fail(errno);
    if (const int error = renameNoReplace(temporary, targetPath); error != 0) {
        ::unlink(temporary.constData());
        return std::unexpected(failure(error));
    }
    // The new name itself reaches the disk with the folder.
    if (Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

}  // namespace FileCopy
