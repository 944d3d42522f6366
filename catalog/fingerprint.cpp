/*
 * Computes a file's stamp from its metadata and its fingerprint from its size and at most two
 * pieces of content. quick_hash() opens the file once and makes every later check and read through
 * that descriptor, so a rename in between can't switch files. FileHandle and the digest deleter
 * release their resources on each early return.
 */
#include "catalog/fingerprint.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

namespace corvel_engine::catalog {

namespace {

constexpr std::int64_t max_i64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min_i64 = std::numeric_limits<std::int64_t>::min();

std::unexpected<Error> file_error(int code) {
    return std::unexpected(Error::file(std::error_code(code, std::generic_category())));
}

// Whole seconds and nanoseconds as nanoseconds since 1970, saturated.
std::int64_t nanoseconds(std::int64_t seconds, std::int64_t nanos) {
    std::int64_t scaled = 0;
    // Overflow takes the limit on the side of the sign: 9,223,372,037 seconds times 10^9 exceeds
    // 2^63 - 1 and becomes the maximum.
    if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &scaled)) {
        return seconds < 0 ? min_i64 : max_i64;
    }
    std::int64_t total = 0;
    // The nanoseconds of a file time are not negative, so the sum can only overflow upwards.
    if (__builtin_add_overflow(scaled, nanos, &total)) return max_i64;
    return total;
}

class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    // A copy would close the same descriptor twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads from `offset` until `buffer` is full or the file ends; the number of
// bytes read, or the errno of a failed read.
std::expected<std::size_t, int> read_piece(int fd, std::int64_t offset, std::span<unsigned char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread() may return fewer bytes than asked, so each round continues after the bytes
        // already read. It takes the position as an argument, so one piece doesn't depend on where
        // another stopped.
        const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    const std::int64_t size = st.st_size < 0 ? 0 : static_cast<std::int64_t>(st.st_size);
    return FileStamp{
        size, nanoseconds(static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec))};
}

std::expected<std::string, Error> quick_hash(const std::filesystem::path& path) {
    // O_NOCTTY keeps a terminal device at this path from becoming the controlling terminal before
    // the type check below refuses it.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return file_error(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return file_error(errno);
    if (S_ISDIR(st.st_mode)) return file_error(EISDIR);
    if (!S_ISREG(st.st_mode)) return file_error(EINVAL);
    // Opened without waiting (a named pipe would block); a regular file reads
    // as usual again.
    if (const int flags = ::fcntl(file.get(), F_GETFL);
        flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        return file_error(errno);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);

    const std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return file_error(ENOMEM);

    std::array<unsigned char, 8> size_bytes{};
    // Shifting instead of copying memory gives the same bytes on any processor: size 258 (0x0102)
    // starts 02 01, then six zeros.
    for (std::size_t k = 0; k < size_bytes.size(); ++k) size_bytes[k] = static_cast<unsigned char>(size >> (8 * k));
    bool fed = EVP_DigestUpdate(ctx.get(), size_bytes.data(), size_bytes.size()) == 1;

    std::vector<unsigned char> buffer(static_cast<std::size_t>(fingerprint_piece_bytes));
    const auto feed_piece = [&](std::int64_t offset) -> std::expected<void, Error> {
        const auto got = read_piece(file.get(), offset, buffer);
        if (!got) return file_error(got.error());
        // A digest failure is remembered in fed and reported once after the pieces are read. Only
        // the bytes just read are fed, since the shared buffer may still hold the first piece's
        // bytes beyond them.
        fed = fed && EVP_DigestUpdate(ctx.get(), buffer.data(), *got) == 1;
        return {};
    };
    if (auto ok = feed_piece(0); !ok) return std::unexpected(std::move(ok.error()));
    const auto signed_size = static_cast<std::int64_t>(st.st_size);
    if (signed_size > fingerprint_piece_bytes) {
        // A 1.5 MiB file gives max(1048576, 524288), so the second piece is the remaining half
        // mebibyte; a 3 MiB file gives offset 2097152.
        const std::int64_t offset = std::max(fingerprint_piece_bytes, signed_size - fingerprint_piece_bytes);
        if (auto ok = feed_piece(offset); !ok) return std::unexpected(std::move(ok.error()));
    }

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_size = 0;
    if (!fed || EVP_DigestFinal_ex(ctx.get(), digest.data(), &digest_size) != 1) return file_error(ENOMEM);
    constexpr std::string_view hex = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest_size);
    for (unsigned int k = 0; k < digest_size; ++k) {
        // The high half comes first: byte A7 becomes "a7", and 32 bytes make 64 digits.
        text.push_back(hex[digest[k] >> 4]);
        text.push_back(hex[digest[k] & 0x0F]);
    }
    return text;
}

}  // namespace corvel_engine::catalog
