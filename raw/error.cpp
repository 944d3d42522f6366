/*
 * Turns a stored `Error` into words, either a prefixed diagnostic line or one sentence for the
 * user. The user's sentence is settled in stages: the state of the file on disk comes first, then
 * its size, and only then the error's kind, with LibRaw's messages sorted by the phrases found in
 * them. Nothing is cached, so the same error can read differently once the file changes. The
 * extension helper also serves `reader_for`, so its result decides which reader a path goes to.
 */
#include "raw/error.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <initializer_list>

#include "raw/text.hpp"
#include "raw/user_file.hpp"

namespace corvel_engine::raw {

namespace {

bool contains_any(std::string_view s, std::initializer_list<std::string_view> parts) {
    for (const std::string_view p : parts)
        if (s.find(p) != std::string_view::npos) return true;
    return false;
}

std::string read_sentence(ReadKind kind) {
    switch (kind) {
        case ReadKind::Limits:
            return "This image is too large to open on this computer.";
        case ReadKind::Unsupported:
            return "This image file uses a format or compression Orvane can't read.";
        case ReadKind::Decoding:
        case ReadKind::Encoding:
        case ReadKind::Parameter:
        case ReadKind::Io:
            break;
    }
    return "The image file looks incomplete or damaged. Try exporting or copying it again.";
}

std::string libraw_sentence(std::string_view message, std::string_view path) {
    // LibRaw's messages are plain ASCII, so lowering the ASCII letters
    // lowers the whole text.
    const std::string s = ascii_lower(message);
    // The checks run from top to bottom and the first match wins, so a message holding phrases of
    // two groups gets the earlier sentence. The phrases must be lower case, because they are
    // compared with the lowered text.
    if (contains_any(s, {"unsupported file format"})) {
        if (extension_of(path) == "dng") {
            return "This kind of DNG can't be opened yet. Merged DNGs (HDR, panorama) and JPEG "
                   "XL\u2013compressed DNGs aren't supported.";
        }
        return "This isn't a camera RAW file Orvane can read.";
    }
    if (contains_any(s, {"input/output", "corrupt", "eof", "end of file"}))
        return "The file looks incomplete or damaged. Try copying it from the card or scanner again.";
    // The "Unsufficient memory" that `decode` reports for a failed allocation lands here through
    // "memory".
    if (contains_any(s, {"memory", "too big"})) return "This file is too large to open.";
    return fmt::format("The file couldn't be read ({}).", s);
}

}  // namespace

std::string Error::text() const {
    switch (kind) {
        case Kind::LibRaw:
            return fmt::format("LibRaw: {}", message);
        case Kind::Read:
            return fmt::format("could not read image: {}", message);
        case Kind::ColorManagement:
            return fmt::format("color management: {}", message);
        case Kind::Message:
            break;
    }
    return message;
}

std::string Error::plain(std::string_view path) const {
    // The file as it is now: a missing, unreadable or emptied file, or one
    // that is not a file at all, explains any failure.
    switch (file_state(path)) {
        case FileState::Missing:
            return std::string(sentence_missing);
        case FileState::NotAFile:
            return std::string(sentence_not_a_file);
        case FileState::NoPermission:
            return std::string(sentence_no_permission);
        case FileState::Readable:
            break;
    }
    struct stat info {};
    // `stat` needs a NUL-terminated string, which a `string_view` doesn't promise. The call can
    // still fail after the check above, as the file may vanish in between.
    const std::string zpath(path);
    if (::stat(zpath.c_str(), &info) != 0) return std::string(sentence_missing);
    if (info.st_size == 0) return "The file is empty (0 bytes).";
    switch (kind) {
        case Kind::Read:
            return read_sentence(read_kind);
        case Kind::ColorManagement:
            return fmt::format("The file's color profile can't be used ({}).", message);
        case Kind::Message:
            return fmt::format("The file couldn't be read ({}).", message);
        case Kind::LibRaw:
            break;
    }
    return libraw_sentence(message, path);
}

std::string extension_of(std::string_view path) {
    // Cutting at the last slash first keeps a folder's dot out of the result: "/roll.01/scan"
    // leaves "scan", which has no extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    // For a name ending in its dot, such as "scan.", this is an empty view rather than an error.
    const std::string_view ext = name.substr(dot + 1);
    if (!valid_utf8(ext)) return {};
    return ascii_lower(ext);
}

}  // namespace corvel_engine::raw
