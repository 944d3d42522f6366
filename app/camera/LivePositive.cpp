/*
 * Turns a film negative frame into a viewable positive by inverting densities through lookup
 * tables. render() scales the frame, measures histograms unless matching tables are passed in, and
 * rewrites the pixels; table() builds each lookup from two percentile() bins and the shared sRGB
 * decoding. The tables go back with the image, so a caller can pass them in again for a later
 * frame.
 */
#include "app/camera/LivePositive.h"

#include <algorithm>
#include <cmath>

namespace LivePositive {

namespace {

// The sRGB decoding of each 8-bit value.
const std::array<double, 256>& linearValues() {
    static const std::array<double, 256> values = [] {
        std::array<double, 256> out{};
        for (int v = 0; v < 256; ++v) {
            const double x = v / 255.0;
            out[v] = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        }
        return out;
    }();
    return values;
}

}  // namespace

int percentile(const Histogram& histogram, double p) {
    long long total = 0;
    for (const int count : histogram)
        total += count;
    // The target is truncated and must be exceeded: with 1000 samples, 99.5 percent gives 995, so
    // the bin holding the 996th sample wins. An empty histogram never exceeds 0 and ends at 255.
    const auto target = static_cast<long long>(p * static_cast<double>(total) / 100.0);
    long long running = 0;
    for (int bin = 0; bin < 256; ++bin) {
        running += histogram[bin];
        if (running > target)
            return bin;
    }
    return 255;
}

Table table(const Histogram& histogram) {
    const std::array<double, 256>& linear = linearValues();
    // Keeps the logarithms finite: value 0 decodes to 0 light.
    constexpr double floor = 0.0001;
    const int hi = percentile(histogram, 99.5);
    const int lo = percentile(histogram, 1.0);
    const double brightest = std::max(linear[hi], floor);
    const double darkest = std::max(linear[lo], floor);
    // The minimum keeps a flat frame, where both percentiles fall in one bin, from dividing by
    // zero.
    const double range = std::max(std::log10(brightest / darkest), 0.05);
    Table out{};
    for (int v = 0; v < 256; ++v) {
        const double density = std::clamp(std::log10(brightest / std::max(linear[v], floor)) / range, 0.0, 1.0);
        // The exponent lifts the middle tones: density 0.5 becomes 136 instead of 127.
        const double entry = std::clamp(std::pow(density, 0.9) * 255.0, 0.0, 255.0);
        out[v] = static_cast<std::uint8_t>(entry);
    }
    return out;
}

std::optional<Positive> render(const QImage& frame, CorvelCore::FilmType film, int maxEdge,
                               const std::optional<Tables>& reuse) {
    using CorvelCore::FilmType;
    if (film == FilmType::slide || film == FilmType::positive)
        return Positive{frame, std::nullopt};
    if (frame.isNull() || maxEdge < 1)
        return std::nullopt;

    const int sourceWidth = frame.width();
    const int sourceHeight = frame.height();
    const double scale = std::min(static_cast<double>(maxEdge) / std::max(sourceWidth, sourceHeight), 1.0);
    // A 2560x1920 frame with maxEdge 1280 becomes 1280x960. The lower bound of 1 keeps a very thin
    // frame from losing a side to truncation.
    const int width = std::max(1, static_cast<int>(sourceWidth * scale));
    const int height = std::max(1, static_cast<int>(sourceHeight * scale));

    // Four bytes a pixel: red, green, blue, ignored; 8-bit sRGB.
    QImage scaled = (width == sourceWidth && height == sourceHeight)
                        ? frame
                        : frame.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image = scaled.convertToFormat(QImage::Format_RGBX8888);
    if (image.isNull() || image.width() != width || image.height() != height)
        return std::nullopt;

    const bool gray = film == FilmType::blackAndWhite;
    Tables tables;
    // The channel count is checked too, because the pixel loop indexes the tables without a check.
    if (reuse && reuse->gray == gray && reuse->channels.size() == (gray ? 1u : 3u)) {
        tables = *reuse;
    } else {
        // Every second pixel, counted straight through the rows.
        Histogram red{}, green{}, blue{}, mean{};
        const long long pixels = static_cast<long long>(width) * height;
        // The count runs on across row ends, so with an odd width the sampled columns alternate
        // from row to row.
        for (long long at = 0; at < pixels; at += 2) {
            const uchar* px = image.constScanLine(static_cast<int>(at / width)) + 4 * (at % width);
            ++red[px[0]];
            ++green[px[1]];
            ++blue[px[2]];
            ++mean[(px[0] + px[1] + px[2]) / 3];
        }
        tables.gray = gray;
        if (gray)
            tables.channels = {table(mean)};
        else
            tables.channels = {table(red), table(green), table(blue)};
    }

    for (int y = 0; y < height; ++y) {
        // The non-const scanLine() detaches shared pixel data, so the caller's frame stays
        // unchanged.
        uchar* px = image.scanLine(y);
        for (int x = 0; x < width; ++x, px += 4) {
            if (tables.gray) {
                const std::uint8_t t = tables.channels[0][(px[0] + px[1] + px[2]) / 3];
                px[0] = px[1] = px[2] = t;
            } else {
                px[0] = tables.channels[0][px[0]];
                px[1] = tables.channels[1][px[1]];
                px[2] = tables.channels[2][px[2]];
            }
        }
    }
    return Positive{std::move(image), std::move(tables)};
}

}  // namespace LivePositive
