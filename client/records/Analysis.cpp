/*
 * Gives each record of the header its value definition and hands out preview pixels only when
 * their byte count fits.
 */
#include "client/records/Analysis.h"

#include <limits>

#include "client/ValueImpl.h"

namespace CorvelCore {

CORVEL_CORE_DEFINE_VALUE(SlopeStats)
CORVEL_CORE_DEFINE_VALUE(Analysis)
CORVEL_CORE_DEFINE_VALUE(FilmGuess)
CORVEL_CORE_DEFINE_VALUE(AutoTone)
CORVEL_CORE_DEFINE_VALUE(PreviewImage)
CORVEL_CORE_DEFINE_VALUE(Size)
CORVEL_CORE_DEFINE_VALUE(ScanInfo)

std::optional<std::span<const std::uint8_t>> PreviewImage::pixels() const {
    // Two 32-bit factors fit 64 bits; the factor 4 may not.
    const std::uint64_t count = std::uint64_t{width} * std::uint64_t{height};
    // 2^31 x 2^31 pixels times 4 would wrap to 0 and match an empty buffer.
    if (count > std::numeric_limits<std::uint64_t>::max() / 4) return std::nullopt;
    // 2 x 3 pixels need exactly 24 bytes.
    if (count * 4 != rgba.size()) return std::nullopt;
    // The span does not own the bytes.
    return std::span<const std::uint8_t>(rgba);
}

}  // namespace CorvelCore
