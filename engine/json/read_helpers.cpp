/*
 * Turns parsed JSON nodes into typed C++ values, and mismatches into errors that carry the
 * position of the node at fault. Readers check the node's kind before its content, and a failure
 * inside an array, matrix or record passes up unchanged, so it points at the innermost bad
 * element. Numbers arrive as text and are converted here, which lets each target type apply its
 * own range. Records are driven by a table of fields, each with its own read function and target.
 */
#include "engine/json/read_helpers.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace corvel_engine::json {

std::string describe(const Node& n) {
    switch (n.kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return n.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::Number:
            return n.is_integer() ? fmt::format("integer `{}`", n.text)
                                  : fmt::format("floating point `{}`", n.text);
        case Kind::String: return fmt::format("string \"{}\"", n.text);
        case Kind::Array: return "sequence";
        case Kind::Object: return "map";
    }
    return "value";
}

// For a node of the wrong kind; `invalid_value` is for the right kind with unacceptable content.
// Reading a u8 from "abc" gives the first, from 300 the second: "invalid value: integer `300`,
// expected u8".
std::unexpected<Error> invalid_type(const Node& n, std::string_view expected) {
    return std::unexpected(Error{fmt::format("invalid type: {}, expected {}", describe(n), expected), n.at});
}

std::unexpected<Error> invalid_value(const Node& n, std::string_view expected) {
    return std::unexpected(Error{fmt::format("invalid value: {}, expected {}", describe(n), expected), n.at});
}

std::unexpected<Error> invalid_length(const Node& n, std::size_t length, std::string_view expected) {
    return std::unexpected(Error{fmt::format("invalid length {}, expected {}", length, expected), n.at});
}

// `n` is the enclosing object, since an absent member has no node of its own to point at.
std::unexpected<Error> missing_field(const Node& n, std::string_view field) {
    return std::unexpected(Error{fmt::format("missing field `{}`", field), n.at});
}

std::unexpected<Error> duplicate_field(const Node& n, std::string_view field) {
    return std::unexpected(Error{fmt::format("duplicate field `{}`", field), n.at});
}

std::unexpected<Error> unknown_variant(const Node& n, std::string_view got,
                                       std::span<const std::string_view> expected) {
    std::string list;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0) list += ", ";
        list += fmt::format("`{}`", expected[i]);
    }
    return std::unexpected(Error{
        fmt::format("unknown variant `{}`, expected {}{}", got, expected.size() == 1 ? "" : "one of ", list),
        n.at});
}

// `text` must already be a number token: conversion stops at the first character that does not
// fit, and the stopping point is not checked.
std::optional<float> parse_f32(std::string_view text) {
    float f = 0.0f;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), f);
    if (res.ec == std::errc()) return f;
    if (res.ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range either way: too small rounds to zero, too large is refused.
    const double d = std::strtod(std::string(text).c_str(), nullptr);
    // `from_chars` reports overflow and underflow with the same code, so the size of the double
    // tells them apart. "-1e-50" is below 1 and gives -0.0f; "1e39" is finite as a double but not
    // below 1, so it is refused, as is "1e400", which becomes infinite.
    if (std::isfinite(d) && std::fabs(d) < 1.0) return std::signbit(d) ? -0.0f : 0.0f;
    return std::nullopt;
}

Status read_json(const Node& n, float& out) {
    if (n.kind != Kind::Number) return invalid_type(n, "f32");
    const auto f = parse_f32(n.text);
    if (!f) return std::unexpected(Error{fmt::format("number out of range for f32: {}", n.text), n.at});
    out = *f;
    return {};
}

Status read_json(const Node& n, double& out) {
    if (n.kind != Kind::Number) return invalid_type(n, "f64");
    double d = 0.0;
    const auto res = std::from_chars(n.text.data(), n.text.data() + n.text.size(), d);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is refused.
        d = std::strtod(n.text.c_str(), nullptr);
        // The text is already known to lie outside the double range, so a finite result can only
        // mean underflow. An infinite one falls through to the error below with `res.ec` still
        // set.
        if (std::isfinite(d)) {
            out = std::signbit(d) ? -0.0 : 0.0;
            return {};
        }
    }
    // The finite test also refuses texts such as "inf", which `from_chars` accepts without an
    // error.
    if (res.ec != std::errc() || !std::isfinite(d)) {
        return std::unexpected(Error{fmt::format("number out of range for f64: {}", n.text), n.at});
    }
    out = d;
    return {};
}

Status read_json(const Node& n, bool& out) {
    if (n.kind != Kind::Bool) return invalid_type(n, "a boolean");
    out = n.boolean;
    return {};
}

Status read_json(const Node& n, std::string& out) {
    if (n.kind != Kind::String) return invalid_type(n, "a string");
    out = n.text;
    return {};
}

namespace {

// `out` is written only on success. For u8, "255" is stored, while "256" and "-1" are invalid
// values.
template <class U>
Status read_unsigned(const Node& n, U& out, std::string_view type_name) {
    if (n.kind != Kind::Number) return invalid_type(n, type_name);
    if (!n.is_integer()) return invalid_type(n, type_name);
    // Handled before the conversion because an unsigned `from_chars` does not take a minus sign,
    // and "-1" would then be reported as a wrong type.
    if (n.text.front() == '-') {
        // "-0" is read by JSON libraries as a float; any other negative as a signed integer.
        if (n.text == "-0") return invalid_type(n, type_name);
        return invalid_value(n, type_name);
    }
    std::uint64_t v = 0;
    const auto res = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
    if (res.ec != std::errc()) return invalid_type(n, type_name);  // beyond 64 bits: a float
    // Compared at 64 bits, before the cast, which would wrap 256 to 0 for a u8.
    if (v > std::numeric_limits<U>::max()) return invalid_value(n, type_name);
    out = static_cast<U>(v);
    return {};
}

}  // namespace

