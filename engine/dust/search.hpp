// The dust searches: the engine's entry points for finding likely dust on a
// frame.
//
// Each takes the full-size scan (flat-field corrected by the caller), a
// search rectangle in fractions of the scan, the frame's spots (only their
// position and radius are read), a sensitivity slider 0..100 and a limit; it
// reduces the scan to a working copy and returns candidates strongest first.
//
// The film search runs speck detection once, with parameters chosen for the
// film kind at the slider. The rising search runs it with the default
// parameters at slider 50 and, above 50, again at every further step of 5,
// adding what each step finds; so moving the slider up never marks fewer
// specks and moving it down never marks more. None of them fails: degenerate
// input gives an empty list. Each runs on the calling thread and shares no
// state with other searches.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/dust/params.hpp"
#include "engine/dust/specks.hpp"

namespace corvel_engine::image {
struct Image;
}

namespace corvel_engine::dust {

std::vector<DustCandidate> find_dust_with(const DustParams& params, const image::Image& scan, SearchRect rect,
                                          DustLooks looks, bool colour, float sensitivity, std::span<const Spot> spots,
                                          std::size_t limit);

// find_dust_with the default parameters.
std::vector<DustCandidate> find_dust(const image::Image& scan, SearchRect rect, DustLooks looks, bool colour,
                                     float sensitivity, std::span<const Spot> spots, std::size_t limit);

// One detection with the kind's parameters at the slider: dark specks for
// every kind but `Positive` (either polarity), monochrome for
// `BlackAndWhite`. The threshold stays at the kind's base x noise; the
// slider moves only the strength a speck must reach.
std::vector<DustCandidate> find_dust_film(const image::Image& scan, SearchRect rect, FilmKind kind,
                                          std::span<const Spot> spots, float sensitivity, std::size_t limit);

// The search whose results only grow with the slider. A sensitivity that is
// not a number counts as 50.
std::vector<DustCandidate> find_dust_rising(const image::Image& scan, SearchRect rect, DustLooks looks, bool colour,
                                            std::span<const Spot> spots, float sensitivity, std::size_t limit);

}  // namespace corvel_engine::dust
