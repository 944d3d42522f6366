// The engine's JSON reader.
//
// `parse` reads one JSON document into a tree of `Node`s that keeps what the
// settings rules need and general-purpose libraries drop: every object member
// in order (so a repeated key can be refused), the exact text of each number
// (so 3 and 3.0 differ and a float is rounded once, straight to f32), and the
// line and column where each value starts. Typed reading on top of it lives in
// read_helpers.hpp.
//
// The reader accepts strict JSON (RFC 8259) in UTF-8: no comments, no
// trailing commas, no leading zeros, valid UTF-8 and escapes only, at most
// `max_depth` nested arrays and objects, and nothing but white space after
// the value.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvel_engine::json {

struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    friend bool operator==(const Position&, const Position&) = default;
};

// A read failure: what went wrong and where reading stopped.
struct Error {
    std::string message;
    Position at;
    // "<message> at line L column C"
    std::string text() const;
    friend bool operator==(const Error&, const Error&) = default;
};

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

struct Node {
    Kind kind = Kind::Null;
    bool boolean = false;
    Position at;
    // A string's decoded text, or a number's text exactly as written.
    std::string text;
    // Array elements, or object member values (in the order written).
    std::vector<Node> items;
    // Object member keys, decoded; keys[i] names items[i].
    std::vector<std::string> keys;

    bool is_null() const { return kind == Kind::Null; }
    // Number written without fraction or exponent.
    bool is_integer() const;
};

inline constexpr int max_depth = 128;

// Reads one JSON value followed by nothing but white space.
std::expected<Node, Error> parse(std::string_view text);

}  // namespace corvel_engine::json
