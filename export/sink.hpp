// Where encoders put their bytes: an in-memory buffer, a file through an
// 8,192-byte buffer, and `InsertAt`, which slips one prepared block into a
// stream at a fixed offset (the PNG writer's XMP chunk right after IHDR).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "export/error.hpp"

namespace corvel_engine::export_ {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual std::expected<void, Error> write(std::span<const std::uint8_t> bytes) = 0;
};

class MemorySink final : public ByteSink {
  public:
    std::expected<void, Error> write(std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> bytes;
};

// Buffered writes to an open file descriptor (not owned). Interrupted
// system writes are retried; writes as large as the buffer bypass it. Once
// exports are abandoned (`abandon_exports`, quitting) every write fails.
class BufferedFile final : public ByteSink {
  public:
    static constexpr std::size_t capacity = 8192;

    explicit BufferedFile(int fd);
    std::expected<void, Error> write(std::span<const std::uint8_t> bytes) override;
    std::expected<void, Error> flush();

  private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
};

class InsertAt final : public ByteSink {
  public:
    InsertAt(ByteSink& inner, std::uint64_t at, std::vector<std::uint8_t> block);
    std::expected<void, Error> write(std::span<const std::uint8_t> bytes) override;

  private:
    ByteSink& inner_;
    std::uint64_t at_;
    std::uint64_t written_ = 0;
    std::optional<std::vector<std::uint8_t>> block_;
};

// Writes all of `bytes` to `fd`, retrying interrupted and short writes.
std::expected<void, Error> write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace corvel_engine::export_
