// The ICC profiles embedded in exported files: one per output space, and the
// linear working space (Rec. 2020 primaries, gamma-1 curves, no CICP tag)
// for linear fixtures. The profiles themselves are the scan reader's
// built-in ones, so a file means exactly what output encoding wrote.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "engine/settings/film.hpp"
#include "export/error.hpp"

namespace corvel_engine::export_ {

// True for the four output spaces the engine encodes.
bool known_space(settings::OutputSpace space);

// The profile of `space` as ICC bytes; an Icc error when the profile cannot
// be serialised or `space` is none of the four (never a silent sRGB).
std::expected<std::vector<std::uint8_t>, Error> icc_profile(settings::OutputSpace space);

// The linear working-space profile as ICC bytes.
std::expected<std::vector<std::uint8_t>, Error> linear_working_icc();

}  // namespace corvel_engine::export_
