// Roll statistics, film stocks, captions, curve samples, orientation,
// metadata and the GPU's name as the bridge gives them, held against the
// devices the Vulkan loader lists.
#include "ffi/functions/roll.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ffi/functions/gpu.hpp"
#include "gpu/device.hpp"
#include "ffi/functions/metadata.hpp"
#include "ffi/functions/orientation.hpp"
#include "support/testdata.hpp"

namespace ffi = corvel_engine::ffi;
namespace fn = corvel_engine::ffi::functions;
namespace gpu = corvel_engine::gpu;

namespace {

// Only the numbers the roll functions are tested on vary. Black and white are the same in all
// three channels, so a frame's range is simply `white - black`; the slopes are 1 and the matrix is
// the identity, so neither shifts a result.
ffi::Analysis frame(float base_r, float black, float white) {
    ffi::Analysis a;
    a.base = {base_r, 0.5f, 0.5f};
    a.black = {black, black, black};
    a.white = {white, white, white};
    a.slopes = {1.0f, 1.0f, 1.0f};
    a.density_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return a;
}

}  // namespace

// A roll without frames has no average to offer, and the answer is an empty optional, not zeros
// that could pass for a measurement.
TEST(Roll, EmptyRollsGiveNothing) {
    EXPECT_EQ(fn::roll_base({}), std::nullopt);
    EXPECT_EQ(fn::roll_range({}), std::nullopt);
    EXPECT_EQ(fn::roll_slopes({}), std::nullopt);
}

TEST(Roll, FramesWithACleanBorderCount) {
    ffi::Analysis bad = frame(0.9f, 0.0f, 5.0f);
    // This warning alone takes the frame out. Its base of 0.9 and range of 5.0 lie far from the
    // others.
    bad.warnings = {ffi::AnalysisWarning::NoFilmBorder};
    const std::vector<ffi::Analysis> roll = {frame(0.3f, 0.1f, 1.1f), bad, frame(0.1f, 0.2f, 1.4f),
                                             frame(0.2f, 0.1f, 1.3f)};
    const auto base = fn::roll_base(roll);
    ASSERT_TRUE(base.has_value());
    // The three remaining frames have red bases 0.3, 0.1 and 0.2, and the middle one is 0.2.
    EXPECT_FLOAT_EQ(base->r, 0.2f);
    EXPECT_FLOAT_EQ(base->g, 0.5f);
    const auto range = fn::roll_range(roll);
    ASSERT_TRUE(range.has_value());
    // The remaining ranges are 1.0, 1.2 and 1.2. The middle one is 1.2, where a mean would give
    // about 1.13.
    EXPECT_FLOAT_EQ(*range, 1.2f);
    const auto slopes = fn::roll_slopes(roll);
    ASSERT_TRUE(slopes.has_value());
    EXPECT_FLOAT_EQ(slopes->r, 1.0f);
    EXPECT_FLOAT_EQ(slopes->b, 1.0f);
}

TEST(Roll, NoRangeAboveZeroGivesNoRange) {
    // The two ranges are 0 and -0.5. Neither is above zero, so no frame is left to take a range
    // from.
    EXPECT_EQ(fn::roll_range({frame(0.2f, 1.0f, 1.0f), frame(0.2f, 1.0f, 0.5f)}), std::nullopt);
}

TEST(Stock, NamesTypesAndCaptions) {
    // The stock is found inside a longer roll name, with a date before it and a place after it,
    // and the maker's name is added.
    EXPECT_EQ(fn::film_stock_name("2024-05 Portra 400 Berlin"), "Kodak Portra 400");
    // Matching ignores case, and the film type comes from the stock that was recognised.
    EXPECT_EQ(fn::film_stock_type("hp5 at 1600"), ffi::FilmType::BlackAndWhite);
    EXPECT_EQ(fn::film_stock_name("Holiday"), std::nullopt);
    EXPECT_EQ(fn::film_stock_type("Holiday"), std::nullopt);

    struct Case {
        const char* roll;
        std::optional<std::uint32_t> frame;
        const char* caption;
    };
    // A caption joins up to three parts with " - ": the stock, the roll's name as given and the
    // frame number. A part that is missing takes its separator with it, so "Holiday" without a
    // number stays as it is.
    const Case cases[] = {
        {"Portra 400 Berlin", 6, "Kodak Portra 400 - Portra 400 Berlin - frame 6"},
        {"Portra 400 Berlin", std::nullopt, "Kodak Portra 400 - Portra 400 Berlin"},
        {"Holiday", 12, "Holiday - frame 12"},
        {"Holiday", std::nullopt, "Holiday"},
    };
    for (const Case& c : cases) EXPECT_EQ(fn::export_description(c.roll, c.frame), c.caption) << c.roll;
}

