/*
 * Turns raw bytes into well-formed UTF-8 and compares strings by canonical equivalence. Decoding
 * walks the input one sequence at a time: a scanner reports how many bytes to step over and
 * whether they are well formed, and the loop copies them or puts in a replacement character.
 * Comparison goes from cheap to dear, trying equal bytes, then an ASCII shortcut, and normalising
 * both texts only when neither settles it. The functions share no state.
 */
#include "client/Unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace CorvelCore {

namespace {

// Empty text counts as ASCII. The cast matters where char is signed: a byte such as 0xC3 would
// otherwise be negative and pass as below 0x80.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length of the well-formed sequence starting at `i`, or of the maximal
// subpart of one (at least 1) with `valid` false.
std::size_t sequenceAt(std::span<const std::uint8_t> b, std::size_t i, bool& valid) {
    const std::uint8_t lead = b[i];
    valid = false;
    if (lead < 0x80) {
        valid = true;
        return 1;
    }
    std::size_t length = 0;
    // The range allowed for the second byte. Some leads narrow it to shut out overlong forms (E0,
    // F0), surrogates (ED) and values above U+10FFFF (F4). E0 80 therefore fails at its second
    // byte and gives a length of 1.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A continuation byte without a lead, C0, C1 and F5 to FF cannot start a sequence, so each
        // is stepped over alone.
        return 1;
    }
    std::size_t n = 1;
    for (; n < length && i + n < b.size(); ++n) {
        const std::uint8_t c = b[i + n];
        const std::uint8_t lo = n == 1 ? low : 0x80;
        const std::uint8_t hi = n == 1 ? high : 0xBF;
        // The offending byte is not counted, so the caller looks at it again as a possible lead.
        // E2 82 41 returns 2 here, and decoding gives one U+FFFD followed by "A".
        if (c < lo || c > hi) return n;
    }
    // When the input ends early the loop stops with n below length, and the cut-off bytes form one
    // invalid run.
    valid = n == length;
    return n;
}

}  // namespace

std::string decodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Enough for well-formed input only. A single bad byte becomes the three bytes of U+FFFD, so
    // the string may still have to grow.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        bool valid = false;
        const std::size_t n = sequenceAt(bytes, i, valid);
        if (valid) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
        } else {
            out.append("\xEF\xBF\xBD");
        }
        i += n;
    }
    return out;
}

std::string canonicalForm(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    utf8proc_uint8_t* raw = nullptr;
    // The length is passed explicitly and the null-termination option is not set, so a zero byte
    // inside the text does not end it.
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &raw, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc allocates the result with malloc, so it has to go back through free. Taking
    // ownership before the error check covers both returns.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(raw, &std::free);
    // A negative result is an error code, for instance for ill-formed UTF-8; such text stands as
    // its own form and so compares by its bytes.
    if (n < 0) return std::string(text);
    return std::string(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(n));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII text is its own canonical form, so two ASCII texts with different bytes cannot be
    // equivalent. If only one is ASCII, both still need normalising.
    if (isAscii(a) && isAscii(b)) return false;
    return canonicalForm(a) == canonicalForm(b);
}

}  // namespace CorvelCore
