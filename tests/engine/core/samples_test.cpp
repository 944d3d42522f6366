#include "engine/core/samples.hpp"

#include <cstdint>
#include <numeric>

#include <gtest/gtest.h>

namespace core = corvel_engine::core;

namespace {

// Small blocks come from the general heap, large ones from their own
// huge-page-aligned mapping: both must behave as ordinary vectors.
class SamplesBySize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SamplesBySize, FillsCopiesAndGrowsLikeAVector) {
    const std::size_t n = GetParam();
    core::Samples filled(n, 0.25f);
    ASSERT_EQ(filled.size(), n);
    EXPECT_EQ(filled.front(), 0.25f);
    EXPECT_EQ(filled.back(), 0.25f);

    core::Samples counted(n);
    std::iota(counted.begin(), counted.end(), 0.0f);
    const core::Samples copy = counted;
    EXPECT_EQ(copy, counted);

    counted.resize(n + 3, 7.0f);
    EXPECT_EQ(counted[n - 1], static_cast<float>(n - 1));
    EXPECT_EQ(counted[n + 2], 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SamplesBySize,
                         ::testing::Values(std::size_t{1}, std::size_t{1000},
                                           std::size_t{1} << 20,            // exactly the large-block size
                                           (std::size_t{3} << 20) + 5));    // not a whole number of huge pages

TEST(Samples, LargeBlocksStartOnAHugePage) {
    const core::Samples large(std::size_t{2} << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % (std::uintptr_t{2} << 20), 0u);
}

TEST(Samples, AnImpossibleSizeIsABadAlloc) {
    core::SampleAllocator<float> a;
    EXPECT_THROW((void)a.allocate(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
}

}  // namespace
