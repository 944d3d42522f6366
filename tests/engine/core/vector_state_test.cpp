#include "engine/core/vector_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "engine/core/parallel.hpp"
#include "tests/engine/core/wide_registers.hpp"

namespace core = corvel_engine::core;
namespace par = corvel_engine::parallel;

namespace {

TEST(VectorState, ClearingLeavesTheUpperHalvesClean) {
    if (!wide_registers::observable()) GTEST_SKIP() << "the processor does not report its register state";
    wide_registers::make_dirty();
    ASSERT_EQ(wide_registers::upper_dirty(), true);
    core::clear_upper_vector_state();
    EXPECT_EQ(wide_registers::upper_dirty(), false);
}

// A host that leaves the registers dirty on its threads (and on the pool's
// workers, which may have been made by such a thread) does not slow the
// engine's loops: every range starts clean.
TEST(VectorState, EveryRangeOfTheLoopPoolStartsClean) {
    if (!wide_registers::observable()) GTEST_SKIP() << "the processor does not report its register state";
    constexpr std::size_t ranges = 4096;
    // Leave every thread that takes part dirty, the caller too.
    par::for_rows(ranges, [](std::size_t, std::size_t) { wide_registers::make_dirty(); });
    wide_registers::make_dirty();

    std::atomic<std::size_t> seen{0};
    std::atomic<int> dirty{0};
    par::for_rows(ranges, [&](std::size_t begin, std::size_t end) {
        if (wide_registers::upper_dirty() == true) ++dirty;
        seen += end - begin;
    });
    EXPECT_EQ(seen.load(), ranges);
    EXPECT_EQ(dirty.load(), 0);
}

}  // namespace
