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
    // on a light table or at the scan's edge (a fogged one shows none).
    bool base_shown = false;
    // The base lies where only film lies: inside a holder that holds it,
    // inside bare light (a print is opaque), along two opposite sides of a
    // strip whose picture runs off the other two, or along a strip of
    // frames touching across a gap (see `strip`). No print sits there.
    bool film_only = false;
    // No part of the picture is clearer than the base by more than the
    // grain, and some of it is denser by more than the grain: the base is
    // at the clear end of the film's range, as a negative's is (a slide's
    // unexposed rebate is at its dense end).
    bool under_base = false;
    // Little of the picture lies at the base, within the grain: clear film
    // over a fiftieth of it (a dark corner, a black sign) runs on into the
    // rebate as a print's white runs on into its border.
    bool little_at_base = false;
    // Of the film-only places, a holder or bare light round the film, or
    // rebates with a film's own marks (sprocket holes, edge print): two
    // plain bands along opposite sides may be a print's backdrop as well.
    bool held = false;
    // Of those, a holder that holds the film or a film's own marks: a
    // print's clipped white border passes for bare light round film.
    bool in_holder_or_marked = false;
    // Of those, rebates with rows of sprocket holes, bare light through
    // them: no print shows them (nothing on paper is brighter than its
    // white), wherever the frame lies between its rebates. Edge print is
    // a weaker sign: a print's picture along its border may pass for it.
    bool holed = false;
    // Of the film-only places, a strip's two rebates along opposite sides
    // (one of them may be fogged),
    // their inner edges straight along the whole side and each narrow
    // beside the picture, which runs off the other two sides: its base
    // shows as surely as in a holder, as no print's border leaves two of
    // its sides bare (a print's backdrop down two sides is wide); or such
    // rebates with a gap between touching frames across them, whatever
    // base the film's other end shows.
    bool strip = false;
    // Clear film lies apart from the rest of the picture: some of the
    // picture lies at the base (a negative's clear film, its deepest
    // shadows), the rest clearly under it by fog and flare, with nothing
    // between, where a print's highlights run on up to its white. The clear
    // film lies inside the picture, along none of its sides, where a
    // print's white would run on into its border.
    bool clear_film_apart = false;
    // Film base at the clear end of the film's range, wherever it shows
    // (at the scan's edge as well): a negative's, or a print's paper white.
    bool base_at_clear_end() const { return base_shown && under_base; }
    // Negative film by its evidence alone.
    bool negative() const { return film_only && under_base; }
    // So negative that the guess is sure.
    bool sure() const { return negative() && held && little_at_base && alike; }
    // The rebates along opposite sides are alike, within a factor of two:
    // a film's two rebates along its length are, and its frame's two ends
    // are cut alike by a holder's window. A print's white sky or backdrop
    // running on into its border widens one side's alone.
    bool alike = false;
};

FilmSigns film_signs(const ScanReading& reading);

}  // namespace corvel_engine::analysis::reading
