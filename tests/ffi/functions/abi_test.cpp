// The free functions through their C entry points: what crosses, and how an
// argument that cannot be read is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../abi_support.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/records/analysis.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/settings.hpp"
#include "ffi/wire.hpp"

namespace ffi = corvel_engine::ffi;
namespace st = corvel_engine::settings;

namespace {

using ffi_test::Bytes;
using ffi_test::Status;

// A value as an argument buffer: text as its bare bytes, anything else in
// its wire form.
template <class T>
BridgeBuffer arg(const T& value) {
    // Literals and `std::string` take this branch and cross without a length prefix. An optional
    // string does not convert to a `string_view`, so it goes through `lower` below and keeps its
    // presence marker.
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        const std::string_view s(value);
        return ffi_test::arg(Bytes(s.begin(), s.end()));
    } else {
        const auto b = ffi::lower(value);
        return ffi_test::arg(Bytes(b.bytes().begin(), b.bytes().end()));
    }
}

// Reads a returned buffer as a `T` (text: its bare bytes) and frees it.
template <class T>
T take(BridgeBuffer b) {
    // Copies the bytes out before the free, as the buffer's memory is gone afterwards. The caller
    // must not use or free `b` again.
    const Bytes bytes(b.data, b.data + b.len);
    // The free gets a status of its own, so it cannot disturb the one the caller is about to
    // check.
    BridgeCallStatus st{0, {0, 0, nullptr}};
    ffi_corvel_ffi_buffer_free(b, &st);
    EXPECT_EQ(st.code, 0);
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(bytes.begin(), bytes.end());
    } else {
        return ffi::lift<T>(bytes);
    }
}

// Starts from the defaults, so a difference between two of these texts can come only from the four
// values passed in.
std::string settings_text(float exposure, std::uint8_t turns, bool flip, float cyan_red) {
    st::ConversionSettings s = st::default_settings();
    s.exposure = exposure;
    s.orientation.quarter_turns = turns;
    s.orientation.flip_horizontal = flip;
    s.cyan_red = cyan_red;
    return st::settings_to_json(s);
}

using Changes = std::vector<ffi::SettingsChange>;

}  // namespace

