// Records that list their fields once.
//
// A record type R in namespace N describes itself with
//
//     template <json::either<R> Self, class Visit>
//     void fields(Self& r, Visit&& visit) {
//         visit("in_black", r.in_black);
//         visit("x0", r.x0, json::required_field);
//         ...
//     }
//
// declared in N (Self is R or const R), and gets its JSON forms from that one
// list: `write_fields` (an object with every field in declaration order) and
// `read_fields` (object or array form, defaults for missing fields unless
// required). Records whose written form leaves fields out, or that are tagged
// unions, write their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"

namespace corvel_engine::json {

// R or const R: one field list serves reading and writing.
template <class Self, class R>
concept either = std::is_same_v<std::remove_const_t<Self>, R>;

inline constexpr bool required_field = true;

inline Value to_value(float v) { return Value::f32(v); }
inline Value to_value(bool v) { return Value::boolean(v); }
inline Value to_value(std::uint8_t v) { return Value::uint(v); }
inline Value to_value(std::uint16_t v) { return Value::uint(v); }
inline Value to_value(std::uint32_t v) { return Value::uint(v); }
inline Value to_value(const std::string& v) { return Value::text(v); }
inline Value to_value(const Point& v) { return point(v); }
inline Value to_value(const Rgb& v) { return rgb(v); }
inline Value to_value(const Mat3f& v) { return mat3(v); }
template <std::size_t N>
Value to_value(const std::array<float, N>& v) {
    return floats(v);
}
inline Value to_value(const std::optional<float>& v) { return Value::opt_f32(v); }
// Records and enumerations write themselves.
template <class T>
    requires requires(const T& t) { to_json(t); }
Value to_value(const T& v) {
    return to_json(v);
}
template <class T>
Value to_value(const std::optional<T>& v) {
    return v ? to_value(*v) : Value::null();
}
template <class T>
Value to_value(const std::vector<T>& v) {
    Elements items;
    items.reserve(v.size());
    for (const T& item : v) items.push_back(to_value(item));
    return Value::array(std::move(items));
}

template <class R>
Value write_fields(const R& r) {
    ObjectBuilder o;
    fields(r, [&](std::string_view name, const auto& member, bool = false) { o.add(name, to_value(member)); });
    return o.done();
}

template <class R>
Status read_fields(const Node& n, std::string_view type_name, R& r) {
    std::vector<Field> list;
    fields(r, [&](std::string_view name, auto& member, bool is_required = false) {
        list.push_back(is_required ? required(name, member) : field(name, member));
    });
    return read_record(n, type_name, list);
}

}  // namespace corvel_engine::json
