/*
 * Turns a photograph's EXIF data into short display text: a summary (camera, lens, exposure, date,
 * place) and a list of fields sorted into groups. The read function tries the head of a TIFF-like
 * file as a bare EXIF block, then exiv2's own container reader, then LibRaw's header; an exiv2
 * source that throws or finds nothing gives way to the next. The two exiv2 sources meet in
 * summarize, while LibRaw's header goes through from_header. exiv2 has to be set up before it
 * parses anything, so both entries that use it call prepare_exiv2 first.
 */
#include "raw/metadata.hpp"

#include <fmt/format.h>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <mutex>

#include "engine/core/numeric.hpp"
#include "raw/text.hpp"
#include "raw/user_file.hpp"

namespace corvel_engine::metadata {

namespace {

// Camera files built like TIFF: their first bytes are the EXIF block.
constexpr std::array<std::string_view, 21> tiff_structured{"tiff", "tif", "dng", "nef", "nrw", "arw", "srf",
                                                           "sr2",  "cr2", "orf", "rw2", "pef", "srw", "3fr",
                                                           "fff",  "iiq", "mos", "mef", "kdc", "dcr", "erf"};
// Extensions for which read stops after exiv2. "tiff" and "tif" stand in both lists, so they get
// both exiv2 attempts but not LibRaw.
constexpr std::array<std::string_view, 5> raster_types{"tiff", "tif", "jpeg", "jpg", "png"};
// 8,388,608 bytes. An entry whose data lies further into the file is out of parse_block's reach,
// since it sees nothing but this head.
constexpr std::size_t tiff_read_limit = 8 * 1024 * 1024;

// exiv2 keeps process-wide state: its XMP toolkit must be set up once before
// threads use it, and its log (which would print to standard error) is
// turned off for good.
void prepare_exiv2() {
    static std::once_flag once;
    // Concurrent first callers wait here until the setup has finished, so none of them reaches
    // exiv2 early; later calls pass straight through.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
    });
}

