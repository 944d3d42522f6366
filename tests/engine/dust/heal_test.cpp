#include "engine/dust/heal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/image/image.hpp"

namespace dust = corvel_engine::dust;
namespace img = corvel_engine::image;

namespace {

// A grey 100 x 100 image with a dark speck centred on pixel (30, 30).
img::Image specked() {
    img::Image im(100, 100);
    for (float& v : im.data) v = 0.5f;
    for (std::uint32_t y = 28; y <= 32; ++y) {
        for (std::uint32_t x = 28; x <= 32; ++x) {
            float* p = im.data.data() + (std::size_t{y} * 100 + x) * 3;
            p[0] = p[1] = p[2] = 0.05f;
        }
    }
    return im;
}

float red_at(const img::Image& im, std::uint32_t x, std::uint32_t y) {
    return im.data[(std::size_t{y} * im.width + x) * 3];
}

dust::Spot circle_with_source() {
    dust::Spot s;
    s.x = 0.305f;
    s.y = 0.305f;
    s.radius = 0.04f;
    s.source = corvel_engine::Point{0.705f, 0.705f};
    s.feather = 0.0f;
    return s;
}

TEST(DustHeal, ClonesACircleFromItsSource) {
    auto im = specked();
    const std::vector<dust::Spot> spots{circle_with_source()};
    dust::heal(im, spots);
    EXPECT_FLOAT_EQ(red_at(im, 30, 30), 0.5f);
    EXPECT_FLOAT_EQ(red_at(im, 28, 32), 0.5f);
}

TEST(DustHeal, HiddenSpotsAndZeroOpacityChangeNothing) {
    auto hidden = circle_with_source();
    hidden.hidden = true;
    auto clear = circle_with_source();
    clear.opacity = 0.0f;
    for (const auto& spot : {hidden, clear}) {
        auto im = specked();
        const auto before = im.data;
        dust::heal(im, std::vector<dust::Spot>{spot});
        EXPECT_EQ(im.data, before);
    }
}

}  // namespace
