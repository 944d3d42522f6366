// Opening a file the user named, for reading, without ever waiting on it.
//
// A path may name a folder, a named pipe, a socket or a device as easily as
// a scan. Opening a pipe for reading blocks until a writer appears, and
// reading a device may never end, so every reader first opens the path
// without blocking and looks at what the open descriptor is: anything but a
// regular file is refused before a byte is read. The descriptor handed back
// reads in the ordinary blocking way.
#pragma once

#include <cstdio>
#include <expected>
#include <memory>
#include <string_view>

#include "raw/error.hpp"

namespace corvel_engine::raw {

// An owned file descriptor, closed when dropped.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    // Gives up ownership: the caller closes the descriptor.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

// Opens `path` read-only when it is a regular file. Errors are of the Read
// kind, input/output: the system's text when the open fails (a missing file,
// a file the user may not read), "not a regular file" for a folder, pipe,
// socket or device.
std::expected<FileDescriptor, Error> open_user_file(std::string_view path);

// The same check without keeping the file open, for readers that take a
// path (LibRaw, the EXIF reader).
std::expected<void, Error> check_user_file(std::string_view path);

struct StdioCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioCloser>;

// `open_user_file` as a buffered stream.
std::expected<StdioFile, Error> open_user_stream(std::string_view path);

// What the file at `path` is now, for wording a failure: reachable and
// regular, not a regular file, or not readable by this user.
enum class FileState : std::uint8_t { Missing, NotAFile, NoPermission, Readable };
FileState file_state(std::string_view path);

}  // namespace corvel_engine::raw
