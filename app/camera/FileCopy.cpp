/*
 * Writes new files so that a target name appears only with complete contents. copyNew() and
 * writeNew() both create a NewFile, fill its descriptor and commit it; a return before the commit
 * leaves the cleanup to the destructor. Errors travel as errno values, which are captured before
 * any cleanup can overwrite them.
 */
#include "app/camera/FileCopy.h"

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
        // Forgets the number before closing, so the destructor can't close it a second time, even
        // when close reports an error.
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

FileCopy::Failure failure(int error) {
    return {error == EEXIST, QString::fromLocal8Bit(std::strerror(error))};
}

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        // write() may take fewer bytes than asked: of 65536 it might take 40000, and the loop goes
        // on with the remaining 25536. EINTR from a signal just repeats the call.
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

NewFile::NewFile(int fd, QByteArray temporary, QByteArray target, QByteArray folder)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)), folder_(std::move(folder)) {}

// The source is left without descriptor and temporary name, so its destructor neither closes nor
// unlinks what now belongs here.
NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)),
      folder_(std::move(other.folder_)) {}

NewFile::~NewFile() {
    discard();
}

void NewFile::discard() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty())
        ::unlink(std::exchange(temporary_, {}).constData());
}

std::expected<NewFile, Failure> NewFile::create(const QString& target) {
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    // lstat doesn't follow links, so even a dangling link counts as a taken name. This check only
    // saves needless writing; the rename in commit() decides.
    const QByteArray targetPath = QFile::encodeName(targetInfo.absoluteFilePath());
    // Taken already: nothing is written.
    if (struct stat existing{}; ::lstat(targetPath.constData(), &existing) == 0)
        return std::unexpected(failure(EEXIST));
    // Made in the target's own folder because neither a rename nor a hard link crosses file
    // systems. mkostemp fills in the X's in place and creates the file with mode 0600, hence the
    // fchmod.
    QByteArray temporary = folder + "/.orvane-copy-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(failure(errno));
    ::fchmod(fd, 0644);
    return NewFile(fd, temporary, targetPath, folder);
}

std::expected<void, Failure> NewFile::commit() {
    auto fail = [this](int error) -> std::expected<void, Failure> {
        discard();
        return std::unexpected(failure(error));
    };
    if (fd_ < 0 || temporary_.isEmpty())
        return fail(EBADF);
    // The contents are flushed before the rename, so that a crash can't leave the target's name on
    // unwritten data.
    if (::fsync(fd_) != 0)
        return fail(errno);
    if (::close(std::exchange(fd_, -1)) != 0)
        return fail(errno);
    if (const int error = renameNoReplace(temporary_, target_); error != 0)
        return fail(error);
    // From here on the file lives under its new name; a leftover temporary name would make the
    // destructor unlink a path this object no longer owns.
    temporary_.clear();
    // The new name itself reaches the disk with the folder.
    if (Fd dir(::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

std::expected<void, Failure> copyNew(const QString& source, const QString& target) {
    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return std::unexpected(failure(errno));
    // The mode is read from the open descriptor, thus from the very file being copied. Execute
    // bits are dropped later: 0755 & 0666 gives 0644.
    struct stat sourceInfo{};
    if (::fstat(in.get(), &sourceInfo) != 0)
        return std::unexpected(failure(errno));
    auto out = NewFile::create(target);
    if (!out)
        return std::unexpected(out.error());

    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(failure(errno));
        }
        if (got == 0)
            break;
        if (!writeAll(out->fd(), buffer.data(), got))
            return std::unexpected(failure(errno));
    }
    ::fchmod(out->fd(), sourceInfo.st_mode & 0666);
    return out->commit();
}

std::expected<void, Failure> writeNew(const QByteArray& data, const QString& target) {
    auto out = NewFile::create(target);
    if (!out)
        return std::unexpected(out.error());
    if (!writeAll(out->fd(), data.constData(), data.size()))
        return std::unexpected(failure(errno));
    return out->commit();
}

}  // namespace FileCopy
