// The C entry points of the shared library: buffers, status, the call frame,
// handles, version checks and the operations built on them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"
#include "abi_support.hpp"
#include "ffi/records/error.hpp"
#include "ffi/records/settings.hpp"

namespace ffi = corvel_engine::ffi;
namespace iface = corvel_engine::ffi::interface;
using ffi_test::Bytes;
using ffi_test::cat;
using ffi_test::encode;
using ffi_test::hex;
using ffi_test::text;
using ffi_test::arg;
using ffi_test::Status;
using ffi_test::take;

namespace {

}  // namespace

TEST(Abi, BufferEntryPoints) {
    Status st;
    const BridgeBuffer zeros = ffi_corvel_ffi_buffer_alloc(16, &st);
    EXPECT_EQ(zeros.len, 16u);
    // The 16 bytes count as in use, not just as reserved, and read as zero. take frees the buffer.
    EXPECT_EQ(take(zeros), Bytes(16, 0));

    // Empty input needs no allocation: the result has a null pointer and capacity 0, and freeing
    // such a buffer is accepted below.
    const BridgeBuffer empty = ffi_corvel_ffi_buffer_from_bytes({0, nullptr}, &st);
    EXPECT_EQ(empty.capacity, 0u);
    EXPECT_EQ(empty.data, nullptr);
    ffi_corvel_ffi_buffer_free(empty, &st);
    ffi_corvel_ffi_buffer_free(BridgeBuffer{0, 0, nullptr}, &st);
    EXPECT_EQ(st.s.code, 0);

    // The call takes over the buffer it is given and returns the one to use from then on, so just
    // grown is freed. The 1000 is room beyond the bytes in use, not a total size.
    BridgeBuffer grown = ffi_corvel_ffi_buffer_reserve(arg(text("abc")), 1000, &st);
    EXPECT_EQ(st.s.code, 0);
    EXPECT_GE(grown.capacity - grown.len, 1000u);
    EXPECT_EQ(take(grown), text("abc"));
}

TEST(Abi, BufferEntryPointsRefuseBadInput) {
    const std::uint8_t byte = 7;
    // This is stack memory that the engine did not allocate. A refused call must not free or grow
    // it.
    std::uint8_t storage[4] = {};
    struct Case {
        const char* what;
        std::function<void(BridgeCallStatus*)> call;
    };
    // Buffers are written as capacity, length, data, so {2, 4, storage} claims 4 bytes in use of
    // 2. The size 1 << 63 is one more than the largest signed 64-bit number.
    const Case cases[] = {
        {"negative length",
         [&](BridgeCallStatus* st) {
             ffi_corvel_ffi_buffer_from_bytes({-1, &byte}, st);
         }},
        {"null data",
         [&](BridgeCallStatus* st) {
             ffi_corvel_ffi_buffer_from_bytes({3, nullptr}, st);
         }},
        {"free: len above capacity",
         [&](BridgeCallStatus* st) {
             ffi_corvel_ffi_buffer_free({2, 4, storage}, st);
         }},
        {"free: null data",
         [&](BridgeCallStatus* st) {
             ffi_corvel_ffi_buffer_free({4, 0, nullptr}, st);
         }},
        {"reserve: len above capacity",
         [&](BridgeCallStatus* st) {
             ffi_corvel_ffi_buffer_reserve({2, 4, storage}, 1, st);
         }},
        {"alloc: too large", [&](BridgeCallStatus* st) { ffi_corvel_ffi_buffer_alloc(std::uint64_t{1} << 63, st); }},
        {"reserve: past the limit",
         [&](BridgeCallStatus* st) {
             ffi_corvel_ffi_buffer_reserve({0, 0, nullptr}, std::uint64_t{1} << 63, st);
         }},
    };
    for (const Case& c : cases) {
        // A new status for each case keeps one error from hiding the next. Its operator& hands out
        // the inner BridgeCallStatus, and its destructor frees the message.
        Status st;
        c.call(&st);
        EXPECT_EQ(st.s.code, 2) << c.what;
        EXPECT_GT(st.s.error_buf.len, 0u) << c.what;
    }
}

