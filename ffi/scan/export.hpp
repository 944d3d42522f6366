// Full-size export of a scan: converted on the CPU at full resolution and
// written through the export writer.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "engine/analysis/analysis.hpp"
#include "engine/settings/settings.hpp"
#include "export/writer.hpp"
#include "ffi/records/analysis.hpp"
#include "ffi/records/error.hpp"

namespace corvel_engine::ffi {

struct Scan;

struct ExportRequest {
    std::string path;
    export_::Format format = export_::Format::Tiff16;
    std::uint8_t quality = 0;  // JPEG only
    settings::OutputSpace space = settings::OutputSpace::Srgb;
    std::optional<std::uint32_t> max_edge;
    ExportMetadata metadata;
    export_::Existing existing = export_::Existing::replace;
};

// Writes the frame. A scan nobody else is using hands its full image to the
// conversion (and decodes its file again at its next use); otherwise the
// shared image is converted, copied only when the camera matrix has to be
// applied first. A writer failure is an `Export` error with the writer's
// text; a scan file that can no longer be read is a `Decode` error.
std::expected<void, CorvelError> export_scan(Scan& scan, const settings::ConversionSettings& settings,
                                             const std::optional<analysis::Analysis>& analysis,
                                             const ExportRequest& request);

}  // namespace corvel_engine::ffi
