// The engine's JSON writer.
//
// Records are turned into a `Value` that keeps object members in declaration
// order and remembers which numbers are 32-bit floats; the same value is then
// printed as compact text, as pretty text, or turned into a value tree
// (tree.hpp). Printing is ours, byte for byte:
//   - a float is the shortest decimal that reads back to the same f32, whole
//     values with ".0", positional for magnitudes in [1e-6, 1e13), exponent
//     form outside; a plain float member is always a finite number, an
//     optional one that is not finite is null;
//   - strings escape only '"', '\\' and control characters (\b \t \n \f \r,
//     others as \u00xx), everything else is written as its UTF-8 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/types.hpp"

namespace corvel_engine::json {

class Value;
using Elements = std::vector<Value>;
using Members = std::vector<std::pair<std::string, Value>>;

class Value {
public:
    struct Object {
        Members members;
    };
    using Data = std::variant<std::nullptr_t, bool, std::uint64_t, float, double, std::string, Elements, Object>;

    Value() : data_(nullptr) {}
    static Value null() { return Value(Data(nullptr)); }
    static Value boolean(bool b) { return Value(Data(b)); }
    static Value uint(std::uint64_t u) { return Value(Data(u)); }
    // A float member. Non-finite values cannot be read back, so NaN is
    // written as 0 and an infinity as the largest finite f32 of its sign.
    static Value f32(float f);
    // An optional float member: absent, or not finite, is null.
    static Value opt_f32(const std::optional<float>& f);
    // A measured value written as it is: not finite is null.
    static Value f32_or_null(float f) { return Value(Data(f)); }
    // A 64-bit float, shortest round-trip digits; not finite is null.
    static Value f64(double d) { return Value(Data(d)); }
    static Value text(std::string_view s) { return Value(Data(std::string(s))); }
    static Value array(Elements items) { return Value(Data(std::move(items))); }
    static Value object(Members members) { return Value(Data(Object{std::move(members)})); }

    const Data& data() const { return data_; }

private:
    explicit Value(Data d) : data_(std::move(d)) {}
    Data data_;
};

// Builds an object member by member, in the order the members are added.
class ObjectBuilder {
public:
    ObjectBuilder& add(std::string_view key, Value v) {
        members_.emplace_back(std::string(key), std::move(v));
        return *this;
    }
    Value done() { return Value::object(std::move(members_)); }

private:
    Members members_;
};

// Appends `v` as the shortest text that reads back to the same f32
// (positional for magnitudes in [1e-6, 1e13)), or null when not finite.
void append_f32(std::string& out, float v);
// The same for an f64 (positional for magnitudes in [1e-5, 1e16)).
void append_f64(std::string& out, double v);
// Appends `s` as a JSON string literal.
void append_string(std::string& out, std::string_view s);

// The value as JSON text without any white space.
std::string to_compact(const Value& v);
// The value as JSON text with one member or element per line, indented by two
// spaces per level; `depth` is the level at which the value itself stands (its
// closing bracket is indented by 2 * depth spaces).
std::string to_pretty(const Value& v, int depth = 0);

// Helpers for the common shapes.
Value floats(std::span<const float> values);
Value point(const Point& p);
Value rgb(const Rgb& c);
Value mat3(const Mat3f& m);
Value points(std::span<const Point> pts);

template <class T, class F>
Value optional(const std::optional<T>& v, F&& write) {
    return v ? write(*v) : Value::null();
}

}  // namespace corvel_engine::json
