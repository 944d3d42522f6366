// The density matrix of a camera under a light.
//
// A camera photographing a colour negative does not see the three dye layers
// the way a narrowband densitometer does: each camera channel picks up some
// density of the other two dyes. From the camera's colour matrix, the
// spectrum of the light and the dyes of generic C-41 film, this computes the
// 3 x 3 matrix that maps the densities the camera measures to those narrowband
// red, green and blue filters would measure. Its rows sum to 1, so a neutral
// grey stays neutral: the matrix only moves density between channels.
#pragma once

#include <array>

#include "engine/core/types.hpp"
#include "engine/spectral/light.hpp"

namespace corvel_engine::spectral {

// `camera` maps camera RGB to linear Rec. 2020. The identity when the fit is
// unusable; never fails.
Mat3f density_matrix(const Mat3f& camera, Light light);

// Relative spectral power of the light at wavelength `nm`.
float light_power(Light light, float nm);

// The 32-bit product a * b.
Mat3f mul(const Mat3f& a, const Mat3f& b);

}  // namespace corvel_engine::spectral
