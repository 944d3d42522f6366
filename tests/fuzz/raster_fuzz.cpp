// Fuzzing the raster decoders: TIFF (libtiff), PNG (libpng) and JPEG
// (libjpeg-turbo) behind the raster reader, with its PNG repair pre-pass,
// profile handling and direct TIFF reading.
//
// Each input is written to a scratch file under the name its content calls
// for (or, one time in four, under another raster name) and opened; when its
// header declares at most a megapixel it is decoded in full, at full or half
// size. A decode may fail; a success must be an image of the size the header
// declared (halved when asked and large enough) with all its samples. PNG and
// JPEG inputs are also opened from memory, and the PNG repair is run on the
// bytes. A crash, a sanitizer report or a broken property is a finding: the
// input is printed and the driver aborts.
//
//   raster_fuzz [--runs N] [--seconds S] [--seed K] [--corpus DIR]... [FILE...]
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/driver.hpp"
#include "fuzz/mutate.hpp"
#include "raw/codec.hpp"
#include "raw/raster.hpp"

namespace codec = corvel_engine::codec;
namespace raster = corvel_engine::raster;
using fuzz_driver::Bytes;

namespace {

constexpr std::uint64_t decode_pixels = 1u << 20;

[[noreturn]] void finding(const Bytes& b, const char* what) {
    std::fprintf(stderr, "raster_fuzz: %s\ninput (%zu bytes):", what, b.size());
    for (std::size_t i = 0; i < b.size() && i < 4096; ++i)
        std::fprintf(stderr, "%s%02x", i % 32 == 0 ? "\n" : " ", b[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

std::string scratch_base() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/raster_fuzz-" + std::to_string(::getpid());
}

void check(const Bytes& input, std::string_view ext, bool half) {
    const std::string path = scratch_base() + "." + std::string(ext);
    if (!fuzz_driver::write_file(path, input)) {
        std::fprintf(stderr, "raster_fuzz: cannot write %s\n", path.c_str());
        std::exit(2);
    }
    const raster::Limits limits = raster::machine_limits();
    auto opened = codec::open(codec::Input{path, {}, false}, limits.memory);
    if (opened && (*opened)->header().pixels() <= decode_pixels) {
        const codec::Header h = (*opened)->header();
        opened->reset();
        const auto decoded = raster::decode(path, half);
        if (decoded) {
            const auto& im = decoded->image;
            if (im.width == 0 || im.height == 0) finding(input, "decoded an empty image");
            if (im.data.size() != std::size_t{3} * im.width * im.height)
                finding(input, "samples do not fill the image");
            const bool halved = half && h.pixels() > raster::half_size_above;
            if (!halved && (im.width != h.width || im.height != h.height))
                finding(input, "decoded size differs from the header");
        }
    }
    std::filesystem::remove(path);
}

void run_one(const Bytes& input, std::uint64_t variant) {
    const auto format = codec::sniff(input);
    static constexpr std::string_view names[] = {"tif", "png", "jpg"};
    std::string_view ext = names[variant % 3];
    if (format && variant % 4 != 0)
        ext = *format == codec::Format::Tiff ? "tif" : *format == codec::Format::Png ? "png" : "jpg";
    check(input, ext, (variant >> 3) % 2 == 1);

    if (format == codec::Format::Png || format == codec::Format::Jpeg) {
        auto in_memory = codec::open(codec::Input{"", input, true}, raster::memory_ceiling);
        if (in_memory && (*in_memory)->header().pixels() <= decode_pixels) {
            const auto samples =
                (*in_memory)->decode((variant >> 4) % 2 == 0 ? codec::Target::Rgb : codec::Target::Gray);
            if (samples) {
                const codec::Header& h = (*in_memory)->header();
                const std::size_t per = (variant >> 4) % 2 == 0 ? 3 : 1;
                if (samples->size() != per * h.pixels()) finding(input, "in-memory samples do not fill the image");
            }
        }
    }
    if (format == codec::Format::Png) {
        const std::vector<std::uint8_t> repaired = raster::png_without_cicp(input);
        if (repaired.size() < 8 || repaired.size() > input.size() + 8)
            finding(input, "repaired PNG of impossible size");
    }
}

// A small uncompressed 8-bit RGB strip TIFF with real pixels.
Bytes tiny_tiff() {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put16 = [&](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const std::uint32_t w = 4, h = 3, entries = 9, bits_at = 8 + 2 + entries * 12 + 4, data_at = bits_at + 6;
    put16(entries);
    const std::uint32_t e[9][4] = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 3, bits_at},
                                   {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, data_at},
                                   {277, 3, 1, 3}, {278, 4, 1, h}, {279, 4, 1, w * h * 3}};
    for (const auto& x : e) {
        put16(x[0]);
        put16(x[1]);
        put32(x[2]);
        if (x[1] == 3 && x[2] == 1) {
            put16(x[3]);
            put16(0);
        } else {
            put32(x[3]);
        }
    }
    put32(0);
    put16(8), put16(8), put16(8);
    for (std::uint32_t i = 0; i < w * h * 3; ++i) b.push_back(static_cast<std::uint8_t>(i * 37));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const fuzz_driver::Options o = fuzz_driver::parse_options(argc, argv);
    if (!o.files.empty()) {
        std::uint64_t variant = 0;
        return fuzz_driver::replay("raster_fuzz", o.files, [&](const Bytes& b) {
            for (std::uint64_t v = 0; v < 32; v += 9) run_one(b, variant + v);
            ++variant;
        });
    }
    fuzz_driver::ByteMutator m(
        o.seed, 1 << 16,
        {"IHDR", "IDAT", "IEND", "iCCP", "cICP", "eXIf", "PLTE", "tRNS", "\xff\xd8\xff", "\xff\xc0", "\xff\xc2",
         "\xff\xda", "\xff\xd9", "\xff\xe1", "\xff\xe2", "Exif\0\0", "ICC_PROFILE", "II*\0", "MM\0*"});
    std::vector<Bytes> pool{tiny_tiff()};
    for (Bytes& b : fuzz_driver::load_corpus(o, 1 << 16)) pool.push_back(std::move(b));
    for (std::size_t i = 0; i < pool.size(); ++i) run_one(pool[i], i);
    const std::uint64_t done = fuzz_driver::run_bounded(o, [&] {
        Bytes input = pool[m.below(pool.size())];
        m.mutate(input, pool[m.below(pool.size())]);
        run_one(input, m.rng()());
    });
    std::printf("raster_fuzz: %llu runs from %zu seeds, no finding\n", static_cast<unsigned long long>(done),
                pool.size());
    return 0;
}
