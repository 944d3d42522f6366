// A small disk of a test's own, made without mounting anything, so that the
// tests of a full disk run as any user, root or not, in any container.
//
// The program that links this file takes over the C library's writes: once
// `make_small_disk` has made a folder a small disk, a write into a file
// below that folder that would grow the files there past the disk's size
// writes what still fits and then fails with ENOSPC, as a full disk does.
// What the folder holds is counted by its files' sizes (st_size), so the
// disk is shared with the processes started from this one only when they
// link this file too and make the same disk; removing a file there frees its
// space at once. Writes elsewhere, and every write before `make_small_disk`,
// go straight through.
//
// Taken over: write, writev, pwrite, pwrite64, sendfile, sendfile64,
// copy_file_range (SQLite, Qt and the standard library's streams), stdio's
// fwrite (libjpeg's and libpng's way: the stream is flushed first, so that
// the file's size is what it holds, and a write that doesn't fit writes the
// whole items that do and returns fewer), and the allocating calls
// fallocate, fallocate64, posix_fallocate and posix_fallocate64, which
// refuse growth past the free space with ENOSPC. ftruncate grows a file
// without taking space, as it makes a sparse file on a real disk, but the
// length it gives counts as used from then on.
//
// Not seen: other stdio output (fputs, fputc, fprintf, putc), whose bytes
// reach the file through the C library's own internal write; writes through
// memory mappings (SQLite's shared-memory file); and system calls made
// without the C library's wrappers.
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
