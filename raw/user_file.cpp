/*
 * Opens a path without blocking, refuses it unless it is a regular file, then switches the
 * descriptor back to ordinary blocking reads. The path check and the stdio stream are both built
 * on that one open, and ownership of the descriptor passes from one owner to the next so that it
 * is closed once. The state query stands apart and looks at the path itself.
 */
#include "raw/user_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace corvel_engine::raw {

namespace {

Error io_error(std::string text) {
    return Error::read(ReadKind::Io, std::move(text));
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and keep its number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<FileDescriptor, Error> open_user_file(std::string_view path) {
    const std::string zpath(path);
    // The system call stops at the first NUL and would open a shorter path than the one given.
    if (zpath.find('\0') != std::string::npos) return std::unexpected(io_error("path contains a NUL byte"));
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    FileDescriptor fd(::open(zpath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::unexpected(io_error(std::strerror(errno)));
    struct stat st {};
    // Asked of the open descriptor, so the answer holds for the file that will be read even if the
    // path changes.
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(io_error(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(io_error("not a regular file"));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        return std::unexpected(io_error(std::strerror(errno)));
    return fd;
}

std::expected<void, Error> check_user_file(std::string_view path) {
    auto fd = open_user_file(path);
    if (!fd) return std::unexpected(std::move(fd.error()));
    return {};
}

std::expected<StdioFile, Error> open_user_stream(std::string_view path) {
    auto fd = open_user_file(path);
    if (!fd) return std::unexpected(std::move(fd.error()));
    StdioFile f(::fdopen(fd->get(), "rb"));
    if (!f) return std::unexpected(io_error(std::strerror(errno)));
    // Only after fdopen succeeds does the stream own the descriptor; on failure `fd` still closes
    // it.
    fd->release();
    return f;
}

FileState file_state(std::string_view path) {
    const std::string zpath(path);
    struct stat st {};
    if (zpath.find('\0') != std::string::npos || ::stat(zpath.c_str(), &st) != 0) return FileState::Missing;
    if (!S_ISREG(st.st_mode)) return FileState::NotAFile;
    const int fd = ::open(zpath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == EACCES || errno == EPERM ? FileState::NoPermission : FileState::Readable;
    ::close(fd);
    return FileState::Readable;
}

}  // namespace corvel_engine::raw
