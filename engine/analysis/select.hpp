// Order statistics of the film analysis.
//
// The analysis takes a value "at a fraction p" of a list as the element at
// index round(p * (n - 1)) of the ascending order, the index formed in single
// precision with halves away from zero. The order is the total order of
// floats, so a list holding NaN still has a defined answer; the element is
// found by selection, which reorders the list.
#pragma once

#include <span>

namespace corvel_engine::analysis {

// The value at fraction p (0 for an empty list); `values` is reordered.
float value_at_fraction(std::span<float> values, float p);

}  // namespace corvel_engine::analysis
