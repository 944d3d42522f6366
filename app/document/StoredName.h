// Enumerations kept as text (in the defaults store, the catalogue, scripted
// runs): each lists its stored names, in case order, in a `StoredNames`
// specialisation.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <QString>
#include <QStringView>

template <class E>
struct StoredNames;

template <class E>
QString storedName(E value) {
    return QStringView(StoredNames<E>::names.at(static_cast<std::size_t>(value))).toString();
}

// The case stored under exactly this name; absent for any other text.
template <class E>
std::optional<E> fromStoredName(QStringView name) {
    const auto& names = StoredNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (QStringView(names.at(i)) == name)
            return static_cast<E>(i);
    return std::nullopt;
}

#define ORVANE_STORED_NAMES(Enum, ...)                                              \
    template <>                                                                      \
    struct StoredNames<Enum> {                                                       \
        static constexpr std::array names{__VA_ARGS__};                              \
    };
