// Small text files of the library: preset and Look files are read whole on
// the GUI thread, so anything larger than a preset or Look could be is
// refused before it is read; writes replace the target atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

namespace TextFiles {

// The largest preset or Look file read: 4 MiB. Real ones are a few KiB.
inline constexpr std::int64_t largest = 4 * 1024 * 1024;

// The file's bytes when it is a regular file of at most `largest` bytes
// holding valid UTF-8; nothing otherwise.
std::optional<std::string> readUtf8(const QString& path);

// Writes `bytes` to a temporary file beside `path` and moves it over `path`;
// the target is either written whole or left as it was. The error's text on
// failure, nothing on success.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace TextFiles
