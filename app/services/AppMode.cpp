/*
 * Converts between a mode and its text through one table, indexed by the enumerator's value.
 */
#include "app/services/AppMode.h"

#include <array>

namespace {

// Must keep the enumerators' order, or stored names map to other modes.
constexpr std::array names{u"Library", u"Capture", u"Edit", u"Print"};

}  // namespace

QString appModeName(AppMode mode) {
    return QString::fromUtf16(names[static_cast<std::size_t>(mode)]);
}

std::optional<AppMode> appModeNamed(QStringView name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == QStringView(names[i]))
            return static_cast<AppMode>(i);
    return std::nullopt;
}
