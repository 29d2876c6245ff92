// The shared maths kit: frac is C fmod(x, 1) to the bit (sign of zero
// included), clamp01 keeps what std::clamp keeps, and ease is easeInOut of
// its argument taken to float.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/maths.h"

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

TEST(MathsKit, FracIsFmodToTheBit) {
    const double cases[] = {0.0,  -0.0,      3.0,      -3.0,     0.25,    -0.25,   7.75,    -7.75,
                            1e-300, 0x1p52 - 0.5, -(0x1p52 - 0.5), 0x1p53, 1e300, -1e300,
                            std::numeric_limits<double>::infinity(), std::nan("")};
    for (double x : cases) EXPECT_TRUE(sameBits(frac(x), std::fmod(x, 1.0))) << x;
}

TEST(MathsKit, Clamp01TriSquareAndEase) {
    const double cases[] = {-2.0, -0.0, 0.0, 0.3, 1.0, 1.5, std::nan("")};
    for (double x : cases) EXPECT_TRUE(sameBits(clamp01(x), std::clamp(x, 0.0, 1.0))) << x;
    EXPECT_EQ(tri(0.25), 0.25);
    EXPECT_EQ(tri(1.0), 1.0);
    EXPECT_EQ(tri(1.75), 0.25);
    EXPECT_EQ(square(-3.0), 9.0);
    // ease rounds its argument to float first: 0.5 + 2^-40 is 0.5 in float.
    EXPECT_EQ(ease(0.5 + 0x1p-40), static_cast<double>(easeInOut(0.5f)));
    EXPECT_EQ(ease(-1.0), 0.0);
    EXPECT_EQ(ease(2.0), 1.0);
}

}  // namespace
