/*
 * Checks names, builds the two kinds of reserved name and renders arbitrary bytes as readable
 * text. quoted() walks the text one UTF-8 sequence at a time, relying on sequence_length() to say
 * how far to step, and not_a_file_name() puts its result in the refusal sentence. Nothing here
 * touches the disk or keeps state.
 */
#include "catalog/file_names.hpp"

#include <fmt/format.h>

namespace corvel_engine::catalog {

namespace {

// The length of the valid UTF-8 sequence at `pos`, or 0 when there is none.
std::size_t sequence_length(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    std::size_t length = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong two-byte forms, so valid leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // counts as invalid.
    if (s.size() - pos < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 0;
    }
    const auto second = static_cast<unsigned char>(s[pos + 1]);
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // surrogate
    if (lead == 0xF0 && second < 0x90) return 0;   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
    return length;
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
    // A set-aside name needs no test of its own: its prefix contains "/", which is refused here
    // already.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && !name.starts_with(temporary_name_prefix);
}

std::string temporary_name(std::string_view image_id) {
    return std::string(temporary_name_prefix) + std::string(image_id);
}

std::string set_aside_name(std::string_view image_id, std::string_view name) {
    return std::string(set_aside_prefix) + std::string(image_id) + "/" + std::string(name);
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequence_length(text, pos);
        const auto byte = static_cast<unsigned char>(text[pos]);
        // Only one byte is consumed, so the bytes after a bad one are examined afresh: FF 41 comes
        // out as \xff followed by A.
        if (length == 0) {
            out += fmt::format("\\x{:02x}", byte);
            ++pos;
            continue;
        }
        if (length == 1) {
            switch (byte) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\0':
                    out += "\\0";
                    break;
                default:
                    if (byte < 0x20 || byte == 0x7F) {
                        out += fmt::format("\\u{{{:x}}}", byte);
                    } else {
                        out.push_back(static_cast<char>(byte));
                    }
            }
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0) {
            // C1 control characters U+0080 to U+009F.
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[pos + 1]));
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    out.push_back('"');
    return out;
}

Error not_a_file_name(std::string_view name) {
    return Error::message("not a file name: " + quoted(name));
}

}  // namespace corvel_engine::catalog
