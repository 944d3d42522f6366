// The lens step of a conversion: the user's lens sliders turned, for one
// image size, into the coefficients that correct the photograph of the film.
//
// Three faults of the camera lens (and the light behind the film) are
// modelled about the image centre, with r the distance from the centre in
// units of the half-diagonal (0 at the centre, 1 at the corners):
//  - vignetting: the scan darkens towards the corners; each pixel is
//    multiplied by 2^(stops * r^power), `power` keeping it broad (2) or to
//    the corners (6);
//  - distortion: the corrected point at radius r is sampled from the scan at
//    r * (1 - k r^2), which straightens barrel (k > 0) or pincushion (k < 0)
//    bending;
//  - lateral colour fringes: red and blue are sampled at their radius times
//    their own scale against green.
// Every coefficient scales with the image, so one set of sliders corrects a
// reduced proxy and the full scan alike. Vignetting is applied to a copy of
// the scan before anything else; distortion and fringes are resampled by the
// geometry warp together with straightening. The GPU path packs the same
// nine numbers into its geometry uniform.
#pragma once

#include <cstdint>

#include "engine/core/types.hpp"
#include "engine/lens/lens_correction.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::lens {

struct LensOp {
    float center_x = 0.5f;  // optical centre, pixels
    float center_y = 0.5f;
    float inv_half_diagonal = 1.0f;  // distance from the centre * this = r
    float k = 0.0f;                  // distortion, -0.05..0.05
    float scale_r = 1.0f;            // radial scale of red's sampling point, 0.998..1.002
    float scale_g = 1.0f;            // green is the reference
    float scale_b = 1.0f;            // radial scale of blue's sampling point
    float stops = 0.0f;              // vignetting gain at the corners, -1..1 stops
    float power = 2.0f;              // exponent of the radial falloff, 2..6

    // The coefficients for an image of width x height pixels (a size of 0
    // counts as 1); the sliders are clamped to their ranges here.
    static LensOp make(const LensCorrection& lens, std::uint32_t width, std::uint32_t height);

    // Whether the image has to be resampled: distortion, or a channel scale
    // other than 1 (NaN counts as other).
    bool has_geometry() const;

    // Vignetting gain at a point in pixels: 2^(stops * r^power).
    float gain(float x, float y) const;

    // Where a scan point (pixels) lies on the distortion-corrected image: the
    // inverse of the green channel's sampling rule, by eight Newton steps.
    Point from_scan(float x, float y) const;
};

// Multiplies every pixel by the vignetting gain at its centre, in place; the
// image's first pixel stands at (x0, y0) of the scan. Does nothing when
// `stops` is 0.
void apply_vignetting(image::Image& image, const LensOp& op, std::uint32_t x0 = 0, std::uint32_t y0 = 0);

}  // namespace corvel_engine::lens
