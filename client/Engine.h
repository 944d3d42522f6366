// The engine's free functions: the settings model's defaults and JSON, the
// differences between two saved versions, Looks and presets, roll
// statistics, film stocks and captions, metadata, and two questions about
// the engine's process-wide state. Each is one engine call with no work of
// its own; none throws (a broken call stops the process).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/records/Analysis.h"
#include "client/records/Basics.h"
#include "client/records/Catalog.h"
#include "client/records/Looks.h"
#include "client/records/Metadata.h"
#include "client/records/Settings.h"

namespace CorvelCore {

// ---- Settings, curves and orientation -----------------------------------

// Colour negative, balance from the film border, every other default.
ConversionSettings defaultSettings();
// The process version new edits use (3).
std::uint32_t currentProcessVersion();
// Compact settings JSON with every key written, as the catalogue stores it.
std::string settingsToJson(const ConversionSettings& settings);
// Missing keys take their defaults; absent when the text is not settings
// JSON.
std::optional<ConversionSettings> settingsFromJson(std::string_view json);
// The changes between two saved settings texts in inspector order, as
// shown; an absent text stands for the automatic settings of a frame never
// edited.
std::vector<SettingsChange> settingsChanges(const std::optional<std::string>& beforeJson,
                                            const std::optional<std::string>& afterJson);
// Identifies everything in the settings that analysis reads: a stored
// analysis stays valid while the key is unchanged.
std::string analysisKey(const ConversionSettings& settings);
// `count` values of the tone curve through `points` (0..1), for drawing.
std::vector<float> sampleCurve(const std::vector<Point>& points, std::uint32_t count);
// Where a normalised point of the unoriented image lands after the
// orientation, or with `inverse` where a point of the oriented one came from.
Point orientPoint(const Orientation& orientation, float x, float y, bool inverse);

// ---- Looks and presets --------------------------------------------------

std::vector<Look> builtinLooks();
// The Look as `.orvlook` JSON.
std::string lookToJson(const Look& look);
// Absent when the text is not a Look.
std::optional<Look> lookFromJson(std::string_view json);
// All eleven groups in display order.
std::vector<PresetGroup> presetGroups();
// The groups ticked for a new preset: all but conversion and lens.
std::vector<PresetGroup> defaultPresetGroups();
// A preset carrying those groups of the settings under `id` (a new UUID the
// caller made), its whole `.orvpreset` text in `json`.
Preset makePreset(std::string_view id, std::string_view name, const ConversionSettings& settings,
                  const std::vector<PresetGroup>& groups);
// The settings with the preset's groups applied, read from its `json`;
// unchanged when that is not a readable preset.
ConversionSettings applyPreset(const Preset& preset, const ConversionSettings& settings);
// The preset written anew under the new id (inside `json` too); unchanged
// when `json` is not readable.
Preset presetCopy(const Preset& preset, std::string_view id);
// The preset written anew under the name trimmed of white space; unchanged
// when `json` is not readable or nothing is left of the name.
Preset renamedPreset(const Preset& preset, std::string_view name);
// The preset read from `.orvpreset` text, every field written anew; absent
// when the text is not a preset.
std::optional<Preset> presetFromJson(std::string_view json);

// ---- Roll statistics (absent for no analyses) ---------------------------

// The roll's film base from the frames with a clean film border.
std::optional<Rgb> rollBase(const std::vector<Analysis>& analyses);
// The roll's density range for the roll contrast lock.
std::optional<float> rollRange(const std::vector<Analysis>& analyses);
// The roll's dye-layer slopes to lock into every frame.
std::optional<Rgb> rollSlopes(const std::vector<Analysis>& analyses);

// ---- Film stocks and captions -------------------------------------------

// The film stock a roll folder's or file's name mentions, when recognised.
std::optional<std::string> filmStockName(std::string_view name);
// The film type of the stock `name` mentions, when known.
std::optional<FilmType> filmStockType(std::string_view name);
// The caption of exported files: the stock's name when `roll` names one,
// `roll`, and "frame N" when a frame is given, joined by " - ".
std::string exportDescription(std::string_view roll, const std::optional<std::uint32_t>& frame);

// ---- Library, files and engine state ------------------------------------

// The five built-in smart folders, in their fixed order.
std::vector<SmartFolder> builtinSmartFolders();
// Whether the catalogue file at `path` exists and records a newer format
// than this version reads; the file is only read. False when there is no
// readable file.
bool catalogIsFromNewerVersion(std::string_view path);
// The file's content fingerprint as the catalogue records it for its images
// (it recognises the scan however it is named); absent when the file can't
// be read.
std::optional<std::string> fileFingerprint(std::string_view path);
// The file's EXIF, summarised and in full; empty for a file that cannot be
// read.
PhotoMetadata readMetadata(std::string_view path);
// Whether calibration `id` is in the engine's process-wide table, which an
// opened catalogue fills and from which removing a calibration takes it:
// frames naming a calibration that is not there convert without it.
bool flatFieldAvailable(std::string_view id);
// The name of the GPU that renders previews, absent when they render on the
// CPU. The first call sets the GPU up and may take a while.
std::optional<std::string> gpuName();

}  // namespace CorvelCore
