#include "gpu_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/convert/chain.hpp"
#include "engine/output/encode.hpp"
#include "gpu/geometry.hpp"
#include "gpu/half.hpp"
#include "gpu/render.hpp"
#include "gpu/source.hpp"

namespace gpu_test {

namespace {

float hash01(std::uint32_t i) {
    i = (i ^ 61u) ^ (i >> 16);
    i *= 9u;
    i ^= i >> 4;
    i *= 0x27d4eb2du;
    i ^= i >> 15;
    return static_cast<float>(i >> 8) / 16777216.0f;
}

constexpr corvel_engine::Mat3f camera{{{0.9f, 0.2f, -0.1f}, {0.05f, 1.1f, -0.15f}, {0.0f, -0.2f, 1.2f}}};

}  // namespace

cg::Options test_options() {
    cg::Options o;
    o.allow_cpu_device = true;
    o.validation = true;
    return o;
}

img::Image half_exact(img::Image image) {
    for (float& v : image.data) v = cg::from_half(cg::to_half(v));
    return image;
}

img::Image scan_for(st::FilmType film, std::uint32_t w, std::uint32_t h, bool matrix) {
    const bool negative = film == st::FilmType::ColorNegative || film == st::FilmType::BlackAndWhite;
    img::Image im(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t i = y * w + x;
            // A diagonal ramp, a soft blob and fine texture, with colour.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            const float blob = std::exp(-8.0f * ((u - 0.6f) * (u - 0.6f) + (v - 0.4f) * (v - 0.4f)));
            const float scene = 0.1f + 0.6f * (u + v) * 0.5f + 0.3f * blob + 0.05f * hash01(i);
            float* p = im.data.data() + std::size_t{i} * 3;
            if (negative) {
                p[0] = 0.6f * (1.0f - 0.7f * scene);
                p[1] = 0.3f * (1.0f - 0.8f * scene * (0.8f + 0.4f * u));
                p[2] = 0.15f * (1.0f - 0.85f * scene * (0.9f + 0.2f * hash01(i + 7u)));
            } else {
                p[0] = scene * (0.7f + 0.5f * u);
                p[1] = scene * (0.9f - 0.3f * blob);
                p[2] = scene * (0.5f + 0.6f * v) + 0.02f * hash01(i + 3u);
            }
        }
    }
    if (matrix) im.matrix = camera;
    return half_exact(std::move(im));
}

an::Analysis analysis_for(st::FilmType film) {
    an::Analysis a;
    switch (film) {
        case st::FilmType::ColorNegative:
            a.base = {0.6f, 0.3f, 0.15f};
            a.black = {0.02f, 0.03f, 0.04f};
            a.white = {0.9f, 1.0f, 1.05f};
            a.auto_exposure = 0.2f;
            a.neutral_shift = {0.01f, -0.02f, 0.015f};
            break;
        case st::FilmType::BlackAndWhite:
            a.base = {0.35f, 0.35f, 0.35f};
            a.black = {0.02f, 0.02f, 0.02f};
            a.white = {1.0f, 1.0f, 1.0f};
            break;
        default:
            a.black = {0.01f, 0.012f, 0.008f};
            a.white = {0.95f, 0.9f, 1.0f};
            break;
    }
    return a;
}

cg::RenderedView cpu_view(const img::Image& image, const st::ConversionSettings& settings, const an::Analysis& analysis,
                          const cg::ViewRequest& request) {
    const cg::Geometry g = cg::geometry(image.width, image.height, std::nullopt, settings, analysis, request);
    img::Image prepared = corvel_engine::convert::prepare(image, settings);
    float scale = 1.0f;
    if (g.step_x > 1.0f) {
        // Only exact reductions of the whole scan have a CPU counterpart here.
        const auto factor = static_cast<std::uint32_t>(g.step_x);
        EXPECT_EQ(static_cast<float>(factor), g.step_x);
        EXPECT_EQ(g.step_x, g.step_y);
        prepared = prepared.box_downscale(factor);
        scale = 1.0f / static_cast<float>(factor);
    }
    auto converted = corvel_engine::convert::convert_at(prepared, settings, analysis, scale);
    EXPECT_TRUE(converted.has_value());
    const img::Image& picture = *converted;
    EXPECT_EQ(static_cast<float>(picture.width), g.oriented_width);
    EXPECT_EQ(static_cast<float>(picture.height), g.oriented_height);
    const auto samples = corvel_engine::output::encode_u16_for(
        picture, request.space, corvel_engine::output::gamut_for(settings.process_version, settings.film_type));

    cg::RenderedView v;
    v.full_width = picture.width;
    v.full_height = picture.height;
    v.width = static_cast<std::uint32_t>(g.region_width);
    v.height = static_cast<std::uint32_t>(g.region_height);
    const auto x0 = static_cast<std::uint32_t>(g.region_x);
    const auto y0 = static_cast<std::uint32_t>(g.region_y);
    v.rgba.resize(std::size_t{v.width} * v.height * 4);
    for (std::uint32_t y = 0; y < v.height; ++y) {
        for (std::uint32_t x = 0; x < v.width; ++x) {
            const std::size_t from = (std::size_t{y0 + y} * picture.width + x0 + x) * 3;
            std::uint8_t* to = v.rgba.data() + (std::size_t{y} * v.width + x) * 4;
            for (std::size_t c = 0; c < 3; ++c) to[c] = corvel_engine::output::to_8bit(samples[from + c]);
            to[3] = 255;
        }
    }
    return v;
}

cg::RenderedView view_or_cpu(const cg::Gpu* gpu, const img::Image& image, const st::ConversionSettings& settings,
                             const an::Analysis& analysis, const cg::ViewRequest& request) {
    if (gpu && cg::Source::fits(*gpu, image.width, image.height)) {
        if (const auto source = cg::Source::upload(*gpu, image)) {
            if (auto view = cg::try_render(*gpu, *source, settings, analysis, request)) return std::move(*view);
        }
    }
    return cpu_view(image, settings, analysis, request);
}

Difference compare(const cg::RenderedView& gpu, const cg::RenderedView& cpu) {
    Difference d;
    std::size_t samples = 0, close = 0;
    for (std::size_t i = 0; i < gpu.rgba.size() && i < cpu.rgba.size(); ++i) {
        if (i % 4 == 3) {
            if (gpu.rgba[i] != 255) d.alpha_opaque = false;
            continue;
        }
        const int diff = std::abs(int{gpu.rgba[i]} - int{cpu.rgba[i]});
        ++samples;
        if (diff <= 1) ++close;
        if (diff > d.max) {
            d.max = diff;
            const std::size_t pixel = i / 4;
            d.first_far = "pixel (" + std::to_string(pixel % gpu.width) + ", " + std::to_string(pixel / gpu.width) +
                          ") channel " + std::to_string(i % 4) + ": GPU " + std::to_string(gpu.rgba[i]) + ", CPU " +
                          std::to_string(cpu.rgba[i]);
        }
    }
    d.within_one = samples == 0 ? 1.0 : static_cast<double>(close) / static_cast<double>(samples);
    return d;
}

}  // namespace gpu_test
