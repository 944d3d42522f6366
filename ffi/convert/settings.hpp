// Conversions between the bridge's settings records and the engine's own
// settings types. Nearly everything is copied unchanged; the shapes that
// differ are reshaped here:
//   - a matrix is a sequence of 9 values row-major on the bridge and a 3 x 3
//     matrix in the engine; any other count converts to no matrix;
//   - HSL bands are a sequence of any length on the bridge and exactly eight
//     values in the engine: missing bands are 0, extra bands are dropped;
//   - a spot's outline whose bits do not match its width x height converts to
//     no outline, so the engine never reads a mask that does not fit.
// No value is clamped or checked against its range. A conversion cannot fail.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/adjust/adjustments.hpp"
#include "engine/core/types.hpp"
#include "engine/dust/spot.hpp"
#include "engine/looks/look.hpp"
#include "engine/presets/preset.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi::convert {

// 9 values row-major → the matrix; nothing for any other count.
std::optional<Mat3f> mat3(std::span<const float> values);
std::vector<float> flat3(const Mat3f& m);
// The first eight values, 0 for those missing.
std::array<float, 8> eight(std::span<const float> values);
std::vector<corvel_engine::Point> pairs(std::span<const Point> points);
std::vector<Point> points(std::span<const corvel_engine::Point> pairs);

// Whether a mask's bits are exactly the hex text of width x height cells.
bool mask_fits(const SpotMask& mask);

settings::FilmType to_engine(FilmType t);
FilmType to_bridge(settings::FilmType t);
presets::PresetGroup to_engine(PresetGroup g);
// Nothing for the engine's unknown group.
std::optional<PresetGroup> to_bridge(presets::PresetGroup g);

dust::Spot to_engine(const Spot& s);
Spot to_bridge(const dust::Spot& s);
dust::SpotMask to_engine(const SpotMask& m);
SpotMask to_bridge(const dust::SpotMask& m);
looks::Look to_engine(const Look& look);
Look to_bridge(const looks::Look& look);
adjust::Adjustments to_engine(const Adjustments& a);
Adjustments to_bridge(const adjust::Adjustments& a);
settings::ConversionSettings to_engine(const ConversionSettings& s);
ConversionSettings to_bridge(const settings::ConversionSettings& s);

}  // namespace corvel_engine::ffi::convert
