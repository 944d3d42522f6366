#include "raw/decode.hpp"

#include <exception>
#include <new>

#include "raw/decode_budget.hpp"
#include "raw/libraw.hpp"
#include "raw/raster.hpp"
#include "raw/user_file.hpp"

namespace corvel_engine::raw {

Reader reader_for(std::string_view path) {
    const std::string ext = extension_of(path);
    for (const std::string_view raster : {"tif", "tiff", "jpg", "jpeg", "png"})
        if (ext == raster) return Reader::Raster;
    return Reader::CameraRaw;
}

settings::Orientation orientation_from_exif(std::uint8_t value) {
    switch (value) {
        case 2:
            return {0, true, false};
        case 3:
            return {2, false, false};
        case 4:
            return {0, false, true};
        case 5:
            return {1, true, false};
        case 6:
            return {1, false, false};
        case 7:
            return {1, false, true};
        case 8:
            return {3, false, false};
        default:
            return {};
    }
}

std::expected<Decoded, Error> decode(std::string_view path, bool half_size) {
    // The readers report failures as values; what could still escape them is
    // the standard library's own, above all a failed allocation, which is
    // worded as each reader's memory limit is.
    const bool raster_file = reader_for(path) == Reader::Raster;
    // A folder, a pipe or a device is refused before any reader opens it (a
    // path with a NUL byte is each reader's own refusal).
    if (path.find('\0') == std::string_view::npos) {
        if (auto regular = check_user_file(path); !regular) return std::unexpected(std::move(regular.error()));
    }
    try {
        if (raster_file) {
            auto r = raster::decode(path, half_size);
            // A decode stopped between its rows says so, whatever the
            // reader made of the interruption.
            if (!r && decode_stopped()) return std::unexpected(stopped_error());
            if (!r) return std::unexpected(std::move(r.error()));
            return Decoded{std::move(r->image),
                           {},
                           {},
                           std::move(r->note),
                           true,
                           orientation_from_exif(r->orientation),
                           std::move(r->memory)};
        }
        auto d = libraw::decode(path, half_size);
        if (!d && decode_stopped()) return std::unexpected(stopped_error());
        if (!d) return std::unexpected(std::move(d.error()));
        return Decoded{std::move(d->image), std::move(d->make), std::move(d->model), std::nullopt, false, {},
                       std::move(d->memory)};
    } catch (const std::bad_alloc&) {
        return std::unexpected(raster_file ? Error::read(ReadKind::Limits, "out of memory")
                                           : Error::libraw("Unsufficient memory"));
    } catch (const std::exception& e) {
        return std::unexpected(Error::plain_message(e.what()));
    }
}

}  // namespace corvel_engine::raw