// The match is exact, so s has to be spelled as in the lists: lower case and without the dot.
bool contains(std::span<const std::string_view> list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Maps exiv2's group name to the directory a tag number belongs to, since the same number can mean
// different things in different directories. summarize leaves entries without a context out of the
// field list.
std::optional<Context> context_of(const Exiv2::Exifdatum& d) {
    const std::string g = d.groupName();
    if (g == "Image") return Context::Tiff;
    if (g == "Photo") return Context::Exif;
    if (g == "GPSInfo") return Context::Gps;
    if (g == "Iop") return Context::Interop;
    return std::nullopt;  // thumbnails, sub-images, maker notes
}

// The first match wins when a tag occurs twice. The pointer leads into exif and is good only while
// exif lives unchanged.
const Exiv2::Exifdatum* find(const Exiv2::ExifData& exif, std::string_view group, std::uint16_t tag) {
    for (const auto& d : exif)
        if (d.tag() == tag && d.groupName() == group) return &d;
    return nullptr;
}

// The byte order matters only for multi-byte numbers; value_text calls this for text and comment
// bytes.
std::string raw_bytes(const Exiv2::Exifdatum& d) {
    std::string bytes(d.size(), '\0');
    if (!bytes.empty()) d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

// Trimmed of NUL characters and white space at both ends.
std::string_view trim_text(std::string_view s) {
    for (;;) {
        // One pass is not enough when zero bytes and spaces alternate: for "\0 abc" the first
        // round drops the zero byte, and the second then drops the space it had shielded. The loop
        // ends when a round finds no zero byte at either end. The result is a view into the
        // argument.
        const std::string_view t = raw::trim(s);
        std::size_t a = 0, b = t.size();
        while (a < b && t[a] == '\0') ++a;
        while (b > a && t[b - 1] == '\0') --b;
        if (a == 0 && b == t.size()) return t;
        s = t.substr(a, b - a);
    }
}

// Tidies what exiv2 prints for a list of quoted strings. For "a", "b" the outer quotes go first,
// leaving a", "b, and then the inner quote-comma-quote sequence becomes a plain comma, giving a,
// b.
std::string clean(std::string_view s) {
    for (;;) {
        const std::string_view t = raw::trim(s);
        std::size_t a = 0, b = t.size();
        while (a < b && (t[a] == '\0' || t[a] == '"')) ++a;
        while (b > a && (t[b - 1] == '\0' || t[b - 1] == '"')) --b;
        if (a == 0 && b == t.size()) {
            s = t;
            break;
        }
        s = t.substr(a, b - a);
    }
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.substr(i, 4) == "\", \"") {
            out += ", ";
            // The loop's own increment supplies the fourth step past the four-character separator.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// At most 160 characters, cut ones ending in "…".
std::string limit_length(std::string s) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut
        // therefore falls on the first byte of the 161st character and cannot split one; a text of
        // exactly 160 characters comes back unchanged.
        if ((static_cast<unsigned char>(s[i]) & 0xC0u) == 0x80u) continue;
        if (chars == 160) {
            s.resize(i);
            s += "\u2026";
            return s;
        }
        ++chars;
    }
    return s;
}

// Tags whose values may be read as day.month.year by readable_date. 306 is the 0x0132 and 36867
// the 0x9003 that summarize looks up.
bool is_date_tag(Context c, std::uint16_t tag) {
    return (c == Context::Tiff && tag == 306) || (c == Context::Exif && (tag == 36867 || tag == 36868));
}

// Picks one of three routes by the entry's type: ASCII is split at zero bytes, the tagged comment
// loses its prefix, and the rest is printed by exiv2, which may need the other entries for that.
// An empty result becomes nothing, so callers need not test for blank text.
std::optional<std::string> value_text(const Exiv2::Exifdatum& d, const Exiv2::ExifData& exif) {
    const auto context = context_of(d);
    std::string text;
    if (d.typeId() == Exiv2::asciiString) {
        const std::string bytes = raw_bytes(d);
        std::size_t start = 0;
        for (;;) {
            // An ASCII entry may hold several strings separated by zero bytes: "a\0b\0" becomes
            // "a, b", the empty piece after the last zero byte being dropped. Without a further
            // zero byte, find gives npos and min turns it into the end of the data.
            const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
            // trim_text returns a view of its argument, so the copy is made in the same
            // expression, while the converted text still exists.
            const std::string part =
                std::string(trim_text(raw::utf8_lossy(std::string_view(bytes).substr(start, end - start))));
            if (!part.empty()) {
                if (!text.empty()) text += ", ";
                text += part;
            }
            if (end >= bytes.size()) break;
            start = end + 1;
        }
    } else if (context == Context::Exif && d.tag() == 0x9286 &&
               (d.typeId() == Exiv2::undefined || d.typeId() == Exiv2::comment)) {
        const std::string bytes = raw_bytes(d);
        // The first eight bytes name the character code and the text follows, so fewer than nine
        // bytes hold no text. Comments in another code than ASCII are left out.
        if (bytes.size() < 9 || bytes.compare(0, 5, "ASCII") != 0) return std::nullopt;
        text = std::string(trim_text(raw::utf8_lossy(std::string_view(bytes).substr(8))));
    } else {
        text = clean(d.print(&exif));
    }
    // Dates are rewritten before the length limit, so the date patterns are tested on the whole
    // text.
    text = readable_date(text, context && is_date_tag(*context, d.tag()));
    text = limit_length(std::move(text));
    if (text.empty()) return std::nullopt;
    return text;
}

// The first number of a rational entry as a double; any other type gives nothing. The cast
// confirms that the value object really has the class its type id promises before its pairs are
// read.
std::optional<double> first_rational(const Exiv2::Exifdatum& d) {
    if (d.count() < 1) return std::nullopt;
    if (d.typeId() == Exiv2::unsignedRational) {
        const auto* v = dynamic_cast<const Exiv2::URationalValue*>(&d.value());
        if (v == nullptr || v->value_.empty()) return std::nullopt;
        return static_cast<double>(v->value_[0].first) / static_cast<double>(v->value_[0].second);
    }
    if (d.typeId() == Exiv2::signedRational) {
        const auto* v = dynamic_cast<const Exiv2::RationalValue*>(&d.value());
        if (v == nullptr || v->value_.empty()) return std::nullopt;
        return static_cast<double>(v->value_[0].first) / static_cast<double>(v->value_[0].second);
    }
    return std::nullopt;
}

std::optional<std::string> text_of(const Exiv2::ExifData& exif, std::string_view group, std::uint16_t tag) {
    const Exiv2::Exifdatum* d = find(exif, group, tag);
    if (d == nullptr) return std::nullopt;
    return value_text(*d, exif);
}

std::optional<std::string> gps(const Exiv2::ExifData& exif, std::uint16_t value_tag, std::uint16_t ref_tag,
                               std::string_view positive, std::string_view negative) {
    const Exiv2::Exifdatum* d = find(exif, "GPSInfo", value_tag);
    if (d == nullptr || d->typeId() != Exiv2::unsignedRational) return std::nullopt;
    const auto* v = dynamic_cast<const Exiv2::URationalValue*>(&d->value());
    if (v == nullptr || v->value_.size() < 3) return std::nullopt;
    const auto part = [&](std::size_t i) {
        return static_cast<double>(v->value_[i].first) / static_cast<double>(v->value_[i].second);
    };
    // Degrees, minutes and seconds to decimal degrees: 48, 30 and 36 give 48 + 0.5 + 0.01, shown
    // as 48.5100°.
    const double degrees = part(0) + part(1) / 60.0 + part(2) / 3600.0;
    std::string_view letter = positive;
    // A substring search accepts both a bare letter and a printed word such as "South". Without a
    // reference entry the positive letter stays.
    if (const Exiv2::Exifdatum* ref = find(exif, "GPSInfo", ref_tag)) {
        if (ref->print(&exif).find(negative) != std::string::npos) letter = negative;
    }
    return fmt::format("{:.4f}\u00b0 {}", degrees, letter);
}

bool shown_field(const Exiv2::Exifdatum& d, Context context) {
    // Tags outside exiv2's table of known tags are named by number.
    if (d.tagName().starts_with("0x")) return false;
    const std::uint16_t tag = d.tag();
    if (context == Context::Tiff) {
        // In the TIFF standard these tags hold offsets, byte counts and pointers to other
        // directories, which describe the file's layout and not the photograph.
        static constexpr std::array<std::uint16_t, 8> hidden{273, 279, 324, 325, 513, 514, 34665, 34853};
        if (std::find(hidden.begin(), hidden.end(), tag) != hidden.end()) return false;
    }
    if (context == Context::Exif && (tag == 37500 || tag == 40965)) return false;
    // Long untyped data is binary with nothing readable to show; 64 bytes is still let through.
    if (d.typeId() == Exiv2::undefined && d.size() > 64) return false;
    return true;
}

std::optional<std::string> non_empty(std::string_view s) {
    const std::string_view t = raw::trim(s);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// The position in this list is the display order. The names must match those group_of and
// from_header give out; an unlisted name ranks 8, after "Other".
std::size_t rank(std::string_view group) {
    static constexpr std::array<std::string_view, 8> order{"Camera",   "Lens",  "Exposure",    "Date",
                                                           "Location", "Image", "Description", "Other"};
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), group) - order.begin());
}

