// The process-wide registry of loaded flat-field calibrations, by
// calibration id. Catalogues fill it when they open and whenever their
// calibrations are listed or one is added; scans read it to find the flat
// field their settings name. Entries from every catalogue opened in the
// process stay side by side; only `forget` takes one out.
//
// The registry's lock covers one map operation and nothing else: loading and
// describing a calibration happen before it is taken, and it is never held
// while talking to a catalogue. Flat fields are immutable and shared, so a
// scan keeps using one after the registry replaced or dropped it.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ffi/records/catalog.hpp"
#include "ffi/records/error.hpp"

namespace corvel_engine::flat_field {
struct FlatField;
}
namespace corvel_engine::catalog {
class Catalog;
struct CalibrationRecord;
}  // namespace corvel_engine::catalog

namespace corvel_engine::ffi::registry {

using SharedFlatField = std::shared_ptr<const flat_field::FlatField>;

// Loads the record's flat field and puts it under the record's id (an
// earlier entry under that id is replaced). Nothing, and nothing registered,
// when the stored bytes do not load.
std::optional<Calibration> register_calibration(const catalog::CalibrationRecord& record);

// What registering a catalogue's calibrations gave: the calibrations
// registered, oldest first, and one sentence ("catalog: …") for each stored
// calibration row that could not be read at all.
struct Registered {
    std::vector<Calibration> calibrations;
    std::vector<std::string> unreadable;
};

// Registers every flat-field calibration of the catalogue, oldest first;
// rows of other kinds and rows whose bytes do not load are left out, and
// rows that cannot be read are named. A catalogue failure registers nothing.
std::expected<Registered, CorvelError> register_catalog(catalog::Catalog& catalog);

// The flat field registered under `id` (exact text), or null.
SharedFlatField registered_flat_field(std::string_view id);

// Puts a flat field under `id` directly, replacing any earlier entry.
void put(std::string id, SharedFlatField flat_field);

// Drops the entry of `id`, when there is one.
void forget(std::string_view id);

}  // namespace corvel_engine::ffi::registry
