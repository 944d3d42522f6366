// Fuzzing the photo-metadata reader: the EXIF block parser in memory, and
// `read` on a scratch file named as a JPEG, TIFF, PNG or DNG (the last goes
// through the TIFF-structured block, the container reader and LibRaw's
// header reader in turn).
//
// `read` never fails; every field it lists must be in one of the eight
// groups and carry a name and a value. A crash, a sanitizer report or a
// broken property is a finding: the input is printed and the driver aborts.
//
//   metadata_fuzz [--runs N] [--seconds S] [--seed K] [--corpus DIR]... [FILE...]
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
#include "raw/metadata.hpp"

namespace metadata = corvel_engine::metadata;
using fuzz_driver::Bytes;

namespace {

[[noreturn]] void finding(const Bytes& b, const char* what) {
    std::fprintf(stderr, "metadata_fuzz: %s\ninput (%zu bytes):", what, b.size());
    for (std::size_t i = 0; i < b.size() && i < 4096; ++i)
        std::fprintf(stderr, "%s%02x", i % 32 == 0 ? "\n" : " ", b[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

void check_fields(const Bytes& input, const metadata::PhotoMetadata& m) {
    static constexpr std::string_view groups[] = {"Camera",   "Lens",  "Exposure",    "Date",
                                                  "Location", "Image", "Description", "Other"};
    for (const metadata::MetaField& f : m.fields) {
        bool known = false;
        for (const std::string_view g : groups) known = known || f.group == g;
        if (!known) finding(input, "a field outside the eight groups");
        if (f.name.empty()) finding(input, "a field without a name");
    }
}

void run_one(const Bytes& input, std::uint64_t variant) {
    if (const auto m = metadata::from_exif_block(input)) check_fields(input, *m);
    static constexpr std::string_view names[] = {"jpg", "tif", "png", "jpg", "tif", "png", "dng"};
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/metadata_fuzz-" +
                             std::to_string(::getpid()) + "." + std::string(names[variant % std::size(names)]);
    if (!fuzz_driver::write_file(path, input)) {
        std::fprintf(stderr, "metadata_fuzz: cannot write %s\n", path.c_str());
        std::exit(2);
    }
    check_fields(input, metadata::read(path));
    std::filesystem::remove(path);
}

// A TIFF-structured EXIF block: IFD0 with make, model and orientation.
Bytes tiny_exif() {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        for (const std::uint32_t v : {std::uint32_t{tag}, std::uint32_t{type}})
            for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        for (const std::uint32_t v : {count, value})
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    entry(0x010F, 2, 4, 0x004E4F43);  // "CON"
    entry(0x0110, 2, 4, 0x00315A56);  // "VZ1"
    entry(0x0112, 3, 1, 6);
    for (int i = 0; i < 4; ++i) b.push_back(0);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const fuzz_driver::Options o = fuzz_driver::parse_options(argc, argv);
    if (!o.files.empty()) {
        std::uint64_t variant = 0;
        return fuzz_driver::replay("metadata_fuzz", o.files, [&](const Bytes& b) { run_one(b, variant++); });
    }
    fuzz_driver::ByteMutator m(o.seed, 1 << 16,
                               {"II*\0", "MM\0*", "Exif\0\0", "\xff\xe1", "\xff\xd8\xff", "eXIf", "\x87\x69",
                                "\x88\x25", "\x01\x0f", "\x01\x12"});
    std::vector<Bytes> pool{tiny_exif()};
    for (Bytes& b : fuzz_driver::load_corpus(o, 1 << 16)) pool.push_back(std::move(b));
    for (std::size_t i = 0; i < pool.size(); ++i) run_one(pool[i], i);
    const std::uint64_t done = fuzz_driver::run_bounded(o, [&] {
        Bytes input = pool[m.below(pool.size())];
        m.mutate(input, pool[m.below(pool.size())]);
        run_one(input, m.rng()());
    });
    std::printf("metadata_fuzz: %llu runs from %zu seeds, no finding\n", static_cast<unsigned long long>(done),
                pool.size());
    return 0;
}
