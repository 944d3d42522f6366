/*
 * Builds the EXIF block and the XMP packet from one Metadata, along with the directory entries and
 * writer they rest on. exif_block lists its entries first, works out where the second directory
 * and the long values will lie, and then has write_ifd emit both directories into one buffer and
 * their long values into another, which is appended last. Those offsets are computed before
 * anything is written, so they must agree with the layout write_ifd produces. exif_date decides
 * for both outputs whether the file has a date of its own.
 */
#include "export/metadata.hpp"

#include <algorithm>
#include <cstdio>

#include "raw/text.hpp"

namespace corvel_engine::export_ {

namespace {

// Low byte first, whatever the host's byte order: 0x0131 is stored as 31 01.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// True for empty text as well; roll_date_form rules that out by testing the width first.
bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A roll date of the form YYYY, YYYY-MM or YYYY-MM-DD (digits only, no
// range check).
bool roll_date_form(std::string_view text) {
    constexpr std::size_t widths[] = {4, 2, 2};
    std::size_t part = 0;
    while (true) {
        const std::size_t dash = text.find('-');
        const std::string_view piece = text.substr(0, dash);
        // The part count is tested first, so widths is never read past its end. In "2025-" the
        // piece after the dash is empty and fails the width test.
        if (part >= 3 || piece.size() != widths[part] || !all_digits(piece)) return false;
        ++part;
        if (dash == std::string_view::npos) return true;
        text.remove_prefix(dash + 1);
    }
}

}  // namespace

// Separators are ignored, only the order of the digits counts: "2024-05-17 09:03:41" is read as
// 20240517090341 and gives "2024:05:17 09:03:41". Digits after the fourteenth are not used.
std::optional<std::string> Metadata::exif_date() const {
    if (!date_taken) return std::nullopt;
    std::string digits;
    for (const char c : *date_taken) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    if (digits.size() < 12) return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t n) { return std::stoi(digits.substr(at, n)); };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const int hour = number(8, 2), minute = number(10, 2);
    // Seconds may be missing or cut short: 12 digits give 0, and a lone thirteenth digit counts as
    // tens, so 4 becomes 40.
    const int second = digits.size() == 12 ? 0 : digits.size() == 13 ? (digits[12] - '0') * 10 : number(12, 2);
    // Each field is checked by itself; the day may go up to 31 in any month.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour >= 24 || minute >= 60 || second >= 60 ||
        year <= 1800) {
        return std::nullopt;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return std::string(text);
}

// An empty `software` that is set stays empty; the default replaces only an absent one. The view
// points into this object and must not outlive it.
std::string_view Metadata::software_text() const {
    return software ? std::string_view(*software) : default_software;
}

std::vector<std::uint8_t> ascii(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (const char c : text) {
        // A non-ASCII character in UTF-8 consists wholly of bytes from 0x80 up, so it vanishes as
        // a whole: "Café" becomes "Caf". Zero bytes go too, so none can end the text early.
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x01 && b <= 0x7F) out.push_back(b);
    }
    return out;
}

std::string ascii_text(std::string_view text) {
    const std::vector<std::uint8_t> bytes = ascii(text);
    return std::string(bytes.begin(), bytes.end());
}

