/*
 * Provides the recursive comparison, path lookup and flattening that the change list is built on.
 * Nothing here copies a value: lookups return references and flattening stores pointers into the
 * caller's tree.
 */
#include "ffi/history/value_tree.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace corvel_engine::ffi::history {

namespace {

void flatten_into(const nlohmann::json& value, const std::string& prefix, Leaves& out) {
    if (!value.is_object()) {
        out.insert_or_assign(prefix, &value);
        return;
    }
    for (const auto& [name, member] : value.items()) {
        // The root has an empty prefix, which must not put a dot in front of the first name.
        flatten_into(member, prefix.empty() ? name : prefix + "." + name, out);
    }
}

}  // namespace

bool same(const nlohmann::json& x, const nlohmann::json& y) {
    if (x.is_number() && y.is_number()) {
        // Handled before the type check, since the integer 1 and the double 1.0 differ in type.
        return std::fabs(x.get<double>() - y.get<double>()) < same_tolerance;
    }
    if (x.type() != y.type()) return false;
    if (x.is_array()) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!same(x[i], y[i])) return false;
        }
        return true;
    }
    if (x.is_object()) {
        if (x.size() != y.size()) return false;
        for (const auto& [name, member] : x.items()) {
            const auto other = y.find(name);
            // With equal sizes, finding every name of one object in the other proves that neither
            // has extras.
            if (other == y.end() || !same(member, *other)) return false;
        }
        return true;
    }
    return x == y;
}

const nlohmann::json& walk(const nlohmann::json& root, std::string_view key) {
    // Static, so the returned reference outlives the call.
    static const nlohmann::json none;
    const nlohmann::json* at = &root;
    while (true) {
        const std::size_t dot = key.find('.');
        // Without a dot, this takes the whole remaining key.
        const std::string_view part = key.substr(0, dot);
        if (!at->is_object()) return none;
        const auto member = at->find(part);
        if (member == at->end()) return none;
        at = &*member;
        if (dot == std::string_view::npos) return *at;
        key.remove_prefix(dot + 1);
    }
}

Leaves flatten(const nlohmann::json& root) {
    Leaves leaves;
    flatten_into(root, std::string(), leaves);
    return leaves;
}

}  // namespace corvel_engine::ffi::history
