/*
 * Checks and converts values crossing a byte buffer, refusing malformed input by throwing.
 * Sequence lengths travel as 32-bit numbers that must fit a signed integer, and both the writing
 * and the reading side enforce that limit. Reads advance a shared position through the buffer, so
 * values must be taken in the order they were written, with `finish` called last to prove nothing
 * is left. Text is accepted only after `utf8_fault` finds no error in it.
 */
#include "ffi/wire.hpp"

#include <limits>

namespace corvel_engine::ffi {

namespace {

constexpr std::size_t max_count = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

std::string invalid_sequence(std::size_t length, std::size_t index) {
    return "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " + std::to_string(index);
}

}  // namespace

// Returns the message for the first fault, or nothing when all the bytes are valid; empty input is
// valid. Running out of bytes is reported apart from a wrong byte: E2 82 alone is incomplete from
// index 0, while E2 82 41 is an invalid sequence of 2 bytes, the length counting the good bytes
// before the wrong one.
std::optional<std::string> utf8_fault(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t first = bytes[i];
        if (first < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // The byte at offset k of the sequence; the text ending first is an
        // incomplete sequence.
        const auto at = [&](std::size_t k) -> std::optional<std::uint8_t> {
            if (start + k >= n) return std::nullopt;
            return bytes[start + k];
        };
        const auto continuation = [](std::uint8_t b) { return b >= 0x80 && b <= 0xBF; };
        const auto incomplete = "incomplete utf-8 byte sequence from index " + std::to_string(start);
        std::size_t width = 0;
        if (first >= 0xC2 && first <= 0xDF) {
            width = 2;
        } else if (first >= 0xE0 && first <= 0xEF) {
            width = 3;
        } else if (first >= 0xF0 && first <= 0xF4) {
            width = 4;
        } else {
            return invalid_sequence(1, start);
        }
        const auto second = at(1);
        if (!second) return incomplete;
        bool second_ok = continuation(*second);
        if (width == 3) {
            // The second byte's range depends on the first: E0 and F0 exclude overlong forms, ED
            // excludes surrogates, and F4 stops at U+10FFFF. Later bytes need only the plain
            // continuation check.
            second_ok = (first == 0xE0 && *second >= 0xA0 && *second <= 0xBF) ||
                        (first >= 0xE1 && first <= 0xEC && continuation(*second)) ||
                        (first == 0xED && *second >= 0x80 && *second <= 0x9F) ||
                        (first >= 0xEE && continuation(*second));
        } else if (width == 4) {
            second_ok = (first == 0xF0 && *second >= 0x90 && *second <= 0xBF) ||
                        (first >= 0xF1 && first <= 0xF3 && continuation(*second)) ||
                        (first == 0xF4 && *second >= 0x80 && *second <= 0x8F);
        }
        if (!second_ok) return invalid_sequence(1, start);
        for (std::size_t k = 2; k < width; ++k) {
            const auto b = at(k);
            if (!b) return incomplete;
            if (!continuation(*b)) return invalid_sequence(k, start);
        }
        i = start + width;
    }
    return std::nullopt;
}

void Writer::count(std::size_t n) {
    // Checked before the cast, which would otherwise silently drop the high bits; nothing is
    // written when this throws.
    if (n > max_count) {
        throw std::length_error("cannot write a count of " + std::to_string(n) +
                                ": strings, byte strings and sequences hold at most 2147483647 items");
    }
    u32(static_cast<std::uint32_t>(n));
}

void Reader::need(std::size_t n) const {
    if (remaining() < n) {
        throw WireError("not enough bytes remaining in buffer (" + std::to_string(remaining()) + " < " +
                        std::to_string(n) + ")");
    }
}

bool Reader::boolean() {
    const std::uint8_t b = u8();
    if (b > 1) throw WireError("unexpected byte for Boolean");
    return b == 1;
}

bool Reader::present() {
    const std::uint8_t b = u8();
    if (b > 1) throw WireError("unexpected tag byte for Option");
    return b == 1;
}

std::size_t Reader::count() {
    // Read as signed, so FFFFFFFF becomes -1 and is refused instead of asking for a huge length.
    const auto n = static_cast<std::int32_t>(u32());
    if (n < 0) throw WireError("number too small to fit in target type");
    return static_cast<std::size_t>(n);
}

std::string Reader::string() {
    const std::size_t n = count();
    // Must precede `subspan`, whose behaviour is undefined past the end. The position moves beyond
    // the text only once it has proved valid.
    need(n);
    const auto text = bytes_.subspan(pos_, n);
    if (auto fault = utf8_fault(text)) throw WireError(*fault);
    pos_ += n;
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::vector<std::uint8_t> Reader::bytes() {
    const std::size_t n = count();
    // Read byte by byte, a short value fails at its first missing byte.
    if (remaining() < n) {
        // With the position at the end, `need(1)` always throws, so the copy below never runs
        // short. The message therefore differs from the one `string` gives, which names the whole
        // length.
        pos_ = bytes_.size();
        need(1);
    }
    std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
}

std::size_t Reader::variant(std::string_view name, std::size_t variants) {
    const auto tag = static_cast<std::int32_t>(u32());
    // Tags start at 1 and the result at 0: with three variants, tag 3 gives 2, while 0 and 4
    // throw. Testing for less than 1 first keeps negative tags out of the unsigned comparison.
    if (tag < 1 || static_cast<std::size_t>(tag) > variants) {
        throw WireError("Invalid " + std::string(name) + " enum value: " + std::to_string(tag));
    }
    return static_cast<std::size_t>(tag - 1);
}

void Reader::finish() const {
    if (remaining() != 0) {
        throw WireError("junk data left in buffer after lifting (count: " + std::to_string(remaining()) + ")");
    }
}

}  // namespace corvel_engine::ffi
