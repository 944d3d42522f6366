/*
 * Splits the bytes into chunks, counts groups of chunks in parallel into separate partial tables
 * and adds these up, so no two workers write to the same counter.
 */
#include "ffi/scan/histogram.hpp"

#include <algorithm>
#include <array>

#include "engine/core/parallel.hpp"

namespace corvel_engine::ffi {

namespace {

using Counts = std::array<std::uint32_t, 768>;

// At most this many partial histograms, each over whole chunks.
constexpr std::size_t max_pieces = 64;

void count(std::span<const std::uint8_t> bytes, Counts& into) {
    // A trailing incomplete pixel is dropped. Chunks are a multiple of 4 bytes, so only the last
    // one can have such a tail.
    const std::size_t whole = bytes.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        ++into[bytes[i]];
        ++into[256 + bytes[i + 1]];
        ++into[512 + bytes[i + 2]];
    }
}

}  // namespace

std::vector<std::uint32_t> histogram(std::span<const std::uint8_t> rgba) {
    const std::size_t chunks = (rgba.size() + histogram_chunk - 1) / histogram_chunk;
    const std::size_t pieces = std::min(chunks, max_pieces);
    std::vector<Counts> partial(pieces, Counts{});
    parallel::for_rows(pieces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            // Neighbouring pieces share their bounds, so no chunk is missed or counted twice: with
            // 100 chunks in 64 pieces, piece 0 takes chunk 0 and piece 1 takes chunks 1 and 2.
            const std::size_t first = chunks * p / pieces;
            const std::size_t last = chunks * (p + 1) / pieces;
            for (std::size_t c = first; c < last; ++c) {
                const std::size_t at = c * histogram_chunk;
                count(rgba.subspan(at, std::min(histogram_chunk, rgba.size() - at)), partial[p]);
            }
        }
    });
    std::vector<std::uint32_t> out(768, 0);
    for (const Counts& counts : partial) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += counts[i];
    }
    return out;
}

}  // namespace corvel_engine::ffi
