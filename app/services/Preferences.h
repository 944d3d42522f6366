// The preferences that the folder pickers and the folder browser read.
#pragma once

#include <QString>

class QSettings;

namespace Preferences {

// The library folder: the folder remembered as "libraryFolder" when it
// resolves (the stored path under "libraryFolder" is then brought in line
// with it); else that stored path; else `defaultLibrary()`. Never empty.
QString libraryFolder();
QString libraryFolder(QSettings& store);

// "Pictures/Orvane" in the current user's home folder, taken from the user
// database (else from the process's home directory).
QString defaultLibrary();

}  // namespace Preferences
