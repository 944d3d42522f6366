// A small disk of a test's own, made without mounting anything, so that the
// tests of a full disk run as any user, root or not, in any container.
//
// The program that links this file takes over the C library's writes (write,
// writev, pwrite, sendfile, copy_file_range): once `make_small_disk` has
// made a folder a small disk, a write into a file below that folder that
// would grow the files there past the disk's size writes what still fits and
// then fails with ENOSPC, as a full disk does. SQLite, Qt and the standard
// library all write through these calls. What the folder holds is counted by
// its files' sizes, so the disk is shared with the processes started from
// this one only when they link this file too and make the same disk; removing
// a file there frees its space at once. Writes elsewhere, and every write
// before `make_small_disk`, go straight through.
#pragma once

#include <cstdint>
#include <filesystem>

namespace test_support {

// Makes `dir` (an existing folder) a disk of `bytes` for this process and the
// children it forks. Returns false when the folder does not exist.
bool make_small_disk(const std::filesystem::path& dir, std::uint64_t bytes);

// The disk's size back to unlimited: every write goes through again.
void remove_small_disk();

// Writes into a new file at `path` until the disk refuses another byte.
void fill_disk(const std::filesystem::path& path);

}  // namespace test_support
