// The process-wide budget of decode memory: shares that fit are given at
// once, one that doesn't waits for others to be given back, one larger than
// the whole budget is refused, and the frame on screen goes first. What the
// frame on screen keeps holds back only the next frame on screen; what the
// images of background work keep holds back every decode. A decode
// no longer wanted stops waiting, and stops between its strips or rows; a
// closed budget ends every wait and every decode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// Takes `bytes` on a thread of its own: whether the share was given without
// waiting for any to be given back. A share that waits is let through by
// `unblock` (which gives back what stands in its way), so that a failing
// check never hangs the test.
bool given_at_once(raw::DecodeBudget& budget, std::uint64_t bytes, raw::DecodePriority priority,
                   const std::function<void()>& unblock) {
    std::atomic<int> outcome{0};  // 1 given, 2 refused
    std::thread taker([&] {
        auto share = budget.take(bytes, priority);
        outcome = share ? 1 : 2;
    });
    while (outcome == 0 && budget.waiting() == 0) std::this_thread::yield();
    const bool waited = outcome == 0;
    if (waited) unblock();
    taker.join();
    return !waited && outcome == 1;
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

// A decode whose image is no longer wanted ends at its next strip or row
// (a camera RAW file between the stages of its development), whatever the
// format, and says it was stopped.
TEST(DecodeBudget, AStoppedDecodeEndsBetweenItsRows) {
    const fs::path dir = raw_fixtures::scratch_dir();
    raw_fixtures::TiffSpec spec;
    spec.width = 64;
    spec.height = 64;
    spec.rows_per_strip = 8;
    const std::vector<std::uint16_t> samples(std::size_t{64} * 64 * 3, 30000);
    raw_fixtures::write_tiff(dir / "a.tif", spec, samples);
    raw_fixtures::write_png(dir / "a.png", 64, 64, 16, samples);
    raw_fixtures::write_cfa_dng(dir / "a.dng", {});
    for (const char* name : {"a.tif", "a.png", "a.dng"}) {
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

// The image of the frame on screen keeps its share while it is shown. A
// background decode (an export, a thumbnail) that only kept shares keep out
// goes ahead, one at a time: the budget is exceeded by the kept image and
// that one share at most, and nothing waits for an image that is given back
// only when its frame is left. The next frame on screen waits for it as
// before.
TEST(DecodeBudget, AKeptShareLetsOneBackgroundDecodeGoAhead) {
    raw::DecodeBudget budget(100);
    std::optional<raw::DecodeBudget::Share> shown = budget.take(70, raw::DecodePriority::Foreground);
    ASSERT_TRUE(shown);
    shown->keep(60);
    EXPECT_EQ(budget.kept(), 60u);
    EXPECT_EQ(budget.held(), 60u);

    // Shares that fit beside the kept image are given as ever.
    std::optional<raw::DecodeBudget::Share> small = budget.take(30, raw::DecodePriority::Background);
    ASSERT_TRUE(small);
    EXPECT_TRUE(given_at_once(budget, 10, raw::DecodePriority::Background, [&] { small.reset(); }));
    // One that doesn't waits for the running background decode, not for the
    // kept image.
    EXPECT_FALSE(given_at_once(budget, 70, raw::DecodePriority::Background, [&] { small.reset(); }));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(small);

    // With no other decode running, more than half the budget beside the
    // kept image is given at once; a second one waits for the first.
    std::optional<raw::DecodeBudget::Share> large = budget.take(70, raw::DecodePriority::Background);
    ASSERT_TRUE(large);
    EXPECT_EQ(budget.held(), 130u);
    EXPECT_FALSE(given_at_once(budget, 40, raw::DecodePriority::Background, [&] { large.reset(); }));
    ASSERT_TRUE(shown);

    // The next frame on screen counts the kept share.
    EXPECT_FALSE(given_at_once(budget, 50, raw::DecodePriority::Foreground, [&] { shown.reset(); }));
    EXPECT_EQ(budget.held(), 0u);
    EXPECT_EQ(budget.kept(), 0u);
}

// The image of background work (an export, a contact sheet, a thumbnail)
// keeps its share until the work lets it go, and the next background decode
// waits for it unless both fit: with nothing else held or running it goes
// alone, however large. The frame on screen's decode waits for it as well.
TEST(DecodeBudget, AnImageOfBackgroundWorkHoldsBackTheNextDecode) {
    struct Case {
        const char* name;
        std::uint64_t kept;  // what the first image keeps
        std::uint64_t next;  // what the next decode asks
        raw::DecodePriority priority;
        bool at_once;
    };
    const Case cases[] = {
        {"fits beside", 40, 60, raw::DecodePriority::Background, true},
        {"doesn't fit", 60, 50, raw::DecodePriority::Background, false},
        {"the whole budget", 10, 100, raw::DecodePriority::Background, false},
        {"on screen, doesn't fit", 60, 50, raw::DecodePriority::Foreground, false},
    };
    for (const Case& c : cases) {
        raw::DecodeBudget budget(100);
        std::optional<raw::DecodeBudget::Share> work = budget.take(c.kept + 10, raw::DecodePriority::Background);
        ASSERT_TRUE(work) << c.name;
        work->keep(c.kept);
        EXPECT_EQ(budget.held(), c.kept) << c.name;
        EXPECT_EQ(budget.kept(), 0u) << c.name;
        EXPECT_EQ(given_at_once(budget, c.next, c.priority, [&] { work.reset(); }), c.at_once) << c.name;
        work.reset();
        EXPECT_EQ(budget.held(), 0u) << c.name;
        // Alone it goes, whatever it asks.
        EXPECT_TRUE(given_at_once(budget, c.next, c.priority, [] {})) << c.name;
    }
}

// A kept share split in two gives back each part once, when it goes; a share
// added beside one held is given at once, even past the total, and holds
// back later decodes.
TEST(DecodeBudget, SplitAndAddedSharesAreGivenBackOnce) {
    raw::DecodeBudget budget(100);
    std::optional<raw::DecodeBudget::Share> work = budget.take(90, raw::DecodePriority::Background);
    ASSERT_TRUE(work);
    work->keep(80);
    std::optional<raw::DecodeBudget::Share> part = work->split(30);
    EXPECT_EQ(part->bytes(), 30u);
    EXPECT_EQ(work->bytes(), 50u);
    EXPECT_EQ(budget.working(), 80u);
    EXPECT_EQ(work->split(70).bytes(), 50u);  // no more than it holds, given back at once
    EXPECT_EQ(budget.working(), 30u);
    std::optional<raw::DecodeBudget::Share> added = budget.add(90, raw::DecodePriority::Background);
    EXPECT_EQ(budget.held(), 120u);
    EXPECT_FALSE(given_at_once(budget, 10, raw::DecodePriority::Background, [&] {
        added.reset();
        part.reset();
    }));
    work.reset();
    EXPECT_EQ(budget.held(), 0u);
    EXPECT_EQ(budget.working(), 0u);
    std::optional<raw::DecodeBudget::Share> shown = budget.add(20, raw::DecodePriority::Foreground);
    EXPECT_EQ(budget.kept(), 20u);
    shown.reset();
    EXPECT_EQ(budget.held(), 0u);
}

// An export's decode takes the share of its converted picture beside its
// image's, and keeps both.
TEST(DecodeBudget, AnExportsDecodeKeepsItsConversionsShare) {
    const fs::path dir = raw_fixtures::scratch_dir();
    raw_fixtures::TiffSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.rows_per_strip = 8;
    raw_fixtures::write_tiff(dir / "export.tif", spec, std::vector<std::uint16_t>(std::size_t{40} * 30 * 3, 30000));
    const std::string path = (dir / "export.tif").string();
    const std::uint64_t image = std::uint64_t{40} * 30 * 3 * sizeof(float);
    for (const bool converts : {false, true}) {
        const raw::DecodePriorityScope watch(raw::DecodePriority::Background, nullptr, converts);
        EXPECT_EQ(raw::conversion_share(image), converts ? image : 0u);
        const std::uint64_t before = raw::DecodeBudget::process().held();
        auto decoded = raw::decode(path, false);
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(decoded->memory);
        EXPECT_EQ(decoded->memory->bytes(), converts ? 2 * image : image);
        EXPECT_EQ(raw::DecodeBudget::process().held(), before + decoded->memory->bytes());
        decoded->memory.reset();
        EXPECT_EQ(raw::DecodeBudget::process().held(), before);
    }
}

// A background decode with no stop flag of its own waits without looking
// again by itself: a share kept behind it wakes it, whether the share gives
// some of its bytes back or keeps them all, and it goes ahead. Run many
// times, since the wake-up could be lost between giving back and keeping; a
// lost one shows as a waiter still waiting long after (closing the budget
// then ends its wait so that the test ends).
TEST(DecodeBudget, AKeptShareWakesABackgroundDecodeWaitingBehindIt) {
    struct Case {
        std::uint64_t kept;
    };
    for (const Case& c : {Case{60}, Case{70}}) {
        for (int round = 0; round < 300; ++round) {
            raw::DecodeBudget budget(100);
            std::optional<raw::DecodeBudget::Share> shown = budget.take(70, raw::DecodePriority::Foreground);
            ASSERT_TRUE(shown);
            std::atomic<int> outcome{0};  // 1 given, 2 refused
            std::thread thumbnail([&] {
                outcome = budget.take(70, raw::DecodePriority::Background) ? 1 : 2;
            });
            wait_for_waiters(budget, 1);
            shown->keep(c.kept);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (outcome == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            const bool went_ahead = outcome == 1;
            if (outcome == 0) budget.close();
            thumbnail.join();
            ASSERT_TRUE(went_ahead) << "kept " << c.kept << ", round " << round;
            EXPECT_EQ(budget.kept(), c.kept);
        }
    }
}

// A decode that waits is known by the stop flag it watches, and only while
// it waits.
TEST(DecodeBudget, AWaitIsKnownByItsStopFlag) {
    raw::DecodeBudget budget(100);
    auto held = budget.take(100, raw::DecodePriority::Background);
    ASSERT_TRUE(held);
    std::int32_t export_stop = 0;
    std::int32_t other_stop = 0;
    EXPECT_FALSE(budget.waiting_for(&export_stop));
    std::thread exporting([&] {
        const raw::DecodePriorityScope watch(raw::DecodePriority::Background, &export_stop);
        auto share = budget.take(10, raw::DecodePriority::Background);
    });
    wait_for_waiters(budget, 1);
    EXPECT_TRUE(budget.waiting_for(&export_stop));
    EXPECT_FALSE(budget.waiting_for(&other_stop));
    EXPECT_FALSE(budget.waiting_for(nullptr));
    held.reset();
    exporting.join();
    EXPECT_FALSE(budget.waiting_for(&export_stop));
}

// Closing the budget ends every wait at once, of decodes with a stop flag
// and without one, and refuses every later share.
TEST(DecodeBudget, AClosedBudgetEndsEveryWaitAndGivesNoMore) {
    raw::DecodeBudget budget(100);
    auto held = budget.take(100, raw::DecodePriority::Background);
    ASSERT_TRUE(held);
    std::int32_t stop = 0;
    std::atomic<int> given{0};
    std::thread unwatched([&] { given += budget.take(10, raw::DecodePriority::Background) ? 1 : 0; });
    std::thread watched([&] {
        const raw::DecodePriorityScope watch(raw::DecodePriority::Foreground, &stop);
        given += budget.take(10, raw::DecodePriority::Foreground) ? 1 : 0;
    });
    wait_for_waiters(budget, 2);
    EXPECT_FALSE(budget.closed());
    budget.close();
    unwatched.join();
    watched.join();
    EXPECT_TRUE(budget.closed());
    EXPECT_EQ(given, 0);
    EXPECT_EQ(budget.waiting(), 0);
    held.reset();
    EXPECT_FALSE(budget.take(1, raw::DecodePriority::Foreground));
    EXPECT_EQ(budget.held(), 0u);
}

// A budget set smaller refuses what no longer fits at all; set larger, it
// lets waiting decodes go.
TEST(DecodeBudget, ASizeSetAnewCountsFromThen) {
    raw::DecodeBudget budget(100);
    auto held = budget.take(80, raw::DecodePriority::Background);
    ASSERT_TRUE(held);
    budget.set_total(50);
    EXPECT_EQ(budget.total(), 50u);
    EXPECT_FALSE(budget.take(60, raw::DecodePriority::Background));
    std::atomic<bool> given{false};
    std::thread waiter([&] { given = budget.take(40, raw::DecodePriority::Background).has_value(); });
    wait_for_waiters(budget, 1);
    budget.set_total(200);
    waiter.join();
    EXPECT_TRUE(given);
}

// Closing the process's budget (the application quits) stops every decode,
// with no stop flag of its own: one that runs sees it at its next strip or
// row, and one that starts ends at once. Run in a process of its own, since
// the budget stays closed.
TEST(DecodeBudgetDeathTest, ClosingTheProcessBudgetStopsEveryDecode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = raw_fixtures::scratch_dir();
    raw_fixtures::TiffSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.rows_per_strip = 4;
    raw_fixtures::write_tiff(dir / "a.tif", spec, std::vector<std::uint16_t>(std::size_t{32} * 32 * 3, 30000));
    const std::string path = (dir / "a.tif").string();
    const auto in_its_own_process = [&] {
        const bool before = !raw::decode_stopped() && raw::decode(path, false).has_value();
        raw::DecodeBudget::process().close();
        const auto after = raw::decode(path, false);
        const bool stopped = raw::decode_stopped() && !after && after.error() == raw::stopped_error();
        std::_Exit(before && stopped ? 0 : 1);
    };
    EXPECT_EXIT(in_its_own_process(), ::testing::ExitedWithCode(0), "");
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