PhotoMetadata summarize(const Exiv2::ExifData& exif) {
    PhotoMetadata m;
    const std::string make = text_of(exif, "Image", 0x010F).value_or("");
    const std::string model = text_of(exif, "Image", 0x0110).value_or("");
    m.camera = camera_name(make, model);
    m.make = non_empty(make);
    m.model = non_empty(model);

    m.lens = text_of(exif, "Photo", 0xA434);
    // The second tag is consulted only when the first yields no text.
    if (!m.lens) m.lens = text_of(exif, "Photo", 0xA432);

    if (const Exiv2::Exifdatum* d = find(exif, "Photo", 0x920A)) {
        if (const auto f = first_rational(*d)) m.focal_length = trim_num(*f) + " mm";
    }

    std::vector<std::string> parts;
    if (const Exiv2::Exifdatum* d = find(exif, "Photo", 0x829A)) {
        // Zero, negative and NaN times are dropped here, because shutter returns an empty string
        // for them and the joined line would get a stray separator.
        if (const auto t = first_rational(*d); t && *t > 0.0) parts.push_back(shutter(*t));
    }
    if (const Exiv2::Exifdatum* d = find(exif, "Photo", 0x829D)) {
        if (const auto f = first_rational(*d)) parts.push_back("f/" + trim_num(*f));
    }
    if (const auto iso = text_of(exif, "Photo", 0x8827)) parts.push_back("ISO " + *iso);
    if (!parts.empty()) m.exposure = fmt::format("{}", fmt::join(parts, " \u00b7 "));

    // The EXIF date comes before the TIFF one. Both pass through value_text, so they are already
    // in the dashed form.
    m.date_taken = text_of(exif, "Photo", 0x9003);
    if (!m.date_taken) m.date_taken = text_of(exif, "Image", 0x0132);

    const auto lat = gps(exif, 2, 1, "N", "S");
    const auto lon = gps(exif, 4, 3, "E", "W");
    // One coordinate alone is no place, so both must have been read.
    if (lat && lon) m.location = *lat + ", " + *lon;

    for (const auto& d : exif) {
        const auto context = context_of(d);
        if (!context || !shown_field(d, *context)) continue;
        auto value = value_text(d, exif);
        if (!value) continue;
        m.fields.push_back({field_name(d.tagName()), std::move(*value), std::string(group_of(*context, d.tag()))});
    }
    // Stability keeps the fields of one group in the order exiv2 listed them.
    std::stable_sort(m.fields.begin(), m.fields.end(),
                     [](const MetaField& a, const MetaField& b) { return rank(a.group) < rank(b.group); });
    return m;
}

