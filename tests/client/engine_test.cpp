// The client against the real engine library: the interface check passes,
// and values cross both ways byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "client/Call.h"
#include "client/Engine.h"
#include "client/InterfaceCheck.h"
#include "client/records/Settings.h"

namespace {

using namespace ClientTest;
using namespace CorvelCore;
namespace iface = corvel_engine::ffi::interface;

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
    // take 332 bytes on both sides.
    ASSERT_EQ(settings.adjustments.hsl.hue.size(), 8u);
    settings.adjustments.hsl = {};
    EXPECT_EQ(bytesOf(settings).size(), 332u);
    EXPECT_EQ(engineBytes.size(), 332u + 96u);
    EXPECT_EQ(settings.filmType, FilmType::colorNegative);
    EXPECT_EQ(settings.balance, BalanceMode::filmBorder);
}

TEST(ClientWithEngineDeathTest, EngineFailureInANonThrowingCallStopsTheProcess) {
    ConversionSettings settings = defaultSettings();
    settings.exposure = std::numeric_limits<float>::quiet_NaN();
    EXPECT_DEATH((void)settingsToJson(settings), "Fatal error: Failed to convert arg 'settings'");
}

}  // namespace
