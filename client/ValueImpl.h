// The operations of records and enumerations with payloads, derived from
// their field lists. Included only by the source files that define them
// with `CORVEL_CORE_DEFINE_VALUE`, so the templates are instantiated once.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <variant>

#include "client/Value.h"

namespace CorvelCore::detail {

// Chosen by shape: a `value` member that has `index()`, as a std::variant does. A record with a
// numeric field called `value` does not match and is handled field by field.
template <class T>
concept HasCases = requires(const T& v) { v.value.index(); };

// The fold stops at the first pair of fields that differ. An empty layout compares equal.
template <class T>
bool equalFields(const T& a, const T& b) {
    return std::apply([&](auto... field) { return (equalValues(a.*field, b.*field) && ...); }, T::layout());
}

// The comma fold runs from left to right, so the fields enter the hash in layout order; reordering
// a layout changes the hash.
template <class T>
void hashFields(Hasher& h, const T& v) {
    std::apply([&](auto... field) { (feedHash(h, v.*field), ...); }, T::layout());
}

// Layout order is also byte order here, and `readFields` must meet the same order to read the
// value back.
template <class T>
void writeFields(Writer& w, const T& v) {
    std::apply([&](auto... field) { (writeValue(w, v.*field), ...); }, T::layout());
}

template <class T>
T readFields(Reader& r) {
    // Fields are filled into a local value, so a read that throws part way loses only this copy.
    // `T` must be default-constructible.
    T v{};
    std::apply(
        [&](auto... field) {
            ((v.*field = readValue<std::remove_cvref_t<decltype(v.*field)>>(r)), ...);
        },
        T::layout());
    return v;
}

// Turns a run-time index into a compile-time alternative. The fold tests each position in turn and
// stops once one has been read: with index 2 of 4, positions 0 and 1 fail, 2 reads its fields and
// yields true, and 3 is not tested. The `, true` makes the assignment count as a match.
template <class Variant, std::size_t... I>
Variant readCase(Reader& r, std::size_t index, std::index_sequence<I...>) {
    // Starts as the first alternative, which must therefore be default-constructible, and would
    // stay so if no position matched.
    Variant out;
    (void)((index == I && (out = readFields<std::variant_alternative_t<I, Variant>>(r), true)) || ...);
    return out;
}

template <class T>
bool equalComposite(const T& a, const T& b) {
    if constexpr (HasCases<T>) {
        // Has to come before the visit: `std::get` below throws if `b` holds another alternative
        // than `a`.
        if (a.value.index() != b.value.index()) return false;
        return std::visit(
            [&](const auto& left) {
                using Case = std::remove_cvref_t<decltype(left)>;
                // Looking the case up by type compiles only if that type occurs once in the
                // variant, so each case needs a type of its own.
                return equalFields(left, std::get<Case>(b.value));
            },
            a.value);
    } else {
        return equalFields(a, b);
    }
}

template <class T>
void hashComposite(Hasher& h, const T& v) {
    if constexpr (HasCases<T>) {
        // The position goes in first, so that cases with the same payload, or with none, still
        // feed different words.
        h.feed(v.value.index());
        std::visit([&](const auto& c) { hashFields(h, c); }, v.value);
    } else {
        hashFields(h, v);
    }
}

template <class T>
void writeComposite(Writer& w, const T& v) {
    if constexpr (HasCases<T>) {
        // `Writer::tag` adds one to the position, so the first case is written as 1.
        w.tag(v.value.index());
        std::visit([&](const auto& c) { writeFields(w, c); }, v.value);
    } else {
        writeFields(w, v);
    }
}

template <class T>
void readComposite(Reader& r, T& v) {
    if constexpr (HasCases<T>) {
        using Variant = decltype(v.value);
        constexpr std::size_t cases = std::variant_size_v<Variant>;
        // `Reader::tag` takes the one off again and throws for a tag outside 1 to `cases`, so the
        // index passed on matches exactly one alternative.
        const std::size_t index = r.tag(cases);
        // Assigned only after the whole case has been read; if a read throws, `v` keeps its old
        // value.
        v.value = readCase<Variant>(r, index, std::make_index_sequence<cases>{});
    } else {
        v = readFields<T>(r);
    }
}

}  // namespace CorvelCore::detail

// Defines the operations that `CORVEL_CORE_VALUE` declared.
#define CORVEL_CORE_DEFINE_VALUE(Type)                                                        \
    bool operator==(const Type& a, const Type& b) { return detail::equalComposite(a, b); }    \
    void hashInto(Hasher& h, const Type& v) { detail::hashComposite(h, v); }                  \
    void writeInto(Writer& w, const Type& v) { detail::writeComposite(w, v); }                \
    void readInto(Reader& r, Type& v) { detail::readComposite(r, v); }
