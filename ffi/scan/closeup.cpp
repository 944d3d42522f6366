/*
 * Cuts a square around each dust spot out of the corrected scan and converts it by itself with the
 * frame's own analysis. The full settings select the corrected image, while a stripped copy of
 * them drives the conversion, so the picture stays unhealed and uncropped. The first failed
 * conversion throws and no pictures are returned.
 */
#include "ffi/scan/closeup.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/convert/chain.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"

namespace corvel_engine::ffi {

namespace {

float number_or_zero(float v) {
    return std::isnan(v) ? 0.0f : v;
}

}  // namespace

settings::ConversionSettings closeup_settings(settings::ConversionSettings settings) {
    settings.spots.clear();
    settings.crop.reset();
    settings.crop_ratio.reset();
    settings.auto_crop = false;
    settings.straighten = 0.0f;
    settings.lens = lens::LensCorrection{};
    settings.vignette = effects::Vignette{};
    return settings;
}

settings::CropRect closeup_rect(const dust::Spot& spot, std::uint32_t width, std::uint32_t height) {
    const float long_edge = static_cast<float>(std::max(width, height));
    // The radius is a fraction of the long edge: 0.01 on a 4000 x 3000 image is 40 pixels.
    // Anything under 2 pixels counts as 2.
    const float r = std::max(number_or_zero(spot.radius) * long_edge, 2.0f);
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    for (const auto& p : spot.points_px(width, height)) {
        const float x = number_or_zero(p.x);
        const float y = number_or_zero(p.y);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Without points the bounds are still inverted infinities; the square then centres on the
    // origin.
    if (!(x0 <= x1)) x0 = x1 = y0 = y1 = 0.0f;
    const float extent = std::max(x1 - x0, y1 - y0);
    // Half the side in pixels. With r = 40, a single point gives max(60, 120, 16) = 120, and a
    // stroke 400 pixels long gives 60 + 200 = 260.
    const float half = std::max({1.5f * r + 0.5f * extent, 3.0f * r, 16.0f});
    const float cx = (x0 + x1) / 2.0f;
    const float cy = (y0 + y1) / 2.0f;
    const float w = static_cast<float>(std::max(width, 1u));
    const float h = static_cast<float>(std::max(height, 1u));
    return settings::CropRect{(cx - half) / w, (cy - half) / h, (cx + half) / w, (cy + half) / h};
}

std::vector<PreviewImage> spot_closeups(Scan& scan, const settings::ConversionSettings& settings,
                                        const analysis::Analysis& analysis, std::span<const dust::Spot> spots,
                                        std::uint32_t size, settings::OutputSpace space) {
    SharedImage image;
    {
        // The corrected state is held only for this block; the leased image keeps the pixels for
        // the loop.
        HeldCorrected held = value_or_throw(corrected_for(scan, settings));
        image = lease_image(*held);
    }
    const settings::ConversionSettings plain = closeup_settings(settings);
    const std::uint32_t edge = std::clamp(size, closeup_min, closeup_max);
    std::vector<PreviewImage> out;
    out.reserve(spots.size());
    for (const dust::Spot& spot : spots) {
        const image::Image cut = image->crop(closeup_rect(spot, image->width, image->height));
        // Measuring the cut instead of passing the frame's analysis would give each close-up its
        // own tones. The scale is 1 because the cut is reduced only after conversion.
        auto converted =
            corvel_engine::convert::convert_at(corvel_engine::convert::prepare(cut, plain), plain, analysis, 1.0f);
        if (!converted) throw ScanFault(converted.error().message);
        const image::Image small = converted->downscale_to(edge);
        // The gamut rule follows the frame's own settings, which the
        // close-up settings keep.
        out.push_back(PreviewImage{small.width, small.height, small.width, small.height,
                                   encode_rgba(small, space, plain), {}});
    }
    return out;
}

}  // namespace corvel_engine::ffi
