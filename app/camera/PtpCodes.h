// The PTP operation, response, event and device property codes the camera
// link and the live view speak (PTP 1.1 and Nikon's extensions).
#pragma once

#include <cstdint>

namespace PtpCodes {

constexpr std::uint16_t responseOk = 0x2001;
constexpr std::uint16_t responseBusy = 0x2019;
constexpr std::uint16_t notInLiveView = 0xA00B;

constexpr std::uint16_t opGetObjectInfo = 0x1008;
constexpr std::uint16_t opGetObject = 0x1009;
constexpr std::uint16_t opSetDevicePropValue = 0x1016;
constexpr std::uint16_t opCaptureInSdram = 0x90C0;
constexpr std::uint16_t opGetEvent = 0x90C7;
constexpr std::uint16_t opDeviceReady = 0x90C8;
constexpr std::uint16_t opStartLiveView = 0x9201;
constexpr std::uint16_t opEndLiveView = 0x9202;
constexpr std::uint16_t opGetLiveViewImage = 0x9203;
constexpr std::uint16_t opChangeAfArea = 0x9205;
constexpr std::uint16_t opCaptureInMedia = 0x9207;

constexpr std::uint32_t propLiveViewImageSize = 0xD1AC;
constexpr std::uint32_t propLiveViewMagnification = 0xD1BD;

constexpr std::uint16_t eventObjectAdded = 0x4002;
constexpr std::uint16_t eventObjectAddedInSdram = 0xC101;
constexpr std::uint16_t eventCaptureCompleteInSdram = 0xC102;

}  // namespace PtpCodes
