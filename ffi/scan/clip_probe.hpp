// A small copy of one frame, prepared for given settings, that outlives its
// scan: asked later how much of the frame a contrast would clip to white.
#pragma once

#include <memory>

#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/interface.hpp"

namespace corvel_engine::ffi {

struct Scan;

struct ClipProbe {
    static constexpr interface::Object object = interface::Object::ClipProbe;
    image::Image image;  // at most `small_edge` pixels long, prepared
    float scale = 1.0f;  // its width over the scan's width
};

// Shares nothing with the scan: later changes to the scan leave it alone.
std::shared_ptr<ClipProbe> make_clip_probe(Scan& scan, const settings::ConversionSettings& settings);

// The share (0..1) of the copy with a channel at white under `settings`.
float white_share(const ClipProbe& probe, const settings::ConversionSettings& settings);

}  // namespace corvel_engine::ffi
