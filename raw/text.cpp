/*
 * Walks byte strings one UTF-8 sequence at a time through a single decoder, which the validity
 * check, the lossy copy and the trimming share, so they agree on what counts as well-formed. Each
 * of their loops cuts the decoded piece off its view and goes on until the view is empty or a
 * piece stops it. Lowering letters works on plain bytes and needs no decoding.
 */
#include "raw/text.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvel_engine::raw {

namespace {

// Length of the well-formed sequence at the start of `s`, or 0 when the
// first byte starts none; `invalid` then says how many bytes to replace
// (the maximal part that could have begun a valid sequence).
struct Step {
    std::size_t length = 0;
    // At least 1 whenever `length` is 0, so a loop that skips this many bytes moves forward.
    std::size_t invalid = 0;
    char32_t code = 0;
};

// `s` must not be empty, since its first byte is read unchecked; the callers loop only while bytes
// remain.
Step decode_one(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t c = b(0);
    if (c < 0x80) return {1, 0, c};
    std::size_t need = 0;
    // Bounds for the second byte only; narrowing them shuts out overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        code = c & 0x0Fu;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        code = c & 0x07u;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {0, 1, 0};
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= s.size()) return {0, i, 0};
        const std::uint8_t t = b(i);
        const std::uint8_t l = i == 1 ? lo : 0x80;
        const std::uint8_t h = i == 1 ? hi : 0xBF;
        // E2 82 41 fails here at i = 2, so E2 82 is replaced as one unit and 41 is decoded afresh.
        if (t < l || t > h) return {0, i, 0};
        // E2 80 89 gives 0x2, then 0x80, then 0x2009.
        code = (code << 6) | (t & 0x3Fu);
    }
    return {need + 1, 0, code};
}

bool is_space(char32_t c) {
    static constexpr std::array<char32_t, 17> unicode{0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                                      0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                                      0x2009, 0x200A, 0x2028, 0x2029, 0x3000};
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
    if (c == 0x202F || c == 0x205F) return true;
    for (const char32_t u : unicode)
        if (c == u) return true;
    return false;
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Step s = decode_one(bytes);
        if (s.length == 0) return false;
        bytes.remove_prefix(s.length);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Step s = decode_one(bytes);
        if (s.length > 0) {
            out.append(bytes.substr(0, s.length));
            bytes.remove_prefix(s.length);
        } else {
            out.append("\xEF\xBF\xBD");
            bytes.remove_prefix(s.invalid);
        }
    }
    return out;
}

std::string_view trim(std::string_view text) {
    // From the front: decode characters while they are spaces.
    while (!text.empty()) {
        const Step s = decode_one(text);
        if (s.length == 0 || !is_space(s.code)) break;
        text.remove_prefix(s.length);
    }
    // From the back: find where the last character starts.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0u) == 0x80u && text.size() - start < 4)
            --start;
        const Step s = decode_one(text.substr(start));
        // The sequence must reach the end of the text: for 41 80 the step back lands on 41, whose
        // length 1 is not 2, so the stray byte stays and trimming ends.
        if (s.length != text.size() - start || !is_space(s.code)) break;
        text.remove_suffix(s.length);
    }
    return text;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace corvel_engine::raw
