// Fuzzing the lifting of bridge values: the code that reads arguments the
// application hands to the engine as bytes.
//
// The first byte of an input picks the type to lift; the rest are its bytes,
// read as a whole top-level value. Lifting must either refuse the bytes with
// a `WireError` (any other exception is a finding) or accept them, and an
// accepted value must write back to exactly the bytes it was read from (the
// wire form has one encoding per value, NaN payloads included). Settings,
// Looks and spots that were accepted also go through the finite-number check.
//
// `LLVMFuzzerTestOneInput` is the entry point under libFuzzer's name; built
// with ORVANE_LIBFUZZER it is linked with libFuzzer (clang). Otherwise the file
// builds a standalone driver that mutates a set of seeds for a bounded number
// of runs and time, so ctest can run it on every build:
//
//   ffi_lift_fuzz [--runs N] [--seconds S] [--seed K] [--write-seeds DIR] [FILE...]
//
// Files given are checked once each, as they are (the corpus, reproducers).
// `--write-seeds DIR` writes the seeds as files, one input each.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ffi/records/analysis.hpp"
#include "ffi/records/catalog.hpp"
#include "ffi/records/error.hpp"
#include "ffi/records/settings.hpp"
#include "ffi/wire.hpp"

namespace ffi = corvel_engine::ffi;

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void finding(std::span<const std::uint8_t> b, const char* what) {
    std::fprintf(stderr, "ffi_lift_fuzz: %s\ninput (%zu bytes):", what, b.size());
    for (std::size_t i = 0; i < b.size(); ++i) std::fprintf(stderr, "%s%02x", i % 32 == 0 ? "\n" : " ", b[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

template <class T>
void lift_one(std::span<const std::uint8_t> bytes) {
    T value;
    try {
        value = ffi::lift<T>(bytes);
    } catch (const ffi::WireError&) {
        return;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ffi_lift_fuzz: unexpected exception: %s\n", e.what());
        finding(bytes, "lifting threw something else than a read error");
    }
    const ffi::OwnedBuffer written = ffi::lower(value);
    if (!std::ranges::equal(written.bytes(), bytes)) finding(bytes, "an accepted value writes back differently");
    if constexpr (requires { non_finite(value); }) (void)non_finite(value);
}

// A top-level string: its bytes alone, checked as UTF-8.
void top_level_string(std::span<const std::uint8_t> bytes) {
    (void)ffi::utf8_fault(bytes);
}

using Lift = void (*)(std::span<const std::uint8_t>);

// The types an input's first byte picks from.
constexpr std::array<Lift, 30> lifts{
    lift_one<ffi::ConversionSettings>,
    lift_one<ffi::Analysis>,
    lift_one<std::vector<ffi::Analysis>>,
    lift_one<std::optional<ffi::Analysis>>,
    lift_one<std::vector<ffi::Spot>>,
    lift_one<ffi::Look>,
    lift_one<ffi::Preset>,
    lift_one<std::vector<ffi::PresetGroup>>,
    lift_one<std::optional<std::string>>,
    lift_one<std::optional<std::vector<std::uint8_t>>>,
    lift_one<std::vector<std::string>>,
    lift_one<std::vector<ffi::ImportedEdits>>,
    lift_one<std::vector<ffi::ImageRename>>,
    lift_one<ffi::EditMark>,
    lift_one<ffi::SmartRule>,
    lift_one<std::vector<ffi::SmartRule>>,
    lift_one<ffi::SmartFolder>,
    lift_one<ffi::ExportFormat>,
    lift_one<ffi::ExportMetadata>,
    lift_one<ffi::OutputSpace>,
    lift_one<ffi::Orientation>,
    lift_one<ffi::Rgb>,
    lift_one<std::optional<ffi::CropRect>>,
    lift_one<std::vector<ffi::FilmType>>,
    lift_one<std::vector<ffi::Point>>,
    lift_one<std::optional<std::uint32_t>>,
    lift_one<ffi::PreviewImage>,
    lift_one<std::vector<ffi::RollRecord>>,
    lift_one<ffi::CorvelError>,
    top_level_string,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    lifts[data[0] % lifts.size()]({data + 1, size - 1});
    return 0;
}

#ifndef ORVANE_LIBFUZZER

#include "fuzz/driver.hpp"

namespace {

template <class T>
Bytes seed(std::uint8_t selector, const T& value) {
    const ffi::OwnedBuffer b = ffi::lower(value);
    Bytes out{selector};
    out.insert(out.end(), b.bytes().begin(), b.bytes().end());
    return out;
}

std::size_t index_of(Lift f) {
    return static_cast<std::size_t>(std::find(lifts.begin(), lifts.end(), f) - lifts.begin());
}

template <class T>
std::uint8_t selector() {
    return static_cast<std::uint8_t>(index_of(lift_one<T>));
}

ffi::ConversionSettings sample_settings() {
    ffi::ConversionSettings s;
    s.process_version = 3;
    s.base.mode = ffi::BaseSetting::Rect{0.1f, 0.1f, 0.2f, 0.2f};
    s.analysis_margin = 0.06f;
    s.white_percentile = 99.9f;
    s.auto_color = 25.0f;
    s.film_stock = "Kodak Portra 400";
    s.density_matrix = std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    s.crop = ffi::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
    s.spots.push_back({0.5f,
                       0.5f,
                       0.01f,
                       ffi::Point{0.4f, 0.4f},
                       true,
                       ffi::SpotMask{0.49f, 0.49f, 0.51f, 0.51f, 3, 3, "ff01"},
                       {{0.5f, 0.5f}, {0.6f, 0.6f}},
                       false,
                       0.5f,
                       1.0f,
                       false});
    s.look = ffi::Look{"corvel.portra-400", "Portra 400", "warm", "Corvel", 1, false, {{0, 0}, {1, 1}}, {}, {}, {},
                       std::nullopt,        0.1f};
    s.adjustments.hsl.hue = std::vector<float>(8, 0.0f);
    s.adjustments.curves.rgb = {{0.25f, 0.2f}, {0.75f, 0.8f}};
    s.lens.flat_field = "0f8fad5b-d9cb-469f-a165-70867728950e";
    s.orientation = {1, true, false};
    return s;
}

ffi::Analysis sample_analysis() {
    ffi::Analysis a;
    a.base = {0.8f, 0.5f, 0.3f};
    a.frame = ffi::CropRect{0.02f, 0.03f, 0.97f, 0.98f};
    a.density_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    a.warnings = {ffi::AnalysisWarning::NoFilmBorder};
    a.slope_stats = ffi::SlopeStats{2000, 10, 60, {1, 2, 3}, {4, 5, 6}};
    return a;
}

// Valid values of every kind, and the classic ways to spoil them.
std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    const ffi::ConversionSettings settings = sample_settings();
    out.push_back(seed(selector<ffi::ConversionSettings>(), settings));
    out.push_back(seed(selector<ffi::ConversionSettings>(), ffi::ConversionSettings{}));
    out.push_back(seed(selector<ffi::Analysis>(), sample_analysis()));
    out.push_back(seed(selector<std::vector<ffi::Analysis>>(), std::vector{sample_analysis(), ffi::Analysis{}}));
    out.push_back(seed(selector<std::optional<ffi::Analysis>>(), std::optional{sample_analysis()}));
    out.push_back(seed(selector<std::vector<ffi::Spot>>(), settings.spots));
    out.push_back(seed(selector<ffi::Look>(), *settings.look));
    out.push_back(seed(selector<ffi::Preset>(),
                       ffi::Preset{"id", "Warm", {ffi::PresetGroup::Tone, ffi::PresetGroup::Effects}, "{}"}));
    out.push_back(seed(selector<std::vector<ffi::PresetGroup>>(), std::vector{ffi::PresetGroup::Conversion}));
    out.push_back(seed(selector<std::optional<std::string>>(), std::optional<std::string>("snow – 雪")));
    out.push_back(seed(selector<std::optional<std::vector<std::uint8_t>>>(), std::optional{Bytes{1, 2, 3}}));
    out.push_back(seed(selector<std::vector<std::string>>(), std::vector<std::string>{"a.nef", "b.tif"}));
    out.push_back(
        seed(selector<std::vector<ffi::ImportedEdits>>(), std::vector{ffi::ImportedEdits{"a.nef", "{}", 3, "Red"}}));
    out.push_back(seed(selector<std::vector<ffi::ImageRename>>(), std::vector{ffi::ImageRename{"id", "b.nef"}}));
    out.push_back(seed(selector<ffi::EditMark>(), ffi::EditMark::Edited));
    const ffi::SmartRule rule{"summer", {ffi::FilmType::Slide}, 3, "Red", true, 30};
    out.push_back(seed(selector<ffi::SmartRule>(), rule));
    out.push_back(seed(selector<std::vector<ffi::SmartRule>>(), std::vector{rule, ffi::SmartRule{}}));
    out.push_back(seed(selector<ffi::SmartFolder>(), ffi::SmartFolder{"builtin.three", "3 Stars", rule, true}));
    out.push_back(seed(selector<ffi::ExportFormat>(), ffi::ExportFormat{ffi::ExportFormat::Jpeg{85}}));
    out.push_back(seed(selector<ffi::ExportMetadata>(),
                       ffi::ExportMetadata{"caption", std::nullopt, 5, "Green", {"a", "b"}, "2025"}));
    out.push_back(seed(selector<ffi::OutputSpace>(), ffi::OutputSpace::ProPhoto));
    out.push_back(seed(selector<ffi::Orientation>(), ffi::Orientation{2, false, true}));
    out.push_back(seed(selector<ffi::Rgb>(), ffi::Rgb{1, 2, 3}));
    out.push_back(seed(selector<std::optional<ffi::CropRect>>(), std::optional{ffi::CropRect{0, 0, 1, 1}}));
    out.push_back(seed(selector<std::vector<ffi::FilmType>>(),
                       std::vector{ffi::FilmType::ColorNegative, ffi::FilmType::Positive}));
    out.push_back(seed(selector<std::vector<ffi::Point>>(), std::vector<ffi::Point>{{0, 0}, {1, 1}}));
    out.push_back(seed(selector<std::optional<std::uint32_t>>(), std::optional<std::uint32_t>(12)));
    out.push_back(seed(selector<ffi::PreviewImage>(),
                       ffi::PreviewImage{1, 1, 1, 1, {1, 2, 3, 255}, std::vector<std::uint32_t>(768)}));
    out.push_back(
        seed(selector<std::vector<ffi::RollRecord>>(),
             std::vector{ffi::RollRecord{"r", "/f", Bytes{9}, "T", std::nullopt, 3, "{}", ffi::FilmType::Slide}}));
    out.push_back(seed(selector<ffi::CorvelError>(), ffi::CorvelError{ffi::CorvelError::Kind::Export, "disk full"}));
    out.push_back(Bytes{static_cast<std::uint8_t>(index_of(top_level_string)), 'a', 0xE2, 0x82, 0xAC});

    Bytes b = out[0];
    b.pop_back();  // truncated
    out.push_back(b);
    b = out[0];
    b.push_back(0);  // over-long
    out.push_back(b);
    b = out[0];
    b[1 + 4 + 3] = 9;  // bad film-type tag
    out.push_back(b);
    b = seed(selector<std::vector<std::string>>(), std::vector<std::string>{"a"});
    b[1] = 0xFF;  // bad count: negative
    out.push_back(b);
    b = seed(selector<std::vector<std::string>>(), std::vector<std::string>{"ab"});
    b[b.size() - 1] = 0xC0;  // bad UTF-8
    out.push_back(b);
    ffi::ConversionSettings spoiled = settings;
    spoiled.exposure = std::numeric_limits<float>::quiet_NaN();
    out.push_back(seed(selector<ffi::ConversionSettings>(), spoiled));  // non-finite
    spoiled = settings;
    spoiled.adjustments.curves.rgb[1].y = std::numeric_limits<float>::infinity();
    out.push_back(seed(selector<ffi::ConversionSettings>(), spoiled));
    out.push_back(Bytes{static_cast<std::uint8_t>(index_of(top_level_string)), 'a', 0xE2, 0x82});
    return out;
}

// Checks `input` from a heap buffer of exactly its size, so that an address
// sanitiser catches any read past the end.
void run_one(const Bytes& input) {
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[input.size()]);
    std::copy(input.begin(), input.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), input.size());
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

    void mutate(Bytes& b) {
        const std::size_t steps = 1 + below(4);
        for (std::size_t s = 0; s < steps; ++s) step(b);
        if (b.size() > max_size) b.resize(max_size);
    }

  private:
    static constexpr std::size_t max_size = 8192;

    void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }

    void step(Bytes& b) {
        static constexpr std::uint32_t words[] = {
            0,          1,          2,          3,          4,          5,          9,          11,        12,
            0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x3F800000, 0x7FC00000, 0x7F800000, 0xFF800000, 0x7FA00001};
        static constexpr std::uint8_t bytes[] = {0, 1, 2, 0x7F, 0x80, 0xBF, 0xC0, 0xC3, 0xE2, 0xED, 0xF0, 0xF4, 0xFF};
        switch (below(7)) {
            case 0:  // flip a bit
                if (b.size() > 1) b[1 + below(b.size() - 1)] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1:  // a telling byte
                if (b.size() > 1) b[1 + below(b.size() - 1)] = bytes[below(std::size(bytes))];
                break;
            case 2:  // a telling word: count, tag or float
                if (b.size() > 1) put_u32(b, 1 + below(b.size() - 1), words[below(std::size(words))]);
                break;
            case 3:  // cut short
                b.resize(1 + below(b.size()));
                break;
            case 4:  // grow
                for (std::size_t n = 1 + below(8); n > 0; --n) b.push_back(bytes[below(std::size(bytes))]);
                break;
            case 5:  // drop or insert a byte
                if (b.size() > 1 && rng_() % 2 == 0) {
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(1 + below(b.size() - 1)));
                } else {
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(1 + below(b.size())),
                             static_cast<std::uint8_t>(rng_()));
                }
                break;
            default:  // another type for the same bytes
                if (!b.empty()) b[0] = static_cast<std::uint8_t>(rng_());
                break;
        }
    }

    std::mt19937_64 rng_;
};

}  // namespace

int main(int argc, char** argv) {
    const fuzz_driver::Options o = fuzz_driver::parse_options(argc, argv);
    if (o.write_seeds != nullptr) {
        const std::vector<Bytes> all = seeds();
        for (std::size_t i = 0; i < all.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/seed-%03zu", i);
            if (!fuzz_driver::write_file(std::string(o.write_seeds) + name, all[i])) {
                std::fprintf(stderr, "ffi_lift_fuzz: cannot write into %s\n", o.write_seeds);
                return 2;
            }
        }
        std::printf("ffi_lift_fuzz: %zu seeds written\n", all.size());
        return 0;
    }
    if (!o.files.empty()) return fuzz_driver::replay("ffi_lift_fuzz", o.files, run_one);

    Mutator m(o.seed);
    const std::vector<Bytes> pool = seeds();
    for (const Bytes& b : pool) run_one(b);
    const std::uint64_t done = fuzz_driver::run_bounded(o, [&] {
        Bytes input = pool[m.below(pool.size())];
        m.mutate(input);
        run_one(input);
    });
    std::printf("ffi_lift_fuzz: %llu runs, no finding\n", static_cast<unsigned long long>(done));
    return 0;
}

#endif