Status read_json(const Node& n, std::uint8_t& out) { return read_unsigned(n, out, "u8"); }
Status read_json(const Node& n, std::uint16_t& out) { return read_unsigned(n, out, "u16"); }
Status read_json(const Node& n, std::uint32_t& out) { return read_unsigned(n, out, "u32"); }

// The size of `out` is the exact length required. Elements are stored as they are read, so a
// failure leaves the earlier ones overwritten; the callers below pass local buffers to keep their
// own targets unchanged.
Status read_floats(const Node& n, std::span<float> out) {
    const std::string expected = fmt::format("an array of length {}", out.size());
    if (n.kind != Kind::Array) return invalid_type(n, expected);
    if (n.items.size() != out.size()) return invalid_length(n, n.items.size(), expected);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (auto s = read_json(n.items[i], out[i]); !s) return s;
    }
    return {};
}

// Reads straight into `out`: a bad third element leaves the first two already replaced.
Status read_json(const Node& n, std::array<double, 3>& out) {
    if (n.kind != Kind::Array) return invalid_type(n, "an array of length 3");
    if (n.items.size() != 3) return invalid_length(n, n.items.size(), "an array of length 3");
    for (std::size_t i = 0; i < 3; ++i) {
        if (auto s = read_json(n.items[i], out[i]); !s) return s;
    }
    return {};
}

Status read_json(const Node& n, Point& out) {
    float v[2];
    if (auto s = read_floats(n, v); !s) return s;
    out = {v[0], v[1]};
    return {};
}

Status read_json(const Node& n, Rgb& out) {
    float v[3];
    if (auto s = read_floats(n, v); !s) return s;
    out = {v[0], v[1], v[2]};
    return {};
}

// Item r of the outer array fills `m[r]`. The matrix is built aside, so `out` changes only when
// all nine numbers are good.
Status read_json(const Node& n, Mat3f& out) {
    if (n.kind != Kind::Array) return invalid_type(n, "an array of length 3");
    if (n.items.size() != 3) return invalid_length(n, n.items.size(), "an array of length 3");
    Mat3f m{};
    for (std::size_t r = 0; r < 3; ++r) {
        if (auto s = read_floats(n.items[r], m[r]); !s) return s;
    }
    out = m;
    return {};
}

// `index` receives the position of the match in `texts`, so the order of that list matters to the
// caller. It is left alone on failure.
Status read_enum(const Node& n, std::string_view enum_name, std::span<const std::string_view> texts,
                 std::size_t& index) {
    const std::string expected = fmt::format("enum {}", enum_name);
    const Node* name_node = &n;
    std::string_view name;
    if (n.kind == Kind::String) {
        name = n.text;
    } else if (n.kind == Kind::Object) {
        // {"text": null}: a unit variant given in its externally tagged form.
        if (n.items.size() != 1) return invalid_value(n, expected);
        name = n.keys[0];
        name_node = &n.items[0];
    } else {
        return invalid_type(n, expected);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == name) {
            // Checked only after the name matches: an unknown name with a payload is reported as
            // an unknown variant, a known one with a non-null payload as a wrong type at the
            // payload.
            if (name_node != &n && !name_node->is_null()) return invalid_type(*name_node, "unit variant");
            index = i;
            return {};
        }
    }
    return unknown_variant(n, name, texts);
}

// Accepts an object, matched by key in any order, or an array, matched by position, which makes
// the order of `fs` part of the accepted format. Optional fields that are absent keep whatever
// their target held, so defaults must be set beforehand. Targets are filled one by one, and those
// read before a failure stay changed.
Status read_record(const Node& n, std::string_view name, std::span<const Field> fs) {
    if (n.kind == Kind::Object) {
        std::vector<bool> seen(fs.size(), false);
        for (std::size_t m = 0; m < n.keys.size(); ++m) {
            // A key that matches no field runs off the end of this loop and is ignored, even when
            // repeated.
            for (std::size_t f = 0; f < fs.size(); ++f) {
                if (fs[f].name != n.keys[m]) continue;
                if (seen[f]) return duplicate_field(n.items[m], fs[f].name);
                seen[f] = true;
                if (auto s = fs[f].read(n.items[m], fs[f].target); !s) return s;
                break;
            }
        }
        for (std::size_t f = 0; f < fs.size(); ++f) {
            if (fs[f].required && !seen[f]) return missing_field(n, fs[f].name);
        }
        return {};
    }
    if (n.kind == Kind::Array) {
        if (n.items.size() > fs.size()) {
            return invalid_length(n, n.items.size(), "fewer elements in array");
        }
        for (std::size_t i = 0; i < n.items.size(); ++i) {
            if (auto s = fs[i].read(n.items[i], fs[i].target); !s) return s;
        }
        // A short array may leave out only trailing optional fields. With three fields of which
        // the first two are required, two elements pass and one fails with "invalid length 1".
        for (std::size_t f = n.items.size(); f < fs.size(); ++f) {
            if (fs[f].required) {
                return invalid_length(n, n.items.size(),
                                      fmt::format("{} with {} element{}", name, fs.size(),
                                                  fs.size() == 1 ? "" : "s"));
            }
        }
        return {};
    }
    return invalid_type(n, name);
}

}  // namespace corvel_engine::json
