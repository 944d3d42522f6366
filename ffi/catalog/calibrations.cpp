#include "ffi/catalog/calibrations.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>

#include "catalog/fold.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "ffi/scan/registry.hpp"
#include "raw/decode.hpp"
#include "raw/text.hpp"

namespace corvel_engine::ffi::catalog_methods {

namespace {

// The camera's make and model joined by one blank; nothing when both are empty.
std::optional<std::string> camera_of(const raw::Decoded& decoded) {
    const std::string joined = decoded.make + " " + decoded.model;
    const std::string_view trimmed = catalog::trim(joined);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// The path's last component when it names a file: none for "/" or "..".
std::optional<std::string> file_name_of(const std::string& path) {
    const std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return raw::utf8_lossy(name.string());
}

CorvelError calibration_error(std::string message) {
    return {CorvelError::Kind::Calibration, std::move(message)};
}

}  // namespace

Result<std::vector<Calibration>> flat_fields(catalog::Catalog& c) {
    auto registered = registry::register_catalog(c);
    if (!registered) return std::unexpected(std::move(registered.error()));
    // A stored calibration that can't be read must not vanish without a
    // word: the readable ones are registered (scans keep using them), and
    // the listing fails with a sentence naming each one left out.
    if (!registered->unreadable.empty()) {
        std::string message = registered->unreadable.front();
        for (std::size_t i = 1; i < registered->unreadable.size(); ++i) {
            std::string_view next = registered->unreadable[i];
            if (next.starts_with("catalog: ")) next.remove_prefix(9);
            message.append("; ").append(next);
        }
        return std::unexpected(CorvelError{CorvelError::Kind::Catalog, std::move(message)});
    }
    return std::move(registered->calibrations);
}

Result<Calibration> add_flat_field(catalog::Catalog& c, const std::string& path, const std::string& name) {
    auto decoded = raw::decode(path, true);
    if (!decoded) return std::unexpected(CorvelError{CorvelError::Kind::Decode, decoded.error().plain(path)});
    auto field = flat_field::FlatField::from_blank(decoded->image);
    if (!field) return std::unexpected(calibration_error(std::string(flat_field::text(field.error()))));

    const std::optional<std::string> camera = camera_of(*decoded);
    const std::optional<std::string> source_file = file_name_of(path);
    std::string chosen(catalog::trim(name));
    if (chosen.empty()) chosen = source_file.value_or(std::string(fallback_calibration_name));

    // Only bytes that load again are stored: a row that could never be
    // registered would be a calibration the user can see nowhere.
    const std::vector<std::uint8_t> bytes = field->to_bytes();
    if (!flat_field::FlatField::from_bytes(bytes)) {
        return std::unexpected(calibration_error("could not read the stored flat field"));
    }
    const std::span<const std::byte> data{reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()};
    auto stored = c.add_calibration(catalog::flat_field_kind, chosen, camera, source_file, data);
    if (!stored) return failed(stored.error());
    auto calibration = registry::register_calibration(*stored);
    if (!calibration) return std::unexpected(calibration_error("could not read the stored flat field"));
    return std::move(*calibration);
}

Result<void> remove_calibration(catalog::Catalog& c, const std::string& id) {
    if (auto removed = c.remove_calibration(id); !removed) return failed(removed.error());
    registry::forget(id);
    return {};
}

Result<void> rename_calibration(catalog::Catalog& c, const std::string& id, const std::string& name) {
    return done(c.rename_calibration(id, name));
}

}  // namespace corvel_engine::ffi::catalog_methods
