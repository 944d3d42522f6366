// Changes between settings value trees: the "Other" lines for members outside
// the compared settings, and the labels made from their names.
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/tree.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/history/humanize.hpp"
#include "ffi/history/settings_changes.hpp"
#include "ffi/history/print.hpp"

namespace history = corvel_engine::ffi::history;
using history::SettingsChange;
using nlohmann::json;

namespace {

using Changes = std::vector<SettingsChange>;

json default_tree() {
    return corvel_engine::json::to_tree(corvel_engine::settings::to_json(corvel_engine::settings::default_settings()));
}

// The default tree with `extra` merged in, member by member.
json with(const json& extra) {
    json t = default_tree();
    t.merge_patch(extra);
    return t;
}

TEST(TreeChanges, OtherLinesFollowTheTableInPathOrder) {
    // The before side's paths come first, then the after side's, each in byte
    // order; a name is listed once however many of its leaves changed.
    const json before = with({{"zeta", 1}, {"alpha", {{"x", 1}, {"y", 1}}}, {"exposure", 0.3}});
    const json after = with({{"zeta", 2}, {"alpha", {{"x", 2}, {"y", 2}}}, {"new_thing", true}});
    const Changes expected = {
        {"Tone", "Exposure", "+0.30", "+0.00"},
        {"Other", "Alpha", "", ""},
        {"Other", "Zeta", "", ""},
        {"Other", "New thing", "", ""},
    };
    EXPECT_EQ(history::changes_between(before, after, default_tree()), expected);
}

TEST(TreeChanges, OnlyUncoveredChangedPathsGiveOtherLines) {
    struct Case {
        const char* name;
        json before;
        json after;
        Changes expected;
    };
    const std::vector<Case> cases = {
        {"a new member of a compared block", with({{"lens", {{"new_slider", 2}}}}), default_tree(),
         {{"Other", "Lens", "", ""}}},
        {"a new member beside the compared adjustments",
         with({{"adjustments", {{"film_curve", {1, 2}}}}}), with({{"adjustments", {{"film_curve", {1, 3}}}}}),
         {{"Other", "Adjustments", "", ""}}},
        {"deep inside a compared setting", with({{"adjustments", {{"levels", {{"extra", 1}}}}}}), default_tree(),
         {{"Levels", "Levels", "Edited", "Off"}}},
        {"a name that only begins like a compared one", with({{"cropping", 1}}), default_tree(),
         {{"Other", "Cropping", "", ""}}},
        {"the same unknown value on both sides", with({{"future", {{"a", 1}}}}), with({{"future", {{"a", 1.000001}}}}),
         {}},
        {"an empty object has no leaves", with({{"future", json::object()}}), default_tree(), {}},
        {"null and a missing member are alike", with({{"future", nullptr}}), default_tree(), {}},
        {"a first character upper-cased in full", with({{"\xC3\x9F_rate", 1}}), default_tree(),  // ß
         {{"Other", "SS rate", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(history::changes_between(c.before, c.after, default_tree()), c.expected);
    }
}

TEST(TreeChanges, MissingOrMisshapenValuesReadAsNull) {
    // A side that is not an object: every key leads to null, so each row whose
    // other side is not null is listed, and number rows show zero.
    // The root itself is then a leaf under the empty path, listed as "Other".
    const Changes changes = history::changes_between(json(5), default_tree(), default_tree());
    ASSERT_EQ(changes.size(), 44u);  // 43 rows (the eleven with a null default are alike) and one "Other"
    EXPECT_EQ(changes.front(), (SettingsChange{"Conversion", "Process version", "0", "3"}));
    EXPECT_EQ(changes[changes.size() - 2], (SettingsChange{"Dust", "Dust spots", "None", "None"}));
    EXPECT_EQ(changes.back(), (SettingsChange{"Other", "", "", ""}));

    const json odd = with({{"exposure", "bright"}, {"lens", 5}});
    const Changes expected = {
        {"Tone", "Exposure", "+0.00", "+0.00"},
        {"Lens Corrections", "Lens vignetting", "+0", "+0"},
        {"Lens Corrections", "Vignetting midpoint", "0", "50"},
        {"Lens Corrections", "Distortion", "+0", "+0"},
        {"Lens Corrections", "Red/cyan fringe", "+0", "+0"},
        {"Lens Corrections", "Blue/yellow fringe", "+0", "+0"},
        {"Other", "Lens", "", ""},  // the block itself is no compared setting
    };
    EXPECT_EQ(history::changes_between(odd, default_tree(), default_tree()), expected);
}

TEST(Humanize, MakesLabelsFromNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"auto_levels", "Auto levels"},
        {"", ""},
        {"_lead", " lead"},
        {"x", "X"},
        {"Already", "Already"},
        {"\xC3\xA9lan_vital", "\xC3\x89lan vital"},    // élan -> Élan
        {"\xEF\xAC\x80ine", "FFine"},                  // the ligature ﬀ becomes two letters
        {"\xC5\x89", "\xCA\xBCN"},                     // ŉ -> ʼN
        {"\xD5\xA1" "b", "\xD4\xB1" "b"},            // Armenian ա -> Ա
        {"\xFF_bad", "\xFF bad"},                      // not UTF-8: left as it is
        {"1st_pass", "1st pass"},
    };
    for (const auto& [name, label] : cases) {
        EXPECT_EQ(history::humanize(name), label) << name;
    }
}

}  // namespace
