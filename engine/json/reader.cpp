/*
 * Parses JSON text into a tree of nodes with a recursive-descent parser that reads the input once,
 * left to right. `parse` builds a `Parser` and runs `document`, which reads one value and then
 * insists that the text is used up. `value` looks at one character to choose a reader, and arrays
 * and objects call back into `value` for their contents. The readers share the cursor `i_` and the
 * line and column in `pos_`, so both have to move together. The first failure is passed up
 * unchanged through every caller, and no partial tree is returned.
 */
#include "engine/json/reader.hpp"

#include <fmt/format.h>

namespace corvel_engine::json {

std::string Error::text() const {
    return fmt::format("{} at line {} column {}", message, at.line, at.column);
}

// Judges the spelling, not the amount: `-0` and `3` are integers, while `3.0` and `1e2` are not.
// The kind is tested first, so a string holding `3` does not count.
bool Node::is_integer() const {
    return kind == Kind::Number && text.find_first_of(".eE") == std::string::npos;
}

namespace {

// Holds a view of the input, so the text must outlive the parser. The nodes copy what they keep,
// which lets the finished tree outlive both.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::expected<Node, Error> document() {
        skip_ws();
        auto v = value(0);
        if (!v) return v;
        skip_ws();
        // A second value or a stray character ends up here: `1 2` reads the 1, skips the space and
        // fails at column 3.
        if (i_ != s_.size()) return std::unexpected(fail("trailing characters"));
        return v;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    Position pos_;

    // Stamps the message with the current position, so a check has to run before the cursor moves
    // on if the error is to point at the offending character.
    Error fail(std::string msg) const { return Error{std::move(msg), pos_}; }

