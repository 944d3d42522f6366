#include "engine/core/parallel.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "engine/core/vector_state.hpp"

namespace corvel_engine::parallel {

void run_ranges(std::size_t count, std::size_t grain, RangeBody body) {
    if (count == 0) return;
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count, std::max<std::size_t>(grain, 1)),
        [&body](const tbb::blocked_range<std::size_t>& r) {
            // Whatever thread runs the range starts it with clean vector
            // registers (see vector_state.hpp).
            core::clear_upper_vector_state();
            body(r.begin(), r.end());
        });
}

}  // namespace corvel_engine::parallel
