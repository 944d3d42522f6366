// Paths given on the command line, made absolute the way a shell user means
// them: "~" is $HOME, "~user" that user's home folder, a relative path is
// taken against the current folder, and the result is cleaned ("." and ".."
// resolved as text, no links followed). Nothing is checked on disk.
#pragma once

#include <QString>

class QProcessEnvironment;

namespace CommandPath {

// `home` is what "~" alone stands for; `current` the folder a relative path
// is taken against. A "~user" that names no user is kept as written.
QString absolute(const QString& text, const QString& home, const QString& current);

// The same with $HOME of `env` (the user database's home folder of the
// process's user when $HOME is unset or empty) and the process's current
// folder.
QString absolute(const QString& text, const QProcessEnvironment& env);

}  // namespace CommandPath
