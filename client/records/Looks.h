// Finishing Looks, develop presets with their groups, and smart folders
// with their rules. `Preset::json` is the preset's own text, carried
// unchanged; a rule is data for the catalogue, which evaluates it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/records/Basics.h"

namespace CorvelCore {

// A Vane Look: four tone curves (x input, y output, display gamma), an
// optional 3 x 3 colour matrix (row-major) and a saturation change.
struct Look {
    std::string id;
    std::string name;
    std::string description;
    std::string creator;
    std::uint32_t formatVersion;
    bool monochrome;
    std::vector<Point> curveRgb;
    std::vector<Point> curveR;
    std::vector<Point> curveG;
    std::vector<Point> curveB;
    std::optional<std::vector<float>> matrix;
    float saturation;

    static constexpr std::string_view wireName = "Look";
    static constexpr auto layout() {
        return std::tuple{&Look::id,       &Look::name,   &Look::description, &Look::creator,
                          &Look::formatVersion, &Look::monochrome, &Look::curveRgb, &Look::curveR,
                          &Look::curveG,   &Look::curveB, &Look::matrix,      &Look::saturation};
    }
};

// The groups of settings a preset can carry, in display order.
enum class PresetGroup : std::uint8_t {
    conversion,
    tone,
    color,
    look,
    levels,
    curves,
    hsl,
    grading,
    sharpening,
    lens,
    effects,
};
constexpr EnumInfo enumInfo(PresetGroup) { return {"PresetGroup", 11}; }

// A develop preset: `groups` says what applying it changes, `json` is the
// whole preset as its file holds it.
struct Preset {
    std::string id;
    std::string name;
    std::vector<PresetGroup> groups;
    std::string json;

    static constexpr std::string_view wireName = "Preset";
    static constexpr auto layout() { return std::tuple{&Preset::id, &Preset::name, &Preset::groups, &Preset::json}; }
};

// What a smart folder or library view shows. An empty or absent field does
// not filter; the set ones must all hold.
struct SmartRule {
    std::string query;
    std::vector<FilmType> filmTypes;
    std::int32_t minRating;
    std::optional<std::string> label;
    std::optional<bool> edited;
    std::optional<std::uint32_t> addedWithinDays;

    static constexpr std::string_view wireName = "SmartRule";
    static constexpr auto layout() {
        return std::tuple{&SmartRule::query, &SmartRule::filmTypes, &SmartRule::minRating,
                          &SmartRule::label, &SmartRule::edited,    &SmartRule::addedWithinDays};
    }
};

struct SmartFolder {
    std::string id;
    std::string name;
    SmartRule rule;
    bool builtin;

    static constexpr std::string_view wireName = "SmartFolder";
    static constexpr auto layout() {
        return std::tuple{&SmartFolder::id, &SmartFolder::name, &SmartFolder::rule, &SmartFolder::builtin};
    }
};

CORVEL_CORE_VALUE(Look);
CORVEL_CORE_VALUE(Preset);
CORVEL_CORE_VALUE(SmartRule);
CORVEL_CORE_VALUE(SmartFolder);

}  // namespace CorvelCore
