#include "engine/flat_field/flat_field.hpp"

#include <gtest/gtest.h>

namespace ff = corvel_engine::flat_field;
using corvel_engine::Rgb;

namespace {

// A 2 x 2 grid: gains grow to the right (red), down (green); blue is fixed.
ff::FlatField two_by_two() {
    ff::FlatField f;
    f.source_width = 600;
    f.source_height = 400;
    f.grid_width = 2;
    f.grid_height = 2;
    f.gains = {1.0f, 1.0f, 1.5f, 2.0f, 1.0f, 1.5f,   // top row
               1.0f, 3.0f, 1.5f, 2.0f, 3.0f, 1.5f};  // bottom row
    return f;
}

void expect_rgb(Rgb got, Rgb want) {
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
}

TEST(FlatFieldGain, EqualsTheCellAtItsCentre) {
    const auto f = two_by_two();
    expect_rgb(f.gain(0.25f, 0.25f), {1.0f, 1.0f, 1.5f});
    expect_rgb(f.gain(0.75f, 0.25f), {2.0f, 1.0f, 1.5f});
    expect_rgb(f.gain(0.25f, 0.75f), {1.0f, 3.0f, 1.5f});
    expect_rgb(f.gain(0.75f, 0.75f), {2.0f, 3.0f, 1.5f});
}

TEST(FlatFieldGain, IsTheMeanHalfwayBetweenCentres) {
    const auto f = two_by_two();
    expect_rgb(f.gain(0.5f, 0.25f), {1.5f, 1.0f, 1.5f});
    expect_rgb(f.gain(0.5f, 0.5f), {1.5f, 2.0f, 1.5f});
}

TEST(FlatFieldGain, StaysAtTheEdgeCellsBeyondTheOutermostCentres) {
    const auto f = two_by_two();
    expect_rgb(f.gain(0.0f, 0.0f), {1.0f, 1.0f, 1.5f});
    expect_rgb(f.gain(1.0f, 1.0f), {2.0f, 3.0f, 1.5f});
    expect_rgb(f.gain(-3.0f, 0.25f), f.gain(0.0f, 0.25f));
    expect_rgb(f.gain(1.1f, 2.0f), f.gain(1.0f, 1.0f));
}

TEST(FlatFieldGain, OneCellIsTheSameEverywhere) {
    ff::FlatField f;
    f.grid_width = f.grid_height = 1;
    f.source_width = f.source_height = 10;
    f.gains = {1.25f, 2.5f, 3.75f};
    for (const float p : {0.0f, 0.3f, 1.0f}) expect_rgb(f.gain(p, 1.0f - p), {1.25f, 2.5f, 3.75f});
}

}  // namespace
