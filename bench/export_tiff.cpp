// The whole export of one scan with default settings, as a photographer waits
// for it: decode, measure on the analysis proxy, convert at full size, encode
// and write a 16-bit TIFF in sRGB. Prints the time of each step to stderr.
//
//   export_tiff IN OUT
//
// Made for timing against other converters on the same file (the peers'
// speed script runs it as `export_tiff {in} {out}`).
#include <chrono>
#include <cstdio>

#include "engine/analysis/measure.hpp"
#include "engine/convert/chain.hpp"
#include "engine/settings/settings.hpp"
#include "export/writer.hpp"
#include "raw/decode.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    namespace cv = corvel_engine::convert;
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_tiff IN OUT\n");
        return 2;
    }
    const corvel_engine::settings::ConversionSettings settings;
    const auto start = Clock::now();

    auto t = Clock::now();
    auto decoded = corvel_engine::raw::decode(argv[1], false);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().plain(argv[1]).c_str());
        return 1;
    }
    const double decode_s = since(t);

    t = Clock::now();
    const auto image = cv::prepare(std::move(decoded->image), settings);
    const auto analysis = corvel_engine::analysis::analyze(image.downscale_to(2048), settings);
    const double analyze_s = since(t);

    t = Clock::now();
    const auto converted = cv::convert(image, settings, analysis);
    if (!converted) {
        std::fprintf(stderr, "%s\n", converted.error().message.c_str());
        return 1;
    }
    const double convert_s = since(t);

    t = Clock::now();
    const auto written = corvel_engine::export_::write(argv[2], *converted, corvel_engine::settings::OutputSpace::Srgb,
                                                       corvel_engine::export_::Format::Tiff16, 0);
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().text().c_str());
        return 1;
    }
    const double write_s = since(t);
    std::fprintf(stderr, "decode %.3f s, analyse %.3f s, convert %.3f s, encode and write %.3f s, total %.3f s\n",
                 decode_s, analyze_s, convert_s, write_s, since(start));
    return 0;
}
