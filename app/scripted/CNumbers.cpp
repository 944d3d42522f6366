/*
 * Reads and writes numbers so that the process locale has no say in the result. The two
 * floating-point readers share numberBytes, which turns away what strtod would tolerate, and then
 * demand that the parse ends at the last byte. Integers are gathered digit by digit with no
 * library parser. Printing either uses std::to_chars or switches the calling thread's locale for
 * the length of one call.
 */
#include "app/scripted/CNumbers.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

#include <QByteArray>

namespace {

// The C locale, made once and kept for the life of the process.
locale_t cLocale() {
    // Initialisation of a local static is thread-safe, so first calls from two threads still make
    // one locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// Looks at the first byte, so the array must not be empty; numberBytes tests that beforehand.
bool startsWithSpace(const QByteArray& bytes) {
    switch (bytes.front()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

// The text's bytes when it may be a number: not empty, no leading white
// space. An embedded NUL stops strtod early and so fails the whole-text test.
std::optional<QByteArray> numberBytes(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    QByteArray bytes = text.toUtf8();
    // strtod skips leading white space by itself, so " 5" would pass the whole-text test if it
    // were not refused here.
    if (startsWithSpace(bytes))
        return std::nullopt;
    return bytes;
}

template <class T>
QString shortestOf(T value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), error == std::errc{} ? end : buffer.data());
    // The letters i and n let "inf" and "nan" through unchanged, and e covers "1e+16". Only plain
    // digits such as "650" become "650.0".
    if (text.find_first_of(".eEin") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

// Makes the C locale the calling thread's for as long as it lives.
class CLocaleScope {
  public:
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    // A copy would restore the previous locale a second time, possibly in the middle of another
    // scope.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    locale_t previous_;
};

}  // namespace

namespace CNumbers {

std::optional<double> readDouble(QStringView text) {
    const std::optional<QByteArray> bytes = numberBytes(text);
    if (!bytes)
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes->constData(), &end, cLocale());
    // The end at the start means no number was found; an end before the last byte means something
    // follows it, as in "3,5", where parsing stops at the comma.
    if (end == bytes->constData() || end != bytes->constData() + bytes->size())
        return std::nullopt;
    return value;
}

std::optional<float> readFloat(QStringView text) {
    const std::optional<QByteArray> bytes = numberBytes(text);
    if (!bytes)
        return std::nullopt;
    char* end = nullptr;
    // Parsed straight to float. Going through double would round twice and could give a
    // neighbouring value.
    const float value = strtof_l(bytes->constData(), &end, cLocale());
    if (end == bytes->constData() || end != bytes->constData() + bytes->size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> readInteger(QStringView text) {
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    // Catches the empty text and a lone sign.
    if (at == text.size())
        return std::nullopt;
    // Gathered as a negative number, whose range is one wider.
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. With -922337203685477580
        // gathered, an 8 still fits and gives the minimum, while a 9 gives a bound of
        // -922337203685477579 and is refused.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus is out of
    // range and must not be negated.
    if (value == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return -value;
}

std::optional<std::int64_t> predecessor(std::int64_t n) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(n, std::int64_t{1}, &result))
        return std::nullopt;
    return result;
}

QString shortest(double value) { return shortestOf(value); }

QString shortest(float value) { return shortestOf(value); }

QString format(const char* pattern, ...) {
    const CLocaleScope scope;
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The first vsnprintf, which only measures, uses up args; the second needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    QString text;
    if (size > 0) {
        // One byte more for the terminating NUL, which size does not count. An empty result or a
        // formatting error skips this and gives an empty text.
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, again);
        text = QString::fromUtf8(buffer.data(), size);
    }
    va_end(again);
    return text;
}

}  // namespace CNumbers
