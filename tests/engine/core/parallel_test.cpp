/*
 * Checks that `for_rows` splits a range into non-empty pieces that cover each index once, skips an
 * empty range and brings exceptions back to the caller.
 */
#include "engine/core/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace par = corvel_engine::parallel;

namespace {

TEST(ForRows, VisitsEveryIndexExactlyOnce) {
    for (const std::size_t grain : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
        // The length divides evenly by neither 7 nor 100000, so a remainder is left over: 3
        // indices for a grain of 7. Losing or repeating that tail would show in the counts.
        std::vector<int> hits(250'001, 0);
        par::for_rows(
            hits.size(),
            [&](std::size_t begin, std::size_t end) {
                ASSERT_LT(begin, end);
                for (std::size_t i = begin; i < end; ++i) ++hits[i];  // ranges are disjoint
            },
            grain);
        EXPECT_EQ(hits, std::vector<int>(hits.size(), 1)) << "grain " << grain;
    }
}

TEST(ForRows, TakesAConstBody) {
    // Atomic counters keep the counts correct even if two ranges overlapped.
    std::vector<std::atomic<int>> hits(1000);
    const auto body = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) ++hits[i];
    };
    par::for_rows(hits.size(), body);
    for (const auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(ForRows, RunsNothingForAnEmptyRange) {
    std::atomic<int> calls{0};
    par::for_rows(0, [&](std::size_t, std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 0);
}

TEST(ForRows, PassesAnExceptionToTheCaller) {
    EXPECT_THROW(par::for_rows(1000,
                               [](std::size_t begin, std::size_t end) {
                                   // However the range is split, just one piece holds index 500,
                                   // so one call throws. An exception that escaped a worker thread
                                   // would end the program instead of reaching EXPECT_THROW.
                                   if (begin <= 500 && 500 < end) throw std::runtime_error("boom");
                               }),
                 std::runtime_error);
}

}  // namespace
