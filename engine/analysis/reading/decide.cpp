/*
 * Starts from the film's extent and narrows it with bars, holes and gaps in turn. Each cut goes
 * through max or min, so a side only moves inward and the tightest evidence wins, whatever the
 * order.
 */
#include "engine/analysis/reading/decide.hpp"

#include <algorithm>

namespace corvel_engine::analysis::reading {

Extent decide(const Evidence& e, std::size_t nx, std::size_t ny) {
    Extent frame = e.film;
    // Bars: the piece holding the centre.
    for (const Bar& b : e.bars) {
        const std::size_t centre = (b.columns ? nx : ny) / 2;
        if (b.lines.end <= centre) {
            std::size_t& edge = b.columns ? frame.x0 : frame.y0;
            edge = std::max(edge, b.lines.end);
        } else if (b.lines.start > centre) {
            std::size_t& edge = b.columns ? frame.x1 : frame.y1;
            edge = std::min(edge, b.lines.start);
        }
    }
    // Holes: the frame starts one line past the innermost row.
    for (const HoleRows& h : e.holes) {
        switch (h.side) {
            case Side::Left:
                frame.x0 = std::max(frame.x0, h.lines.end + 1);
                break;
            case Side::Right:
                // Unsigned: a row starting at 0 would wrap without the test.
                frame.x1 = std::min(frame.x1, h.lines.start > 0 ? h.lines.start - 1 : 0);
                break;
            case Side::Top:
                frame.y0 = std::max(frame.y0, h.lines.end + 1);
                break;
            case Side::Bottom:
                frame.y1 = std::min(frame.y1, h.lines.start > 0 ? h.lines.start - 1 : 0);
                break;
        }
    }
    // Gaps: the frame ends on the gap, keeping it as its rebate.
    for (const Gap& g : e.gaps) {
        switch (g.toward) {
            case Side::Left:
                frame.x0 = std::max(frame.x0, g.lines.start);
                break;
            case Side::Right:
                frame.x1 = std::min(frame.x1, g.lines.end);
                break;
            case Side::Top:
                frame.y0 = std::max(frame.y0, g.lines.start);
                break;
            case Side::Bottom:
                frame.y1 = std::min(frame.y1, g.lines.end);
                break;
        }
    }
    // Cuts from opposite sides can cross; then all are dropped, bars included.
    if (frame.empty()) return e.film;
    return frame;
}

}  // namespace corvel_engine::analysis::reading