std::optional<PhotoMetadata> parse_block(std::span<const std::uint8_t> bytes) {
    // The parser takes a 32-bit length; a larger block is refused because the cast below would cut
    // its size.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return std::nullopt;
    Exiv2::ExifData exif;
    const Exiv2::ByteOrder order =
        Exiv2::ExifParser::decode(exif, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (order == Exiv2::invalidByteOrder) return std::nullopt;
    return summarize(exif);
}

std::optional<PhotoMetadata> from_container(std::string_view path) {
    auto image = Exiv2::ImageFactory::open(std::string(path), false);
    // std::auto_ptr has no test for null of its own, hence get(). The image owns the entries used
    // below and has to outlive summarize.
    if (image.get() == nullptr) return std::nullopt;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    // No entries counts as no metadata, which lets read go on to LibRaw's header.
    if (exif.empty()) return std::nullopt;
    return summarize(exif);
}

std::optional<std::vector<std::uint8_t>> read_head(std::string_view path, std::size_t limit) {
    auto in = raw::open_user_stream(path);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(limit);
    // A file shorter than the limit shrinks the buffer to what was read, so the parser does not
    // see the zero padding.
    bytes.resize(std::fread(bytes.data(), 1, limit, in->get()));
    return bytes;
}

}  // namespace

std::optional<PhotoMetadata> from_exif_block(std::span<const std::uint8_t> tiff_block) {
    prepare_exiv2();
    try {
        return parse_block(tiff_block);
    } catch (...) {
        // exiv2 reports damaged data by throwing; for the caller that is the same as a block
        // without metadata.
        return std::nullopt;
    }
}

PhotoMetadata read(std::string_view path) {
    prepare_exiv2();
    const std::string ext = raw::extension_of(path);
    // File functions that take a C string would stop at the zero byte and could open a different
    // file, so this comes before the path is used to open anything.
    if (path.find('\0') != std::string_view::npos) return {};
    // A folder, a pipe or a device has no metadata, and opening a pipe would
    // wait for a writer.
    if (!raw::check_user_file(path)) return {};
    if (contains(tiff_structured, ext)) {
        try {
            if (const auto head = read_head(path, tiff_read_limit)) {
                if (auto m = parse_block(*head)) return std::move(*m);
            }
        } catch (...) {
        }
    }
    try {
        if (auto m = from_container(path)) return std::move(*m);
    } catch (...) {
    }
    // Any other extension, including an unknown one or none, gets a last attempt through LibRaw.
    if (contains(raster_types, ext)) return {};
    const auto header = libraw::read_header(path);
    if (!header) return {};
    return from_header(*header);
}

