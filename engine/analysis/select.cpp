#include "engine/analysis/select.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/core/numeric.hpp"

namespace corvel_engine::analysis {

float value_at_fraction(std::span<float> values, float p) {
    if (values.empty()) return 0.0f;
    const float place = num::round_half_away(p * static_cast<float>(values.size() - 1));
    // A fraction outside 0..1 (or NaN) still names an element of the list.
    const std::size_t rank = std::min(num::saturate_cast<std::size_t>(place), values.size() - 1);
    const auto nth = values.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(values.begin(), nth, values.end(), [](float a, float b) { return num::total_less(a, b); });
    return *nth;
}

}  // namespace corvel_engine::analysis
