// Order statistics of the film analysis.
//
// The analysis takes a value "at a fraction p" of a list as the element at
// index round(p * (n - 1)) of the ascending order, the index formed in single
// precision with halves away from zero. The order is the total order of
// floats, so a list holding NaN still has a defined answer; the element is
// found by selection, which reorders the list.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvel_engine::analysis {

// What the selections below work in: the values' order keys, and their
// counts by the keys' high and low halves. A caller that selects often
// keeps one and passes it in, so that it is not made again for each list;
// one is made for a call that passes none.
struct SelectScratch {
    std::vector<std::uint32_t> keys;
    std::vector<std::uint32_t> high;
    std::vector<std::uint32_t> low;
};

// The value at fraction p (0 for an empty list); `values` is reordered.
float value_at_fraction(std::span<float> values, float p);
float value_at_fraction(std::span<float> values, float p, SelectScratch& scratch);

// The index of the ascending order that the value at fraction p of `size`
// values (at least one) lies at.
std::size_t rank_at_fraction(std::size_t size, float p);

// The value at index `rank` (under the list's size) of the ascending order,
// found by the same selection: `values` is reordered, all of those before
// that index left no greater than it and all after it no less. A value at
// a lower or a higher rank is then the one at its rank among those before
// or after it.
float value_at_rank(std::span<float> values, std::size_t rank);
float value_at_rank(std::span<float> values, std::size_t rank, SelectScratch& scratch);

// The values `value_at_fraction` gives at each of `fractions`, in their
// order, with the list left as it is: for a list read at a few fractions
// and then dropped, or kept in its own order. A long list is read once,
// its order keys under and between two keys of a sample of it that bracket
// each fraction's rank counted and gathered, and each value selected among
// those few; should a sample misread the list, by counting the keys by
// their high and then their low half. Either way it is read rather than
// reordered.
std::vector<float> values_at_fractions(std::span<const float> values, std::span<const float> fractions);
std::vector<float> values_at_fractions(std::span<const float> values, std::span<const float> fractions,
                                       SelectScratch& scratch);

// One such value.
float value_at_fraction_of(std::span<const float> values, float p);

// The values `value_at_fraction` gives at each of `fractions`, in their
// order, found by selecting `values` itself: the lowest rank over the whole
// list, each higher one among the values the one before left after it. The
// list is reordered, not as `value_at_fraction` at each fraction in turn
// would leave it: for a list read only at fractions afterwards.
std::vector<float> values_at_fractions_in(std::span<float> values, std::span<const float> fractions);
std::vector<float> values_at_fractions_in(std::span<float> values, std::span<const float> fractions,
                                          SelectScratch& scratch);

// Puts at index `nth` of `keys` the key an ascending sort puts there, with
// none greater before it and none less after it, as `std::nth_element`
// does; the keys are otherwise left in another order than it leaves them,
// for a list whose order past that is not read. A long list is first
// parted about two keys of a sample of it that bracket the place, so that
// the selection runs among the few between them.
void place_key_at(std::span<std::uint64_t> keys, std::size_t nth);

// A key for a float whose unsigned order is the total order of floats
// (num::total_less): equal keys for the same bits only. Sorting or
// selecting keys compares exactly as sorting the floats would.
inline std::uint32_t total_order_key(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    // Negative floats run backwards in their bits: all of them flipped;
    // positive ones only get the sign bit, to lie above.
    const std::uint32_t flip = (bits >> 31) != 0 ? 0xffffffffu : 0x80000000u;
    return bits ^ flip;
}

// The float a key was made from.
inline float from_total_order_key(std::uint32_t key) {
    const std::uint32_t flip = (key >> 31) != 0 ? 0x80000000u : 0xffffffffu;
    return std::bit_cast<float>(key ^ flip);
}

}  // namespace corvel_engine::analysis
