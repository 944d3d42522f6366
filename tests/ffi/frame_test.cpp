// The call frame: faults become code 2, CorvelErrors code 1, and a call that
// fails at any step still releases its arguments and its receiver.
#include "ffi/frame.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bytes.hpp"
#include "ffi/records/error.hpp"
#include "tests/engine/core/wide_registers.hpp"

namespace ffi = corvel_engine::ffi;
namespace iface = corvel_engine::ffi::interface;
namespace frame = corvel_engine::ffi::frame;
using ffi_test::Bytes;
using ffi_test::cat;
using ffi_test::hex;
using ffi_test::text;

namespace {

// Stands in for the catalogue object; counts how many are alive.
struct FakeCatalog {
    static constexpr iface::Object object = iface::Object::Catalog;
    // The counter is held by reference and must outlive the object. The tests declare it before
    // they make the handle, and read it after the call to see whether the last reference has gone.
    explicit FakeCatalog(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
    ~FakeCatalog() { --alive_; }
    std::atomic<int>& alive_;
};

// Owns whatever error text a call leaves behind. It starts at code 0 with an empty buffer, and the
// destructor adopts `error_buf` so that it is released even when an expectation fails. Pass it by
// reference: a copy would adopt the same buffer a second time.
struct Status {
    BridgeCallStatus s{0, {0, 0, nullptr}};
    ~Status() { ffi::OwnedBuffer::adopt(s.error_buf); }
    // Takes the length from the buffer, since the text crosses without a terminating zero.
    std::string message() const {
        return std::string(reinterpret_cast<const char*>(s.error_buf.data), static_cast<std::size_t>(s.error_buf.len));
    }
    Bytes bytes() const { return Bytes(s.error_buf.data, s.error_buf.data + s.error_buf.len); }
};

// Gives up ownership through `release()`, so nothing on the test's side frees the result. Whoever
// receives the buffer, here the call under test, has to release it exactly once.
BridgeBuffer buffer(const Bytes& b) {
    return ffi::OwnedBuffer::copy_of(b).release();
}

// Both indexes are worked out at compile time because `frame::call` and `frame::call_method` take
// them as template arguments.
constexpr std::size_t version = iface::function("current_process_version");
constexpr std::size_t rename_tag = iface::method(iface::Object::Catalog, "rename_tag");

}  // namespace

TEST(Frame, FaultsBecomeCode2WithTheirText) {
    struct Case {
        const char* what;
        // A plain function pointer: lambdas without captures convert to it, so rows that throw
        // different types fit in one array.
        std::uint32_t (*body)();
        std::string message;
    };
    // The first two rows throw standard exceptions, which carry a text. The last throws an int,
    // which has none, so the fixed fallback text is expected.
    const Case cases[] = {
        {"out of memory", []() -> std::uint32_t { throw std::bad_alloc(); }, "out of memory (std::bad_alloc)"},
        {"a standard exception", []() -> std::uint32_t { throw std::runtime_error("the engine broke"); },
         "the engine broke"},
        {"no text", []() -> std::uint32_t { throw 42; }, "Unknown panic!"},
    };
    for (const Case& c : cases) {
        Status st;
        const auto body = c.body;
        // A body that throws still yields a return value, zero. Zero alone therefore does not mean
        // failure; the status code tells the two apart.
        EXPECT_EQ(frame::call<version>(&st.s, [body]() -> std::uint32_t { return body(); }), 0u) << c.what;
        EXPECT_EQ(st.s.code, 2) << c.what;
        EXPECT_EQ(st.message(), c.message) << c.what;
    }
}

// Each kind crosses as its wire tag; a held catalogue has a tag of its own
// after the four older kinds, which keep theirs.
TEST(Frame, CorvelErrorIsCode1WithTheLoweredError) {
    // Each head is two big-endian 32-bit numbers: the tag of the kind (3 or 5), then the length of
    // the text. "catalog: busy" has 13 bytes, hence 0D.
    const std::vector<std::pair<ffi::CorvelError::Kind, const char*>> kinds{
        {ffi::CorvelError::Kind::Catalog, "00 00 00 03 00 00 00 0D"},
        {ffi::CorvelError::Kind::CatalogBusy, "00 00 00 05 00 00 00 0D"},
    };
    for (const auto& [kind, head] : kinds) {
        std::atomic<int> alive = 0;
        const std::uint64_t h = ffi::add_object(std::make_shared<FakeCatalog>(alive));
        Status st;
        // The body returns the error instead of throwing it, which is what separates code 1 from
        // the code 2 of a fault.
        frame::call_method<rename_tag>(
            &st.s, h,
            [kind](FakeCatalog&, std::string, std::string) -> std::expected<void, ffi::CorvelError> {
                return std::unexpected(ffi::CorvelError{kind, "catalog: busy"});
            },
            buffer(text("a")), buffer(text("b")));
        EXPECT_EQ(st.s.code, 1);
        EXPECT_EQ(st.bytes(), cat(hex(head), text("catalog: busy")));
        // Reads the same bytes back, so lowering and lifting have to agree on the tag as well as
        // on the text.
        EXPECT_EQ(ffi::lift<ffi::CorvelError>(st.bytes()), (ffi::CorvelError{kind, "catalog: busy"}));
        EXPECT_EQ(alive, 0);  // the call held the only reference
    }
}

// Two references exist when the call starts, the one given to it and the client's own. The call
// must drop exactly one: dropping none would leak the object, dropping both would destroy it under
// the client.
TEST(Frame, SecondArgumentFailingReleasesEverything) {
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<FakeCatalog>(alive));
    ffi::handles::clone(iface::Object::Catalog, h);  // the client's own reference
    bool ran = false;
    Status st;
    // The byte FF can never occur in UTF-8, so "old" converts and the second argument fails at
    // index 0. By then the receiver and the first argument are already in the call's hands. The
    // message names the parameter 'new', which comes from the method's description, as the
    // lambda's parameters are unnamed.
    frame::call_method<rename_tag>(
        &st.s, h,
        [&ran](FakeCatalog&, std::string, std::string) -> std::expected<void, ffi::CorvelError> {
            ran = true;
            return {};
        },
        buffer(text("old")), buffer(hex("FF")));
    EXPECT_FALSE(ran);
    EXPECT_EQ(st.s.code, 2);
    EXPECT_EQ(st.message(), "Failed to convert arg 'new':\ninvalid utf-8 sequence of 1 bytes from index 0");
    EXPECT_EQ(alive, 1);
    ffi::handles::release(iface::Object::Catalog, h);  // the client's free destroys it
    EXPECT_EQ(alive, 0);
}

