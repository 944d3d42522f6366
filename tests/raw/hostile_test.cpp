// Files that try to hurt the readers: a tiny TIFF that declares a huge
// image, a pipe or a folder where a scan should be, and a file the user may
// not read. Each must be refused at once, with little memory and the right
// sentence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "raw/codec.hpp"
#include "raw/decode.hpp"
#include "raw/metadata.hpp"
#include "raw/raster.hpp"
#include "support/as_user.hpp"

namespace raw = corvel_engine::raw;
namespace raster = corvel_engine::raster;
namespace metadata = corvel_engine::metadata;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view damaged = "The image file looks incomplete or damaged. Try exporting or copying it again.";

// The process's peak resident size so far, in bytes.
std::uint64_t peak_rss() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// A little-endian, uncompressed 8-bit RGB TIFF of `side` x `side` pixels
// whose chunks (one strip, or tiles of `tile` pixels) each store 64 bytes.
std::vector<std::uint8_t> header_only_tiff(std::uint32_t side, std::uint32_t tile) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const std::uint32_t tiles = tile == 0 ? 1 : ((side + tile - 1) / tile) * ((side + tile - 1) / tile);
    const std::uint32_t entries = 10;
    const std::uint32_t ifd_end = 8 + 2 + entries * 12 + 4;
    const std::uint32_t bits_at = ifd_end;
    const std::uint32_t offsets_at = bits_at + 6;
    const std::uint32_t counts_at = offsets_at + (tiles > 1 ? 4 * tiles : 0);
    const std::uint32_t data_at = counts_at + (tiles > 1 ? 4 * tiles : 0);
    const auto arr = [&](std::uint32_t at, std::uint32_t single) { return tiles > 1 ? at : single; };
    std::vector<Entry> e{{256, 4, 1, side}, {257, 4, 1, side}, {258, 3, 3, bits_at},
                         {259, 3, 1, 1},    {262, 3, 1, 2},    {277, 3, 1, 3}};
    if (tile == 0) {
        e.push_back({273, 4, 1, data_at});
        e.push_back({278, 4, 1, side});
        e.push_back({279, 4, 1, 64});
    } else {
        e.push_back({322, 3, 1, tile});
        e.push_back({323, 3, 1, tile});
        e.push_back({324, 4, tiles, arr(offsets_at, data_at)});
    }
    if (tile != 0) e.push_back({325, 4, tiles, arr(counts_at, 64)});
    std::vector<std::uint8_t> b;
    const auto put16 = [&](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    b = {'I', 'I', 42, 0};
    put32(8);
    put16(static_cast<std::uint32_t>(e.size()));
    for (const Entry& x : e) {
        put16(x.tag);
        put16(x.type);
        put32(x.count);
        if (x.type == 3 && x.count == 1) {
            put16(x.value);
            put16(0);
        } else {
            put32(x.value);
        }
    }
    put32(0);
    b.resize(bits_at);
    put16(8), put16(8), put16(8);
    if (tiles > 1) {
        for (std::uint32_t i = 0; i < tiles; ++i) put32(data_at);
        for (std::uint32_t i = 0; i < tiles; ++i) put32(64);
    }
    b.resize(data_at + 64, 0x80);
    return b;
}

std::uint32_t crc32_of(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// An 8-bit RGB PNG of `side` x `side` pixels whose image data is a zlib
// stream cut short after a few hundred bytes.
std::vector<std::uint8_t> cut_png(std::uint32_t side, bool interlaced) {
    std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [](std::vector<std::uint8_t>& to, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        put32(b, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        b.insert(b.end(), body.begin(), body.end());
        put32(b, crc32_of(body.data(), body.size()) ^ 0xFFFFFFFFu);
    };
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, side);
    put32(ihdr, side);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    chunk("IHDR", ihdr);
    // A stored deflate block that promises 60000 bytes and holds 300.
    std::vector<std::uint8_t> idat{0x78, 0x01, 0x00, 0x60, 0xEA, 0x9F, 0x15};
    idat.resize(idat.size() + 300, 0);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return b;
}

// A PNG far too short for the size it declares is refused before its rows
// are made, at full and at half size, interlaced or not.
TEST(CutPng, IsRefusedBeforeItsRowsAreMade) {
    for (const bool interlaced : {true, false}) {
        const fs::path path =
            raw_fixtures::scratch_dir() / (std::string(interlaced ? "adam7" : "plain") + "-cut.png");
        raw_fixtures::write_file(path, cut_png(16000, interlaced));
        const std::uint64_t before = peak_rss();
        for (const bool half : {false, true}) {
            const auto decoded = raw::decode(path.string(), half);
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error().kind, raw::Error::Kind::Read);
            EXPECT_EQ(decoded.error().read_kind, raw::ReadKind::Decoding) << decoded.error().text();
            EXPECT_NE(decoded.error().text().find("too short for its picture size"), std::string::npos)
                << decoded.error().text();
            EXPECT_EQ(decoded.error().plain(path.string()), damaged);
        }
        EXPECT_LT(peak_rss() - before, std::uint64_t{8} << 20)
            << "interlaced " << interlaced << ": peak grew by " << (peak_rss() - before) << " bytes";
    }
}

