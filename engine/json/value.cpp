/*
 * Builds JSON values from engine types and writes them as compact or indented text. Both writers
 * go through one recursive `write`, which hands numbers and strings to the append functions. The
 * builders for points, colours, matrices and lists pass each component through `Value::f32`, so
 * non-finite components are replaced before they are stored.
 */
#include "engine/json/value.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvel_engine::json {

// Keeps a required number a number: NaN becomes 0, and an infinity becomes the largest finite f32
// of the same sign.
Value Value::f32(float f) {
    if (std::isnan(f)) f = 0.0f;
    if (std::isinf(f)) f = std::copysign(std::numeric_limits<float>::max(), f);
    return Value(Data(f));
}

// Unlike `f32`, a non-finite number counts as absent here and is stored as null instead of being
// clamped.
Value Value::opt_f32(const std::optional<float>& f) {
    if (!f || !std::isfinite(*f)) return null();
    return Value(Data(*f));
}

namespace {

// Shortest round-trip digits, laid out positionally while the decimal point
// stays within `max_int_digits` digits before or `min_exp` zeros after it.
template <class F>
void append_float(std::string& out, F v, int max_int_digits, int min_exp) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == F(0)) {
        out += std::signbit(v) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx.
    char buf[64];
    // Works on the caller's own type, so an f32 gets the shortest digits that identify it as an
    // f32: 0.1, not the longer digits of its f64 widening. The buffer is ample for either type.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t i = 0;
    if (sci[i] == '-') {
        out += '-';
        ++i;
    }
    std::string digits;
    for (; i < sci.size() && sci[i] != 'e'; ++i) {
        if (sci[i] != '.') digits += sci[i];
    }
    // The copy supplies the terminating null that `atoi` needs and `to_chars` does not write. The
    // exponent's sign and leading zeros are accepted, so `+03` gives 3.
    const int exp10 = std::atoi(std::string(sci.substr(i + 1)).c_str());
    const int len = static_cast<int>(digits.size());
    const int kk = exp10 + 1;  // value = 0.digits * 10^kk
    const int k = kk - len;    // value = digits * 10^k

    // Whole numbers are padded with zeros and end in `.0`: 1500 has digits `15`, kk 4 and k 2,
    // giving `1500.0`. The ending matters because the reader tells integers from floats by their
    // spelling.
    if (k >= 0 && kk <= max_int_digits) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= max_int_digits) {
        out.append(digits, 0, static_cast<std::size_t>(kk));
        out += '.';
        out.append(digits, static_cast<std::size_t>(kk));
    } else if (kk > min_exp && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (len > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
}

}  // namespace

void append_f32(std::string& out, float v) { append_float(out, v, 13, -6); }

void append_f64(std::string& out, double v) { append_float(out, v, 16, -5); }

void append_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // Where `char` is signed, the bytes of multi-byte characters are negative and would pass
        // the `< 0x20` test below. As unsigned they reach the last branch and are copied
        // unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

namespace {

void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// `pretty` < 0 writes compact text; otherwise it is the depth of `v`.
void write(std::string& out, const Value& v, int pretty) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += x ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                out += std::to_string(x);
            } else if constexpr (std::is_same_v<T, float>) {
                append_f32(out, x);
            } else if constexpr (std::is_same_v<T, double>) {
                append_f64(out, x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                append_string(out, x);
            } else if constexpr (std::is_same_v<T, Elements>) {
                out += '[';
                bool first = true;
                for (const Value& item : x) {
                    if (!first) out += ',';
                    if (pretty >= 0) {
                        out += '\n';
                        indent(out, pretty + 1);
                    }
                    // Compact mode is handed down as -1 rather than counted up, since adding one
                    // to it would switch the children to indented text.
                    write(out, item, pretty >= 0 ? pretty + 1 : -1);
                    first = false;
                }
                // An empty array stays `[]` on one line even in indented text; the same holds for
                // `{}` below.
                if (pretty >= 0 && !x.empty()) {
                    out += '\n';
                    indent(out, pretty);
                }
                out += ']';
            } else {
                out += '{';
                bool first = true;
                for (const auto& [key, item] : x.members) {
                    if (!first) out += ',';
                    if (pretty >= 0) {
                        out += '\n';
                        indent(out, pretty + 1);
                    }
                    append_string(out, key);
                    out += pretty >= 0 ? ": " : ":";
                    write(out, item, pretty >= 0 ? pretty + 1 : -1);
                    first = false;
                }
                if (pretty >= 0 && !x.members.empty()) {
                    out += '\n';
                    indent(out, pretty);
                }
                out += '}';
            }
        },
        v.data());
}

}  // namespace

std::string to_compact(const Value& v) {
    std::string out;
    write(out, v, -1);
    return out;
}

// `depth` suits text inserted into an already indented document: inner lines and the closing
// bracket are indented for it, but the first line is not. A negative depth is raised to 0, as
// `write` would take it for compact mode.
std::string to_pretty(const Value& v, int depth) {
    std::string out;
    write(out, v, depth < 0 ? 0 : depth);
    return out;
}

Value floats(std::span<const float> values) {
    Elements a;
    a.reserve(values.size());
    for (const float f : values) a.push_back(Value::f32(f));
    return Value::array(std::move(a));
}

Value point(const Point& p) { return Value::array({Value::f32(p.x), Value::f32(p.y)}); }

Value rgb(const Rgb& c) { return Value::array({Value::f32(c.r), Value::f32(c.g), Value::f32(c.b)}); }

// Gives an array of rows, each an array of numbers, in the order the matrix stores them.
Value mat3(const Mat3f& m) {
    Elements rows;
    for (const auto& row : m) rows.push_back(floats(row));
    return Value::array(std::move(rows));
}

Value points(std::span<const Point> pts) {
    Elements a;
    a.reserve(pts.size());
    for (const Point& p : pts) a.push_back(point(p));
    return Value::array(std::move(a));
}

}  // namespace corvel_engine::json
