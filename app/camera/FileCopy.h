// Copying a new file into a roll folder without ever leaving a partial frame
// under a scan's name: the bytes go to a hidden temporary file in the target
// folder (a leading ".", no scan extension, so neither the watch nor a roll
// listing takes it), are flushed to the disk, and the file then takes its
// name only if that name is still free. Any failure removes the temporary
// file. Blocking: run it off the GUI thread.
#pragma once

#include <expected>

#include <QByteArray>
#include <QString>

namespace FileCopy {

struct Failure {
    bool taken = false;  // another file has the target's name
    QString description;  // the system's words for what went wrong
};

std::expected<void, Failure> copyNew(const QString& source, const QString& target);

// Writes `data` as a new file `target` the same way: a taken name fails
// with `taken` and leaves the other file untouched.
std::expected<void, Failure> writeNew(const QByteArray& data, const QString& target);

// A new file under construction: a hidden temporary file in the target's
// folder that a writer fills through `fd()`. `commit()` flushes it to the
// disk and gives it the target's name only while that name is free; a file
// never committed (or failing to commit) is removed.
class NewFile {
  public:
    static std::expected<NewFile, Failure> create(const QString& target);
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    int fd() const { return fd_; }
    std::expected<void, Failure> commit();

  private:
    NewFile(int fd, QByteArray temporary, QByteArray target, QByteArray folder);
    void discard();

    int fd_ = -1;
    QByteArray temporary_;
    QByteArray target_;
    QByteArray folder_;
};

}  // namespace FileCopy
