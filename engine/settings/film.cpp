/*
 * Turns film types, balance modes and film-base choices into JSON and back. The text tables tie
 * names to enumerators by position alone: writers index a table with the enumerator's value,
 * readers cast the index they found back to the enum. A film base is written as an object tagged
 * by `mode`, but reads from that object or from an array that starts with the mode. Either way the
 * mode is settled first, since it decides which values must follow. The output is assigned last,
 * so a failed read leaves it unchanged.
 */
#include "engine/settings/film.hpp"

#include <array>

namespace corvel_engine::settings {

namespace {

// Keep the entries in the enumerators' order: "slide" stands at 2 because `FilmType::Slide` is 2.
// Reordering one side alone would give stored text another meaning.
constexpr std::array<std::string_view, 4> film_texts = {"color_negative", "black_and_white", "slide",
                                                        "positive"};
constexpr std::array<std::string_view, 2> balance_texts = {"film_border", "auto_levels"};
// The positions are the mode numbers the readers below branch on: 0 auto, 1 rect, 2 values.
constexpr std::array<std::string_view, 3> base_modes = {"auto", "rect", "values"};

}  // namespace

// The value must be a declared enumerator, as it indexes the table unchecked.
std::string_view film_type_text(FilmType t) { return film_texts[static_cast<std::size_t>(t)]; }

// The match is exact, case included: "slide" gives `Slide`, while "Slide" gives nothing.
std::optional<FilmType> film_type_from_text(std::string_view text) {
    for (std::size_t i = 0; i < film_texts.size(); ++i) {
        if (film_texts[i] == text) return static_cast<FilmType>(i);
    }
    return std::nullopt;
}

std::string_view balance_mode_text(BalanceMode m) { return balance_texts[static_cast<std::size_t>(m)]; }

json::Value to_json(FilmType t) { return json::Value::text(film_type_text(t)); }

json::Value to_json(BalanceMode m) { return json::Value::text(balance_mode_text(m)); }

json::Value to_json(const BaseSetting& b) {
    json::ObjectBuilder o;
    if (const auto* r = std::get_if<BaseSetting::Rect>(&b.mode)) {
        o.add("mode", json::Value::text("rect"))
            .add("x", json::Value::f32(r->x))
            .add("y", json::Value::f32(r->y))
            .add("w", json::Value::f32(r->w))
            .add("h", json::Value::f32(r->h));
    } else if (const auto* v = std::get_if<BaseSetting::Values>(&b.mode)) {
        o.add("mode", json::Value::text("values")).add("rgb", json::rgb(v->rgb));
    } else {
        o.add("mode", json::Value::text("auto"));
    }
    return o.done();
}

json::Status read_json(const json::Node& n, FilmType& out) {
    std::size_t i = 0;
    if (auto s = json::read_enum(n, "FilmType", film_texts, i); !s) return s;
    out = static_cast<FilmType>(i);
    return {};
}

json::Status read_json(const json::Node& n, BalanceMode& out) {
    std::size_t i = 0;
    if (auto s = json::read_enum(n, "BalanceMode", balance_texts, i); !s) return s;
    out = static_cast<BalanceMode>(i);
    return {};
}

namespace {

// The value of `mode` (or the first element of the array form).
json::Status read_base_mode(const json::Node& n, std::size_t& mode) {
    if (n.kind != json::Kind::String) return json::invalid_type(n, "variant identifier");
    for (std::size_t i = 0; i < base_modes.size(); ++i) {
        if (base_modes[i] == n.text) {
            mode = i;
            return {};
        }
    }
    // The whole table goes along, so the error can name the accepted modes.
    return json::unknown_variant(n, n.text, base_modes);
}

// Only the arguments of the chosen mode are used, so callers fill the others with zeros or an
// empty colour.
BaseSetting from_parts(std::size_t mode, float x, float y, float w, float h, Rgb rgb) {
    switch (mode) {
        case 1: return {BaseSetting::Rect{x, y, w, h}};
        case 2: return {BaseSetting::Values{rgb}};
        default: return {BaseSetting::Auto{}};
    }
}

// The array form is positional: ["rect", 0.1, 0.2, 0.5, 0.6] gives x 0.1, y 0.2, w 0.5 and h 0.6,
// and "values" is followed by one colour element.
json::Status read_base_array(const json::Node& n, BaseSetting& out) {
    if (n.items.empty()) return json::missing_field(n, "mode");
    std::size_t mode = 0;
    if (auto s = read_base_mode(n.items[0], mode); !s) return s;
    // The mode is not counted, so ["rect", 0.1, 0.2] is reported with length 2, not 3.
    const std::size_t rest = n.items.size() - 1;
    if (mode == 0) {
        if (rest != 0) return json::invalid_length(n, rest, "0 elements in sequence");
        out = {BaseSetting::Auto{}};
        return {};
    }
    if (mode == 1) {
        if (rest < 4) return json::invalid_length(n, rest, "struct variant BaseSetting::Rect with 4 elements");
        if (rest > 4) return json::invalid_length(n, rest, "4 elements in sequence");
        float v[4];
        for (std::size_t i = 0; i < 4; ++i) {
            if (auto s = json::read_json(n.items[i + 1], v[i]); !s) return s;
        }
        out = from_parts(1, v[0], v[1], v[2], v[3], {});
        return {};
    }
    if (rest < 1) return json::invalid_length(n, rest, "struct variant BaseSetting::Values with 1 element");
    if (rest > 1) return json::invalid_length(n, rest, "1 element in sequence");
    Rgb rgb;
    if (auto s = json::read_json(n.items[1], rgb); !s) return s;
    out = from_parts(2, 0, 0, 0, 0, rgb);
    return {};
}

}  // namespace

json::Status read_json(const json::Node& n, BaseSetting& out) {
    if (n.kind == json::Kind::Array) return read_base_array(n, out);
    if (n.kind != json::Kind::Object) return json::invalid_type(n, "internally tagged enum BaseSetting");

    // Find the tag wherever it stands; the other members are read once it is known.
    const json::Node* tag = nullptr;
    // The loop runs on after the first hit so that a second `mode` is caught as a duplicate
    // instead of being ignored. `keys[m]` names `items[m]`.
    for (std::size_t m = 0; m < n.keys.size(); ++m) {
        if (n.keys[m] != "mode") continue;
        if (tag) return json::duplicate_field(n.items[m], "mode");
        tag = &n.items[m];
    }
    if (!tag) return json::missing_field(n, "mode");
    std::size_t mode = 0;
    if (auto s = read_base_mode(*tag, mode); !s) return s;

    // Other members beside an "auto" tag are not looked at, whereas the array form refuses extra
    // elements.
    if (mode == 0) {
        out = {BaseSetting::Auto{}};
        return {};
    }
    // The body is the object without its tag.
    json::Node body;
    body.kind = json::Kind::Object;
    body.at = n.at;
    // Keys and items are pushed in pairs to keep their indices matched. Repeated members are
    // copied too, so the record reader still sees them.
    for (std::size_t m = 0; m < n.keys.size(); ++m) {
        if (n.keys[m] == "mode") continue;
        body.keys.push_back(n.keys[m]);
        body.items.push_back(n.items[m]);
    }
    if (mode == 1) {
        BaseSetting::Rect r;
        // All four are required, so the zeros `Rect` starts with never stand in for a missing
        // member.
        if (auto s = json::read_record(body, "struct variant BaseSetting::Rect",
                                       {json::required("x", r.x), json::required("y", r.y),
                                        json::required("w", r.w), json::required("h", r.h)});
            !s)
            return s;
        out = {r};
        return {};
    }
    BaseSetting::Values v;
    if (auto s = json::read_record(body, "struct variant BaseSetting::Values", {json::required("rgb", v.rgb)}); !s)
        return s;
    out = {v};
    return {};
}

std::string film_types_to_json(const std::vector<FilmType>& types) {
    json::Elements a;
    for (const FilmType t : types) a.push_back(to_json(t));
    return json::to_compact(json::Value::array(std::move(a)));
}

// The reason for a failure is dropped here; the caller learns only that no list could be read.
std::optional<std::vector<FilmType>> film_types_from_json(std::string_view text) {
    auto r = json::read_document<std::vector<FilmType>>(text);
    if (!r) return std::nullopt;
    return std::move(*r);
}

}  // namespace corvel_engine::settings
