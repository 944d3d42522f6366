// Calibrations: measurements of the user's equipment kept in the catalogue.
// The one kind stored today is "flat_field", a flat-field correction made
// from a blank shot of the light source; its data is that calibration's own
// byte form, which the catalogue stores and returns unchanged.
//
// Listing never lets one damaged row hide the others: a row that can't be
// read (a value of the wrong type, written by other software) is left out
// and reported by a sentence of its own, so that the catalogue still opens
// with every calibration that is sound. Adding is all or nothing: the new
// row is read back inside the transaction that wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"

namespace corvel_engine::catalog {

// The kind of a flat-field calibration.
inline constexpr std::string_view flat_field_kind = "flat_field";

struct CalibrationRecord {
    std::string id;  // made by the catalogue
    std::string kind;
    std::string name;                        // trimmed; may be empty
    std::optional<std::string> camera;       // that took the blank shot
    std::optional<std::string> source_file;  // the blank shot's file name
    std::vector<std::byte> data;
    std::int64_t added_at = 0;  // ms since 1970

    friend bool operator==(const CalibrationRecord&, const CalibrationRecord&) = default;
};

// What `Catalog::calibrations` found.
struct CalibrationList {
    std::vector<CalibrationRecord> records;  // every readable row, oldest first
    std::vector<Error> skipped;              // one sentence for each row left out
};

// A row of the columns id, kind, name, camera, source_file, data, added_at.
std::expected<CalibrationRecord, Error> calibration_row(const Statement& stmt);

}  // namespace corvel_engine::catalog
