// The analysis, render and export records of the bridge: what the engine
// measures on a scan, what it renders, and what an export needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ffi/records/settings.hpp"

namespace corvel_engine::ffi {

// The three values are numbered from 0 in this order, and CORVEL_FFI_ENUM below repeats the count,
// so a new warning means changing that number too.
enum class AnalysisWarning : std::uint8_t { BaseNearClipping, NoFilmBorder, BareLightDominant };
enum class OutputSpace : std::uint8_t { Srgb, DisplayP3, AdobeRgb, ProPhoto };

// A default value has zero sums but empty vectors, not three zeros, so check the size before
// reading blue at index 2.
struct SlopeStats {
    double n = 0.0;
    double sum_m = 0.0;
    double sum_mm = 0.0;
    std::vector<double> sum_d;   // red, green, blue
    std::vector<double> sum_dm;  // red, green, blue
    friend bool operator==(const SlopeStats&, const SlopeStats&) = default;
};

// Equality compares member by member, so an Analysis holding a nan is unequal even to its own
// copy, and warnings listed in another order count as a difference.
struct Analysis {
    Rgb base;
    Rgb black;
    Rgb white;
    float auto_exposure = 0.0f;
    std::optional<CropRect> frame;
    Rgb neutral_shift;
    Rgb slopes;
    // Row r, column c sits at index 3 * r + c, so row 1, column 2 is element 5. The vector starts
    // empty, so a default Analysis has no matrix to index.
    std::vector<float> density_matrix;  // 9 values row-major
    std::vector<AnalysisWarning> warnings;
    std::optional<SlopeStats> slope_stats;
    Rgb auto_color;
    std::optional<CropRect> picture;
    friend bool operator==(const Analysis&, const Analysis&) = default;
};

struct AutoTone {
    float exposure = 0.0f, contrast = 0.0f, highlights = 0.0f, shadows = 0.0f, whites = 0.0f, blacks = 0.0f;
    friend bool operator==(const AutoTone&, const AutoTone&) = default;
};

// film_type holds a value even when nothing was decided: a default guess reads ColorNegative, and
// only sure being false marks it as uncertain.
struct FilmGuess {
    FilmType film_type = FilmType::ColorNegative;
    bool sure = false;
    friend bool operator==(const FilmGuess&, const FilmGuess&) = default;
};

struct ScanInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool is_camera_raw = false;
    std::string make;
    std::string model;
    // Unlike make and model, which can only be empty, a note can be absent altogether.
    std::optional<std::string> note;
    Orientation orientation;
    friend bool operator==(const ScanInfo&, const ScanInfo&) = default;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct DustCandidate {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    float strength = 0.0f;
    std::optional<SpotMask> mask;
    friend bool operator==(const DustCandidate&, const DustCandidate&) = default;
};

struct PreviewImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t full_width = 0;
    std::uint32_t full_height = 0;
    // Widen before multiplying: 32768 by 32768 pixels times 4 is 2^32, which wraps to 0 in 32-bit
    // arithmetic.
    std::vector<std::uint8_t> rgba;        // width * height * 4 bytes
    std::vector<std::uint32_t> histogram;  // 768 counts, or none
    friend bool operator==(const PreviewImage&, const PreviewImage&) = default;
};

// Wrapping the variant in a named struct gives the codec macro a type of its own to specialise on.
struct ExportFormat {
    struct Tiff16 {
        friend bool operator==(const Tiff16&, const Tiff16&) = default;
    };
    struct Jpeg {
        std::uint8_t quality = 0;
        friend bool operator==(const Jpeg&, const Jpeg&) = default;
    };
    struct Png16 {
        friend bool operator==(const Png16&, const Png16&) = default;
    };
    // Tiff16 comes first, so it is what a default ExportFormat holds. Reordering the alternatives
    // changes both that default and the variant's index().
    std::variant<Tiff16, Jpeg, Png16> format;
    friend bool operator==(const ExportFormat&, const ExportFormat&) = default;
};

struct ExportMetadata {
    std::optional<std::string> description;
    std::optional<std::string> software;
    // The catalogue records keep ratings as signed 32-bit numbers, so copying one here narrows it:
    // -1 would become 255 and 256 would become 0.
    std::uint8_t rating = 0;
    std::optional<std::string> label;
    std::vector<std::string> keywords;
    std::optional<std::string> roll_date;
    friend bool operator==(const ExportMetadata&, const ExportMetadata&) = default;
};

struct MetadataField {
    std::string group;
    std::string name;
    std::string value;
    friend bool operator==(const MetadataField&, const MetadataField&) = default;
};

struct PhotoMetadata {
    std::optional<std::string> camera;
    std::optional<std::string> lens;
    std::optional<std::string> focal_length;
    std::optional<std::string> exposure;
    std::optional<std::string> date_taken;
    std::optional<std::string> location;
    std::vector<MetadataField> fields;
    friend bool operator==(const PhotoMetadata&, const PhotoMetadata&) = default;
};

// Each line specialises Codec for one type and has to come before code that would instantiate it.
// The record macro only declares write and read, so their bodies must be defined elsewhere or
// linking fails; the enum macro brings its own.
CORVEL_FFI_ENUM(AnalysisWarning, "AnalysisWarning", 3);
CORVEL_FFI_ENUM(OutputSpace, "OutputSpace", 4);
CORVEL_FFI_RECORD(SlopeStats, "SlopeStats");
CORVEL_FFI_RECORD(Analysis, "Analysis");
CORVEL_FFI_RECORD(AutoTone, "AutoTone");
CORVEL_FFI_RECORD(FilmGuess, "FilmGuess");
CORVEL_FFI_RECORD(ScanInfo, "ScanInfo");
CORVEL_FFI_RECORD(Size, "Size");
CORVEL_FFI_RECORD(DustCandidate, "DustCandidate");
CORVEL_FFI_RECORD(PreviewImage, "PreviewImage");
CORVEL_FFI_RECORD(ExportFormat, "ExportFormat");
CORVEL_FFI_RECORD(ExportMetadata, "ExportMetadata");
CORVEL_FFI_RECORD(MetadataField, "MetadataField");
CORVEL_FFI_RECORD(PhotoMetadata, "PhotoMetadata");

}  // namespace corvel_engine::ffi
