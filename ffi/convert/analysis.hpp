// Conversions between the bridge's analysis records and the engine's.
//
// Engine to bridge drops nothing. Bridge to engine reshapes the two lists of
// fixed length in the engine: a density matrix of any count but 9 becomes the
// identity, and slope sums whose per-channel lists do not hold exactly 3
// values are dropped. Neither direction can fail.
#pragma once

#include <vector>

#include "engine/analysis/analysis.hpp"
#include "engine/dust/specks.hpp"
#include "ffi/records/analysis.hpp"

namespace corvel_engine::ffi::convert {

analysis::Analysis to_engine(const Analysis& a);
Analysis to_bridge(const analysis::Analysis& a);
std::vector<analysis::Analysis> to_engine(const std::vector<Analysis>& list);

DustCandidate to_bridge(const dust::DustCandidate& c);

}  // namespace corvel_engine::ffi::convert