    bool at_end() const { return i_ >= s_.size(); }
    // Has no bounds check; callers test `at_end` first or already know that a character is there.
    char peek() const { return s_[i_]; }
    // Steps over one byte and counts it as one column. A line ends at `\n`, so `\r\n` counts as a
    // single line break. Multi-byte characters must not go through here, or they would count as
    // several columns.
    void advance() {
        if (s_[i_] == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else {
            ++pos_.column;
        }
        ++i_;
    }

    void skip_ws() {
        while (!at_end()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            advance();
        }
    }

    // `depth` is the number of arrays and objects already open around this value. The outermost
    // container therefore gets depth 1, and 128 nested ones are accepted while the 129th is
    // refused.
    std::expected<Node, Error> value(int depth) {
        if (at_end()) return std::unexpected(fail("EOF while parsing a value"));
        Node n;
        // Taken before anything is consumed, so the node records where its value starts, not where
        // it ends.
        n.at = pos_;
        switch (peek()) {
            // A fresh node is already null and its `boolean` false, so `null` sets nothing and
            // `false` sets just the kind.
            case 'n': return literal("null", std::move(n));
            case 't': n.kind = Kind::Bool; n.boolean = true; return literal("true", std::move(n));
            case 'f': n.kind = Kind::Bool; return literal("false", std::move(n));
            case '"': {
                n.kind = Kind::String;
                auto s = string();
                if (!s) return std::unexpected(s.error());
                n.text = std::move(*s);
                return n;
            }
            case '[': return array(std::move(n), depth + 1);
            case '{': return object(std::move(n), depth + 1);
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(std::move(n));
                return std::unexpected(fail("expected value"));
        }
    }

    // Matches the word one character at a time, so `nul` fails as end of input and `nulx` fails at
    // the `x`. What follows a complete word is left to the caller: `nullx` gives a null here and
    // is then refused as trailing characters or a missing separator.
    std::expected<Node, Error> literal(std::string_view word, Node n) {
        for (const char c : word) {
            if (at_end()) return std::unexpected(fail("EOF while parsing a value"));
            if (peek() != c) return std::unexpected(fail("expected ident"));
            advance();
        }
        return n;
    }

    // Includes the end test, so it can be asked at the end of the text, where it answers false.
    bool digit() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

    // Checks the grammar without converting anything, so no number is too large at this stage.
    // `value` has already seen a `-` or a digit, which makes the first `peek` valid.
    std::expected<Node, Error> number(Node n) {
        n.kind = Kind::Number;
        const std::size_t start = i_;
        if (peek() == '-') advance();
        if (!digit()) return std::unexpected(fail("invalid number"));
        // A leading zero must stand alone before the fraction or exponent: `0.5` and `-0` pass,
        // `01` is refused at the 1.
        if (peek() == '0') {
            advance();
            if (digit()) return std::unexpected(fail("invalid number"));
        } else {
            while (digit()) advance();
        }
        if (!at_end() && peek() == '.') {
            advance();
            if (!digit()) return std::unexpected(fail("invalid number"));
            while (digit()) advance();
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            advance();
            if (!at_end() && (peek() == '+' || peek() == '-')) advance();
            if (!digit()) return std::unexpected(fail("invalid number"));
            while (digit()) advance();
        }
        n.text.assign(s_.substr(start, i_ - start));
        return n;
    }

    std::expected<unsigned, Error> hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            if (at_end()) return std::unexpected(fail("EOF while parsing a string"));
            const char c = peek();
            unsigned d;
            if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else return std::unexpected(fail("invalid escape"));
            v = v * 16 + d;
            advance();
        }
        return v;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate; the caller has already sorted
    // surrogates out. U+00E9 falls in the two-byte range and gives C3 A9.
    static void put_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence starting at i_, or 0.
    std::size_t utf8_length() const {
        const auto b0 = static_cast<unsigned char>(s_[i_]);
        std::size_t len;
        // Narrowing the second byte is what excludes ill-formed sequences the lead byte alone
        // would let through: after E0 and F0 the raised lower bound bars overlong forms, after ED
        // the lowered upper bound bars surrogates, and after F4 it bars values above U+10FFFF.
        // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence.
        unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
        else if (b0 == 0xE0) { len = 3; lo = 0xA0; }
        else if (b0 >= 0xE1 && b0 <= 0xEC) len = 3;
        else if (b0 == 0xED) { len = 3; hi = 0x9F; }
        else if (b0 >= 0xEE && b0 <= 0xEF) len = 3;
        else if (b0 == 0xF0) { len = 4; lo = 0x90; }
        else if (b0 >= 0xF1 && b0 <= 0xF3) len = 4;
        else if (b0 == 0xF4) { len = 4; hi = 0x8F; }
        else return 0;
        // A sequence cut off by the end of the text is ill-formed too; testing this first keeps
        // the loop inside the view.
        if (i_ + len > s_.size()) return 0;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s_[i_ + k]);
            const unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (b < l || b > h) return 0;
        }
        return len;
    }

    // Starts on the opening quote and stops just past the closing one, returning decoded text.
    // Object keys come through here as well, so a key written with escapes equals the same key
    // written plainly.
    std::expected<std::string, Error> string() {
        advance();  // opening quote
        std::string out;
        for (;;) {
            if (at_end()) return std::unexpected(fail("EOF while parsing a string"));
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                advance();
                return out;
            }
            // A raw line break inside a string is refused here, so it has to be written as an
            // escape.
            if (c < 0x20) {
                return std::unexpected(fail("control character (\\u0000-\\u001F) found while parsing a string"));
            }
            if (c == '\\') {
                advance();
                if (at_end()) return std::unexpected(fail("EOF while parsing a string"));
                const char e = peek();
                // The escape letter is consumed before it is examined, so an `invalid escape`
                // raised by the default case points just after the letter.
                advance();
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u': {
                        auto hi = hex4();
                        if (!hi) return std::unexpected(hi.error());
                        unsigned cp = *hi;
                        if (cp >= 0xDC00 && cp <= 0xDFFF) {
                            return std::unexpected(fail("lone trailing surrogate in hex escape"));
                        }
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') {
                                return std::unexpected(fail("unexpected end of hex escape"));
                            }
                            advance();
                            advance();
                            auto lo = hex4();
                            if (!lo) return std::unexpected(lo.error());
                            if (*lo < 0xDC00 || *lo > 0xDFFF) {
                                return std::unexpected(fail("lone leading surrogate in hex escape"));
                            }
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
                        }
                        put_utf8(out, cp);
                        break;
                    }
                    default: return std::unexpected(fail("invalid escape"));
                }
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                advance();
                continue;
            }
            const std::size_t len = utf8_length();
            if (len == 0) return std::unexpected(fail("invalid unicode code point"));
            out.append(s_.substr(i_, len));
            // Moves past the whole sequence at once and adds a single column, so columns count
            // code points, not bytes.
            i_ += len;
            ++pos_.column;
        }
    }

    std::expected<Node, Error> array(Node n, int depth) {
        if (depth > max_depth) return std::unexpected(fail("recursion limit exceeded"));
        n.kind = Kind::Array;
        advance();  // [
        skip_ws();
        // An empty array has to be caught before the loop, because `value` would refuse the `]`.
        // At the end of the text the loop is entered and `value` reports the end of input.
        if (!at_end() && peek() == ']') {
            advance();
            return n;
        }
        for (;;) {
            skip_ws();
            auto item = value(depth);
            if (!item) return item;
            n.items.push_back(std::move(*item));
            skip_ws();
            if (at_end()) return std::unexpected(fail("EOF while parsing a list"));
            if (peek() == ',') {
                advance();
                skip_ws();
                // Checked here so that `[1,]` gets its own message instead of the general
                // `expected value`.
                if (!at_end() && peek() == ']') return std::unexpected(fail("trailing comma"));
                continue;
            }
            if (peek() == ']') {
                advance();
                return n;
            }
            return std::unexpected(fail("expected `,` or `]`"));
        }
    }

    std::expected<Node, Error> object(Node n, int depth) {
        if (depth > max_depth) return std::unexpected(fail("recursion limit exceeded"));
        n.kind = Kind::Object;
        advance();  // {
        skip_ws();
        if (!at_end() && peek() == '}') {
            advance();
            return n;
        }
        for (;;) {
            skip_ws();
            if (at_end()) return std::unexpected(fail("EOF while parsing an object"));
            if (peek() != '"') return std::unexpected(fail("key must be a string"));
            auto key = string();
            if (!key) return std::unexpected(key.error());
            skip_ws();
            if (at_end()) return std::unexpected(fail("EOF while parsing an object"));
            if (peek() != ':') return std::unexpected(fail("expected `:`"));
            advance();
            skip_ws();
            auto item = value(depth);
            if (!item) return item;
            // Key and value are appended together once both have been read, which keeps the two
            // lists the same length. A repeated key is not looked for and simply adds another
            // pair.
            n.keys.push_back(std::move(*key));
            n.items.push_back(std::move(*item));
            skip_ws();
            if (at_end()) return std::unexpected(fail("EOF while parsing an object"));
            if (peek() == ',') {
                advance();
                skip_ws();
                if (!at_end() && peek() == '}') return std::unexpected(fail("trailing comma"));
                continue;
            }
            if (peek() == '}') {
                advance();
                return n;
            }
            return std::unexpected(fail("expected `,` or `}`"));
        }
    }
};

}  // namespace

std::expected<Node, Error> parse(std::string_view text) { return Parser(text).document(); }

}  // namespace corvel_engine::json
