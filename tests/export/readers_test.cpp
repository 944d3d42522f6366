// Exported files read by programs that share no code with the writer:
// exiftool and ImageMagick. Skipped when they are not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "export/icc.hpp"
#include "export/writer.hpp"
#include "helpers.hpp"

namespace corvel_engine::export_ {
namespace {

using settings::OutputSpace;

// A stream from popen has to be closed with pclose, which also waits for the child process; fclose
// is not a valid replacement.
struct PipeCloser {
    void operator()(std::FILE* f) const { ::pclose(f); }
};

// Standard output of a shell command, or nothing when it fails.
std::optional<std::string> run(const std::string& command) {
    // Error output is discarded, so warnings from the tools cannot mix with the text being
    // compared.
    std::unique_ptr<std::FILE, PipeCloser> pipe(::popen((command + " 2>/dev/null").c_str(), "r"));
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    // release() gives up ownership first, so the deleter does not close the pipe a second time.
    // The exit status is known only here, after all output has been read, and a non-zero one
    // discards that output.
    if (::pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

// The shell's "command -v" exits with an error for an unknown program, which run() turns into an
// empty result.
bool have(const char* program) {
    return run(std::string("command -v ") + program).has_value();
}

// The single quotes keep the shell from splitting a path at spaces or expanding characters in it.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

struct Case {
    const char* name;
    Format format;
};

constexpr Case cases[] = {{"a.tif", Format::Tiff16}, {"a.png", Format::Png16}, {"a.jpg", Format::Jpeg}};

Metadata metadata() {
    Metadata m;
    m.description = "Harbour at dusk";
    m.rating = 3;
    m.label = "Blue";
    m.keywords = {"sea", "boats"};
    m.make = "Nikon";
    m.model = "D850";
    m.date_taken = "2024-05-17 09:03:41";
    return m;
}

// A flat colour, so that JPEG gives it back exactly after rounding to 8 bits.
std::vector<std::uint16_t> flat(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint16_t> s(std::size_t{w} * h * 3);
    for (std::size_t i = 0; i < s.size(); i += 3) {
        // The low byte of each value is zero, so the top eight bits carry the whole colour: 200,
        // 100 and 30.
        s[i] = 0xC800;
        s[i + 1] = 0x6400;
        s[i + 2] = 0x1E00;
    }
    return s;
}

TEST(IndependentReaders, ExiftoolFindsEveryTag) {
    if (!have("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const auto dir = export_test::scratch();
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        ASSERT_TRUE(write_encoded(path, 8, 8, flat(8, 8), OutputSpace::AdobeRgb, c.format, 90, metadata()));
        // The -s3 option prints bare values and -f prints a dash for a missing tag, so each
        // requested tag keeps its own line and the output can be compared as one string in request
        // order.
        const auto out = run("exiftool -m -s3 -f -Software -ImageDescription -Make -Model -DateTimeOriginal "
                             "-XMP-xmp:CreatorTool -XMP-xmp:Rating -XMP-xmp:Label -XMP-dc:Subject "
                             "-XMP-dc:Description -ICC_Profile:ProfileDescription " + quoted(path));
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(*out,
                  "Orvane 0.1.0\nHarbour at dusk\nNikon\nD850\n2024:05:17 09:03:41\nOrvane 0.1.0\n3\nBlue\n"
                  "sea, boats\nHarbour at dusk\nAdobe RGB (1998)\n")
            << c.name;
    }
}

TEST(IndependentReaders, ImageMagickReadsSizeDepthPixelsAndProfile) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const auto dir = export_test::scratch();
    const auto icc = icc_profile(OutputSpace::DisplayP3);
    ASSERT_TRUE(icc);
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        // Quality 100 keeps the JPEG loss small enough for the pixel comparison below.
        ASSERT_TRUE(write_encoded(path, 6, 4, flat(6, 4), OutputSpace::DisplayP3, c.format, 100, metadata()));
        const auto size = run("identify -format '%w %h %z' " + quoted(path));
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(*size, c.format == Format::Jpeg ? "6 4 8" : "6 4 16") << c.name;
        // The shell joins the two quoted parts into one argument. The crop takes one pixel at
        // column 5, row 3, the last of the 6 x 4 picture, so a wrong size or a cut-off file shows
        // up. The fx terms scale the 0 to 1 values back to 16 bits.
        const auto pixel = run("convert " + quoted(path) + "'[1x1+5+3]' -depth 16 -format '%[fx:int(r*65535+0.5)] "
                               "%[fx:int(g*65535+0.5)] %[fx:int(b*65535+0.5)]' info:");
        ASSERT_TRUE(pixel) << c.name;
        int rgb[3] = {};
        ASSERT_EQ(std::sscanf(pixel->c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]), 3) << *pixel;
        // 8-bit JPEG samples come back as v * 257, within the loss of the encoding.
        const int expected[3] = {0xC800, 0x6400, 0x1E00};
        for (int i = 0; i < 3; ++i) {
            if (c.format == Format::Jpeg) {
                // For the first channel 0xC800 / 256 is 200, and 200 * 257 gives 51400. The
                // tolerance of 514 is two 8-bit steps.
                EXPECT_NEAR(rgb[i], expected[i] / 256 * 257, 2 * 257) << c.name;
            } else {
                EXPECT_EQ(rgb[i], expected[i]) << c.name;
            }
        }
        const auto profile = dir / (std::string(c.name) + ".icc");
        // Writing to a name ending in .icc makes ImageMagick save the embedded profile instead of
        // a picture.
        ASSERT_TRUE(run("convert " + quoted(path) + " " + quoted(profile)));
        // Both sides are blanked because the expected profile and the embedded one may have been
        // created at different times.
        EXPECT_EQ(export_test::icc_without_time(export_test::file_bytes(profile)), export_test::icc_without_time(*icc))
            << c.name;
    }
}

}  // namespace
}  // namespace corvel_engine::export_
