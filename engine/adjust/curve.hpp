// Tone curves through control points.
//
// A curve is drawn through a list of (x, y) control points on the 0..1 scale
// of display gamma, as a monotone cubic Hermite spline (Fritsch-Carlson): the
// tangents are limited so that points rising (or falling) from one to the
// next give a curve that does not overshoot between them. The Look's tables
// and the level-and-curve tables are sampled from curves; the curve editors
// draw them with `sample_curve`.
//
// The points are taken as the user left them, in any order and any range, so
// building a curve first prepares them:
//   1. a point whose x or y is not a number is dropped (it cannot be placed);
//   2. x and y are held within 0..1;
//   3. the points are sorted by x (stable, total order of floats);
//   4. a point closer than 0.0001 in x to the last point kept is dropped, so
//      the first of a close group wins;
//   5. (0, 0) is put in front when the first x is above 0 and (1, 1) added
//      when the last x is below 1, which makes an empty list the straight line.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/types.hpp"

namespace corvel_engine::adjust {

class Curve {
public:
    // The curve through `points`; always at least two knots.
    static Curve from_points(std::span<const Point> points);

    // The curve's value at x (held within 0..1); the value itself is not limited.
    float eval(float x) const;

    // Knot inputs (strictly ascending), outputs and tangents, all of one length.
    std::span<const float> xs() const { return xs_; }
    std::span<const float> ys() const { return ys_; }
    std::span<const float> ms() const { return ms_; }

private:
    Curve() = default;
    std::vector<float> xs_, ys_, ms_;
};

// Steps 1-4 above: the points a curve is built through, before its end knots.
std::vector<Point> prepare_points(std::span<const Point> points);

// `count` values of the curve through `points`, at x = i / max(count - 1, 1).
std::vector<float> sample_curve(std::span<const Point> points, std::size_t count);

}  // namespace corvel_engine::adjust