// Builds the same summary from LibRaw's few header values. A number that is zero, its default in
// RawHeader, counts as not given and is left out. The fields are added in the order rank defines,
// so no sorting is needed.
PhotoMetadata from_header(const libraw::RawHeader& h) {
    PhotoMetadata m;
    if (h.focal_length > 0.0f) m.focal_length = trim_num(h.focal_length) + " mm";
    std::vector<std::string> parts;
    if (h.shutter > 0.0f) parts.push_back(shutter(h.shutter));
    if (h.aperture > 0.0f) parts.push_back("f/" + trim_num(h.aperture));
    if (h.iso > 0.0f) parts.push_back(fmt::format("ISO {:.0f}", num::round_half_away(static_cast<double>(h.iso))));
    if (!parts.empty()) m.exposure = fmt::format("{}", fmt::join(parts, " \u00b7 "));
    m.make = non_empty(h.make);
    m.model = non_empty(h.model);
    m.lens = non_empty(h.lens);
    m.camera = camera_name(m.make.value_or(""), m.model.value_or(""));
    m.date_taken = h.date;
    const auto add = [&](std::string name, const std::optional<std::string>& v, std::string group) {
        if (v) m.fields.push_back({std::move(name), *v, std::move(group)});
    };
    add("Make", m.make, "Camera");
    add("Model", m.model, "Camera");
    add("Lens", m.lens, "Lens");
    add("Focal Length", m.focal_length, "Lens");
    add("Exposure", m.exposure, "Exposure");
    add("Date Taken", m.date_taken, "Date");
    return m;
}

// Joins the first word of the make, in lower case with a capital first letter, to the model. Make
// "ACME CORP" with model "X1" gives "Acme X1". With one of them blank the other stands alone; with
// both blank there is no name.
std::optional<std::string> camera_name(std::string_view make, std::string_view model) {
    std::string brand;
    {
        const std::string_view t = raw::trim(make);
        std::size_t end = 0;
        while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
        brand = raw::ascii_lower(t.substr(0, end));
        if (!brand.empty() && brand[0] >= 'a' && brand[0] <= 'z') brand[0] = static_cast<char>(brand[0] - 'a' + 'A');
    }
    const std::string_view m = raw::trim(model);
    if (m.empty()) return brand.empty() ? std::nullopt : std::optional<std::string>(brand);
    if (brand.empty()) return std::string(m);
    // A model that already begins with the brand, in whatever case, does not get it twice: "ACME
    // X1" becomes "Acme X1", the brand's spelling replacing the model's.
    if (m.size() >= brand.size() && raw::ascii_lower(m.substr(0, brand.size())) == raw::ascii_lower(brand))
        return brand + std::string(m.substr(brand.size()));
    return brand + " " + std::string(m);
}

// One decimal, dropped when it is zero: 2.8 stays "2.8", 50 gives "50" and 2.04 gives "2".
std::string trim_num(double x) {
    std::string s = fmt::format("{:.1f}", x);
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
}

std::string shutter(double t) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(t > 0.0)) return {};
    // 0.008 gives "1/125 s". From 0.4 up the time is shown in seconds, as 1/t would be 2.5 or less
    // and a whole denominator too coarse.
    if (t < 0.4) return fmt::format("1/{:.0f} s", num::round_half_away(1.0 / t));
    return trim_num(t) + " s";
}