// A striped TIFF hands its rows over one at a time, in order, so a
// half-size open halves it strip by strip without its full-size floats; the
// result is the halving of the full-size image. Tiles don't stream.
TEST(HalfSizeTiff, IsHalvedStripByStrip) {
    raw_fixtures::TiffSpec spec;
    spec.width = 7200;
    spec.height = 6000;  // 43.2 Mpx: above the size that half size halves
    spec.samples = 1;
    spec.bits = 8;
    spec.rows_per_strip = 16;
    const fs::path path = raw_fixtures::scratch_dir() / "large.tif";
    const fs::path tiled = raw_fixtures::scratch_dir() / "tiled.tif";
    {
        std::vector<std::uint16_t> samples(std::size_t{spec.width} * spec.height);
        // Each 2 x 2 block holds one value, so halving before the colour
        // conversion and after it agree to the bit.
        for (std::uint32_t y = 0; y < spec.height; ++y)
            for (std::uint32_t x = 0; x < spec.width; ++x)
                samples[std::size_t{y} * spec.width + x] = static_cast<std::uint16_t>((x / 2 * 3 + y / 2 * 5) % 256);
        raw_fixtures::write_tiff(path, spec, samples);
        raw_fixtures::TiffSpec small = spec;
        small.width = small.height = 64;
        small.rows_per_strip = 0;
        small.tile = 16;
        samples.resize(64 * 64);
        raw_fixtures::write_tiff(tiled, small, samples);
    }
    namespace codec = corvel_engine::codec;
    auto decoder = codec::open(codec::Input{path.string(), {}, false}, raster::memory_ceiling);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE((*decoder)->streams_rows());
    std::size_t next = 0;
    bool in_order = true;
    ASSERT_TRUE((*decoder)->decode_rows(codec::Target::Gray, [&](std::size_t y, const float*) {
        in_order = in_order && y == next;
        ++next;
    }));
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next, spec.height);
    auto tiles = codec::open(codec::Input{tiled.string(), {}, false}, raster::memory_ceiling);
    ASSERT_TRUE(tiles);
    EXPECT_FALSE((*tiles)->streams_rows());

    const auto half = raster::decode(path.string(), true);
    ASSERT_TRUE(half) << half.error().text();
    EXPECT_EQ(half->image.width, spec.width / 2);
    EXPECT_EQ(half->image.height, spec.height / 2);
    const auto full = raster::decode(path.string(), false);
    ASSERT_TRUE(full) << full.error().text();
    EXPECT_TRUE(half->image.data == raster::halve(full->image.data, spec.width, spec.height, 3));
}

struct HugeCase {
    const char* name;
    std::uint32_t side;
    std::uint32_t tile;
};

class HeaderOnlyTiff : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HeaderOnlyTiff, IsRefusedFromItsChunksWithoutTakingMemory) {
    const HugeCase c = GetParam();
    const fs::path path = raw_fixtures::scratch_dir() / (std::string(c.name) + ".tif");
    raw_fixtures::write_file(path, header_only_tiff(c.side, c.tile));
    const std::uint64_t before = peak_rss();
    for (const bool half : {false, true}) {
        const auto decoded = raw::decode(path.string(), half);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, raw::Error::Kind::Read);
        EXPECT_EQ(decoded.error().read_kind, raw::ReadKind::Decoding) << decoded.error().text();
        // Refused for its chunks, not for a header libtiff could not read.
        EXPECT_NE(decoded.error().text().find("bytes its pixels need"), std::string::npos) << decoded.error().text();
        EXPECT_EQ(decoded.error().plain(path.string()), damaged);
    }
    // The direct reader refuses it on its own as well.
    EXPECT_FALSE(raster::tiff_rgb_floats(path.string(), c.side, c.side));
    EXPECT_LT(peak_rss() - before, std::uint64_t{8} << 20) << "peak grew by " << (peak_rss() - before) << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeaderOnlyTiff,
                         ::testing::Values(HugeCase{"strip31000", 31000, 0}, HugeCase{"strip16000", 16000, 0},
                                           HugeCase{"tiles16000", 16000, 256}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DecodeLimits, FollowThePhysicalMemory) {
    const auto gb = [](double v) { return static_cast<std::uint64_t>(v * 1e9); };
    EXPECT_EQ(raster::limits_for(0).memory, raster::memory_ceiling);
    EXPECT_EQ(raster::limits_for(0).decoded_bytes, raster::decoded_bytes_ceiling);
    EXPECT_EQ(raster::limits_for(gb(64)).memory, raster::memory_ceiling);
    EXPECT_EQ(raster::limits_for(gb(64)).decoded_bytes, raster::decoded_bytes_ceiling);
    EXPECT_EQ(raster::limits_for(gb(8)).memory, gb(6));
    EXPECT_EQ(raster::limits_for(gb(8)).decoded_bytes, gb(3));
    const raster::Limits here = raster::machine_limits();
    EXPECT_GT(here.memory, 0u);
    EXPECT_LE(here.memory, raster::memory_ceiling);
}

