// The Catalog object's presets and flat-field calibrations through the C
// entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../abi_support.hpp"
#include "catalog/support.hpp"
#include "engine/presets/preset.hpp"
#include "ffi/functions/presets.hpp"
#include "engine/settings/settings.hpp"
#include "export/png_writer.hpp"
#include "export/sink.hpp"
#include "ffi/catalog/presets.hpp"
#include "ffi/functions/presets.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/settings.hpp"
#include "support/testdata.hpp"

namespace ffi = corvel_engine::ffi;
namespace presets = corvel_engine::presets;
using namespace ffi_test;
using catalog_test::ScratchFolder;

namespace {

// Owns one catalogue handle for the length of a test. It can't be copied, since two destructors
// would then free the same handle.
struct CatalogHandle {
    explicit CatalogHandle(const std::filesystem::path& path) {
        Status st;
        handle = corvel_ffi_fn_constructor_catalog_open(str(path.string()), str("d"), &st);
        // A constructor can't use ASSERT, so a failed open is recorded here and the test goes on.
        EXPECT_EQ(st.code(), 0) << st.text();
    }
    // The tests declare this after their ScratchFolder, so it is destroyed first and the catalogue
    // is freed while the folder object still exists.
    ~CatalogHandle() {
        Status st;
        corvel_ffi_fn_free_catalog(handle, &st);
    }
    CatalogHandle(const CatalogHandle&) = delete;
    CatalogHandle& operator=(const CatalogHandle&) = delete;
    // Gives a new clone for one method call; the handle held here is left for the destructor.
    std::uint64_t h() const {
        BridgeCallStatus st{0, {0, 0, nullptr}};
        return corvel_ffi_fn_clone_catalog(handle, &st);
    }
    std::uint64_t handle = 0;
};

// Builds the record from the engine's own preset, so its id, name, groups and JSON agree. Tests
// that need a bad preset spoil one field afterwards.
ffi::Preset made(const std::string& id, const std::string& name) {
    const std::vector<presets::PresetGroup> groups{presets::PresetGroup::Tone, presets::PresetGroup::Effects};
    return ffi::functions::preset_record(
        presets::Preset::make(id, name, corvel_engine::settings::default_settings(), groups));
}

std::vector<ffi::Preset> listed(const CatalogHandle& c) {
    Status st;
    const auto out = read<std::vector<ffi::Preset>>(corvel_ffi_fn_method_catalog_presets(c.h(), &st));
    EXPECT_EQ(st.code(), 0) << st.text();
    return out;
}

// A 16-bit PNG of even light: a blank shot of the light source.
void write_blank_shot(const std::filesystem::path& path, std::uint16_t level) {
    // Three samples to a pixel: 384 x 256 x 3 = 294912 in all, each at the same level.
    constexpr std::uint32_t w = 384, h = 256;
    const std::vector<std::uint16_t> samples(std::size_t{w} * h * 3, level);
    corvel_engine::export_::MemorySink sink;
    corvel_engine::export_::PngImage image{};
    image.width = w;
    image.height = h;
    image.samples = samples;
    // ASSERT leaves only this helper. The calling test goes on, and its own checks then fail for
    // want of the file.
    ASSERT_TRUE(corvel_engine::export_::write_png(sink, image));
    // Built from a pair of iterators, so zero bytes inside the PNG don't cut it short.
    catalog_test::write_file(path, std::string(sink.bytes.begin(), sink.bytes.end()));
}

}  // namespace

TEST(CatalogPresets, SavedPresetsAreListedFromTheirTextAndRemoved) {
    ScratchFolder dir;
    CatalogHandle c(dir / "catalog.sqlite");
    Status st;
    const ffi::Preset b = made("id-b", "beta");
    const ffi::Preset a = made("id-a", " Alpha ");
    // Saved with beta first and listed with Alpha first, which shows that the list does not follow
    // the order of saving.
    for (const auto& p : {b, a}) {
        corvel_ffi_fn_method_catalog_save_preset(c.h(), val(p), &st);
        ASSERT_EQ(st.code(), 0) << st.text();
    }
    auto presets_listed = listed(c);
    ASSERT_EQ(presets_listed.size(), 2u);
    EXPECT_EQ(presets_listed[0], a);
    // The record from made() equals the listed one and this name has no spaces, so " Alpha " was
    // already trimmed before it was saved.
    EXPECT_EQ(presets_listed[0].name, "Alpha");
    EXPECT_EQ(presets_listed[1], b);
    EXPECT_EQ(presets_listed[1].groups,
              (std::vector<ffi::PresetGroup>{ffi::PresetGroup::Tone, ffi::PresetGroup::Effects}));

    // Saving under the same id replaces it.
    const ffi::Preset renamed = made("id-b", "gamma");
    corvel_ffi_fn_method_catalog_save_preset(c.h(), val(renamed), &st);
    presets_listed = listed(c);
    ASSERT_EQ(presets_listed.size(), 2u);
    // Still in second place, since "gamma" also sorts after "Alpha", and the count of two shows
    // that no second row was added.
    EXPECT_EQ(presets_listed[1].name, "gamma");

    // Removing an id that is already gone, or was never there, succeeds like the first removal.
    for (const char* id : {"id-a", "id-a", "unknown"}) {
        corvel_ffi_fn_method_catalog_remove_preset(c.h(), str(id), &st);
        EXPECT_EQ(st.code(), 0);
    }
    EXPECT_EQ(listed(c), (std::vector<ffi::Preset>{renamed}));
}

