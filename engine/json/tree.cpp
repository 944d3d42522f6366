/*
 * Converts written values into two key-ordered forms, one as a library tree and one as another
 * `Value`. Both functions visit the held alternative and recurse through arrays and objects,
 * leaving the input untouched. They differ on repeated keys: the tree keeps the last value, while
 * the sorted form keeps every member.
 */
#include "engine/json/tree.hpp"

#include <algorithm>
#include <cmath>

namespace corvel_engine::json {

nlohmann::json to_tree(const Value& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::uint64_t> ||
                                 std::is_same_v<T, std::string>) {
                return x;
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                // The library's number type could hold a NaN or an infinity, so they are turned
                // into null before they get there.
                if (!std::isfinite(x)) return nullptr;
                return static_cast<double>(x);
            } else if constexpr (std::is_same_v<T, Elements>) {
                // Created explicitly as an array, since a default-constructed tree is null and an
                // empty list would otherwise turn into that. The object below needs the same care.
                nlohmann::json a = nlohmann::json::array();
                for (const Value& item : x) a.push_back(to_tree(item));
                return a;
            } else {
                nlohmann::json o = nlohmann::json::object();
                for (const auto& [key, item] : x.members) o[key] = to_tree(item);
                return o;
            }
        },
        v.data());
}

Value to_sorted(const Value& v) {
    return std::visit(
        [&v](const auto& x) -> Value {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, float>) {
                // Widening changes the digits written later, not the value: 0.1 as f32 becomes
                // 0.10000000149011612.
                return Value::f64(static_cast<double>(x));
            } else if constexpr (std::is_same_v<T, Elements>) {
                Elements items;
                items.reserve(x.size());
                for (const Value& item : x) items.push_back(to_sorted(item));
                return Value::array(std::move(items));
            } else if constexpr (std::is_same_v<T, Value::Object>) {
                Members members;
                members.reserve(x.members.size());
                for (const auto& [key, item] : x.members) members.emplace_back(key, to_sorted(item));
                // Stability leaves members with equal keys in the order they were written.
                std::stable_sort(members.begin(), members.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                return Value::object(std::move(members));
            } else {
                return v;
            }
        },
        v.data());
}

}  // namespace corvel_engine::json