TEST(Orientation, Table) {
    struct Case {
        std::uint8_t turns;
        bool fh, fv, inverse;
        ffi::Point in, out;
    };
    // The turn comes first and the flips act on its result. With one turn and a horizontal flip,
    // (0.25, 0.1) turns to (0.9, 0.25) and then flips to (0.1, 0.25). Flipping first would give
    // (0.9, 0.75). The inverse row runs the same pair backwards.
    const Case cases[] = {
        {0, false, false, false, {0.25f, 0.1f}, {0.25f, 0.1f}},
        {0, false, false, true, {0.25f, 0.1f}, {0.25f, 0.1f}},
        {1, false, false, false, {0.0f, 0.0f}, {1.0f, 0.0f}},
        {1, false, false, false, {0.25f, 0.1f}, {0.9f, 0.25f}},
        {1, true, false, false, {0.25f, 0.1f}, {0.1f, 0.25f}},
        {1, true, false, true, {0.1f, 0.25f}, {0.25f, 0.1f}},
        {2, false, true, false, {0.2f, 0.3f}, {0.8f, 0.3f}},
        {5, false, false, false, {0.25f, 0.1f}, {0.9f, 0.25f}},  // only the two lowest bits count
        {3, false, false, false, {0.25f, 0.1f}, {0.1f, 0.75f}},
        {1, false, false, false, {1.5f, -0.5f}, {1.5f, 1.5f}},  // nothing is clamped
    };
    for (const Case& c : cases) {
        // The cast matters: a `std::uint8_t` streams as a character, which would make the trace
        // unreadable.
        SCOPED_TRACE(::testing::Message() << int(c.turns) << c.fh << c.fv << c.inverse);
        const ffi::Point p = fn::orient_point(
            {.quarter_turns = c.turns, .flip_horizontal = c.fh, .flip_vertical = c.fv}, c.in.x, c.in.y, c.inverse);
        EXPECT_NEAR(p.x, c.out.x, 1e-6f);
        EXPECT_NEAR(p.y, c.out.y, 1e-6f);
    }
}

TEST(Orientation, InverseUndoesForwardForEveryOrientation) {
    // Running to 7 goes past the four real turns, so both directions have to reduce the count in
    // the same way.
    for (std::uint8_t turns = 0; turns < 8; ++turns) {
        for (const bool fh : {false, true}) {
            for (const bool fv : {false, true}) {
                const ffi::Orientation o{.quarter_turns = turns, .flip_horizontal = fh, .flip_vertical = fv};
                // The two coordinates differ and neither is 0.5, so a swapped axis or a forgotten
                // flip cannot cancel out unnoticed.
                const ffi::Point there = fn::orient_point(o, 0.3f, 0.85f, false);
                const ffi::Point back = fn::orient_point(o, there.x, there.y, true);
                EXPECT_NEAR(back.x, 0.3f, 1e-6f) << int(turns) << fh << fv;
                EXPECT_NEAR(back.y, 0.85f, 1e-6f) << int(turns) << fh << fv;
            }
        }
    }
}

// A missing file raises no error here; the caller gets a record equal to a default-built one.
TEST(Metadata, AFileThatCannotBeReadGivesAnEmptyRecord) {
    EXPECT_EQ(fn::read_metadata("/no/such/file.jpg"), ffi::PhotoMetadata{});
}

TEST(Metadata, AJpegWithExif) {
    ORVANE_REQUIRE_TESTDATA("jpeg/has-lens-info-iphone4s.jpg");
    const ffi::PhotoMetadata m = fn::read_metadata(orvane_test::testdata("jpeg/has-lens-info-iphone4s.jpg").string());
    EXPECT_EQ(m.camera, "Apple iPhone 4S");
    EXPECT_EQ(m.focal_length, "4.3 mm");
    EXPECT_EQ(m.date_taken, "2014-09-01 15:03:47");
    ASSERT_FALSE(m.fields.empty());
    // Without this flag the loop would pass when no field has the name, because the checks inside
    // it would never run.
    bool found = false;
    for (const ffi::MetadataField& f : m.fields) {
        if (f.name != "Exposure time") continue;
        found = true;
        EXPECT_EQ(f.group, "Exposure");
        EXPECT_FALSE(f.value.empty());
    }
    EXPECT_TRUE(found);
}

