/*
 * Pins the text that `analysis_key` makes of conversion settings. One test compares the whole
 * string for the defaults; the other changes single fields that must give that same string again,
 * then sets several that must show up in the key with their new values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/analysis/key.hpp"

namespace an = corvel_engine::analysis;
namespace st = corvel_engine::settings;

namespace {

TEST(AnalysisKey, DefaultSettings) {
    // The match is exact: names stay in alphabetical order, unset values are written as null, and
    // floats appear widened to double, so 0.1f reads 0.10000000149011612.
    EXPECT_EQ(an::analysis_key(st::default_settings()),
              R"({"auto_color":null,"auto_exposure":null,"balance":"film_border","base":{"mode":"auto"},"black":0.10000000149011612,"density_matrix":null,"film":"color_negative","flat_field":null,"margin":0.05999999865889549,"neutral":null,"process":3,"profile":{"dyes":"generic_c41","enabled":false,"light":"white_led"},"roll_range":null,"slopes":null,"stock":null,"vignetting":0.0,"vignetting_midpoint":50.0,"white":99.9000015258789})");
}

TEST(AnalysisKey, OnlyWhatTheAnalysisReadsChangesIt) {
    const std::string base = an::analysis_key(st::default_settings());
    const std::function<void(st::ConversionSettings&)> unchanged[] = {
        [](auto& s) { s.exposure = 1.0f; },
        [](auto& s) { s.contrast = 20.0f; },
        [](auto& s) { s.crop = st::CropRect{0.1f, 0.1f, 0.9f, 0.9f}; },
        [](auto& s) { s.look = corvel_engine::looks::Look{}; },
        [](auto& s) { s.spots.push_back({}); },
        [](auto& s) { s.sharpening.amount = 50.0f; },
        [](auto& s) { s.orientation.quarter_turns = 1; },
        [](auto& s) { s.lens.distortion = 10.0f; },
    };
    for (const auto& change : unchanged) {
        // Fresh defaults for each change, so that a failure belongs to one field alone.
        auto s = st::default_settings();
        change(s);
        EXPECT_EQ(an::analysis_key(s), base);
    }
    auto s = st::default_settings();
    s.lens.vignetting = 10.0f;
    // Zero is a set value: the key must say 0.0 here, where the defaults give null.
    s.auto_exposure = 0.0f;
    s.process_version = 2;
    s.film_stock = "Portra \"400\"";
    s.base = {st::BaseSetting::Rect{0.1f, 0.2f, 0.3f, 0.4f}};
    const std::string key = an::analysis_key(s);
    EXPECT_NE(key.find(R"("vignetting":10.0,)"), std::string::npos);
    EXPECT_NE(key.find(R"("auto_exposure":0.0,)"), std::string::npos);
    EXPECT_NE(key.find(R"("process":2,)"), std::string::npos);
    EXPECT_NE(key.find(R"("stock":"Portra \"400\"")"), std::string::npos);
    // The rectangle's 0.1, 0.2, 0.3, 0.4 are x, y, w, h; sorting by name puts h first.
    EXPECT_NE(key.find(R"("base":{"h":0.4000000059604645,"mode":"rect","w":0.30000001192092896,"x":0.10000000149011612,"y":0.20000000298023224})"),
              std::string::npos)
        << key;
}

}  // namespace