// A pipe, a folder, a socket-like special file: refused before any reader
// opens it, with one sentence, and no metadata.
struct SpecialCase {
    const char* name;
    bool fifo;
};

class SpecialFile : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialFile, IsRefusedAtOnce) {
    const fs::path dir = raw_fixtures::scratch_dir();
    for (const char* ext : {"tif", "png", "jpg", "nef", "dng"}) {
        const fs::path path = dir / (std::string(GetParam().name) + "." + ext);
        if (GetParam().fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            fs::create_directory(path);
        }
        for (const bool half : {false, true}) {
            const auto decoded = raw::decode(path.string(), half);
            ASSERT_FALSE(decoded) << path;
            EXPECT_EQ(decoded.error().plain(path.string()), raw::sentence_not_a_file) << path;
        }
        EXPECT_EQ(metadata::read(path.string()), metadata::PhotoMetadata{}) << path;
        EXPECT_FALSE(raster::png_needs_cicp_repair(path.string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFile, ::testing::Values(SpecialCase{"pipe", true}, SpecialCase{"folder", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(UnreadableFile, IsToldByItsPermissions) {
    // In a folder everyone may enter, so that only the file's own mode stops
    // the reading.
    char templ[] = "/tmp/orvane-unreadable-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path dir(templ);
    ::chmod(dir.c_str(), 0755);
    const fs::path tif = dir / "scan.tif";
    const fs::path nef = dir / "scan.nef";
    raw_fixtures::write_file(tif, header_only_tiff(4, 0));
    raw_fixtures::write_file(nef, std::vector<std::uint8_t>(256, 7));
    ASSERT_EQ(::chmod(tif.c_str(), 0), 0);
    ASSERT_EQ(::chmod(nef.c_str(), 0), 0);
    const auto result = test_support::as_unprivileged([&] {
        for (const fs::path& p : {tif, nef}) {
            const auto decoded = raw::decode(p.string(), false);
            CHILD_CHECK(!decoded);
            CHILD_CHECK(decoded.error().plain(p.string()) == raw::sentence_no_permission);
            CHILD_CHECK(metadata::read(p.string()) == metadata::PhotoMetadata{});
        }
        return 0;
    });
    fs::remove_all(dir);
    ASSERT_TRUE(result.ran) << result.why;
    EXPECT_EQ(result.code, 0) << "failed check at line (mod 200) " << result.code - 1;
}

}  // namespace

namespace {

// Halving rows as a decoder hands them over gives the halving of the whole
// image to the bit, for every shape of edge.
TEST(RowHalver, EqualsHalvingTheWholeImage) {
    struct Shape {
        std::uint32_t w, h;
    };
    for (const Shape s : {Shape{1, 1}, Shape{1, 5}, Shape{5, 1}, Shape{4, 2}, Shape{7, 5}, Shape{6, 6}, Shape{2, 9}}) {
        for (const std::size_t channels : {std::size_t{1}, std::size_t{3}}) {
            corvel_engine::core::Samples image(std::size_t{s.w} * s.h * channels);
            for (std::size_t i = 0; i < image.size(); ++i)
                image[i] = 0.1f * static_cast<float>((i * 7919) % 101) + 1e-3f;
            corvel_engine::codec::RowHalver halver(s.w, s.h, channels);
            for (std::size_t y = 0; y < s.h; ++y) halver.add(y, image.data() + y * s.w * channels);
            EXPECT_EQ(halver.width(), raster::half_side(s.w));
            EXPECT_EQ(halver.height(), raster::half_side(s.h));
            EXPECT_EQ(halver.take(), raster::halve(image, s.w, s.h, channels))
                << s.w << " x " << s.h << " x " << channels;
        }
    }
}

}  // namespace
