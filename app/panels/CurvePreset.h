// The starting curves the Curves panel offers for the RGB curve, and which
// of them a curve is.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "client/records/Settings.h"

struct CurvePreset {
    QString name;
    std::vector<CorvelCore::Point> points;

    // "Linear", "Less Contrast", "Medium Contrast", "More Contrast", "Strong
    // Contrast" and "Faded", in this order.
    static const std::vector<CurvePreset>& all();
    // The first preset with as many points as `points`, each within 0.002
    // (strictly) in x and in y of the point at the same position; none when
    // no preset is that close. The empty list is "Linear".
    static std::optional<CurvePreset> matching(const std::vector<CorvelCore::Point>& points);
};
