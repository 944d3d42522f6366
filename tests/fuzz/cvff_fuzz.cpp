// Fuzzing the reader of stored flat-field calibrations ("CVFF" bytes).
//
// Stored calibrations come back from the catalogue, which any other program
// may have written, so the reader must take arbitrary bytes: refuse what is
// not a valid calibration, never read outside the input, never allocate more
// than the input can hold, and give back exactly what it accepted.
//
// Every input is checked against a second, deliberately plain reading of the
// format (which bytes must be accepted), and an accepted calibration must
// write back to the very bytes it was read from and answer every lookup with
// finite gains. A finding prints the input in hex and aborts.
//
// `LLVMFuzzerTestOneInput` is the entry point under libFuzzer's name. Without
// ORVANE_LIBFUZZER the file builds a standalone driver: it mutates a corpus
// of valid calibrations with a seeded generator for a bounded number of runs
// and a bounded time, so ctest can run it on every build. Each input is
// copied into a buffer of exactly its size, so that the address sanitiser
// catches any read past the end.
//
//   cvff_fuzz [--runs N] [--seconds S] [--seed K] [FILE...]
//
// Files given are checked once each, as they are (reproducers).
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/flat_field/flat_field.hpp"

namespace ff = corvel_engine::flat_field;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

[[noreturn]] void finding(std::span<const std::uint8_t> b, const char* what) {
    std::fprintf(stderr, "cvff_fuzz: %s\ninput (%zu bytes):", what, b.size());
    for (std::size_t i = 0; i < b.size(); ++i) std::fprintf(stderr, "%s%02x", i % 32 == 0 ? "\n" : " ", b[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Whether the bytes hold a calibration, read plainly: the size test is done
// by division, so that no product can overflow.
bool acceptable(std::span<const std::uint8_t> b) {
    if (b.size() < 24 || std::memcmp(b.data(), "CVFF", 4) != 0 || read_u32(b, 4) != 1) return false;
    const std::uint64_t gw = read_u32(b, 16);
    const std::uint64_t gh = read_u32(b, 20);
    if (gw == 0 || gh == 0 || read_u32(b, 8) == 0 || read_u32(b, 12) == 0) return false;
    if (gw * gh > (b.size() - 24) / 12) return false;
    for (std::size_t i = 0; i < 3 * gw * gh; ++i) {
        const float g = std::bit_cast<float>(read_u32(b, 24 + 4 * i));
        if (!(g >= 1.0f && g <= 4.0f)) return false;  // NaN fails too
    }
    return true;
}

void check(std::span<const std::uint8_t> b) {
    const auto f = ff::FlatField::from_bytes(b);
    if (f.has_value() != acceptable(b)) finding(b, f ? "accepted invalid bytes" : "refused valid bytes");
    if (!f) return;

    if (f->source_width != read_u32(b, 8) || f->source_height != read_u32(b, 12) || f->grid_width != read_u32(b, 16) ||
        f->grid_height != read_u32(b, 20)) {
        finding(b, "sizes differ from the header");
    }
    const Bytes written = f->to_bytes();
    if (written.size() > b.size() || !std::equal(written.begin(), written.end(), b.begin())) {
        finding(b, "does not write back to the bytes read");
    }
    const float positions[] = {-1.0f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f, 7.0f};
    for (const float x : positions) {
        for (const float y : positions) {
            const corvel_engine::Rgb g = f->gain(x, y);
            for (const float c : {g.r, g.g, g.b}) {
                if (!(c >= 0.99999f && c <= 4.00001f)) finding(b, "gain outside 1..4");
            }
        }
    }
    const float stops = f->max_correction_stops();
    if (!(stops >= 0.0f && stops <= 2.0f)) finding(b, "strongest correction outside 0..2 stops");
    (void)f->fits(f->source_width, f->source_height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check({data, size});
    return 0;
}

#ifndef ORVANE_LIBFUZZER

#include "fuzz/driver.hpp"

namespace {

// Checks `input` from a heap buffer of exactly its size.
void run_one(const Bytes& input) {
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[input.size()]);
    std::copy(input.begin(), input.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), input.size());
}

Bytes valid(std::mt19937_64& rng, std::uint32_t gw, std::uint32_t gh) {
    ff::FlatField f;
    f.source_width = 1 + static_cast<std::uint32_t>(rng() % 9000);
    f.source_height = 1 + static_cast<std::uint32_t>(rng() % 9000);
    f.grid_width = gw;
    f.grid_height = gh;
    std::uniform_real_distribution<float> gain(1.0f, 4.0f);
    for (std::size_t i = 0; i < std::size_t{3} * gw * gh; ++i) f.gains.push_back(gain(rng));
    f.gains.front() = 1.0f;
    f.gains.back() = 4.0f;
    return f.to_bytes();
}

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    std::mt19937_64& rng() { return rng_; }

    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

    void mutate(Bytes& b) {
        const std::size_t steps = 1 + below(4);
        for (std::size_t s = 0; s < steps; ++s) step(b);
        if (b.size() > max_size) b.resize(max_size);
    }

  private:
    static constexpr std::size_t max_size = 4096;

    void step(Bytes& b) {
        static constexpr std::uint32_t words[] = {0,          1,           2,           3,           4,
                                                  12,         96,          0xFFu,       1u << 15,    1u << 16,
                                                  1u << 31,   0x7FFFFFFFu, 0xFFFFFFFFu, 0x15555555u, 715827883u,
                                                  0x01000000, 0x46465643u /* "CVFF" */};
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float gains[] = {1.0f,
                               4.0f,
                               2.5f,
                               0.999f,
                               4.001f,
                               std::nextafter(1.0f, 0.0f),
                               std::nextafter(4.0f, 5.0f),
                               0.0f,
                               -0.0f,
                               -1.0f,
                               nan,
                               -nan,
                               inf,
                               -inf,
                               1e-40f};
        switch (below(8)) {
            case 0:  // flip a bit
                if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1:  // any byte
                if (!b.empty()) b[below(b.size())] = static_cast<std::uint8_t>(rng_());
                break;
            case 2:  // a telling value in a header field
                put_u32(b, 4 * below(6), words[below(std::size(words))]);
                break;
            case 3:  // a telling gain
                if (b.size() > 24) {
                    put_u32(b, 24 + 4 * below((b.size() - 24) / 4),
                            std::bit_cast<std::uint32_t>(gains[below(std::size(gains))]));
                }
                break;
            case 4:  // cut short
                b.resize(below(b.size() + 1));
                break;
            case 5:  // grow
                for (std::size_t n = below(40); n > 0; --n) b.push_back(static_cast<std::uint8_t>(rng_()));
                break;
            case 6:  // shift the rest by a byte
                if (b.empty() || rng_() % 2 == 0) {
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)),
                             static_cast<std::uint8_t>(rng_()));
                } else {
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(below(b.size())));
                }
                break;
            default:  // a grid that the length can (almost) hold
                if (b.size() >= 24) {
                    const std::size_t cells = (b.size() - 24) / 12 + below(2);
                    const auto gw = static_cast<std::uint32_t>(1 + below(cells == 0 ? 1 : cells));
                    put_u32(b, 16, gw);
                    put_u32(b, 20, static_cast<std::uint32_t>(std::max<std::size_t>(cells / gw, 1)));
                }
                break;
        }
    }

    std::mt19937_64 rng_;
};

}  // namespace

