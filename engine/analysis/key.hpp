// The analysis key: the text of exactly those settings an analysis depends on.
//
// A frame's analysis is kept with the key it was made for and measured again
// only when the key of its current settings differs, so moving a tone slider,
// cropping or choosing a Look never re-measures, while changing the film
// type, base, balance, margin, percentiles, neutral pick, roll locks, stock,
// density matrix, scan profile, flat field or lens vignetting does.
#pragma once

#include <string>

#include "engine/settings/settings.hpp"

namespace corvel_engine::analysis {

// Compact JSON with members in byte order of their names, floats widened to
// f64 and written with the shortest f64 digits (0.06 -> 0.05999999865889549).
std::string analysis_key(const settings::ConversionSettings& s);

}  // namespace corvel_engine::analysis
