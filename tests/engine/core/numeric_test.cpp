/*
 * Compares the engine's own `fmax` and `fmin` with those of the C library, for float and double.
 * `operands` supplies awkward values and random ones, and `expect_same` feeds every ordered pair
 * of them to both functions. A last test states the NaN behaviour in plain numbers, without
 * relying on the library.
 */
#include "engine/core/numeric.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace num = corvel_engine::num;

namespace {

// The C library's own functions, called through pointers the compiler can't
// see through (no folding, no inlining).
float (*volatile library_fmaxf)(float, float) = &::fmaxf;
float (*volatile library_fminf)(float, float) = &::fminf;
double (*volatile library_fmax)(double, double) = &::fmax;
double (*volatile library_fmin)(double, double) = &::fmin;

template <class F>
std::vector<F> operands() {
    using L = std::numeric_limits<F>;
    // Both zeros, infinities, NaNs and the limits of the type are listed by hand, because random
    // numbers would hardly hit them. With the 40 random values that makes 56 operands and 3136
    // ordered pairs.
    std::vector<F> v{F(0),
                     -F(0),
                     F(1),
                     F(-1),
                     F(0.5),
                     F(-2.5),
                     L::infinity(),
                     -L::infinity(),
                     L::quiet_NaN(),
                     -L::quiet_NaN(),
                     L::signaling_NaN(),
                     L::denorm_min(),
                     -L::denorm_min(),
                     L::max(),
                     L::lowest(),
                     L::min()};
    // The fixed seed matters within a run too: the list is built again for each left operand and
    // must be the same every time.
    std::mt19937 rng(11);
    std::uniform_real_distribution<F> dist(F(-3), F(3));
    for (int i = 0; i < 40; ++i) v.push_back(dist(rng));
    return v;
}

// Every ordered pair: the same bits as the library, or a NaN where it gives
// a NaN (which NaN's payload survives is not part of the result).
template <class F>
void expect_same(F (*ours)(F, F), F (*library)(F, F), const char* name) {
    using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    for (const F a : operands<F>()) {
        for (const F b : operands<F>()) {
            const F want = library(a, b);
            const F got = ours(a, b);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << name << "(" << a << ", " << b << ")";
            } else {
                // Comparing bits tells -0 from +0, which == treats as equal, so the choice between
                // two zeros has to match the library as well.
                EXPECT_EQ(std::bit_cast<Bits>(got), std::bit_cast<Bits>(want)) << name << "(" << a << ", " << b << ")";
            }
        }
    }
}

TEST(Numeric, MaxAndMinAreTheLibrarysToTheBit) {
    // The type is spelled out because a lambda converts to a function pointer only once the
    // parameter type is known; it can't be deduced from the lambda.
    expect_same<float>([](float a, float b) { return num::fmax(a, b); }, library_fmaxf, "fmax");
    expect_same<float>([](float a, float b) { return num::fmin(a, b); }, library_fminf, "fmin");
    expect_same<double>([](double a, double b) { return num::fmax(a, b); }, library_fmax, "fmax");
    expect_same<double>([](double a, double b) { return num::fmin(a, b); }, library_fmin, "fmin");
}

TEST(Numeric, MaxAndMinIgnoreAQuietNan) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A single quiet NaN counts as a missing value, on either side, so the number wins. Only two
    // NaNs give a NaN.
    EXPECT_EQ(num::fmax(nan, -3.0f), -3.0f);
    EXPECT_EQ(num::fmax(2.0f, nan), 2.0f);
    EXPECT_EQ(num::fmin(nan, 4.0f), 4.0f);
    EXPECT_TRUE(std::isnan(num::fmax(nan, nan)));
}

}  // namespace
