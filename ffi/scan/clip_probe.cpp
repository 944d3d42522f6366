/*
 * Takes a small prepared copy of a frame once, then measures the white share on that copy, without
 * going back to the scan.
 */
#include "ffi/scan/clip_probe.hpp"

#include <utility>

#include "engine/analysis/auto_tone.hpp"
#include "ffi/scan/methods.hpp"
#include "ffi/scan/scan.hpp"

namespace corvel_engine::ffi {

std::shared_ptr<ClipProbe> make_clip_probe(Scan& scan, const settings::ConversionSettings& settings) {
    SmallCopy copy = small_copy(scan, settings);
    return std::make_shared<ClipProbe>(ClipProbe{std::move(copy.image), copy.scale});
}

// The preparation made at creation stays: another film type or process version here does not redo
// it.
float white_share(const ClipProbe& probe, const settings::ConversionSettings& settings) {
    auto share = auto_tone::white_share(probe.image, settings, probe.scale);
    if (!share) throw ScanFault(share.error().message);
    return *share;
}

}  // namespace corvel_engine::ffi
