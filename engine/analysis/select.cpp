#include "engine/analysis/select.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/numeric.hpp"

namespace corvel_engine::analysis {

namespace {

// Below this many values the floats are selected as they are.
constexpr std::size_t keyed_from = 16;
// A scratch's keys are kept between calls up to this many.
constexpr std::size_t kept_keys = std::size_t{1} << 22;

// Below this many values a list read in place is copied and selected.
constexpr std::size_t counted_from = 16384;
// Keys are counted by their high half, then by their low half.
constexpr unsigned bucket_shift = 16;
constexpr std::size_t bucket_count = std::size_t{1} << (32 - bucket_shift);

// The index the value at fraction p of `size` values lies at, in the
// ascending order.
std::size_t rank_at(std::size_t size, float p) {
    const float place = num::round_half_away(p * static_cast<float>(size - 1));
    // A fraction outside 0..1 (or NaN) still names an element of the list.
    return std::min(num::saturate_cast<std::size_t>(place), size - 1);
}

}  // namespace

float value_at_fraction(std::span<float> values, float p) {
    SelectScratch scratch;
    return value_at_fraction(values, p, scratch);
}

float value_at_fraction(std::span<float> values, float p, SelectScratch& scratch) {
    if (values.empty()) return 0.0f;
    return value_at_rank(values, rank_at(values.size(), p), scratch);
}

std::size_t rank_at_fraction(std::size_t size, float p) { return rank_at(size, p); }

float value_at_rank(std::span<float> values, std::size_t rank) {
    SelectScratch scratch;
    return value_at_rank(values, rank, scratch);
}

float value_at_rank(std::span<float> values, std::size_t rank, SelectScratch& scratch) {
    const auto at = static_cast<std::ptrdiff_t>(rank);
    if (values.size() < keyed_from) {
        std::nth_element(values.begin(), values.begin() + at, values.end(),
                         [](float a, float b) { return num::total_less(a, b); });
        return values[rank];
    }
    // The selection runs over the values' order keys, which compare as the
    // values do: every comparison comes out the same, so the list is left in
    // the same order as selecting the floats themselves leaves it, for less
    // work per comparison.
    std::vector<std::uint32_t>& keys = scratch.keys;
    keys.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) keys[i] = total_order_key(values[i]);
    std::nth_element(keys.begin(), keys.begin() + at, keys.end());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = from_total_order_key(keys[i]);
    if (keys.capacity() > kept_keys) std::vector<std::uint32_t>().swap(keys);
    return values[rank];
}

std::vector<float> values_at_fractions(std::span<const float> values, std::span<const float> fractions) {
    SelectScratch scratch;
    return values_at_fractions(values, fractions, scratch);
}

std::vector<float> values_at_fractions(std::span<const float> values, std::span<const float> fractions,
                                       SelectScratch& scratch) {
    std::vector<float> out(fractions.size(), 0.0f);
    if (values.empty()) return out;
    if (values.size() < counted_from) {
        std::vector<float> copy(values.begin(), values.end());
        for (std::size_t i = 0; i < fractions.size(); ++i) out[i] = value_at_fraction(copy, fractions[i], scratch);
        return out;
    }
    // How many keys lie under each value of their high half, then how many
    // of those sharing the answer's high half lie under each value of their
    // low half: the two halves of the answer's key, found by counting alone.
    std::vector<std::uint32_t>& high = scratch.high;
    std::vector<std::uint32_t>& low = scratch.low;
    const auto count_below = [](std::vector<std::uint32_t>& counts) {
        std::uint32_t total = 0;
        for (std::uint32_t& c : counts) {
            const std::uint32_t here = c;
            c = total;
            total += here;
        }
    };
    // The half whose count range holds `rank`: the last one with at most
    // `rank` keys under it.
    const auto half_at = [](const std::vector<std::uint32_t>& under, std::uint32_t rank) {
        const auto after = std::upper_bound(under.begin(), under.end(), rank);
        return static_cast<std::uint32_t>(after - under.begin() - 1);
    };
    high.assign(bucket_count, 0);
    for (const float v : values) ++high[total_order_key(v) >> bucket_shift];
    count_below(high);
    std::uint32_t low_of = 0;
    bool low_counted = false;
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        const auto rank = static_cast<std::uint32_t>(rank_at(values.size(), fractions[i]));
        const std::uint32_t h = half_at(high, rank);
        if (!low_counted || low_of != h) {
            low.assign(bucket_count, 0);
            for (const float v : values) {
                const std::uint32_t k = total_order_key(v);
                if ((k >> bucket_shift) == h) ++low[k & (bucket_count - 1)];
            }
            count_below(low);
            low_of = h;
            low_counted = true;
        }
        const std::uint32_t l = half_at(low, rank - high[h]);
        out[i] = from_total_order_key((h << bucket_shift) | l);
    }
    return out;
}

float value_at_fraction_of(std::span<const float> values, float p) {
    return values_at_fractions(values, std::span<const float>(&p, 1))[0];
}

}  // namespace corvel_engine::analysis
