/*
 * Normalizes, splits and orders UTF-8 names while tolerating bytes that are not valid UTF-8. The
 * scanning loops read one character at a time through decode_at and advance by the length it
 * reports. fold and nfc hand bytes to utf8proc only after for_each_run has separated or ruled out
 * the invalid ones, while lower, trim and split_words work straight on decoded characters. No
 * state is kept between calls. Functions that return string views point into the caller's text,
 * which must outlive the result.
 */
#include "catalog/fold.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace corvel_engine::catalog {

namespace {

bool is_ascii(std::string_view text) {
    // The cast matters where char is signed: byte 0xC3 would otherwise be negative and pass the
    // test as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// One character read from a text: a Unicode scalar value and its length in
// bytes. A byte that does not begin a valid sequence is a "character" of its
// own, valued U+DC80 to U+DCFF (the byte's own value above U+DC00; no valid
// text holds such a value), so invalid names still order consistently.
struct Char {
    char32_t value = 0;
    std::size_t length = 1;
    bool valid = true;
};

// Requires pos < s.size(), since the lead byte is read unchecked. Failure yields length 1 whatever
// the lead byte promised, so a caller steps past one byte and tries the next as a fresh start. For
// E2 82 AC the value grows from 2 to 0x82 to 0x20AC, with length 3.
Char decode_at(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[pos + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    const Char invalid{0xDC00u + lead, 1, false};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // Leads C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so
    // they end up invalid along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return invalid;
    }
    // Checked before the loop so that byte(k) cannot read past the end of a text cut off in
    // mid-character.
    if (s.size() - pos < length) return invalid;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0u) != 0x80u) return invalid;
        value = (value << 6) | (byte(k) & 0x3Fu);
    }
    // Well-formed continuation bytes are not enough: E0 80 80 gives 0, below the minimum of 0x800,
    // and ED A0 80 gives the surrogate U+D800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return invalid;
    return {value, length, true};
}

// Does not check for surrogates, so callers must keep the values decode_at gives to invalid bytes
// away from it. U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The full lower-case mapping of one character. The only character whose
// unconditional full mapping is longer than its simple one is U+0130 ‘İ’.
struct Lower {
    std::array<char32_t, 2> chars{};
    std::size_t size = 1;
    // begin and end cover just the first `size` entries, so the zero filling an unused second slot
    // is not iterated.
    auto begin() const { return chars.begin(); }
    auto end() const { return chars.begin() + static_cast<std::ptrdiff_t>(size); }
};

Lower full_lower(char32_t c) {
    if (c == 0x130) return {{U'i', 0x307}, 2};
    if (c >= 0xD800 && c <= 0xDFFF) return {{c, 0}, 1};  // a stand-in for an invalid byte
    return {{static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))), 0}, 1};
}

// Marks outside this block, such as the kana voicing mark U+3099, survive folding and can compose
// again.
bool is_dropped_mark(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}

// utf8proc_map allocates its result with malloc, so it has to be released with free rather than
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The canonical composition of valid UTF-8.
std::string nfc_of_valid(std::string_view text) {
    utf8proc_uint8_t* raw = nullptr;
    const auto size =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &raw, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // Takes ownership before the size check so that both returns release the buffer; a null
    // pointer is simply not freed.
    const std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(raw);
    if (size < 0) return std::string(text);
    return {reinterpret_cast<const char*>(raw), static_cast<std::size_t>(size)};
}

// The canonical decomposition of valid UTF-8, as code points.
std::vector<utf8proc_int32_t> nfd_of_valid(std::string_view text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto length = static_cast<utf8proc_ssize_t>(text.size());
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
    // A decomposition can hold more code points than the text has bytes: U+0390 is two bytes but
    // three points. Five of them need 15 points against 10 + 4 slots, so the first pass reports 15
    // and the second one fits.
    std::vector<utf8proc_int32_t> points(text.size() + 4);
    for (;;) {
        const auto size =
            utf8proc_decompose(bytes, length, points.data(), static_cast<utf8proc_ssize_t>(points.size()), options);
        if (size < 0) return {};
        if (static_cast<std::size_t>(size) <= points.size()) {
            points.resize(static_cast<std::size_t>(size));
            return points;
        }
        points.resize(static_cast<std::size_t>(size));
    }
}

// Decomposes first so that accents become separate marks that can be dropped, then composes what
// remains. "É" becomes E and U+0301 and ends as "e"; a Hangul syllable is split into jamo and
// joined again by the last step.
std::string fold_valid(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (const utf8proc_int32_t point : nfd_of_valid(text)) {
        for (const char32_t c : full_lower(static_cast<char32_t>(point))) {
            if (!is_dropped_mark(c)) append_utf8(lowered, c);
        }
    }
    return nfc_of_valid(lowered);
}

// Calls `f(run, valid)` for the maximal runs of valid UTF-8 and of invalid
// bytes, in order.
template <typename F>
void for_each_run(std::string_view text, F&& f) {
    std::size_t start = 0;
    bool valid = true;
    for (std::size_t pos = 0; pos < text.size();) {
        const Char c = decode_at(text, pos);
        if (c.valid != valid) {
            // The guard avoids an empty first run when the text opens with an invalid byte. For
            // "a", FF, "b" the calls are "a" valid, FF invalid and "b" valid.
            if (pos > start) f(text.substr(start, pos - start), valid);
            start = pos;
            valid = c.valid;
        }
        pos += c.length;
    }
    if (text.size() > start) f(text.substr(start), valid);
}