TEST(Abi, VersionChecksCoverEveryOperation) {
    EXPECT_EQ(ffi_corvel_ffi_contract_version(), iface::contract_version);
    for (const iface::Operation& op : iface::operations) {
        const std::string name = iface::checksum_entry_point(op);
        // Looks the name up among the libraries loaded in the process, so an operation that is
        // described but not exported gives null. The ASSERT below stops before such a pointer is
        // called.
        const auto fn = reinterpret_cast<std::uint16_t (*)()>(dlsym(RTLD_DEFAULT, name.c_str()));
        ASSERT_NE(fn, nullptr) << name;
        EXPECT_EQ(fn(), iface::checksum(op)) << name;
        EXPECT_EQ(fn(), fn()) << name;
    }
}

TEST(Abi, EntryPointNamesFollowOnePattern) {
    // iface::method gives an index into the operations table, from which the name is built: kind,
    // then the object in lower case, then the operation. A plain function has no object part, as
    // gpu_name shows.
    EXPECT_EQ(iface::entry_point(iface::operations[iface::method(iface::Object::Scan, "render_preview")]),
              "corvel_ffi_fn_method_scan_render_preview");
    EXPECT_EQ(iface::entry_point(iface::operations[iface::constructor(iface::Object::FolderIndex)]),
              "corvel_ffi_fn_constructor_folderindex_open");
    EXPECT_EQ(iface::checksum_entry_point(iface::operations[iface::function("gpu_name")]),
              "corvel_ffi_checksum_func_gpu_name");
    // The exported operations are where the description says.
    for (const char* name : {"corvel_ffi_fn_func_default_settings", "corvel_ffi_fn_constructor_folderindex_open"}) {
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
}

TEST(Abi, ChecksumsFollowTheDescription) {
    // A copy, so the table itself keeps its description while the arguments are varied.
    iface::Operation changed = iface::operations[iface::function("settings_to_json")];
    const std::uint16_t original = iface::checksum(changed);
    changed.args = "settings: Look";
    EXPECT_NE(iface::checksum(changed), original);
    // The argument's type was changed first and now its name is: either must alter the checksum,
    // so that a client built for another signature can be noticed.
    changed.args = "config: ConversionSettings";
    EXPECT_NE(iface::checksum(changed), original);
}

TEST(Abi, SettingsFunctions) {
    Status st;
    EXPECT_EQ(corvel_ffi_fn_func_current_process_version(&st), 3u);

    const auto defaults = corvel_engine::settings::default_settings();
    const Bytes wire = take(corvel_ffi_fn_func_default_settings(&st));
    // Eight bands of three 4-byte values add 96 bytes, 428 in all.
    EXPECT_EQ(wire.size(), 332u + 3 * 8 * 4);  // the engine's settings carry eight HSL bands
    EXPECT_EQ(wire, encode(ffi::convert::to_bridge(defaults)));

    const Bytes json = take(corvel_ffi_fn_func_settings_to_json(arg(wire), &st));
    EXPECT_EQ(json, text(corvel_engine::settings::settings_to_json(defaults)));
    // An optional result is a byte 01 followed by the value, or a single 00 for none. Text that is
    // not JSON gives none and leaves the status at 0, so it is no call error.
    EXPECT_EQ(take(corvel_ffi_fn_func_settings_from_json(arg(json), &st)), cat(hex("01"), wire));
    EXPECT_EQ(take(corvel_ffi_fn_func_settings_from_json(arg(text("{not json")), &st)), hex("00"));
    EXPECT_EQ(st.s.code, 0);
    EXPECT_EQ(st.s.error_buf.data, nullptr);
}

TEST(Abi, ArgumentsThatDoNotLiftNameThemselves) {
    const Bytes wire = encode(ffi::convert::to_bridge(corvel_engine::settings::default_settings()));
    ffi::ConversionSettings curved = ffi::convert::to_bridge(corvel_engine::settings::default_settings());
    // Just the second point's y is infinite, which the message must name as rgb[1].y.
    curved.adjustments.curves.rgb = {{0.0f, 0.0f}, {0.5f, std::numeric_limits<float>::infinity()}};
    // Each variant starts from the one before and first undoes its bad value, so each holds a
    // single non-finite number and the message can name just that one.
    ffi::ConversionSettings nan = curved;
    nan.adjustments.curves.rgb.clear();
    nan.exposure = std::numeric_limits<float>::quiet_NaN();
    ffi::ConversionSettings spotted = nan;
    spotted.exposure = 0.0f;
    spotted.spots.push_back(ffi::Spot{});
    spotted.spots[0].feather = -std::numeric_limits<float>::infinity();

    struct Case {
        const char* what;
        Bytes settings;
        std::string message;
    };
    // The first two cases check that an argument is used up exactly: one extra byte is reported as
    // junk, and one byte short leaves 0 where the last read needs 1.
    const Case cases[] = {
        {"one byte too many", cat(wire, Bytes{0}),
         "Failed to convert arg 'settings':\njunk data left in buffer after lifting (count: 1)"},
        {"one byte short", Bytes(wire.begin(), wire.end() - 1),
         "Failed to convert arg 'settings':\nnot enough bytes remaining in buffer (0 < 1)"},
        {"not a number", encode(nan),
         "Failed to convert arg 'settings':\nsettings must hold finite numbers, but exposure is nan"},
        {"infinite curve point", encode(curved),
         "Failed to convert arg 'settings':\nsettings must hold finite numbers, but adjustments.curves.rgb[1].y is "
         "inf"},
        {"infinite feather", encode(spotted),
         "Failed to convert arg 'settings':\nsettings must hold finite numbers, but spots[0].feather is -inf"},
    };
    for (const Case& c : cases) {
        Status st;
        const BridgeBuffer out = corvel_ffi_fn_func_settings_to_json(arg(c.settings), &st);
        EXPECT_EQ(st.s.code, 2) << c.what;
        EXPECT_EQ(st.message(), c.message) << c.what;
        // A refused call returns a buffer with a null pointer and length 0, so there is nothing
        // for the caller to free.
        EXPECT_EQ(out.data, nullptr) << c.what;
        EXPECT_EQ(out.len, 0u) << c.what;
    }
}

TEST(Abi, TopLevelStringsAreUtf8Checked) {
    Status st;
    // The byte FF cannot occur in UTF-8 and stands at index 1, between the braces. Unlike
    // malformed JSON, which gives an empty optional, this ends the call with code 2.
    const BridgeBuffer out = corvel_ffi_fn_func_settings_from_json(arg(hex("7B FF 7D")), &st);
    EXPECT_EQ(st.s.code, 2);
    EXPECT_EQ(st.message(), "Failed to convert arg 'json':\ninvalid utf-8 sequence of 1 bytes from index 1");
    EXPECT_EQ(out.len, 0u);
}

TEST(Abi, MalformedArgumentBufferIsRefusedAndLeftAlone) {
    std::uint8_t storage[4] = {};
    Status st;
    // The claim of 4 bytes in use against 2 allocated must be refused before the contents are
    // read. Since storage is on the stack, the engine must not free this argument as it does a
    // proper one.
    corvel_ffi_fn_func_settings_to_json(BridgeBuffer{2, 4, storage}, &st);
    EXPECT_EQ(st.s.code, 2);
    EXPECT_EQ(st.message(), "Failed to convert arg 'settings':\ninvalid buffer: 4 bytes in use but 2 allocated");
}

TEST(Abi, InvalidHandlesEndWithCode2) {
    struct Case {
        const char* what;
        std::function<void(BridgeCallStatus*)> call;
        std::string message;
    };
    // Handle 0 and a number never given out are refused alike for free and clone. The message
    // shows the handle in decimal: 0xdeadbeef is 3735928559.
    const Case cases[] = {
        {"free scan 0", [](BridgeCallStatus* st) { corvel_ffi_fn_free_scan(0, st); },
         "invalid Scan handle 0: no such object (never made, or already released)"},
        {"clone catalog 0", [](BridgeCallStatus* st) { corvel_ffi_fn_clone_catalog(0, st); },
         "invalid Catalog handle 0: no such object (never made, or already released)"},
        {"free clip probe never made", [](BridgeCallStatus* st) { corvel_ffi_fn_free_clipprobe(0xdeadbeef, st); },
         "invalid ClipProbe handle 3735928559: no such object (never made, or already released)"},
    };
    for (const Case& c : cases) {
        Status st;
        c.call(&st);
        EXPECT_EQ(st.s.code, 2) << c.what;
        EXPECT_EQ(st.message(), c.message) << c.what;
    }
}

TEST(Abi, ObjectLivesUntilItsLastReference) {
    // The process id keeps test runs at the same time apart. The folder is removed and not made
    // again here, so opening the index has to create it.
    const auto dir = std::filesystem::temp_directory_path() / ("ffi_abi_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Status st;
    const std::string path = (dir / "index.sqlite").string();
    const std::uint64_t h =
        corvel_ffi_fn_constructor_folderindex_open(arg(text(path)), arg(encode(std::vector<std::string>{"nef"})), &st);
    ASSERT_EQ(st.s.code, 0) << st.message();
    ASSERT_NE(h, 0u);

    // Cloning returns the same number and adds a reference, so the object now takes two frees: the
    // count goes from 1 to 2, and back to 1 with the next call.
    EXPECT_EQ(corvel_ffi_fn_clone_folderindex(h, &st), h);
    corvel_ffi_fn_free_folderindex(h, &st);
    EXPECT_EQ(st.s.code, 0);

    corvel_ffi_fn_free_scan(h, &st);  // the wrong type: refused, nothing released
    EXPECT_EQ(st.s.code, 2);
    EXPECT_EQ(st.message(), "invalid Scan handle " + std::to_string(h) + ": it names a FolderIndex");
    // Frees the error text and sets the code back to 0, so the next check sees the result of its
    // own call.
    st.clear();

    corvel_ffi_fn_free_folderindex(h, &st);  // the last reference
    EXPECT_EQ(st.s.code, 0);
    corvel_ffi_fn_free_folderindex(h, &st);  // released: refused
    EXPECT_EQ(st.s.code, 2);
    std::filesystem::remove_all(dir);
}

TEST(Abi, ConstructorFailuresAreTyped) {
    Status st;
    // A folder cannot be made under a file.
    const std::string path = "/dev/null/index.sqlite";
    // A failed constructor returns 0, which the handle tests above show is never a valid object.
    EXPECT_EQ(corvel_ffi_fn_constructor_folderindex_open(arg(text(path)), arg(encode(std::vector<std::string>{})), &st),
              0u);
    // Code 1 means the buffer holds a serialised CorvelError with a kind and a message, while code
    // 2 carries plain text. This is why the error is lifted here and read as a message below.
    ASSERT_EQ(st.s.code, 1);
    const auto error = ffi::lift<ffi::CorvelError>(st.error_bytes());
    EXPECT_EQ(error.kind, ffi::CorvelError::Kind::Catalog);
    EXPECT_TRUE(error.message.starts_with("catalog: ")) << error.message;
    st.clear();

    // The second argument fails to lift: the call does not run, and names it.
    EXPECT_EQ(corvel_ffi_fn_constructor_folderindex_open(arg(text(path)), arg(hex("00 00 00 01 FF")), &st), 0u);
    EXPECT_EQ(st.s.code, 2);
    // The bytes are a big-endian count of 1 and then a lone FF. The first string's length needs 4
    // bytes and 1 is left, hence (1 < 4).
    EXPECT_EQ(st.message(), "Failed to convert arg 'extensions':\nnot enough bytes remaining in buffer (1 < 4)");
}
