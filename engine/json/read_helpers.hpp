// Typed reading of parsed JSON into records.
//
// Every record type T offers `json::Status read_json(const json::Node&, T&)`
// in its own namespace (found by argument-dependent lookup) and
// `json::Value to_json(const T&)` for writing. The helpers here read the
// shared value shapes and the generic record forms:
//   - a record is an object (members in any order, keys matched exactly,
//     unknown keys skipped, a repeated field refused, missing fields keep
//     the value already in the record unless required) or an array of its
//     field values in declaration order;
//   - floats take any JSON number, rounded once to the nearest f32; a
//     number too large for an f32 is refused so that nothing unreadable can
//     be stored;
//   - unsigned integers take integer literals only, within the type's range.
// Error messages name what was expected, in the manner "invalid type:
// string \"2\", expected f32".
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.hpp"
#include "engine/json/reader.hpp"

namespace corvel_engine::json {

using Status = std::expected<void, Error>;

// --- errors -----------------------------------------------------------------
// How a node is named in messages: "null", "boolean `true`", "integer `3`",
// "floating point `3.0`", "string \"x\"", "sequence", "map".
std::string describe(const Node& n);
std::unexpected<Error> invalid_type(const Node& n, std::string_view expected);
std::unexpected<Error> invalid_value(const Node& n, std::string_view expected);
std::unexpected<Error> invalid_length(const Node& n, std::size_t length, std::string_view expected);
std::unexpected<Error> missing_field(const Node& n, std::string_view field);
std::unexpected<Error> duplicate_field(const Node& n, std::string_view field);
std::unexpected<Error> unknown_variant(const Node& n, std::string_view got,
                                       std::span<const std::string_view> expected);

// --- scalars ------------------------------------------------------------------
Status read_json(const Node& n, float& out);
Status read_json(const Node& n, double& out);
Status read_json(const Node& n, bool& out);
Status read_json(const Node& n, std::string& out);
Status read_json(const Node& n, std::uint8_t& out);
Status read_json(const Node& n, std::uint16_t& out);
Status read_json(const Node& n, std::uint32_t& out);

// Exactly two / three numbers; three rows of exactly three numbers.
Status read_json(const Node& n, Point& out);
Status read_json(const Node& n, Rgb& out);
Status read_json(const Node& n, Mat3f& out);
// Exactly N numbers ("an array of length N").
Status read_floats(const Node& n, std::span<float> out);
template <std::size_t N>
Status read_json(const Node& n, std::array<float, N>& out) {
    return read_floats(n, out);
}
// Exactly three f64 numbers.
Status read_json(const Node& n, std::array<double, 3>& out);

// A string naming one of `texts` (exactly), or an object whose only member is
// such a text with the value null. Gives the index of the text.
Status read_enum(const Node& n, std::string_view enum_name, std::span<const std::string_view> texts,
                 std::size_t& index);

// null means absent; anything else is read as T.
template <class T>
Status read_json(const Node& n, std::optional<T>& out) {
    if (n.is_null()) {
        out.reset();
        return {};
    }
    T v{};
    if (auto s = read_json(n, v); !s) return s;
    out = std::move(v);
    return {};
}

// A JSON array ("a sequence") of any length.
template <class T>
Status read_json(const Node& n, std::vector<T>& out) {
    if (n.kind != Kind::Array) return invalid_type(n, "a sequence");
    std::vector<T> items;
    items.reserve(n.items.size());
    for (const Node& item : n.items) {
        T v{};
        if (auto s = read_json(item, v); !s) return s;
        items.push_back(std::move(v));
    }
    out = std::move(items);
    return {};
}

// --- records ------------------------------------------------------------------
// One field of a record: its key and where to read its value into.
struct Field {
    std::string_view name;
    void* target;
    Status (*read)(const Node&, void*);
    bool required = false;
};

template <class T>
Field field(std::string_view name, T& target) {
    return {name, &target, [](const Node& n, void* p) { return read_json(n, *static_cast<T*>(p)); },
            false};
}
template <class T>
Field required(std::string_view name, T& target) {
    Field f = field(name, target);
    f.required = true;
    return f;
}

// Reads a record given as an object or as an array of its fields in order.
// `name` is the record's type name used in messages ("struct Levels").
Status read_record(const Node& n, std::string_view name, std::span<const Field> fields);
inline Status read_record(const Node& n, std::string_view name, std::initializer_list<Field> fields) {
    return read_record(n, name, std::span<const Field>(fields.begin(), fields.size()));
}

// --- numbers ------------------------------------------------------------------
// A number's text rounded to the nearest f32; nothing when it is too large.
std::optional<float> parse_f32(std::string_view number_text);

// --- whole documents ------------------------------------------------------------
// Parses `text` and reads it as T; only white space may follow the value.
template <class T>
std::expected<T, Error> read_document(std::string_view text, T initial = T{}) {
    auto node = parse(text);
    if (!node) return std::unexpected(node.error());
    if (auto s = read_json(*node, initial); !s) return std::unexpected(s.error());
    return initial;
}

}  // namespace corvel_engine::json
