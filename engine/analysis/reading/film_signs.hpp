// What the evidence of a scan's layout says of its film, before any of its
// picture's tones are weighed: whether the scan shows film base, whether
// the base lies where only film lies (a holder, a light table, a strip's
// two rebates), and whether the picture lies at or under the base, as a
// negative's does.
#pragma once

#include "engine/analysis/reading/reading.hpp"

namespace corvel_engine::analysis::reading {

struct FilmSigns {
    // Film base shows: a rebate along some side of the film, in a holder,
    // on a light table or at the scan's edge.
    bool base_shown = false;
    // The base lies where only film lies: inside a holder that holds it,
    // inside bare light (a print is opaque), or along two opposite sides of
    // a strip whose picture runs off the other two. No print sits there.
    bool film_only = false;
    // No part of the picture is clearer than the base by more than the
    // grain, and some of it is denser by more than the grain: the base is
    // at the clear end of the film's range, as a negative's is (a slide's
    // unexposed rebate is at its dense end).
    bool under_base = false;
    // Negative film by its evidence alone.
    bool negative() const { return film_only && under_base; }
};

FilmSigns film_signs(const ScanReading& reading);

}  // namespace corvel_engine::analysis::reading
