/*
 * Turns smart-folder rules into JSON text and back, and builds the fixed built-in folders. Writing
 * appends the text piece by piece; reading parses it to a node tree, then lets a table of field
 * readers fill a default rule, so a key that is absent keeps its default. The reader and the
 * writer share their key names only by spelling, so a change to one needs the same change in the
 * other. A refused field makes read_rule_json return nothing, which rule_from_json turns into the
 * default rule.
 */
#include "ffi/library/smart_rules.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <utility>

#include "engine/json/read_helpers.hpp"
#include "engine/json/reader.hpp"
#include "engine/json/value.hpp"
#include "raw/text.hpp"

namespace corvel_engine::ffi::library {

namespace {

using settings::FilmType;

// A JSON string literal of `text`, made valid UTF-8 first.
void append_text(std::string& out, std::string_view text) {
    if (raw::valid_utf8(text)) {
        json::append_string(out, text);
    } else {
        json::append_string(out, raw::utf8_lossy(text));
    }
}

// An integer literal within i32. "-0" is refused as JSON libraries read it
// as a float, the same as the unsigned readers do.
json::Status read_i32(const json::Node& n, std::int32_t& out) {
    if (!n.is_integer() || n.text == "-0") return json::invalid_type(n, "i32");
    std::int32_t v = 0;
    // from_chars reports a literal beyond i32, such as 3000000000, through ec, and the end check
    // refuses leftover characters. The output is assigned only after both tests, so a refused
    // literal leaves it as it was.
    const auto [end, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
    if (ec != std::errc() || end != n.text.data() + n.text.size()) return json::invalid_value(n, "i32");
    out = v;
    return {};
}

// An array of film type names only: no other form of the enumeration.
json::Status read_film_types(const json::Node& n, std::vector<FilmType>& out) {
    if (n.kind != json::Kind::Array) return json::invalid_type(n, "a sequence of film type names");
    std::vector<FilmType> types;
    types.reserve(n.items.size());
    for (const json::Node& item : n.items) {
        // A non-string item and an unknown name both become nullopt and refuse the whole array.
        // Dropping them instead could leave an empty list, which filters nothing.
        const auto type = item.kind == json::Kind::String ? settings::film_type_from_text(item.text) : std::nullopt;
        if (!type) return json::invalid_value(item, "a film type name");
        types.push_back(*type);
    }
    out = std::move(types);
    return {};
}

SmartRule film_rule(std::vector<FilmType> types) {
    SmartRule rule;
    rule.film_types = std::move(types);
    return rule;
}

SmartFolder builtin(std::string_view key, std::string_view name, SmartRule rule) {
    // The key "bw" gives the id "builtin.bw".
    return SmartFolder{fmt::format("builtin.{}", key), std::string(name), std::move(rule), true};
}

}  // namespace

// A default rule gives
// {"query":"","film_types":[],"min_rating":0,"label":null,"edited":null,"added_within_days":null}.
std::string rule_to_json(const SmartRule& rule) {
    std::string out = "{\"query\":";
    append_text(out, rule.query);
    out += ",\"film_types\":[";
    for (std::size_t i = 0; i < rule.film_types.size(); ++i) {
        if (i > 0) out += ',';
        append_text(out, settings::film_type_text(rule.film_types[i]));
    }
    out += fmt::format("],\"min_rating\":{},\"label\":", rule.min_rating);
    if (rule.label) {
        append_text(out, *rule.label);
    } else {
        out += "null";
    }
    out += ",\"edited\":";
    out += rule.edited ? (*rule.edited ? "true" : "false") : "null";
    out += ",\"added_within_days\":";
    out += rule.added_within_days ? fmt::format("{}", *rule.added_within_days) : std::string("null");
    out += '}';
    return out;
}

std::optional<SmartRule> read_rule_json(std::string_view text) {
    const auto node = json::parse(text);
    if (!node || node->kind != json::Kind::Object) return std::nullopt;
    SmartRule rule;
    // Each entry points into the local rule, and the hand-written readers cast the void pointer
    // back, so the cast must name the member's exact type; the compiler can't check it.
    const std::array fields = {
        json::field("query", rule.query),
        json::Field{
            "film_types", &rule.film_types,
            [](const json::Node& n, void* p) { return read_film_types(n, *static_cast<std::vector<FilmType>*>(p)); }},
        json::Field{"min_rating", &rule.min_rating,
                    [](const json::Node& n, void* p) { return read_i32(n, *static_cast<std::int32_t*>(p)); }},
        json::field("label", rule.label),
        json::field("edited", rule.edited),
        json::field("added_within_days", rule.added_within_days),
    };
    // Some fields may already be filled when a later one is refused, so the whole rule is given
    // up.
    if (!json::read_record(*node, "struct StoredRule", fields)) return std::nullopt;
    return rule;
}

SmartRule rule_from_json(std::string_view text) {
    return read_rule_json(text).value_or(SmartRule{});
}

std::vector<SmartFolder> builtin_smart_folders() {
    SmartRule unedited;
    // A present false selects photos without the edit mark; an empty optional would let edited
    // ones in too.
    unedited.edited = false;
    SmartRule three_stars;
    three_stars.min_rating = 3;
    std::vector<SmartFolder> folders;
    folders.push_back(builtin("color", "Color Negatives", film_rule({FilmType::ColorNegative})));
    folders.push_back(builtin("bw", "Black & White", film_rule({FilmType::BlackAndWhite})));
    // Listed types are alternatives. A positive on black-and-white stock passes this rule and the
    // one above it, since matches() counts it as both.
    folders.push_back(builtin("slides", "Slides & Positives", film_rule({FilmType::Slide, FilmType::Positive})));
    folders.push_back(builtin("unedited", "Not Yet Edited", std::move(unedited)));
    folders.push_back(builtin("three", "3 Stars and Up", std::move(three_stars)));
    return folders;
}

}  // namespace corvel_engine::ffi::library
