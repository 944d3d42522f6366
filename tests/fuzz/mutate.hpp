// A seeded mutator of byte strings for the standalone drivers: bit flips,
// telling integers in either byte order, cuts, growth, shifted and repeated
// runs of bytes, and splices from another input of the pool. Text drivers add
// their own tokens (`tokens`), which are inserted or put in place of a run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz_driver {

// Produces variants of a byte string by a random number of small edits drawn from one seeded
// generator. mutate runs step one to four times and then cuts the result to the size limit; step
// picks one edit, taking positions and lengths from below and writing table integers through put.
// All draws share rng_, and rng() hands the same generator to callers, so an extra draw anywhere
// changes the mutations that follow. The tokens are held as views, so their characters must
// outlive the object.
class ByteMutator {
  public:
    explicit ByteMutator(std::uint64_t seed, std::size_t max_size, std::vector<std::string_view> tokens = {})
        : rng_(seed), max_size_(max_size), tokens_(std::move(tokens)) {}

    // Gives 0 to n - 1, so below(4) is 0 to 3. For n of 0 it returns 0 without drawing, which is
    // no valid index into an empty container: callers that index test for empty first.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }
    std::mt19937_64& rng() { return rng_; }

    // Mutates `b` in 1 to 4 steps; `other` is another input to splice from.
    void mutate(std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& other) {
        const std::size_t steps = 1 + below(4);
        for (std::size_t s = 0; s < steps; ++s) step(b, other);
        // The limit is applied after the last step, so b can be longer than max_size_ in between.
        if (b.size() > max_size_) b.resize(max_size_);
    }

  private:
    void put(std::vector<std::uint8_t>& b, std::uint64_t v, std::size_t width, bool big) {
        // This also keeps b.size() - width below from wrapping round.
        if (b.size() < width) return;
        // The + 1 lets the integer end on the last byte: 10 bytes and width 4 give starts 0 to 6.
        const std::size_t at = below(b.size() - width + 1);
        // Byte i counts from the low end of v, and bytes above width are dropped. 0x8000 in two
        // bytes is 00 80 little-endian and 80 00 big-endian.
        for (std::size_t i = 0; i < width; ++i)
            b[at + (big ? width - 1 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    void step(std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& other) {
        static constexpr std::uint64_t telling[] = {0,
                                                    1,
                                                    2,
                                                    7,
                                                    8,
                                                    16,
                                                    255,
                                                    256,
                                                    0x7FFF,
                                                    0x8000,
                                                    0xFFFF,
                                                    0x10000,
                                                    31000,
                                                    65500,
                                                    0x7FFFFFFF,
                                                    0x80000000,
                                                    0xFFFFFFFF,
                                                    1000000000,
                                                    0x100000000ull,
                                                    0xFFFFFFFFFFFFFFFFull};
        // Without tokens the draw stops at 9, so the default case can index tokens_. With tokens,
        // both 10 and 11 land there, giving tokens 2 chances in 12.
        switch (below(tokens_.empty() ? 10 : 12)) {
            case 0:
                if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1:
                if (!b.empty()) b[below(b.size())] = static_cast<std::uint8_t>(rng_());
                break;
            case 2:
                // The shift gives widths of 1, 2 or 4 bytes.
                put(b, telling[below(std::size(telling))], std::size_t{1} << below(3), rng_() % 2 == 0);
                break;
            case 3:
                put(b, telling[below(std::size(telling))], 4, rng_() % 2 == 0);
                break;
            case 4:  // cut short
                // The new length runs from 0 to the old one, so later steps may meet an empty b.
                b.resize(below(b.size() + 1));
                break;
            case 5:  // grow at the end
                for (std::size_t n = 1 + below(32); n > 0; --n) b.push_back(static_cast<std::uint8_t>(rng_()));
                break;
            case 6:  // drop a run
                if (!b.empty()) {
                    const std::size_t at = below(b.size());
                    // at is below the size, so at least one byte remains and the run ends inside
                    // b: size 10 and at 7 give n of 1 to 3.
                    const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - at, 64));
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                break;
            case 7:  // repeat a run
                if (!b.empty()) {
                    const std::size_t at = below(b.size());
                    const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - at, 64));
                    // A copy is needed because vector::insert may not take its range from the
                    // vector it changes.
                    const std::vector<std::uint8_t> run(b.begin() + static_cast<std::ptrdiff_t>(at),
                                                        b.begin() + static_cast<std::ptrdiff_t>(at + n));
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)), run.begin(), run.end());
                }
                break;
            case 8:  // splice: a run of the other input in place of a run of this one
                if (!other.empty()) {
                    const std::size_t from = below(other.size());
                    const std::size_t n = 1 + below(std::min<std::size_t>(other.size() - from, 256));
                    const std::size_t at = below(b.size() + 1);
                    // Between 0 and n bytes give way, limited to what follows at, so a splice does
                    // not shorten b. An empty b gives at 0 and replaced 0, a plain insertion.
                    const std::size_t replaced = std::min(b.size() - at, below(n + 1));
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(at + replaced));
                    // The range is read after b was changed, so other must not be the same vector
                    // as b.
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at),
                             other.begin() + static_cast<std::ptrdiff_t>(from),
                             other.begin() + static_cast<std::ptrdiff_t>(from + n));
                }
                break;
            case 9:  // insert a byte
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)),
                         static_cast<std::uint8_t>(rng_()));
                break;
            default: {  // a token inserted, or in place of a run
                const std::string_view t = tokens_[below(tokens_.size())];
                const std::size_t at = below(b.size() + 1);
                // When at is the end there is nothing to remove, and the token is appended.
                if (rng_() % 2 == 0 && at < b.size()) {
                    // The run's length does not depend on the token's, so b may grow, shrink or
                    // keep its size.
                    const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - at, 16));
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                            b.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), t.begin(), t.end());
                break;
            }
        }
    }

    std::mt19937_64 rng_;
    std::size_t max_size_;
    std::vector<std::string_view> tokens_;
};

}  // namespace fuzz_driver