TEST(FunctionsAbi, SettingsChanges) {
    struct Case {
        const char* what;
        // An empty optional stands for a frame that was never edited and compares like the default
        // settings: the "exposure" row expects "+0.00" as its old value.
        std::optional<std::string> before, after;
        Changes expected;
    };
    // The number rows pin the rounding to two decimals. A float holds 0.125 exactly, so it is a
    // true tie between 0.12 and 0.13 and gives "+0.12". The value -0.004 rounds to zero and must
    // show a plus, and since that text equals the default's, the row also shows that a change is
    // listed even when both sides read the same.
    const Case cases[] = {
        {"never edited on both sides", std::nullopt, std::nullopt, {}},
        {"exposure", std::nullopt, settings_text(0.3f, 0, false, 0.0f), {{"Tone", "Exposure", "+0.00", "+0.30"}}},
        {"inspector order: tone, colour, crop",
         settings_text(0.0f, 0, false, 0.0f),
         settings_text(0.3f, 1, true, 7.0f),
         {{"Tone", "Exposure", "+0.00", "+0.30"},
          {"Color", "Cyan – Red", "+0", "+7"},
          {"Crop", "Rotate & flip", "Upright", "90°, flipped horizontally"}}},
        {"a tie goes to the even digit",
         std::nullopt,
         settings_text(0.125f, 0, false, 0.0f),
         {{"Tone", "Exposure", "+0.00", "+0.12"}}},
        {"a small negative value has no sign of its own",
         std::nullopt,
         settings_text(-0.004f, 0, false, 0.0f),
         {{"Tone", "Exposure", "+0.00", "+0.00"}}},
        {"unreadable text counts as the defaults",
         "{",
         settings_text(0.3f, 0, false, 0.0f),
         {{"Tone", "Exposure", "+0.00", "+0.30"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Status status;
        // `arg` builds the two argument buffers and `take` frees the returned one, so nothing is
        // left to clean up between rows.
        const auto changes = take<Changes>(corvel_ffi_fn_func_settings_changes(arg(c.before), arg(c.after), &status));
        EXPECT_EQ(status.s.code, 0);
        EXPECT_EQ(changes, c.expected);
    }
}

// Sends one preset through a chain of calls: make, apply, rename, copy and read back from JSON.
// Each step feeds on the record the step before returned, so a field lost in crossing shows up
// further along.
TEST(FunctionsAbi, MakePresetAndApplyIt) {
    ffi::ConversionSettings frame = ffi::convert::to_bridge(st::default_settings());
    // One edit for each chosen group: exposure belongs to Tone, vignetting to Lens. Applying the
    // preset to default settings has to bring both back.
    frame.exposure = 0.5f;
    frame.lens.vignetting = 20.0f;
    // Out of order and with Tone twice on purpose; the record must come back as Tone, Lens.
    const std::vector groups{ffi::PresetGroup::Lens, ffi::PresetGroup::Tone, ffi::PresetGroup::Tone};

    Status status;
    const auto preset = take<ffi::Preset>(
        corvel_ffi_fn_func_make_preset(arg("p-1"), arg(" Bright "), arg(frame), arg(groups), &status));
    EXPECT_EQ(preset.name, "Bright");
    EXPECT_EQ(preset.groups, (std::vector{ffi::PresetGroup::Tone, ffi::PresetGroup::Lens}));

    const auto applied = take<ffi::ConversionSettings>(
        corvel_ffi_fn_func_apply_preset(arg(preset), arg(ffi::convert::to_bridge(st::default_settings())), &status));
    EXPECT_FLOAT_EQ(applied.exposure, 0.5f);
    EXPECT_FLOAT_EQ(applied.lens.vignetting, 20.0f);

    const auto renamed = take<ffi::Preset>(corvel_ffi_fn_func_renamed_preset(arg(preset), arg("Dim"), &status));
    EXPECT_EQ(renamed.name, "Dim");
    const auto copied = take<ffi::Preset>(corvel_ffi_fn_func_preset_copy(arg(renamed), arg("p-2"), &status));
    EXPECT_EQ(copied.id, "p-2");
    // Compares the whole record, so id, name, groups and text must all be recoverable from the
    // JSON alone.
    EXPECT_EQ(take<std::optional<ffi::Preset>>(corvel_ffi_fn_func_preset_from_json(arg(copied.json), &status)), copied);
    // One status serves the whole chain, and a call that succeeds leaves it alone, so a single
    // check at the end covers every step.
    EXPECT_EQ(status.s.code, 0);
}

TEST(FunctionsAbi, OrientPoint) {
    const ffi::Orientation turned{.quarter_turns = 1, .flip_horizontal = false, .flip_vertical = false};
    Status status;
    // One quarter turn sends (x, y) to (1 - y, x), so (0.25, 0.1) becomes (0.9, 0.25). The 0 after
    // the coordinates is the `inverse` flag, which crosses as a byte.
    const auto p = take<ffi::Point>(corvel_ffi_fn_func_orient_point(arg(turned), 0.25f, 0.1f, 0, &status));
    EXPECT_NEAR(p.x, 0.9f, 1e-6f);
    EXPECT_NEAR(p.y, 0.25f, 1e-6f);
    EXPECT_EQ(status.s.code, 0);
}

TEST(FunctionsAbi, ArgumentsThatCannotBeReadAreNamed) {
    struct Case {
        const char* what;
        // Takes the status as a parameter so that the call is made inside the loop, with a fresh
        // status for each row.
        BridgeBuffer (*call)(BridgeCallStatus*);
        std::string message;  // the whole message, or how it starts
    };
    const Case cases[] = {
        {"an inverse byte that is not 0 or 1",
         [](BridgeCallStatus* s) { return corvel_ffi_fn_func_orient_point(arg(ffi::Orientation{}), 0, 0, 2, s); },
         "Failed to convert arg 'inverse':\nunexpected byte for Boolean"},
        {"a preset group out of range",
         [](BridgeCallStatus* s) {
             // A list on the wire is a big-endian 32-bit count followed by its items: here one
             // item, the group number 12.
             const Bytes groups{0, 0, 0, 1, 0, 0, 0, 12};
             return corvel_ffi_fn_func_make_preset(
                 arg("id"), arg("n"), arg(ffi::convert::to_bridge(st::default_settings())), ffi_test::arg(groups), s);
         },
         "Failed to convert arg 'groups':\nInvalid PresetGroup enum value: 12"},
        {"a malformed analysis inside the list",
         [](BridgeCallStatus* s) {
             // The count promises one analysis but only a single byte follows, so reading fails
             // inside the item and not at the list's own header.
             return corvel_ffi_fn_func_roll_base(ffi_test::arg({0, 0, 0, 1, 0}), s);
         },
         "Failed to convert arg 'analyses':\n"},
        {"a frame number cut short",
         [](BridgeCallStatus* s) {
             // The 1 says that a frame number is present, but one byte follows where a 32-bit
             // number needs four.
             return corvel_ffi_fn_func_export_description(arg("r"), ffi_test::arg({1, 0}), s);
         },
         "Failed to convert arg 'frame':\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Status status;
        const BridgeBuffer result = c.call(&status);
        // A refused call hands back an empty buffer, which is why the result is not passed to
        // `take`.
        EXPECT_EQ(result.len, 0u);
        EXPECT_EQ(status.s.code, 2);
        // Compares only the start, so rows whose reader gives further detail need to fix just the
        // argument's name.
        EXPECT_TRUE(status.message().starts_with(c.message)) << status.message();
    }
}
