// What a roll's frames share, worked out from their analyses for the roll
// locks, and what a roll's name tells: its film stock and the caption of its
// exported frames. The frames are passed to the engine as they come: which of
// them count, and how, is the engine's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ffi/records/analysis.hpp"

namespace corvel_engine::ffi::functions {

// The roll's film base; none for no analyses.
std::optional<Rgb> roll_base(const std::vector<Analysis>& analyses);
// The roll's density range; none when no frame has a range above 0.
std::optional<float> roll_range(const std::vector<Analysis>& analyses);
// The roll's dye-layer slopes, scaled to a mean of 1; none for no analyses.
std::optional<Rgb> roll_slopes(const std::vector<Analysis>& analyses);

// The display name and film type of the film stock a folder or file name names.
std::optional<std::string> film_stock_name(std::string_view name);
std::optional<FilmType> film_stock_type(std::string_view name);

// The caption written into an exported frame.
std::string export_description(std::string_view roll, std::optional<std::uint32_t> frame);

}  // namespace corvel_engine::ffi::functions
