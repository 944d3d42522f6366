// Object handles: reference counts, destruction with the last reference, and
// refusal of handles that name no live object of the expected type.
#include "ffi/handles.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace ffi = corvel_engine::ffi;
namespace iface = corvel_engine::ffi::interface;

namespace {

// Stands in for a bridge object; counts how many are alive.
struct Probe {
    // Kind recorded for a Probe's handle: calls that pass ClipProbe are accepted, while Scan and
    // Catalog are refused.
    static constexpr iface::Object object = iface::Object::ClipProbe;
    explicit Probe(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
    ~Probe() { --alive_; }
    // Held by reference, so the counter must outlive the Probe; each test declares `alive` before
    // making a handle.
    std::atomic<int>& alive_;
};

}  // namespace

// A clone returns the same number and raises its count, so two releases are needed here: 1 from
// add_object plus 1 from clone makes 2.
TEST(Handles, CloneAndFreeCountReferences) {
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<Probe>(alive));
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ffi::handles::clone(iface::Object::ClipProbe, h), h);
    EXPECT_EQ(ffi::handles::references(h), 2u);
    ffi::handles::release(iface::Object::ClipProbe, h);
    EXPECT_EQ(alive, 1);
    ffi::handles::release(iface::Object::ClipProbe, h);
    EXPECT_EQ(alive, 0);
    // Asking for the count of a handle that is gone gives 0 and does not throw.
    EXPECT_EQ(ffi::handles::references(h), 0u);
}

TEST(Handles, ACallHoldsTheObjectUntilItEnds) {
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<Probe>(alive));
    {
        // Taking moves the reference out of the table: the count drops from 1 to 0, while `held`
        // keeps the Probe alive to the end of this block.
        const auto held = ffi::take_object<Probe>(h);  // the caller's only reference
        EXPECT_EQ(ffi::handles::references(h), 0u);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Handles, InvalidHandlesAreRefused) {
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<Probe>(alive));
    EXPECT_THROW(ffi::handles::clone(iface::Object::ClipProbe, 0), ffi::HandleError);
    EXPECT_THROW(ffi::handles::take(iface::Object::Scan, h), ffi::HandleError);
    EXPECT_EQ(ffi::handles::references(h), 1u);  // a refused call takes nothing
    ffi::handles::release(iface::Object::ClipProbe, h);
    EXPECT_THROW(ffi::handles::release(iface::Object::ClipProbe, h), ffi::HandleError);
    EXPECT_THROW(ffi::handles::clone(iface::Object::ClipProbe, h), ffi::HandleError);

    // A new object never takes a released handle.
    const std::uint64_t next = ffi::add_object(std::make_shared<Probe>(alive));
    // Were the number reused, the stale `h` would reach the new Probe, and the two refusals just
    // above would not hold for long.
    EXPECT_NE(next, h);
    ffi::handles::release(iface::Object::ClipProbe, next);
    EXPECT_EQ(alive, 0);
}

TEST(Handles, TextsNameTheProblem) {
    try {
        ffi::handles::clone(iface::Object::Scan, 0);
        // Reached only if clone accepted the handle; without it, a call that does not throw would
        // pass unnoticed.
        FAIL();
    } catch (const ffi::HandleError& e) {
        EXPECT_STREQ(e.what(), "invalid Scan handle 0: no such object (never made, or already released)");
    }
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<Probe>(alive));
    try {
        ffi::handles::clone(iface::Object::Catalog, h);
        FAIL();
    } catch (const ffi::HandleError& e) {
        // The text gives both the kind that was asked for and the kind that the handle has.
        EXPECT_EQ(std::string(e.what()), "invalid Catalog handle " + std::to_string(h) + ": it names a ClipProbe");
    }
    // The refused clone added nothing, so one release is enough to destroy the Probe before
    // `alive` goes out of scope.
    ffi::handles::release(iface::Object::ClipProbe, h);
}

TEST(Handles, ConcurrentClonesAndFreesBalance) {
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<Probe>(alive));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([h] {
            for (int i = 0; i < 1000; ++i) {
                // Each pass adds one reference and takes one back. The reference from add_object
                // is never taken here, so the count stays at 1 or more and no clone meets a dead
                // handle.
                ffi::handles::clone(iface::Object::ClipProbe, h);
                const auto held = ffi::take_object<Probe>(h);
            }
        });
    }
    // The count is settled only after all the threads have ended: 4 x 1000 clones against as many
    // takes leaves the first 1.
    for (auto& t : threads) t.join();
    EXPECT_EQ(ffi::handles::references(h), 1u);
    ffi::handles::release(iface::Object::ClipProbe, h);
    EXPECT_EQ(alive, 0);
}
