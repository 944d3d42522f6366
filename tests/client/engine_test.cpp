// The client against the real engine library: the interface check passes,
// and values cross both ways byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "client/Call.h"
#include "client/InterfaceCheck.h"
#include "client/records/Settings.h"

namespace {

using namespace ClientTest;
using namespace CorvelCore;
namespace iface = corvel_engine::ffi::interface;

ConversionSettings defaultSettings() {
    return call<iface::function("default_settings"), ConversionSettings>(&corvel_ffi_fn_func_default_settings);
}

std::string settingsToJson(const ConversionSettings& settings) {
    return call<iface::function("settings_to_json"), std::string>(&corvel_ffi_fn_func_settings_to_json, settings);
}

std::optional<ConversionSettings> settingsFromJson(const std::string& json) {
    return call<iface::function("settings_from_json"), std::optional<ConversionSettings>>(
        &corvel_ffi_fn_func_settings_from_json, json);
}

FolderIndex openIndex(const std::string& path, const std::vector<std::string>& extensions) {
    return call<iface::constructor(iface::Object::FolderIndex), FolderIndex>(
        &corvel_ffi_fn_constructor_folderindex_open, path, extensions);
}

TEST(ClientWithEngine, InterfaceCheckPasses) {
    ensureBridgeInitialized();
    EXPECT_EQ(detail::checkInterface(&ffi_corvel_ffi_contract_version, iface::contract_version,
                                     detail::interfaceChecksums()),
              detail::InitializationResult::matching);
}

TEST(ClientWithEngine, DefaultSettingsCrossByteForByte) {
    BridgeCallStatus status{0, {0, 0, nullptr}};
    const EngineBuffer raw(corvel_ffi_fn_func_default_settings(&status));
    ASSERT_EQ(status.code, 0);
    const Bytes engineBytes(raw.raw().data, raw.raw().data + raw.raw().len);

    ConversionSettings settings = defaultSettings();
    EXPECT_EQ(bytesOf(settings), engineBytes);
    // The defaults hold eight zero bands of each HSL shift (96 bytes);
    // without them, as without spots, curves and every optional, settings
    // take 331 bytes on both sides.
    ASSERT_EQ(settings.adjustments.hsl.hue.size(), 8u);
    settings.adjustments.hsl = {};
    EXPECT_EQ(bytesOf(settings).size(), 331u);
    EXPECT_EQ(engineBytes.size(), 331u + 96u);
    EXPECT_EQ(settings.filmType, FilmType::colorNegative);
    EXPECT_EQ(settings.balance, BalanceMode::filmBorder);
}

TEST(ClientWithEngine, SettingsTravelThroughTheirJson) {
    ConversionSettings settings = defaultSettings();
    settings.exposure = 0.5f;
    settings.filmStock = "Kodak Portra 400";
    settings.spots = {Spot{.x = 0.5f, .y = 0.5f, .radius = 0.01f, .source = Point{0.6f, 0.5f}}};
    const std::string json = settingsToJson(settings);
    const std::optional<ConversionSettings> back = settingsFromJson(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == settings);
    EXPECT_EQ(settingsFromJson("not settings"), std::nullopt);
}

TEST(ClientWithEngine, ConstructorFailureIsThrown) {
    const auto dir = std::filesystem::temp_directory_path() / ("client-index-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        const FolderIndex index = openIndex((dir / "Folder Index.sqlite").string(), {"dng"});
        EXPECT_NE(index.handle(), 0u);
    }
    // A file where the index's folder would have to be.
    const auto blocker = dir / "file";
    { std::FILE* f = std::fopen(blocker.c_str(), "w"); std::fclose(f); }
    try {
        (void)openIndex((blocker / "sub" / "index.sqlite").string(), {});
        ADD_FAILURE() << "no error";
    } catch (const CorvelError& e) {
        EXPECT_EQ(e.kind(), CorvelError::Kind::Catalog);
        EXPECT_FALSE(e.message().empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(ClientWithEngineDeathTest, EngineFailureInANonThrowingCallStopsTheProcess) {
    ConversionSettings settings = defaultSettings();
    settings.exposure = std::numeric_limits<float>::quiet_NaN();
    EXPECT_DEATH((void)settingsToJson(settings), "Fatal error: Failed to convert arg 'settings'");
}

}  // namespace
