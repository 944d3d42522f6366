// Moving a file to another name inside one folder without ever replacing
// anything: the one file operation of the batch rename and of putting back
// names an interrupted rename left behind.
#pragma once

#include <QString>
#include <expected>

class FileMover {
  public:
    virtual ~FileMover() = default;

    // Moves the entry `from` of `folder` to `to` in the same folder. When
    // something already exists under `to` nothing moves and the answer is a
    // failure; a file is never replaced. The failure is a sentence for the
    // user, naming the file concerned.
    virtual std::expected<void, QString> move(const QString& folder, const QString& from, const QString& to) = 0;
};

// The file system's own move: rename without replacing (renameat2 with
// RENAME_NOREPLACE); where the file system can't do that (EINVAL), a hard
// link under the new name and the old name unlinked.
class SystemFileMover final : public FileMover {
  public:
    std::expected<void, QString> move(const QString& folder, const QString& from, const QString& to) override;
};
