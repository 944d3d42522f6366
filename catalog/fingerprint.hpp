// Two cheap facts that recognise a scan file after it was renamed or moved:
// its content fingerprint, which reads at most 2 MiB whatever the file's
// size, and its stamp (size and modification time), which reads nothing.
//
// The fingerprint is the SHA-256 digest, as 64 lower-case hex digits, of
//   the file's size as 8 little-endian bytes,
//   its first mebibyte (the whole file when it is smaller), and,
//   when the file is larger than 1 MiB, the mebibyte from
//   max(1 MiB, size - 1 MiB): its last mebibyte, never overlapping the first.
// The same size and content give the same text on any computer, so a stored
// fingerprint compares with a fresh one by plain text equality.
//
// `Catalog::fill_content_hashes(roll)` walks the images of one roll (or of
// all) in batches of `fill_batch_size` and records the fingerprints and
// stamps that are missing; it returns how many images it recorded. It holds
// the connection only while it reads a batch and while it writes one, so
// the slow reading of files never blocks saves. A fingerprint is recorded
// only when the file's stamp stayed the same before and after reading it
// and, where a stamp was stored, equals that; a stored fingerprint is never
// overwritten; images marked missing are never read. An image skipped for
// any of these reasons is not tried again within the same call.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "catalog/error.hpp"

namespace corvel_engine::catalog {

// How many bytes each of the two read pieces of a fingerprint holds at most.
inline constexpr std::int64_t fingerprint_piece_bytes = 1'048'576;
// How many images `fill_content_hashes` reads and writes per batch.
inline constexpr std::int64_t fill_batch_size = 50;

struct FileStamp {
    std::int64_t size = 0;         // bytes, capped at 2^63 - 1
    std::int64_t modified_ns = 0;  // nanoseconds since 1970 (negative before), saturated

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of `path` from its metadata, links followed, without opening
// it; nothing when the metadata can't be read.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// The fingerprint of the regular file at `path` (links followed). Each piece
// is read until it is full or the file ends. `File` when the file can't be
// opened, inspected or read, and for anything but a regular file (opening a
// named pipe never waits for a writer).
std::expected<std::string, Error> quick_hash(const std::filesystem::path& path);

}  // namespace corvel_engine::catalog