std::string xml(std::string_view text) {
    // Ill-formed UTF-8 becomes U+FFFD first, so the packet is always UTF-8.
    const std::string clean = raw::utf8_lossy(text);
    std::string out;
    out.reserve(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const auto b = static_cast<unsigned char>(clean[i]);
        switch (b) {
            case '"': out += "&quot;"; continue;
            case '&': out += "&amp;"; continue;
            case '\'': out += "&apos;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '\t':
            case '\n':
            case '\r': out.push_back(static_cast<char>(b)); continue;
            default: break;
        }
        // Tab, line feed and carriage return were already kept above; the remaining ASCII control
        // characters are dropped.
        if (b < 0x20 || b == 0x7F) continue;
        // U+0080..U+009F are C2 80..C2 9F.
        if (b == 0xC2 && i + 1 < clean.size()) {
            const auto next = static_cast<unsigned char>(clean[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                // Skips the second byte along with the first, as half a pair would be ill-formed
                // UTF-8. Other pairs starting with C2, such as U+00A9, are kept.
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

Entry ascii_entry(std::uint16_t tag, std::string_view text) {
    std::vector<std::uint8_t> value = ascii(text);
    value.push_back(0);
    // The count includes the zero byte: "Red" counts 4 and still fits inside the entry.
    const auto count = static_cast<std::uint32_t>(value.size());
    return Entry{tag, FieldType::Ascii, count, std::move(value)};
}

Entry bytes_entry(std::uint16_t tag, FieldType type, std::span<const std::uint8_t> bytes) {
    // The count is the number of bytes, which is right only for types with one-byte elements.
    return Entry{tag, type, static_cast<std::uint32_t>(bytes.size()), {bytes.begin(), bytes.end()}};
}

Entry short_entry(std::uint16_t tag, std::span<const std::uint16_t> values) {
    Entry e{tag, FieldType::Short, static_cast<std::uint32_t>(values.size()), {}};
    for (const std::uint16_t v : values) put16(e.value, v);
    return e;
}

Entry long_entry(std::uint16_t tag, std::span<const std::uint32_t> values) {
    Entry e{tag, FieldType::Long, static_cast<std::uint32_t>(values.size()), {}};
    for (const std::uint32_t v : values) put32(e.value, v);
    return e;
}

Entry rational_entry(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    // One rational is a pair of 32-bit numbers, so its 8 bytes always go to the data area.
    Entry e{tag, FieldType::Rational, 1, {}};
    put32(e.value, numerator);
    put32(e.value, denominator);
    return e;
}

std::size_t ifd_size(std::span<const Entry> entries) {
    // A 2-byte entry count, 12 bytes for each entry and the 4-byte next-directory offset.
    return 2 + 12 * entries.size() + 4;
}

std::size_t ifd_data_size(std::span<const Entry> entries) {
    std::size_t n = 0;
    for (const Entry& e : entries) {
        // Must follow the same rule as write_ifd: a 4-byte value adds nothing here, a 5-byte value
        // adds 6.
        if (e.value.size() > 4) n += e.value.size() + (e.value.size() % 2);
    }
    return n;
}

void write_ifd(std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& data, std::uint32_t data_offset,
               std::vector<Entry> entries) {
    // TIFF requires ascending tags. The entries are taken by value, so sorting leaves the caller's
    // list as it was.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    put16(out, static_cast<std::uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        put16(out, e.tag);
        put16(out, static_cast<std::uint16_t>(e.type));
        put32(out, e.count);
        if (e.value.size() <= 4) {
            out.insert(out.end(), e.value.begin(), e.value.end());
            // Short values sit at the start of the 4-byte field, with zeros filling the rest.
            out.insert(out.end(), 4 - e.value.size(), 0);
        } else {
            // Taken before the value is appended, so it is where the value will start. Bytes left
            // in `data` by an earlier directory are counted, which lets several directories share
            // one data area.
            put32(out, static_cast<std::uint32_t>(data_offset + data.size()));
            data.insert(data.end(), e.value.begin(), e.value.end());
            // Keeps the next value at an even file offset, provided data_offset is even itself.
            if (data.size() % 2 != 0) data.push_back(0);
        }
    }
    put32(out, 0);
}

std::vector<std::uint8_t> exif_block(const Metadata& metadata) {
    std::vector<Entry> ifd0;
    if (metadata.description) ifd0.push_back(ascii_entry(0x010E, *metadata.description));
    if (metadata.make) ifd0.push_back(ascii_entry(0x010F, *metadata.make));
    if (metadata.model) ifd0.push_back(ascii_entry(0x0110, *metadata.model));
    // Added unconditionally, so IFD0 always has at least one entry.
    ifd0.push_back(ascii_entry(0x0131, metadata.software_text()));

    std::vector<Entry> exif;
    if (const auto date = metadata.exif_date()) {
        constexpr std::uint8_t version[] = {'0', '2', '3', '2'};
        exif.push_back(bytes_entry(0x9000, FieldType::Undefined, version));
        exif.push_back(ascii_entry(0x9003, *date));
        exif.push_back(ascii_entry(0x9004, *date));
        // The second directory follows IFD0 directly: 8 header bytes, 2 + 4 bytes around the
        // entries, and 12 for each entry. The + 1 is the pointer entry itself, which is not in the
        // list yet. With only the software text before it, this is 14 + 12 * 2 = 38.
        const auto exif_at = static_cast<std::uint32_t>(14 + 12 * (ifd0.size() + 1));
        ifd0.push_back(long_entry(0x8769, std::span(&exif_at, 1)));
    }
    const std::size_t n0 = ifd0.size();
    auto data_at = static_cast<std::uint32_t>(14 + 12 * n0);
    // The 3 is the number of entries pushed into `exif` above and must change with it. In the
    // example the data area starts at 38 + 42 = 80.
    if (!exif.empty()) data_at += 2 + 12 * 3 + 4;

    std::vector<std::uint8_t> out = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
    std::vector<std::uint8_t> data;
    write_ifd(out, data, data_at, std::move(ifd0));
    // Same `data` and same data_at as for IFD0: write_ifd adds the bytes already collected. IFD0
    // has to be written first, since exif_at assumes that order.
    if (!exif.empty()) write_ifd(out, data, data_at, std::move(exif));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string xmp_packet(const Metadata& metadata) {
    std::string x;
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
    x += " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    x += "  <rdf:Description rdf:about=\"\"\n";
    x += "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n";
    x += "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    x += "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"";
    // The Description tag is still open here; the attributes down to the closing bracket must come
    // before any child element.
    x += "\n    xmp:CreatorTool=\"" + xml(metadata.software_text()) + "\"";
    if (metadata.rating > 0) {
        x += "\n    xmp:Rating=\"" + std::to_string(std::min<int>(metadata.rating, 5)) + "\"";
    }
    if (metadata.label) x += "\n    xmp:Label=\"" + xml(*metadata.label) + "\"";
    // The roll's date stands in only for a file without its own date.
    if (!metadata.exif_date() && metadata.roll_date && roll_date_form(*metadata.roll_date)) {
        // Needs no escaping, as roll_date_form lets only digits and dashes through.
        x += "\n    photoshop:DateCreated=\"" + *metadata.roll_date + "\"";
    }
    x += ">\n";
    if (metadata.description) {
        x += "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml(*metadata.description) +
             "</rdf:li></rdf:Alt></dc:description>\n";
    }
    if (!metadata.keywords.empty()) {
        x += "   <dc:subject><rdf:Bag>";
        for (const std::string& k : metadata.keywords) x += "<rdf:li>" + xml(k) + "</rdf:li>";
        x += "</rdf:Bag></dc:subject>\n";
    }
    x += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

}  // namespace corvel_engine::export_
