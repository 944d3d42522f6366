// The process-wide budget of decode memory: shares that fit are given at
// once, one that doesn't waits for others to be given back, one larger than
// the whole budget is refused, and the frame on screen goes first. A decode
// no longer wanted stops waiting, and stops between its strips or rows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <optional>
#include <thread>

#include "fixtures.hpp"
#include "raw/decode.hpp"
#include "raw/decode_budget.hpp"
#include "raw/raster.hpp"

namespace raw = corvel_engine::raw;
namespace fs = std::filesystem;

namespace {

void wait_for_waiters(const raw::DecodeBudget& budget, int count) {
    while (budget.waiting() < count) std::this_thread::yield();
}

TEST(DecodeBudget, SharesThatDontFitWaitAndTooLargeOnesAreRefused) {
    raw::DecodeBudget budget(100);
    EXPECT_FALSE(budget.take(101, raw::DecodePriority::Foreground));
    auto first = budget.take(60, raw::DecodePriority::Background);
    ASSERT_TRUE(first);
    EXPECT_EQ(budget.held(), 60u);

    std::atomic<bool> got{false};
    std::thread second([&] {
        auto share = budget.take(50, raw::DecodePriority::Background);
        got = share.has_value();
        EXPECT_LE(budget.held(), budget.total());
    });
    wait_for_waiters(budget, 1);
    EXPECT_FALSE(got);
    EXPECT_EQ(budget.held(), 60u);
    first.reset();
    second.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(budget.held(), 0u);
}

TEST(DecodeBudget, TheFrameOnScreenGoesBeforeThumbnails) {
    raw::DecodeBudget budget(100);
    auto held = budget.take(100, raw::DecodePriority::Background);
    ASSERT_TRUE(held);
    std::atomic<int> order{0};
    std::atomic<int> thumbnail_at{0}, viewer_at{0};
    std::thread thumbnail([&] {
        auto share = budget.take(80, raw::DecodePriority::Background);
        thumbnail_at = ++order;
    });
    wait_for_waiters(budget, 1);
    std::thread viewer([&] {
        auto share = budget.take(80, raw::DecodePriority::Foreground);
        viewer_at = ++order;
    });
    wait_for_waiters(budget, 2);
    held.reset();
    viewer.join();
    thumbnail.join();
    EXPECT_EQ(viewer_at, 1);
    EXPECT_EQ(thumbnail_at, 2);
}

// A decode asked to stop while it waits for its share gives up waiting.
TEST(DecodeBudget, AWaitingDecodeThatIsStoppedGivesUp) {
    raw::DecodeBudget budget(100);
    auto held = budget.take(100, raw::DecodePriority::Background);
    ASSERT_TRUE(held);
    std::int32_t stop = 0;
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        const raw::DecodePriorityScope watch(raw::DecodePriority::Foreground, &stop);
        result = budget.take(10, raw::DecodePriority::Foreground).has_value() ? 1 : 0;
    });
    wait_for_waiters(budget, 1);
    std::atomic_ref<std::int32_t>(stop).store(1);
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(budget.held(), 100u);
    EXPECT_EQ(budget.waiting(), 0);
}

// A decode whose image is no longer wanted ends at its next strip or row,
// whatever the format, and says it was stopped.
TEST(DecodeBudget, AStoppedDecodeEndsBetweenItsRows) {
    const fs::path dir = raw_fixtures::scratch_dir();
    raw_fixtures::TiffSpec spec;
    spec.width = 64;
    spec.height = 64;
    spec.rows_per_strip = 8;
    const std::vector<std::uint16_t> samples(std::size_t{64} * 64 * 3, 30000);
    raw_fixtures::write_tiff(dir / "a.tif", spec, samples);
    raw_fixtures::write_png(dir / "a.png", 64, 64, 16, samples);
    for (const char* name : {"a.tif", "a.png"}) {
        const std::string path = (dir / name).string();
        for (const bool half : {false, true}) {
            ASSERT_TRUE(raw::decode(path, half)) << name;
            std::int32_t stop = 1;
            const raw::DecodePriorityScope watch(raw::DecodePriority::Foreground, &stop);
            const auto stopped = raw::decode(path, half);
            ASSERT_FALSE(stopped) << name;
            EXPECT_EQ(stopped.error(), raw::stopped_error()) << name << ": " << stopped.error().text();
        }
    }
}

// Half of the machine's memory, never above what one decode may take.
TEST(DecodeBudget, TheProcessBudgetIsHalfTheMachinesMemory) {
    constexpr std::uint64_t gib = std::uint64_t{1} << 30;
    const std::uint64_t ceiling = corvel_engine::raster::memory_ceiling;
    EXPECT_EQ(raw::budget_for(0), ceiling);
    EXPECT_EQ(raw::budget_for(4 * gib), 2 * gib);
    EXPECT_EQ(raw::budget_for(16 * gib), 8 * gib);
    EXPECT_EQ(raw::budget_for(23 * gib), ceiling);
    EXPECT_EQ(raw::budget_for(64 * gib), ceiling);
    EXPECT_EQ(raw::DecodeBudget::process().total(), raw::budget_for(corvel_engine::raster::physical_memory()));
}

// A share cut down gives back what is above the kept part, never more.
TEST(DecodeBudget, AShareKeepsOnlyWhatItIsCutDownTo) {
    raw::DecodeBudget budget(100);
    auto share = budget.take(80, raw::DecodePriority::Foreground);
    ASSERT_TRUE(share);
    share->keep(30);
    EXPECT_EQ(share->bytes(), 30u);
    EXPECT_EQ(budget.held(), 30u);
    share->keep(50);
    EXPECT_EQ(budget.held(), 30u);
    share.reset();
    EXPECT_EQ(budget.held(), 0u);
}

// Whether the frame on screen waits is known while it waits, and only then.
TEST(DecodeBudget, AWaitingFrameOnScreenIsKnown) {
    raw::DecodeBudget budget(100);
    auto held = budget.take(100, raw::DecodePriority::Background);
    ASSERT_TRUE(held);
    std::thread thumbnail([&] { auto share = budget.take(10, raw::DecodePriority::Background); });
    wait_for_waiters(budget, 1);
    EXPECT_FALSE(budget.foreground_waiting());
    std::thread viewer([&] { auto share = budget.take(10, raw::DecodePriority::Foreground); });
    wait_for_waiters(budget, 2);
    EXPECT_TRUE(budget.foreground_waiting());
    held.reset();
    viewer.join();
    thumbnail.join();
    EXPECT_FALSE(budget.foreground_waiting());
}

TEST(DecodeBudget, DecodesRunAtThePriorityTheirThreadSets) {
    EXPECT_EQ(raw::current_decode_priority(), raw::DecodePriority::Background);
    {
        const raw::DecodePriorityScope scope(raw::DecodePriority::Foreground);
        EXPECT_EQ(raw::current_decode_priority(), raw::DecodePriority::Foreground);
    }
    EXPECT_EQ(raw::current_decode_priority(), raw::DecodePriority::Background);
}

}  // namespace