bool is_white_space(char32_t c) {
    // The characters with Unicode's White_Space property.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t digit_run_end(std::string_view s, std::size_t pos) {
    while (pos < s.size() && is_digit(s[pos])) ++pos;
    return pos;
}

// A number made of zeros only becomes the empty view, which natural_cmp ranks below every other
// number because it is the shortest.
std::string_view without_leading_zeros(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

}  // namespace

std::string fold(std::string_view text) {
    // For ASCII the long path would give the same text: nothing decomposes and no marks occur, so
    // only A to Z can change.
    if (is_ascii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    std::string out;
    out.reserve(text.size());
    // Each run is folded on its own, so nothing composes across an invalid byte, and the byte
    // itself is copied through.
    for_each_run(text, [&](std::string_view run, bool valid) { out += valid ? fold_valid(run) : std::string(run); });
    return out;
}

// Keeps accents, unlike fold: "É" gives "é", and the two bytes of "İ" become three, an i followed
// by U+0307.
std::string lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Char c = decode_at(text, pos);
        if (!c.valid) {
            // Copies the raw byte, because encoding c.value with append_utf8 would write three
            // bytes in place of one.
            out.push_back(text[pos]);
        } else {
            for (const char32_t l : full_lower(c.value)) append_utf8(out, l);
        }
        pos += c.length;
    }
    return out;
}

std::string nfc(std::string_view text) {
    if (is_ascii(text)) return std::string(text);
    bool valid = true;
    // One invalid byte anywhere leaves the whole text as it was, where fold would still treat the
    // valid runs.
    for_each_run(text, [&](std::string_view, bool run_valid) { valid = valid && run_valid; });
    return valid ? nfc_of_valid(text) : std::string(text);
}

std::string_view trim(std::string_view text) {
    // Starting with first at the end and last at 0 makes a blank or empty text fail first < last.
    // In "  a b " the scan ends with first 2 and last 5, so the inner space stays.
    std::size_t first = text.size();
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Char c = decode_at(text, pos);
        if (!c.valid || !is_white_space(c.value)) {
            first = std::min(first, pos);
            last = pos + c.length;
        }
        pos += c.length;
    }
    return first < last ? text.substr(first, last - first) : std::string_view{};
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    bool in_word = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Char c = decode_at(text, pos);
        const bool space = c.valid && is_white_space(c.value);
        // A word is added when the white space after it is met; one that reaches the end of the
        // text is added after the loop.
        if (space && in_word) words.push_back(text.substr(start, pos - start));
        if (!space && !in_word) start = pos;
        in_word = !space;
        pos += c.length;
    }
    if (in_word) words.push_back(text.substr(start));
    return words;
}

std::string folded_phrase(std::string_view text) {
    // Has to be a named string: split_words returns views into it, which the loop reads.
    const std::string folded = fold(text);
    std::string phrase;
    for (const auto word : split_words(folded)) {
        if (!phrase.empty()) phrase.push_back(' ');
        phrase.append(word);
    }
    return phrase;
}

// Walks both names with separate positions because equal numbers may differ in length: in "a007b"
// and "a7b" the digit runs end at 4 and 2. The walk finds no difference there, so the byte
// comparison at the end puts "a007b" first, '0' being below '7'.
std::strong_ordering natural_cmp(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        if (i >= a.size()) {
            if (j < b.size()) return std::strong_ordering::less;
            break;
        }
        if (j >= b.size()) return std::strong_ordering::greater;
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Whole numbers of any length, compared as digit strings.
            const std::size_t end_a = digit_run_end(a, i);
            const std::size_t end_b = digit_run_end(b, j);
            const auto run_a = without_leading_zeros(a.substr(i, end_a - i));
            const auto run_b = without_leading_zeros(b.substr(j, end_b - j));
            // Without leading zeros the longer digit string is the larger number, so "10" beats
            // "9" by length, and equal lengths compare digit by digit. Nothing is converted to an
            // integer, so nothing can overflow.
            if (run_a.size() != run_b.size()) return run_a.size() <=> run_b.size();
            if (const auto order = run_a <=> run_b; order != 0) return order;
            i = end_a;
            j = end_b;
            continue;
        }
        const Char ca = decode_at(a, i);
        const Char cb = decode_at(b, j);
        const Lower la = full_lower(ca.value);
        const Lower lb = full_lower(cb.value);
        const auto order = std::lexicographical_compare_three_way(la.begin(), la.end(), lb.begin(), lb.end());
        if (order != 0) return order;
        i += ca.length;
        j += cb.length;
    }
    return a <=> b;
}

std::optional<std::string> folder_year(std::string_view name) {
    // Lets both patterns read name[0] to name[3] unchecked. A fifth digit rules out the first
    // pattern, so "20230512" gives no year.
    if (name.size() < 4) return std::nullopt;
    if (is_digit(name[0]) && is_digit(name[1]) && is_digit(name[2]) && is_digit(name[3]) &&
        (name.starts_with("19") || name.starts_with("20")) && (name.size() == 4 || !is_digit(name[4]))) {
        return std::string(name.substr(0, 4));
    }
    if (is_digit(name[0]) && is_digit(name[1]) && name[2] == '-' && is_digit(name[3])) {
        const int yy = (name[0] - '0') * 10 + (name[1] - '0');
        // "50-01" gives "2050" and "51-01" gives "1951". The hyphen must be followed by a digit,
        // so "87-Kodak" does not get here.
        return std::to_string(yy <= 50 ? 2000 + yy : 1900 + yy);
    }
    return std::nullopt;
}

}  // namespace corvel_engine::catalog