TEST(CatalogPresets, APresetThatCouldNotBeListedOrRemovedIsRefused) {
    ScratchFolder dir;
    CatalogHandle c(dir / "catalog.sqlite");
    ffi::Preset unreadable = made("id-x", "x");
    // The id and name beside it are still good: the JSON text itself has to be readable.
    unreadable.json = "{not json";
    ffi::Preset no_name = made("id-y", "y");
    // This text parses and its id agrees, so the empty name is the one thing left to refuse.
    no_name.json = "{\"id\":\"id-y\",\"name\":\"\"}";
    ffi::Preset other_id = made("id-z", "z");
    // The JSON still says "id-z". Stored like this, the preset would be listed under one id and
    // removed by another.
    other_id.id = "id-q";
    for (const auto& p : {unreadable, no_name, other_id}) {
        // A new status for each preset, so one refusal can't be taken for the next.
        Status st;
        corvel_ffi_fn_method_catalog_save_preset(c.h(), val(p), &st);
        ASSERT_EQ(st.code(), 1) << p.id;
        EXPECT_EQ(st.error().kind, ffi::CorvelError::Kind::Catalog);
        EXPECT_TRUE(st.error().message.starts_with("catalog: ")) << st.error().message;
    }
    EXPECT_TRUE(listed(c).empty());
}

TEST(CatalogCalibrations, BlankShotsBecomeCalibrations) {
    ScratchFolder dir;
    CatalogHandle c(dir / "catalog.sqlite");
    Status st;
    EXPECT_TRUE(read<std::vector<ffi::Calibration>>(corvel_ffi_fn_method_catalog_flat_fields(c.h(), &st)).empty());

    const auto shot = dir / "light table.png";
    write_blank_shot(shot, 40000);
    const auto added =
        read<ffi::Calibration>(corvel_ffi_fn_method_catalog_add_flat_field(c.h(), str(shot.string()), str("   "), &st));
    ASSERT_EQ(st.code(), 0) << st.error().message;
    EXPECT_EQ(added.name, "light table.png");  // a blank name takes the file's
    EXPECT_EQ(added.source_file, "light table.png");
    // The PNG written here names no camera, so none is recorded.
    EXPECT_EQ(added.camera, std::nullopt);
    EXPECT_EQ(added.width, 384u);
    EXPECT_EQ(added.height, 256u);
    // Even light needs next to no correction, so the largest is about 0 stops.
    EXPECT_NEAR(added.max_correction_stops, 0.0f, 0.05f);
    // Scans find an added calibration at once.
    const auto available = [&](const std::string& id) {
        // This call takes no catalogue handle: it finds the calibration by id alone, so adding and
        // removing through the catalogue must also update what this function looks in.
        const std::int8_t yes = corvel_ffi_fn_func_flat_field_available(str(id), &st);
        EXPECT_EQ(st.code(), 0);
        return yes != 0;
    };
    EXPECT_TRUE(available(added.id));

    corvel_ffi_fn_method_catalog_rename_calibration(c.h(), str(added.id), str("  Kaiser  "), &st);
    ASSERT_EQ(st.code(), 0);
    auto list = read<std::vector<ffi::Calibration>>(corvel_ffi_fn_method_catalog_flat_fields(c.h(), &st));
    ASSERT_EQ(list.size(), 1u);
    // A new name is trimmed, as in "  Kaiser  ", while the id stays the same, so whatever refers
    // to the calibration by id still finds it.
    EXPECT_EQ(list[0].name, "Kaiser");
    EXPECT_EQ(list[0].id, added.id);

    // A reopened catalogue lists it again.
    {
        // The first handle is still open here, so two handles read the same file.
        CatalogHandle again(dir / "catalog.sqlite");
        EXPECT_EQ(read<std::vector<ffi::Calibration>>(corvel_ffi_fn_method_catalog_flat_fields(again.h(), &st)).size(),
                  1u);
    }
    // The second pass removes an id that is no longer there, which must succeed too.
    for (int i = 0; i < 2; ++i) {
        corvel_ffi_fn_method_catalog_remove_calibration(c.h(), str(added.id), &st);
        EXPECT_EQ(st.code(), 0);
    }
    EXPECT_TRUE(read<std::vector<ffi::Calibration>>(corvel_ffi_fn_method_catalog_flat_fields(c.h(), &st)).empty());
    EXPECT_FALSE(available(added.id));  // and lose a removed one
}

