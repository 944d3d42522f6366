/*
 * Recognises a film stock in free text and derives from it a display name, a film type, an export
 * description and starting slopes per channel. All of these go through `known`, which splits the
 * text into lower-case words, joins runs of neighbouring words and tries each table keyword as a
 * prefix of the results. A change to the table or to the matching therefore reaches every lookup.
 * Unrecognised text gives no name or type, a description without a stock name, and default slopes.
 */
#include "engine/stock/stock.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <vector>

namespace corvel_engine::stock {

namespace {

using settings::FilmType;
constexpr FilmType CN = FilmType::ColorNegative;
constexpr FilmType SL = FilmType::Slide;
constexpr FilmType BW = FilmType::BlackAndWhite;

// Keywords are lower case without spaces or punctuation, because they are compared with joined
// words from `words`. Several keywords may lead to one name. Order matters when a text names two
// stocks: the earlier row wins, so "Gold 200 or Portra 400" gives Portra 400.
constexpr std::array<StockRow, 39> table = {{
    {"portra160", "Kodak Portra 160", CN},
    {"portra400", "Kodak Portra 400", CN},
    {"portra800", "Kodak Portra 800", CN},
    {"gold200", "Kodak Gold 200", CN},
    {"colorplus", "Kodak ColorPlus 200", CN},
    {"ultramax", "Kodak UltraMax 400", CN},
    {"ektar", "Kodak Ektar 100", CN},
    {"e100", "Kodak Ektachrome E100", SL},
    {"ektachrome", "Kodak Ektachrome E100", SL},
    {"velvia", "Fujifilm Velvia", SL},
    {"provia", "Fujifilm Provia 100F", SL},
    {"cinestill800t", "CineStill 800T", CN},
    {"800t", "CineStill 800T", CN},
    {"cinestill400d", "CineStill 400D", CN},
    {"cinstill400d", "CineStill 400D", CN},
    {"cs400d", "CineStill 400D", CN},
    {"cinestill50d", "CineStill 50D", CN},
    {"vision3", "Kodak Vision3", CN},
    {"superia", "Fujifilm Superia", CN},
    {"pro400h", "Fujifilm Pro 400H", CN},
    {"400h", "Fujifilm Pro 400H", CN},
    {"160ns", "Fujifilm Pro 160NS", CN},
    {"pro160", "Fujifilm Pro 160NS", CN},
    {"phoenix", "Harman Phoenix 200", CN},
    {"lomography", "Lomography 400", CN},
    {"lomo", "Lomography 400", CN},
    {"trix", "Kodak Tri-X 400", BW},
    {"400tx", "Kodak Tri-X 400", BW},
    {"tmax", "Kodak T-Max", BW},
    {"hp5", "Ilford HP5 Plus", BW},
    {"fp4", "Ilford FP4 Plus", BW},
    {"panf", "Ilford Pan F Plus 50", BW},
    {"delta3200", "Ilford Delta 3200", BW},
    {"delta400", "Ilford Delta 400", BW},
    {"delta100", "Ilford Delta 100", BW},
    {"xp2", "Ilford XP2 Super", BW},
    {"kentmere", "Kentmere", BW},
    {"fomapan", "Fomapan", BW},
    {"acros", "Fujifilm Acros 100 II", BW},
}};

struct Prior {
    std::string_view name;
    Rgb broadband;
    Rgb narrowband;
};

// Names must equal the display names in `table` letter for letter, as `slope_prior` compares the
// two. A stock without an entry here gets the defaults below.
constexpr std::array<Prior, 10> priors = {{
    {"Kodak Portra 160", {0.788f, 0.989f, 1.223f}, {0.879f, 1.015f, 1.106f}},
    {"Kodak Portra 400", {0.797f, 0.972f, 1.231f}, {0.878f, 0.997f, 1.128f}},
    {"Kodak Portra 800", {0.810f, 1.006f, 1.183f}, {0.888f, 1.047f, 1.066f}},
    {"Kodak Ektar 100", {0.812f, 0.977f, 1.210f}, {0.891f, 0.986f, 1.126f}},
    {"Kodak Gold 200", {0.834f, 1.014f, 1.151f}, {0.915f, 1.047f, 1.040f}},
    {"Kodak UltraMax 400", {0.810f, 1.003f, 1.187f}, {0.889f, 1.046f, 1.066f}},
    {"Kodak Vision3", {0.860f, 1.026f, 1.109f}, {0.897f, 1.064f, 1.035f}},
    {"Fujifilm Superia", {0.896f, 1.019f, 1.084f}, {0.933f, 1.016f, 1.045f}},
    {"Fujifilm Pro 400H", {0.902f, 1.011f, 1.082f}, {0.980f, 1.018f, 1.001f}},
    {"Fujifilm Pro 160NS", {0.897f, 1.007f, 1.087f}, {0.950f, 1.013f, 1.036f}},
}};

constexpr Rgb default_broadband{0.861f, 1.019f, 1.121f};
constexpr Rgb default_narrowband{0.9f, 1.039f, 1.061f};

// Both tests see single bytes of UTF-8, so the bytes of an accented letter fail them.
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Combining marks are not in the list, so an accent stored as its own code point ends the word.
bool alphanumeric(utf8proc_int32_t cp) {
    switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO: return true;
        default: return false;
    }
}

void append_utf8(std::string& out, utf8proc_int32_t cp) {
    // Four bytes is the longest UTF-8 encoding of one code point.
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// The text lower-cased and split into words at every character that is not
// a letter or a digit. Bytes that are not UTF-8 separate words.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(p, left, &cp);
        // A malformed sequence yields no usable length. Stepping over one byte keeps the loop
        // moving, and -1 makes that byte act as a separator.
        if (n <= 0) {
            n = 1;
            cp = -1;
        }
        p += n;
        left -= n;
        if (cp >= 0 && alphanumeric(cp)) {
            append_utf8(word, utf8proc_tolower(cp));
        } else if (!word.empty()) {
            out.push_back(std::move(word));
            // A moved-from string has no specified content, so it is emptied before the next word.
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// Whether what follows the keyword still reads as that stock: nothing,
// "plus", "super", digits with up to four letters ("100f"), or, after a
// keyword ending in a digit, one or two letters ("400nc").
bool acceptable_rest(std::string_view keyword, std::string_view r) {
    if (r.empty() || r == "plus" || r == "super") return true;
    std::size_t digits = 0;
    while (digits < r.size() && ascii_digit(r[digits])) ++digits;
    if (digits > 0) {
        const std::string_view letters = r.substr(digits);
        // "provia100f" leaves "100f" and passes; "provia2019holiday" has seven letters after the
        // digits and does not.
        if (letters.size() <= 4 && std::all_of(letters.begin(), letters.end(), ascii_letter)) return true;
    }
    // The digit condition keeps ordinary words out: "across" starts with the keyword "acros" and
    // leaves "s", but that keyword ends in a letter, so it is refused.
    return ascii_digit(keyword.back()) && r.size() <= 2 && std::all_of(r.begin(), r.end(), ascii_letter);
}

// "phoenix" and "lomo" are ordinary words too: unless a number follows,
// they need their companion word somewhere in the text.
std::string_view companion(std::string_view keyword) {
    if (keyword == "phoenix") return "harman";
    if (keyword == "lomo") return "lomography";
    return {};
}

}  // namespace

std::optional<StockRow> known(std::string_view text) {
    const std::vector<std::string> w = words(text);
    std::vector<std::string> candidates;
    for (std::size_t u = 0; u < w.size(); ++u) {
        std::string joined;
        // Joining up to three neighbours makes spacing and hyphens irrelevant: "Tri-X 400" gives
        // "tri", "trix", "trix400", "x", "x400" and "400". Since a run starts at every word, a
        // maker's name in front does no harm.
        for (std::size_t v = u; v < w.size() && v < u + 3; ++v) {
            joined += w[v];
            candidates.push_back(joined);
        }
    }
    // Rows are the outer loop, so table order decides before word order does.
    for (const StockRow& row : table) {
        for (const std::string& c : candidates) {
            if (!std::string_view(c).starts_with(row.keyword)) continue;
            const std::string_view r = std::string_view(c).substr(row.keyword.size());
            if (!acceptable_rest(row.keyword, r)) continue;
            const std::string_view partner = companion(row.keyword);
            // The number must belong to this candidate. For "phoenix 200" the candidate "phoenix"
            // is passed over, then "phoenix200" leaves "200" and matches without "harman".
            // "Phoenix trip" finds neither a number nor the companion and does not match.
            if (!partner.empty() && std::none_of(r.begin(), r.end(), ascii_digit) &&
                std::find(w.begin(), w.end(), partner) == w.end()) {
                continue;
            }
            return row;
        }
    }
    return std::nullopt;
}

std::optional<std::string> film_stock_name(std::string_view text) {
    const auto row = known(text);
    if (!row) return std::nullopt;
    return std::string(row->name);
}

std::optional<settings::FilmType> film_stock_type(std::string_view text) {
    const auto row = known(text);
    if (!row) return std::nullopt;
    return row->film_type;
}

// The roll text is kept whole after the recognised name: "portra 400 june" with frame 12 gives
// "Kodak Portra 400 - portra 400 june - frame 12". Only the presence of a frame is tested, so
// frame 0 is written too.
std::string export_description(std::string_view roll, std::optional<std::uint32_t> frame) {
    std::string out;
    if (const auto row = known(roll)) {
        out += row->name;
        out += " - ";
    }
    out += roll;
    if (frame) {
        out += " - frame ";
        out += std::to_string(*frame);
    }
    return out;
}

// Only `RgbNarrowband` selects the narrowband slopes; the other lights share the broadband ones.
// The defaults serve a missing stock, an unrecognised text and a recognised stock without a prior,
// such as "CineStill 800T".
Rgb slope_prior(std::optional<std::string_view> stock, spectral::Light light) {
    const bool narrow = light == spectral::Light::RgbNarrowband;
    if (stock) {
        if (const auto row = known(*stock)) {
            for (const Prior& p : priors) {
                if (p.name == row->name) return narrow ? p.narrowband : p.broadband;
            }
        }
    }
    return narrow ? default_narrowband : default_broadband;
}

}  // namespace corvel_engine::stock
