/*
 * Moves encoder output into memory or to a file descriptor. File bytes gather in a buffer that
 * drains through `write_all`; the owner must call `flush` at the end, since destruction writes
 * nothing. The inserting sink wraps another sink and passes everything on in order.
 */
#include "export/sink.hpp"

#include <unistd.h>

#include <cerrno>

#include "export/temp_file.hpp"

namespace corvel_engine::export_ {

std::expected<void, Error> MemorySink::write(std::span<const std::uint8_t> data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return {};
}

std::expected<void, Error> write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(io_error(errno));
        }
        // Zero bytes taken from a non-empty request would loop forever, so it counts as an I/O
        // error.
        if (n == 0) return std::unexpected(io_error(EIO));
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

BufferedFile::BufferedFile(int fd) : fd_(fd) {
    buffer_.reserve(capacity);
}

std::expected<void, Error> BufferedFile::write(std::span<const std::uint8_t> bytes) {
    // An export abandoned at quitting writes no further.
    if (exports_abandoned()) return std::unexpected(io_error(ECANCELED));
    if (buffer_.size() + bytes.size() > capacity) {
        if (auto r = flush(); !r) return r;
    }
    // The buffer is empty here, so bypassing it keeps the bytes in order.
    if (bytes.size() >= capacity) return write_all(fd_, bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return {};
}

std::expected<void, Error> BufferedFile::flush() {
    if (exports_abandoned()) {
        buffer_.clear();
        return std::unexpected(io_error(ECANCELED));
    }
    auto r = write_all(fd_, buffer_);
    buffer_.clear();
    return r;
}

InsertAt::InsertAt(ByteSink& inner, std::uint64_t at, std::vector<std::uint8_t> block)
    : inner_(inner), at_(at), block_(std::move(block)) {}

std::expected<void, Error> InsertAt::write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    if (!block_ || written_ + bytes.size() < at_) {
        written_ += bytes.size();
        return inner_.write(bytes);
    }
    // Cannot wrap: while the block is held, `written_` has not passed `at_`. With `at_` 33, 29
    // bytes written and 10 arriving, `head` is 4: four bytes go out, then the block, then the
    // other six.
    const auto head = static_cast<std::size_t>(at_ - written_);
    written_ += bytes.size();
    if (auto r = inner_.write(bytes.first(head)); !r) return r;
    const std::vector<std::uint8_t> block = std::move(*block_);
    block_.reset();
    if (auto r = inner_.write(block); !r) return r;
    return inner_.write(bytes.subspan(head));
}

}  // namespace corvel_engine::export_