// The status must keep the values it was built with: code 0 and a null buffer. The two different
// texts also show that the arguments arrive in order, and the count of 0 that success uses up the
// receiver's reference too.
TEST(Frame, SuccessLeavesTheStatusAlone) {
    std::atomic<int> alive = 0;
    const std::uint64_t h = ffi::add_object(std::make_shared<FakeCatalog>(alive));
    std::string seen;
    Status st;
    frame::call_method<rename_tag>(
        &st.s, h,
        [&seen](FakeCatalog&, std::string old_name, std::string new_name) -> std::expected<void, ffi::CorvelError> {
            seen = old_name + ">" + new_name;
            return {};
        },
        buffer(text("summer")), buffer(text("Sommer")));
    EXPECT_EQ(seen, "summer>Sommer");
    EXPECT_EQ(st.s.code, 0);
    EXPECT_EQ(st.s.error_buf.data, nullptr);
    EXPECT_EQ(alive, 0);
}

// Both buffers are handed over although the receiver is bad, so the call has to free them without
// ever reaching the body.
TEST(Frame, InvalidReceiverEndsTheCallAndFreesTheArguments) {
    Status st;
    frame::call_method<rename_tag>(
        &st.s, 0, [](FakeCatalog&, std::string, std::string) -> std::expected<void, ffi::CorvelError> { return {}; },
        buffer(text("a")), buffer(text("b")));
    EXPECT_EQ(st.s.code, 2);
    EXPECT_EQ(st.message(), "invalid Catalog handle 0: no such object (never made, or already released)");
}

// The host may leave the wide vector registers dirty on its threads; the
// engine's work starts with them clean, or its maths runs many times slower.
TEST(Frame, TheBodyStartsWithCleanWideRegisters) {
    if (!wide_registers::observable()) GTEST_SKIP() << "the processor does not report its register state";
    Status st;
    // Empty until the body has run. An empty optional does not equal `false`, so a body that was
    // skipped fails the last check instead of passing it.
    std::optional<bool> dirty;
    wide_registers::make_dirty();
    // Confirms that the registers really are dirty just before the call; without this a clean
    // reading inside the body would prove nothing.
    ASSERT_EQ(wide_registers::upper_dirty(), true);
    EXPECT_EQ(frame::call<version>(&st.s,
                                   [&dirty]() -> std::uint32_t {
                                       dirty = wide_registers::upper_dirty();
                                       return 7;
                                   }),
              7u);
    EXPECT_EQ(dirty, false);
}
