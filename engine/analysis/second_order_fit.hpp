// The curve of the second order through a run of points by least squares,
// as the lamp's fall along a rebate is read in the frame search and in the
// picture search.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace corvel_engine::analysis {

// y = a + b t + c t^2.
struct SecondOrder {
    double a = 0.0, b = 0.0, c = 0.0;
};

// The curve through the `n` points `point(k)` (each a pair of t and y, k in
// order) by least squares: the normal equations over 1, t and t^2, solved
// by Cramer's rule. None where the size of their determinant is not over
// `least_determinant` (too few distinct places).
template <typename Point>
std::optional<SecondOrder> fit_second_order(std::size_t n, const Point& point, double least_determinant) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, l0 = 0.0, l1 = 0.0, l2 = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::pair<double, double> p = point(k);
        const double t = p.first, tt = t * t, y = p.second;
        s0 += 1.0;
        s1 += t;
        s2 += tt;
        s3 += tt * t;
        s4 += tt * tt;
        l0 += y;
        l1 += t * y;
        l2 += tt * y;
    }
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double k) {
        return a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    };
    const double det = det3(s0, s1, s2, s1, s2, s3, s2, s3, s4);
    if (!(std::fabs(det) > least_determinant)) return std::nullopt;
    return SecondOrder{det3(l0, s1, s2, l1, s2, s3, l2, s3, s4) / det, det3(s0, l0, s2, s1, l1, s3, s2, l2, s4) / det,
                       det3(s0, s1, l0, s1, s2, l1, s2, s3, l2) / det};
}

}  // namespace corvel_engine::analysis
