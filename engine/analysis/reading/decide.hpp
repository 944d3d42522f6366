// The one decision on where the film's frame lies, from the evidence: the
// frame is cut only where a piece of evidence with support says so.
//
//   bare light            never film: the frame lies inside it
//   a holder that holds   the frame lies inside it (it bounds the film on
//                         two opposite sides, or shows base along its inner
//                         edge); one that holds nothing is picture
//   a bar                 the frame is the piece holding the scan's centre
//   rows of holes         the frame lies past them, the base between them
//                         and the picture inside it
//   a gap                 the frame ends on it, the next frame's sliver past
//                         it left out
//   anything else         stays in: a border left is cropped by hand in a
//                         second, a cut picture is seldom noticed
#pragma once

#include "engine/analysis/reading/evidence.hpp"

namespace corvel_engine::analysis::reading {

// The frame, in lines of the reading's grid.
Extent decide(const Evidence& evidence, std::size_t nx, std::size_t ny);

}  // namespace corvel_engine::analysis::reading
