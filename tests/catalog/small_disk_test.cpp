// The small disk the full-disk tests run on (support/small_disk.hpp) refuses
// what a full disk refuses, whichever way the bytes go: the C library's
// writes, stdio's (the way of the image writers), and allocations; a sparse
// file's length counts as used.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "support.hpp"
#include "support/small_disk.hpp"

namespace {

constexpr std::uint64_t disk_bytes = 64 * 1024;

std::uint64_t size_of(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

class SmallDisk : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(test_support::make_small_disk(dir.path(), disk_bytes)); }
    void TearDown() override { test_support::remove_small_disk(); }
    catalog_test::ScratchFolder dir;
};

}  // namespace

TEST_F(SmallDisk, AWriteThatDoesNotFitWritesWhatFitsThenFails) {
    const auto path = dir / "w.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(48 * 1024, 'x');
    EXPECT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    EXPECT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(disk_bytes - block.size()));
    errno = 0;
    EXPECT_EQ(::write(fd, block.data(), block.size()), -1);
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    EXPECT_EQ(size_of(path), disk_bytes);
}

// libjpeg and libpng write through stdio's fwrite: fewer items than asked,
// and nothing past the disk's size, once the disk is full.
TEST_F(SmallDisk, StdioWritesMeetTheFullDisk) {
    const auto path = dir / "f.jpg";
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    const std::string item(1000, 'j');
    std::size_t written = 0;
    std::size_t returned = 0;
    do {
        returned = std::fwrite(item.data(), item.size(), 1, stream);
        written += returned * item.size();
    } while (returned == 1 && written < 4 * disk_bytes);
    const int failure = errno;
    std::fclose(stream);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(failure, ENOSPC);
    EXPECT_LE(written, disk_bytes);
    EXPECT_GT(written + item.size(), disk_bytes);
    EXPECT_EQ(size_of(path), written);
}

// An allocation past the free space is refused as a full disk refuses it; a
// file made long without taking space (ftruncate) goes through, and its
// length counts as used from then on.
TEST_F(SmallDisk, AllocationsPastTheFreeSpaceAreRefused) {
    const auto path = dir / "a.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(2 * disk_bytes)), ENOSPC);
    errno = 0;
    EXPECT_EQ(::fallocate(fd, 0, 0, static_cast<off_t>(2 * disk_bytes)), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(size_of(path), 0u);
    EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(disk_bytes / 2)), 0);
    EXPECT_EQ(size_of(path), disk_bytes / 2);

    const auto sparse = dir / "s.bin";
    const int other = ::open(sparse.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::ftruncate(other, static_cast<off_t>(disk_bytes)), 0);
    const char byte = 'b';
    errno = 0;
    EXPECT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(disk_bytes / 2)), -1);
    EXPECT_EQ(errno, ENOSPC);
    ::close(other);
    ::close(fd);
}
