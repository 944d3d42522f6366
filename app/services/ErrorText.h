// The one sentence the user is shown for an error.
#pragma once

#include <exception>

#include <QString>
#include <QStringView>

namespace ErrorText {

// An engine error's message as a sentence: its first line only (a further
// line is a detail for the log), every "catalog: " removed, the
// first character upper-cased and "." added unless the text already ends in
// ".", "!" or "?". Any other error is shown by its own description.
QString plain(QStringView engineMessage);
// Any error as that sentence: an engine error (`CorvelError`) by its
// message as above, any other by its own description unchanged.
QString plain(const std::exception& error);
// The same as a clause, to follow a colon or stand in parentheses inside a
// sentence of the caller's: letter case as the engine wrote it, and no full
// stop at its end.
QString clause(const std::exception& error);

}  // namespace ErrorText