TEST(CatalogCalibrations, ShotsThatCannotServeAreRefusedAndNothingIsStored) {
    ScratchFolder dir;
    CatalogHandle c(dir / "catalog.sqlite");
    const auto dark = dir / "dark.png";
    // 20 of 65535 is about 0.03 % of full scale; the shot that is accepted above has 40000, about
    // 61 %.
    write_blank_shot(dark, 20);
    struct Case {
        std::string path;
        ffi::CorvelError::Kind kind;
        std::string message;
    };
    // An empty message means the exact words are not fixed, only that there are some. The missing
    // file fails on reading, so its kind is Decode and not Calibration.
    const std::vector<Case> cases{
        {dark.string(), ffi::CorvelError::Kind::Calibration,
         "the blank shot is too dark; expose the light source brighter"},
        {(dir / "missing.png").string(), ffi::CorvelError::Kind::Decode, ""},
    };
    for (const auto& k : cases) {
        Status st;
        (void)corvel_ffi_fn_method_catalog_add_flat_field(c.h(), str(k.path), str("x"), &st);
        ASSERT_EQ(st.code(), 1) << k.path;
        EXPECT_EQ(st.error().kind, k.kind) << k.path;
        if (!k.message.empty()) {
            EXPECT_EQ(st.error().message, k.message);
        } else {
            EXPECT_FALSE(st.error().message.empty());
        }
    }
    Status st;
    // Neither refusal may leave a row behind.
    EXPECT_TRUE(read<std::vector<ffi::Calibration>>(corvel_ffi_fn_method_catalog_flat_fields(c.h(), &st)).empty());
}

namespace {

// A calibration row whose columns can't be read (its name is bytes, not text) is
// left out of the list, but its sentence reaches the caller; the readable
// ones stay registered.
TEST(CatalogCalibrations, AnUnreadableStoredCalibrationIsNamed) {
    ScratchFolder dir;
    const auto path = dir / "catalog.sqlite";
    // Kept outside the block because it is needed after the catalogue has been closed and opened
    // again.
    std::string good_id;
    {
        // The block closes the catalogue before the raw connection writes to the same file.
        CatalogHandle c(path);
        const auto shot = dir / "shot.png";
        write_blank_shot(shot, 40000);
        Status st;
        good_id = read<ffi::Calibration>(
                      corvel_ffi_fn_method_catalog_add_flat_field(c.h(), str(shot.string()), str("good"), &st))
                      .id;
        ASSERT_EQ(st.code(), 0) << st.error().message;
    }
    {
        auto raw = catalog_test::open_raw(path);
        // SQLite keeps a blob as a blob even in a text column, so the row can be stored and fails
        // only when its name is read as text.
        catalog_test::exec(raw, "INSERT INTO calibrations (id, kind, name, camera, source_file, data, added_at, "
                                "modified_at, device_id) VALUES ('bad-id', 'flat_field', x'4142', NULL, NULL, x'00', 5, 5, "
                                "'d')");
    }
    CatalogHandle c(path);  // still opens
    Status st;
    (void)corvel_ffi_fn_method_catalog_flat_fields(c.h(), &st);
    // One bad row makes the whole call report an error, so the caller gets the message and no
    // list.
    ASSERT_EQ(st.code(), 1);
    EXPECT_EQ(st.error().kind, ffi::CorvelError::Kind::Catalog);
    const std::string message = st.error().message;
    // The start and the end of the sentence are fixed; the reason between the brackets is left
    // open.
    EXPECT_TRUE(message.starts_with("catalog: a calibration (id bad-id) can't be read (")) << message;
    EXPECT_TRUE(message.ends_with("), so it was left out")) << message;
    Status available;
    // The good calibration must be found by its id even though the listing call ended in an error.
    EXPECT_EQ(corvel_ffi_fn_func_flat_field_available(str(good_id), &available), 1);
}

}  // namespace
