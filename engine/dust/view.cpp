/*
 * Turns a picture's local contrast into a grey map by measuring noise over the whole picture,
 * deriving a threshold from it and ramping the contrast's magnitude around that threshold.
 */
#include "engine/dust/view.hpp"

#include <cmath>

#include "engine/core/numeric.hpp"
#include "engine/dust/contrast.hpp"
#include "engine/image/image.hpp"

namespace corvel_engine::dust {

image::Image visualize_with(const DustParams& params, const image::Image& picture, float sensitivity) {
    image::Image map(picture.width, picture.height);
    const ContrastImages images = local_contrast(picture, params.contrast_radius);
    // The loop below writes three samples per contrast value, so a differing count would leave
    // pixels unset or run past the map.
    if (images.contrast.size() != map.pixel_count()) return map;

    const float n = noise(params, images.contrast, picture.width, {0, 0, picture.width, picture.height});
    const float s = num::clamp(sensitivity / 100.0f, 0.0f, 1.0f);
    // The floor holds t up when the noise is near 0; span, a divisor below, scales with t.
    const float t = num::fmax((params.threshold_base - s * params.threshold_slope) * n, params.threshold_floor);
    const float low = 0.6f * t, span = 1.2f * t;
    for (std::size_t i = 0; i < images.contrast.size(); ++i) {
        // With t = 0.05, low is 0.03 and span 0.06: a contrast of 0.06 or -0.06 maps to 0.5, and
        // one exactly at t to a third.
        const float v = num::clamp((std::fabs(images.contrast[i]) - low) / span, 0.0f, 1.0f);
        map.data[3 * i] = v;
        map.data[3 * i + 1] = v;
        map.data[3 * i + 2] = v;
    }
    return map;
}

image::Image visualize(const image::Image& picture, float sensitivity) {
    return visualize_with(DustParams{}, picture, sensitivity);
}

}  // namespace corvel_engine::dust
