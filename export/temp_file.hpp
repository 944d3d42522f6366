// The hidden temporary file an export is written into before it replaces
// its target. It lies in the target's folder and is named
// ".<target name>.<process id>-<counter>.corvel-partial"; the counter is
// process-wide, and the file is opened create-new, so two writers (threads
// or processes) never share one. Until `publish` succeeds the object owns
// the file and deletes it when it goes away; the process knows every such
// file, so that quitting can take them away (`abandon_exports`).
//
// A process that was killed leaves its temporary files behind. The writer
// holds a lock on its file (`flock`) until the file has its target's name
// or is deleted, so a file of that name that no one holds and that was not
// written to for `stale_after` is one whose writer is gone: creating a
// temporary file first removes those of its folder (`remove_stale`).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "export/error.hpp"

namespace corvel_engine::export_ {

inline constexpr int temp_retries = 100;

// What publishing does when a file is already at the target: replace it, or
// keep it and fail with an Exists error.
enum class Existing : std::uint8_t { replace, keep };

class TempFile {
  public:
    // Creates the file (0666 before the umask). A name that already exists
    // is skipped for the next counter value, at most `temp_retries` times;
    // any other failure is an Io error.
    static std::expected<TempFile, Error> create(const std::filesystem::path& target);

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    ~TempFile();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Syncs the file's data and metadata, closes it, renames it over
    // `target` and syncs the folder, so that the finished file survives a
    // power cut. With `Existing::keep` a file at the target (even one made a
    // moment before) is never replaced: that is an Exists error, checked by
    // the rename itself. On failure the temporary file is deleted.
    std::expected<void, Error> publish(const std::filesystem::path& target, Existing existing = Existing::replace);

  private:
    TempFile(int fd, int lock_fd, std::filesystem::path path) : fd_(fd), lock_fd_(lock_fd), path_(std::move(path)) {}
    void discard();
    void unlock();

    int fd_ = -1;
    // A second descriptor of the file that keeps its lock while `fd_` is
    // closed before the file takes its target's name (-1: no lock).
    int lock_fd_ = -1;
    std::filesystem::path path_;
};

// How long a temporary file no one holds must have gone unwritten before it
// counts as left behind: a writer locks its file the moment it has made it.
inline constexpr std::chrono::seconds stale_after{30};

// Removes from `folder` the temporary files of this name pattern that no
// writer holds and that were not written to for `stale_after`; how many.
// Anything else (other names, folders, links, a file that can't be opened
// or locked) is left alone; failures are ignored.
int remove_stale(const std::filesystem::path& folder);

// Quitting: every temporary file being written is removed at once, and from
// then on no export is published or started (each fails with an Io error),
// so that an export cut short leaves neither its target changed nor a
// temporary file behind. For good.
void abandon_exports();
// Whether `abandon_exports` was called: writers stop at their next write.
bool exports_abandoned();

// The temporary name for `target` with process id `pid` and counter `n`.
std::filesystem::path temp_path(const std::filesystem::path& target, long pid, std::uint64_t n);

}  // namespace corvel_engine::export_
