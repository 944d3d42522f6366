/*
 * Picks the built-in profile that belongs to an output space and serialises it, or does the same
 * for the linear working profile. Exceptions thrown on the way are turned into Icc errors here.
 */
#include "export/icc.hpp"

#include <exception>
#include <string>

#include "raw/profiles.hpp"
#include "raw/raster.hpp"

namespace corvel_engine::export_ {

// Accepts the same four spaces as the switch in icc_profile; a space added to one has to be added
// to the other.
bool known_space(settings::OutputSpace space) {
    switch (space) {
        case settings::OutputSpace::Srgb:
        case settings::OutputSpace::DisplayP3:
        case settings::OutputSpace::AdobeRgb:
        case settings::OutputSpace::ProPhoto:
            return true;
    }
    return false;
}

std::expected<std::vector<std::uint8_t>, Error> icc_profile(settings::OutputSpace space) {
    using settings::OutputSpace;
    profiles::Builtin which{};
    switch (space) {
        case OutputSpace::Srgb: which = profiles::Builtin::Srgb; break;
        case OutputSpace::DisplayP3: which = profiles::Builtin::DisplayP3; break;
        case OutputSpace::AdobeRgb: which = profiles::Builtin::AdobeRgb; break;
        case OutputSpace::ProPhoto: which = profiles::Builtin::ProPhotoRgb; break;
        // No fallback profile: a space without a case ends here, with its number in the message.
        default:
            return std::unexpected(Error{ErrorKind::Icc, "unknown output space " +
                                                             std::to_string(static_cast<unsigned>(space))});
    }
    try {
        return profiles::icc_bytes(which);
    } catch (const std::exception&) {
        return std::unexpected(Error{ErrorKind::Icc, "the profile could not be serialised"});
    }
}

std::expected<std::vector<std::uint8_t>, Error> linear_working_icc() {
    try {
        const cms::Profile profile = raster::linear_working_profile();
        // to_icc reports failure by value, so its message is kept; a thrown exception gets the
        // fixed text below.
        auto bytes = profile.to_icc();
        if (!bytes) return std::unexpected(Error{ErrorKind::Icc, bytes.error().message});
        return std::move(*bytes);
    } catch (const std::exception&) {
        return std::unexpected(Error{ErrorKind::Icc, "the profile could not be serialised"});
    }
}

}  // namespace corvel_engine::export_
