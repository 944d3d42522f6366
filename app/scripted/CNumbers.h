// Numbers on the command line and in report lines, always in the C locale.
//
// QCoreApplication sets the process locale from the environment, so plain
// strtod and printf would read and write "3,5" under a decimal-comma locale.
// Everything here goes through a private C locale instead: the readers use
// strtod_l/strtof_l on it, the printf form runs under uselocale() of it, and
// the shortest form comes from std::to_chars, which has no locale at all.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

namespace CNumbers {

// The whole text as one number the way strtod (strtof) reads it in the C
// locale: decimal with an optional exponent, hexadecimal floating form,
// infinity and NaN in any letter case. Absent for an empty text, a text that
// begins with white space, or one with anything after the number.
std::optional<double> readDouble(QStringView text);
std::optional<float> readFloat(QStringView text);

// An optional '+' or '-' followed by one or more ASCII digits and nothing
// else, within the signed 64-bit range; absent otherwise.
std::optional<std::int64_t> readInteger(QStringView text);

// n - 1, absent when n is the smallest 64-bit integer.
std::optional<std::int64_t> predecessor(std::int64_t n);

// The shortest text that reads back as the same number, with ".0" added when
// it has neither a point nor an exponent ("650.0", "0.35", "1e+16", "-0.0",
// "inf", "nan").
QString shortest(double value);
QString shortest(float value);

// printf of the pattern in the C locale, as UTF-8 text.
QString format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace CNumbers
