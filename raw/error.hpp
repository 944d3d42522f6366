// Why a scan could not be decoded, and the one sentence the user sees.
//
// Every reader of the scan-reading package reports its failures as an
// `Error`: LibRaw's messages and the RAW reader's own checks, the raster
// reader's failures (with the kind of failure, which decides the sentence),
// colour-management failures and anything else. The error's text form
// (`text`) is for diagnostics; `plain` words it for the user, after looking
// at the file again, since a file that has gone missing or is empty explains
// the failure better than any decoder message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvel_engine::raw {

// The sentences about the file itself, whatever the reader said.
inline constexpr std::string_view sentence_missing = "The file is missing or can't be read.";
inline constexpr std::string_view sentence_not_a_file = "This isn't a file: it's a folder or a special file.";
inline constexpr std::string_view sentence_no_permission =
    "The file can't be read because its permissions don't allow it.";

// The raster reader's kinds of failure.
enum class ReadKind : std::uint8_t {
    Unsupported,  // a format, or a feature of one, that the reader cannot read
    Decoding,     // the content is damaged or truncated
    Encoding,
    Parameter,
    Limits,  // a size or memory limit was exceeded
    Io,      // the file could not be opened or read
};

struct Error {
    enum class Kind : std::uint8_t { LibRaw, Read, ColorManagement, Message };

    Kind kind = Kind::Message;
    ReadKind read_kind = ReadKind::Io;  // meaningful for Kind::Read only
    std::string message;                // the carried text

    static Error libraw(std::string text) { return {Kind::LibRaw, ReadKind::Io, std::move(text)}; }
    static Error read(ReadKind kind, std::string text) { return {Kind::Read, kind, std::move(text)}; }
    static Error color_management(std::string text) { return {Kind::ColorManagement, ReadKind::Io, std::move(text)}; }
    static Error plain_message(std::string text) { return {Kind::Message, ReadKind::Io, std::move(text)}; }

    // The text form: "LibRaw: …", "could not read image: …",
    // "color management: …" or the message itself.
    std::string text() const;

    // The sentence for the user about this error and the file at `path`.
    // Looks at the file (missing, not a regular file, not readable by this
    // user, empty) first; never fails.
    std::string plain(std::string_view path) const;

    friend bool operator==(const Error&, const Error&) = default;
};

// The lower-cased extension of a path's last component (ASCII letters only
// are lowered): the text after its last dot; empty when there is none, when
// the only dot is the name's first character, or when it is not UTF-8.
std::string extension_of(std::string_view path);

}  // namespace corvel_engine::raw
