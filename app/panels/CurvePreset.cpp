/*
 * Holds the fixed table of starting curves and recognises a point list as one of them by comparing
 * it position by position. The table order decides which preset wins.
 */
#include "app/panels/CurvePreset.h"

#include <cmath>

using namespace Qt::StringLiterals;
using CorvelCore::Point;

namespace {

// How far a point may lie from a preset's and still count as it.
constexpr float closeEnough = 0.002F;

// Each coordinate is tested on its own: 0.251 counts as 0.25, while 0.253 does not.
bool near(const Point& a, const Point& b) {
    return std::fabs(a.x - b.x) < closeEnough && std::fabs(a.y - b.y) < closeEnough;
}

}  // namespace

const std::vector<CurvePreset>& CurvePreset::all() {
    static const std::vector<CurvePreset> presets{
        {u"Linear"_s, {}},
        {u"Less Contrast"_s, {{0.25F, 0.30F}, {0.75F, 0.70F}}},
        {u"Medium Contrast"_s, {{0.25F, 0.22F}, {0.75F, 0.78F}}},
        {u"More Contrast"_s, {{0.25F, 0.19F}, {0.75F, 0.81F}}},
        {u"Strong Contrast"_s, {{0.22F, 0.14F}, {0.5F, 0.5F}, {0.78F, 0.87F}}},
        {u"Faded"_s, {{0.0F, 0.07F}, {0.25F, 0.27F}, {0.75F, 0.76F}, {1.0F, 0.97F}}},
    };
    return presets;
}

std::optional<CurvePreset> CurvePreset::matching(const std::vector<Point>& points) {
    for (const CurvePreset& preset : all()) {
        // Equal lengths make the indexing below valid.
        if (preset.points.size() != points.size())
            continue;
        // Two empty lists skip the loop and stay equal, which is how "Linear" is found; a straight
        // line given as (0, 0) and (1, 1) matches no preset.
        bool same = true;
        for (std::size_t i = 0; i < points.size() && same; ++i)
            same = near(preset.points[i], points[i]);
        if (same)
            return preset;
    }
    return std::nullopt;
}