int main(int argc, char** argv) {
    const fuzz_driver::Options o = fuzz_driver::parse_options(argc, argv);
    if (!o.files.empty()) return fuzz_driver::replay("cvff_fuzz", o.files, run_one);

    Mutator m(o.seed);
    // Valid calibrations of several shapes; inputs that were accepted after
    // mutation join them, so later runs start from deeper in the format.
    std::vector<Bytes> pool;
    for (const auto& [gw, gh] : {std::pair{1u, 1u}, {2u, 2u}, {3u, 2u}, {1u, 7u}, {6u, 4u}, {12u, 8u}}) {
        pool.push_back(valid(m.rng(), gw, gh));
    }
    const std::size_t seeds = pool.size();
    for (const Bytes& b : pool) run_one(b);

    std::uint64_t accepted = 0;
    const std::uint64_t done = fuzz_driver::run_bounded(o, [&] {
        Bytes input = pool[m.below(pool.size())];
        m.mutate(input);
        run_one(input);
        if (ff::FlatField::from_bytes(input)) {
            ++accepted;
            if (pool.size() < seeds + 250) {
                pool.push_back(std::move(input));
            } else {
                pool[seeds + m.below(250)] = std::move(input);
            }
        }
    });
    std::printf("cvff_fuzz: %llu runs, %llu accepted, no finding\n", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(accepted));
    return 0;
}

#endif
