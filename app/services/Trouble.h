// What went wrong with a file or an engine call, and what the user can do.
//
// Every text test lower-cases the whole text and looks for fixed phrases of
// the system's and the engine's error texts. The engine's I/O errors end with
// the operating-system error number, as in
// "Io: No space left on device (os error 28)."; such a number is matched
// whole, so "os error 13" says nothing about error 130.
#pragma once

#include <exception>
#include <optional>
#include <system_error>

#include <QString>
#include <QStringList>
#include <QStringView>

class Dialogs;

namespace Trouble {

// The text says the disk is full.
bool diskFull(QStringView text);
// The error is "no space left on device", by its number or else by its text.
bool diskFull(const std::error_code& error);
// Any error: an engine error by its message, a system error by its number
// or else its text, any other by its description.
bool diskFull(const std::exception& error);

// Another program's lock on the catalogue refused the operation: the
// catalogue's error of that kind, whatever its text says.
bool catalogHeld(const std::exception& error);

// The text says writing was refused or the disk is read-only.
bool notAllowed(QStringView text);

// The sentence shown for a failed write: disk full, read-only, no permission,
// or else the text itself.
QString plainWriteError(const QString& text);

// The folder is on a read-only volume, or belongs to an account other than
// the one the process acts as (its effective user) and is closed to group
// and others. A folder that cannot be looked at is not closed.
bool folderClosed(const QString& folder);

// One advice sentence for failed writes into `folder`.
QString writeAdvice(const QStringList& texts, const QString& folder);

// A modal alert: `message`, then the error's text and the advice for it.
void alertWriteFailed(Dialogs& dialogs, const QString& message, const QString& errorText, const QString& folder);

// A scan failed to open because it is not a readable camera RAW file.
bool unsupported(QStringView text);

// Advice for a scan that failed to open; absent when no rule knows the text.
std::optional<QString> unreadableAdvice(QStringView text);

}  // namespace Trouble