std::string field_name(std::string_view tag) {
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string spaced;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        // A capital starts a word after a small letter or before one, which keeps runs of capitals
        // together: "GPSLatitudeRef" splits into "GPS Latitude Ref" and ends up as "GPS latitude
        // ref".
        if (i > 0 && upper(c)) {
            const bool after_lower = lower(tag[i - 1]);
            const bool before_lower = i + 1 < tag.size() && lower(tag[i + 1]);
            if (after_lower || before_lower) spaced += ' ';
        } else if (i > 0 && digit(c) && (upper(tag[i - 1]) || lower(tag[i - 1]))) {
            spaced += ' ';
        }
        spaced += c;
    }
    std::string text = raw::ascii_lower(spaced);
    // Abbreviations stay in capitals, word by word.
    std::string out;
    std::size_t start = 0;
    // The last word ends at text.size(), which sets start one past it and ends the loop. An empty
    // tag makes one pass with an empty word.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        std::string word = text.substr(start, end - start);
        for (const std::string_view abbr : {"gps", "iso", "ifd", "cfa", "jpeg", "exif"}) {
            if (word == abbr) {
                for (char& ch : word) ch = static_cast<char>(ch - 'a' + 'A');
            }
        }
        if (!out.empty() || start > 0) out += ' ';
        out += word;
        start = end + 1;
    }
    // The splitting above tears "YCbCr" into "y cb cr"; this joins it again.
    for (std::size_t at = out.find("y cb cr"); at != std::string::npos; at = out.find("y cb cr", at + 7))
        out.replace(at, 7, "YCbCr");
    if (!out.empty() && lower(out[0])) out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::string readable_date(std::string_view t, bool date_tag) {
    const auto digits = [&](std::initializer_list<std::size_t> at) {
        for (const std::size_t i : at)
            if (!(t[i] >= '0' && t[i] <= '9')) return false;
        return true;
    };
    // The length test has to come first, since the positions up to 9 are read unchecked.
    // "2024:05:03 10:20:30" becomes "2024-05-03 10:20:30", whatever follows the date being kept as
    // it is.
    if (t.size() > 9 && t[4] == ':' && t[7] == ':' && digits({0, 1, 2, 3, 5, 6, 8, 9})) {
        return fmt::format("{}-{}-{}{}", t.substr(0, 4), t.substr(5, 2), t.substr(8, 2), t.substr(10));
    }
    // Day.month.year is accepted for date tags only, as dotted digits elsewhere need not be a
    // date. "03.05.2024" becomes "2024-05-03", while "05.13.2024" has no month 13 and stays
    // unchanged.
    if (date_tag && t.size() > 9 && t[2] == '.' && t[5] == '.' && digits({0, 1, 3, 4, 6, 7, 8, 9})) {
        const int day = (t[0] - '0') * 10 + (t[1] - '0');
        const int month = (t[3] - '0') * 10 + (t[4] - '0');
        if (day >= 1 && day <= 31 && month >= 1 && month <= 12)
            return fmt::format("{}-{}-{}{}", t.substr(6, 4), t.substr(3, 2), t.substr(0, 2), t.substr(10));
    }
    return std::string(t);
}

// Sorts a tag into a display group; the context is needed because tag numbers are read per
// directory. The views returned point to string literals and stay valid. Tags not named here fall
// into "Other", except that everything from the GPS directory is "Location".
std::string_view group_of(Context context, std::uint16_t tag) {
    const auto any = [tag](std::initializer_list<std::uint16_t> tags) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    switch (context) {
        case Context::Tiff:
            if ((tag >= 256 && tag <= 259) || any({262, 274, 277, 282, 283, 296})) return "Image";
            if (any({270, 315, 33432})) return "Description";
            if (any({271, 272, 305})) return "Camera";
            if (tag == 306) return "Date";
            return "Other";
        case Context::Exif:
            if (any({33434, 33437, 34850, 34855, 34864, 34866, 37377, 37378, 37380, 37381, 37383, 37384, 37385, 41986,
                     41987, 41990, 41996}))
                return "Exposure";
            if (any({36867, 36868, 36880, 36881, 36882, 37520, 37521, 37522})) return "Date";
            if (any({37386, 41989}) || (tag >= 42034 && tag <= 42037)) return "Lens";
            if (tag >= 40961 && tag <= 40963) return "Image";
            if (tag == 37510) return "Description";
            if (tag == 42032 || tag == 42033) return "Camera";
            return "Other";
        case Context::Gps:
            return "Location";
        case Context::Interop:
            break;
    }
    return "Other";
}

}  // namespace corvel_engine::metadata

#pragma GCC diagnostic pop
