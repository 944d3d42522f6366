#include "engine/analysis/select.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/numeric.hpp"

namespace corvel_engine::analysis {

namespace {

// Below this many values the floats are selected as they are.
constexpr std::size_t keyed_from = 64;
// A thread's key buffer is kept between calls up to this many keys.
constexpr std::size_t kept_keys = std::size_t{1} << 22;

}  // namespace

float value_at_fraction(std::span<float> values, float p) {
    if (values.empty()) return 0.0f;
    const float place = num::round_half_away(p * static_cast<float>(values.size() - 1));
    // A fraction outside 0..1 (or NaN) still names an element of the list.
    const std::size_t rank = std::min(num::saturate_cast<std::size_t>(place), values.size() - 1);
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
    thread_local std::vector<std::uint32_t> keys;
    keys.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) keys[i] = total_order_key(values[i]);
    std::nth_element(keys.begin(), keys.begin() + at, keys.end());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = from_total_order_key(keys[i]);
    if (keys.capacity() > kept_keys) std::vector<std::uint32_t>().swap(keys);
    return values[rank];
}

}  // namespace corvel_engine::analysis
