// Copying a new file into a roll folder without ever leaving a partial frame
// under a scan's name: the bytes go to a hidden temporary file in the target
// folder (a leading ".", no scan extension, so neither the watch nor a roll
// listing takes it), are flushed to the disk, and the file then takes its
// name only if that name is still free. Any failure removes the temporary
// file. Blocking: run it off the GUI thread.
#pragma once

#include <expected>

#include <QString>

namespace FileCopy {

struct Failure {
    bool taken = false;  // another file has the target's name
    QString description;  // the system's words for what went wrong
};

std::expected<void, Failure> copyNew(const QString& source, const QString& target);

}  // namespace FileCopy
