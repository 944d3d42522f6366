// The interface check: what it asks the engine, in which order, how often,
// and that a mismatch stops the process before anything crosses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "FakeEngine.h"
#include "Samples.h"
#include "client/Call.h"
#include "client/Scan.h"
#include "client/InterfaceCheck.h"

namespace {

using namespace CorvelCore;
using detail::ChecksumCheck;
using detail::InitializationResult;
namespace iface = corvel_engine::ffi::interface;

// Plain globals, because the engine functions under check are bare function pointers that cannot
// carry a counter of their own.
int versionCalls = 0;
int checksumCalls = 0;

// Each V makes a separate function with its own address that always answers V, so a table can hold
// a whole engine's answers as pointers. All instances add to the same counter.
template <std::uint32_t V>
std::uint32_t version() {
    ++versionCalls;
    return V;
}

template <std::uint16_t V>
std::uint16_t checksum() {
    ++checksumCalls;
    return V;
}

// Runs the check on hand-made functions, so no engine state is involved. The number of calls made
// shows where the check stopped.
TEST(ClientInterfaceCheck, AsksTheVersionFirstAndStopsAtTheFirstDifference) {
    const std::array<ChecksumCheck, 4> checks{{{&checksum<1>, 1}, {&checksum<2>, 2}, {&checksum<3>, 3}, {&checksum<4>, 4}}};
    std::array<ChecksumCheck, 4> secondWrong = checks;
    // Entry 1 now expects 9 while its function answers 2, so entries 0 and 1 are asked and entries
    // 2 and 3 are not: two calls.
    secondWrong[1].expected = 9;
    std::array<ChecksumCheck, 4> lastWrong = checks;
    // Here all four entries are asked before the difference shows. The call count equals that of a
    // matching run, and only the result tells them apart.
    lastWrong[3].expected = 9;

    struct Case {
        const char* what;
        std::uint32_t (*version)();
        // Only a view: the three arrays above must outlive the table of cases.
        std::span<const ChecksumCheck> checks;
        InitializationResult result;
        // The expected count. It shares its name with the global counter, so c.checksumCalls and
        // checksumCalls below are different things.
        int checksumCalls;
    };
    const Case cases[] = {
        {"all equal", &version<30>, checks, InitializationResult::matching, 4},
        {"older engine", &version<29>, checks, InitializationResult::versionMismatch, 0},
        {"newer engine", &version<31>, checks, InitializationResult::versionMismatch, 0},
        {"second checksum differs", &version<30>, secondWrong, InitializationResult::checksumMismatch, 2},
        {"last checksum differs", &version<30>, lastWrong, InitializationResult::checksumMismatch, 4},
    };
    for (const Case& c : cases) {
        // Without this the counts would add up over the cases, and the second would already see
        // two version calls.
        versionCalls = checksumCalls = 0;
        // Both 29 and 31 are refused against 30, so the versions have to be equal; a newer engine
        // is no better than an older one.
        EXPECT_EQ(detail::checkInterface(c.version, 30, c.checks), c.result) << c.what;
        EXPECT_EQ(versionCalls, 1) << c.what;
        EXPECT_EQ(checksumCalls, c.checksumCalls) << c.what;
    }
}

TEST(ClientInterfaceCheck, ExpectsEveryOperationsChecksumFromTheInterfaceDescription) {
    const auto checks = detail::interfaceChecksums();
    // Stops here if the lengths differ, before the list is indexed below.
    ASSERT_EQ(checks.size(), iface::operations.size());
    EXPECT_EQ(checks.front().function, &corvel_ffi_checksum_func_analysis_key);
    EXPECT_EQ(checks.front().expected, iface::checksum(iface::operations[iface::function("analysis_key")]));
    // Pins an entry between the two ends. An operation added ahead of it moves it to another
    // index, and this number has to follow.
    EXPECT_EQ(checks[30].function, &corvel_ffi_checksum_method_catalog_add_flat_field);
    EXPECT_EQ(checks.back().function, &corvel_ffi_checksum_constructor_scan_open);
    EXPECT_EQ(checks.back().expected, iface::checksum(iface::operations[iface::constructor(iface::Object::Scan)]));
}

TEST(ClientInterfaceCheck, RunsOncePerProcess) {
    FakeEngine::reset();
    ensureBridgeInitialized();
    // Zeroed only after the first call, because whether that call runs the check depends on what
    // ran earlier in this process.
    FakeEngine::state().versionCalls = 0;
    FakeEngine::state().checksumCalls = 0;
    ensureBridgeInitialized();
    { const Scan scan(Scan::UnsafeFromHandle{}, FakeEngine::newObject()); }
    // Neither the repeated call nor the making and releasing of a Scan may ask the engine again.
    EXPECT_EQ(FakeEngine::state().versionCalls, 0);
    EXPECT_EQ(FakeEngine::state().checksumCalls, 0);
}

// Stands in for the engine's operation. Reaching it also kills the process, but with another
// message, so the death tests below would not accept it.
BridgeBuffer fakeAnalysisKey(BridgeBuffer, BridgeCallStatus*) {
    std::fputs("the operation was called\n", stderr);
    std::abort();
}

// The first bridge call of a fresh process, with one value argument.
void firstCall() {
    // The settings argument needs a buffer. With buffers refused, a death with the mismatch
    // message shows that the check came before the argument was written.
    FakeEngine::state().refuseBuffers = true;
    (void)call<iface::function("analysis_key"), std::string>(&fakeAnalysisKey, ClientTest::plainSettings());
}

class ClientInterfaceCheckDeathTest : public ::testing::Test {
  protected:
    // Each death test runs in a process of its own, whose first bridge call
    // is the one under test.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The state is changed inside the death statement, so only the child process sees the wrong
// version.
TEST_F(ClientInterfaceCheckDeathTest, VersionMismatchStopsBeforeAnyBufferIsMade) {
    EXPECT_DEATH(
        {
            FakeEngine::state().contractVersion = iface::contract_version + 1;
            firstCall();
        },
        "Fatal error: The engine library and this application were built with different bridge contract "
        "versions. Clean the build folder and rebuild the project.");
}

// The version still matches here, so the check goes on to the checksums, of which one is wrong.
// The expected text is a regular expression, hence the escaped parentheses.
TEST_F(ClientInterfaceCheckDeathTest, ChecksumMismatchStopsBeforeAnyBufferIsMade) {
    EXPECT_DEATH(
        {
            FakeEngine::state().wrongChecksum = iface::method(iface::Object::Catalog, "rolls");
            firstCall();
        },
        "Fatal error: The engine library and this application were built from different interface "
        "descriptions \\(an interface checksum differs\\). Clean the build folder and rebuild the project.");
}

// A second run of the check would raise the version count to 2. The threads are joined before the
// counters are read, and the child reports the outcome through its exit code.
TEST_F(ClientInterfaceCheckDeathTest, ThreadsArrivingTogetherShareOneCheck) {
    EXPECT_EXIT(
        {
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i) threads.emplace_back([] { ensureBridgeInitialized(); });
            for (std::thread& t : threads) t.join();
            const FakeEngine::State& s = FakeEngine::state();
            const bool once = s.versionCalls == 1 && s.checksumCalls == static_cast<int>(iface::operations.size());
            std::_Exit(once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ClientInterfaceCheckDeathTest, MismatchStopsEveryKindOfBridgeCall) {
    EXPECT_DEATH(
        {
            FakeEngine::state().contractVersion = 0;
            const Scan scan(Scan::UnsafeFromHandle{}, 1);  // its release is a bridge call too
        },
        "bridge contract versions");
}

}  // namespace
