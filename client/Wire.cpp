/*
 * Writes and reads the parts of the wire form that carry a count or a tag, on top of the
 * fixed-size numbers. Writing puts the checked count before the raw bytes; reading takes the
 * count, makes sure that many bytes are left, and only then takes them and moves the position.
 * Failures come in two kinds: a short buffer or an unexpected tag throws, while a count outside
 * the Int32 range ends in `fatalError`.
 */
#include "client/Wire.h"

#include <cstdint>
#include <limits>

#include "client/Errors.h"
#include "client/Unicode.h"

namespace CorvelCore {

namespace {
constexpr std::size_t maxCount = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

void Writer::count(std::size_t n) {
    // Checked before the cast, which keeps only the low 32 bits: a count of 4,294,967,297 would
    // otherwise be written as 1.
    if (n > maxCount) fatalError("A string, byte string or sequence is too long for the bridge (more than 2,147,483,647)");
    u32(static_cast<std::uint32_t>(n));
}

void Writer::string(std::string_view text) {
    count(text.size());
    out_.insert(out_.end(), text.begin(), text.end());
}

void Writer::bytes(std::span<const std::uint8_t> data) {
    count(data.size());
    out_.insert(out_.end(), data.begin(), data.end());
}

void Reader::need(std::size_t n) const {
    // Compares with the bytes left instead of adding `n` to the position, so a huge `n` cannot
    // wrap around.
    if (remaining() < n) throw BridgeInternalError(BridgeInternalError::Case::bufferOverflow);
}

std::size_t Reader::count() {
    // The four bytes are read unsigned and then taken as Int32, so FF FF FF FF becomes -1 and is
    // refused below.
    const auto n = static_cast<std::int32_t>(u32());
    if (n < 0) fatalError("The engine sent a negative count or length");
    return static_cast<std::size_t>(n);
}

std::string Reader::string() {
    const std::size_t n = count();
    // Must come before `subspan`, whose behaviour is undefined for a range that runs past the end.
    need(n);
    std::string text = decodeUtf8(bytes_.subspan(pos_, n));
    // Advances by the count from the wire, not by the size of the text: one byte FF decodes to
    // three bytes, yet only one was consumed.
    pos_ += n;
    return text;
}

std::vector<std::uint8_t> Reader::bytes() {
    const std::size_t n = count();
    need(n);
    const auto run = bytes_.subspan(pos_, n);
    pos_ += n;
    // Copies the run, so the result does not depend on the engine's buffer staying alive.
    return {run.begin(), run.end()};
}

bool Reader::present() {
    const std::uint8_t tag = u8();
    // Stricter than `boolean()`, which takes any non-zero byte as true.
    if (tag > 1) {
        throw BridgeInternalError(BridgeInternalError::Case::unexpectedOptionalTag);
    }
    return tag == 1;
}

std::size_t Reader::tag(std::size_t cases) {
    const auto t = static_cast<std::int32_t>(u32());
    // Zero and negative tags are caught first, so the cast to an unsigned type sees only positive
    // values. With 3 cases, tag 3 gives position 2, while 0 and 4 throw.
    if (t < 1 || static_cast<std::size_t>(t) > cases) {
        throw BridgeInternalError(BridgeInternalError::Case::unexpectedEnumCase);
    }
    return static_cast<std::size_t>(t) - 1;
}

}  // namespace CorvelCore
