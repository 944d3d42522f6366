#include "ffi/functions/metadata.hpp"

#include "raw/metadata.hpp"

namespace corvel_engine::ffi::functions {

PhotoMetadata read_metadata(std::string_view path) {
    // The make and model the engine also reads are for exports, not shown here.
    metadata::PhotoMetadata read = metadata::read(path);
    PhotoMetadata out{
        .camera = std::move(read.camera),
        .lens = std::move(read.lens),
        .focal_length = std::move(read.focal_length),
        .exposure = std::move(read.exposure),
        .date_taken = std::move(read.date_taken),
        .location = std::move(read.location),
        .fields = {},
    };
    out.fields.reserve(read.fields.size());
    for (metadata::MetaField& f : read.fields) {
        out.fields.push_back({.group = std::move(f.group), .name = std::move(f.name), .value = std::move(f.value)});
    }
    return out;
}

}  // namespace corvel_engine::ffi::functions