namespace {

// A device as the Vulkan loader lists it, asked here directly: its name as
// the device reports it, whether it is a CPU device (a software one such as
// lavapipe) and whether it has a compute queue.
struct ListedDevice {
    std::string name;
    bool software = false;
    bool computes = false;
};

// Every device the loader lists; none without a driver.
std::vector<ListedDevice> listed_devices() {
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    VkInstance instance = VK_NULL_HANDLE;
    // With no instance there is nothing to destroy, so returning early leaks nothing, and the
    // callers see an empty list.
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) return {};
    std::uint32_t count = 0;
    // The usual Vulkan pair of calls: with a null array the first only reports the count, and the
    // second fills an array of that size. The queue families below are read the same way.
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> handles(count);
    vkEnumeratePhysicalDevices(instance, &count, handles.data());
    std::vector<ListedDevice> devices;
    for (VkPhysicalDevice handle : handles) {
        VkPhysicalDeviceProperties p{};
        vkGetPhysicalDeviceProperties(handle, &p);
        std::uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(handle, &families, nullptr);
        std::vector<VkQueueFamilyProperties> family(families);
        vkGetPhysicalDeviceQueueFamilyProperties(handle, &families, family.data());
        // One family with the compute bit is enough; the flag stays set once any family has it.
        bool computes = false;
        for (const VkQueueFamilyProperties& f : family)
            computes = computes || (f.queueFlags & VK_QUEUE_COMPUTE_BIT) != 0;
        // The name is copied into a `std::string`, so the list stays valid after the instance is
        // gone.
        devices.push_back({p.deviceName, p.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU, computes});
    }
    // Must come after the last query, because the physical device handles belong to the instance.
    // No logical device was made, so nothing else needs destroying first.
    vkDestroyInstance(instance, nullptr);
    return devices;
}

}  // namespace

// With a software device allowed, the engine's context runs on any device
// the loader lists; the name is the one its device reports, every time.
TEST(Gpu, NameIsTheOneTheDeviceReports) {
    // Kept in a named variable so that it lives to the end of the test; both the shared context
    // and the name are asked for while it is in place.
    const gpu::EngineOptions software({.allow_cpu_device = true});
    const gpu::Gpu* context = gpu::Gpu::shared();
    if (context == nullptr) GTEST_SKIP() << "no Vulkan device";
    VkPhysicalDeviceProperties reported{};
    // Asks the driver about the very device the context runs on, so the expected name does not
    // pass through the function under test.
    vkGetPhysicalDeviceProperties(context->impl().physical, &reported);
    const std::optional<std::string> name = fn::gpu_name();
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, std::string(reported.deviceName));
    bool listed = false;
    // A second, independent source: the list comes from an instance of its own and must contain
    // the same name.
    for (const ListedDevice& device : listed_devices()) listed = listed || device.name == *name;
    EXPECT_TRUE(listed) << *name;
    EXPECT_EQ(fn::gpu_name(), name);
}

// The engine's own context declines a software device: with none but
// software devices (lavapipe in CI) there is no name; otherwise the name is
// that of a listed hardware device.
TEST(Gpu, NameOfTheEnginesContextIsAHardwareDevicesOrNone) {
    // A device counts only if it is not a CPU device and has a compute queue, as the engine's
    // context needs both.
    std::vector<std::string> hardware;
    for (const ListedDevice& device : listed_devices())
        if (!device.software && device.computes) hardware.push_back(device.name);
    const std::optional<std::string> name = fn::gpu_name();
    if (hardware.empty()) {
        EXPECT_EQ(name, std::nullopt);
        // Stops here because the checks below need a name to look at.
        return;
    }
    ASSERT_TRUE(name.has_value());
    // Looks for membership and not for one certain device: a machine may have several, and which
    // of them the engine picks is not fixed by this test.
    EXPECT_NE(std::find(hardware.begin(), hardware.end(), *name), hardware.end()) << *name;
}
