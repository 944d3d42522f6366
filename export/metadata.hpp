// What an exported file says about itself, and the bytes that say it: the
// TIFF-structured EXIF block (PNG eXIf chunk, JPEG APP1 "Exif" segment), the
// image-file directories it and the TIFF writer are made of, and the XMP
// packet.
//
// Texts are cleaned, never refused: EXIF and TIFF texts keep only ASCII
// (U+0001..U+007F, everything else dropped), the XMP packet drops control
// characters and escapes the five XML specials. Nothing here can fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvel_engine::export_ {

// The software text written when the caller names none.
inline constexpr std::string_view default_software = "Orvane 0.1.0";

struct Metadata {
    std::optional<std::string> description;  // caption
    std::optional<std::string> software;     // application name and version
    std::uint8_t rating = 0;                 // stars 0-5; 0 = no rating
    std::optional<std::string> label;        // colour label ("Red", ...)
    std::vector<std::string> keywords;
    std::optional<std::string> roll_date;   // "2025", "2025-07" or "2025-07-14"
    std::optional<std::string> make;        // the scan's camera maker
    std::optional<std::string> model;       // the scan's camera model
    std::optional<std::string> date_taken;  // e.g. "2024-05-17 09:03:41"

    // `date_taken` as "YYYY:MM:DD HH:MM:SS" read from its digits, or nothing
    // when it has fewer than 12 digits or is no valid date.
    std::optional<std::string> exif_date() const;

    // `software`, or the default text.
    std::string_view software_text() const;
};

// TIFF field types used here.
enum class FieldType : std::uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

// One directory entry: the value's bytes are already little-endian.
struct Entry {
    std::uint16_t tag = 0;
    FieldType type = FieldType::Undefined;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
};

// Entry builders. An ASCII value is the text's bytes and one zero byte.
Entry ascii_entry(std::uint16_t tag, std::string_view text);
Entry bytes_entry(std::uint16_t tag, FieldType type, std::span<const std::uint8_t> bytes);
Entry short_entry(std::uint16_t tag, std::span<const std::uint16_t> values);
Entry long_entry(std::uint16_t tag, std::span<const std::uint32_t> values);
Entry rational_entry(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);

// Appends one directory (entries sorted by tag, a zero next-directory
// offset) to `out`; values longer than 4 bytes go to `data`, whose first byte
// lies at file offset `data_offset`, each padded to an even length.
void write_ifd(std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& data, std::uint32_t data_offset,
               std::vector<Entry> entries);

// The bytes `write_ifd` adds to `out` plus to `data` for these entries.
std::size_t ifd_size(std::span<const Entry> entries);
std::size_t ifd_data_size(std::span<const Entry> entries);

// The little-endian EXIF block: IFD0 with description, make, model and
// software, and an EXIF directory with the dates when there is a date.
std::vector<std::uint8_t> exif_block(const Metadata& metadata);

// The XMP packet (UTF-8, no trailing newline).
std::string xmp_packet(const Metadata& metadata);

// `text` made safe inside an XML attribute or element.
std::string xml(std::string_view text);

// Only the characters U+0001..U+007F of `text`.
std::vector<std::uint8_t> ascii(std::string_view text);
std::string ascii_text(std::string_view text);

}  // namespace corvel_engine::export_
