#pragma once
// The small maths the director and the scenes share, inline: the simulation
// steps call ease and the table sine over a hundred thousand times a frame.
//
// Precision: formulas are evaluated in double precision and their results
// stored as 32-bit floats. ease, clamp01, frac, tri and square take and give
// doubles; easeInOut and tableSin round their result to float (ease is
// easeInOut widened back, exactly), so a float result mixed into a double
// formula loses nothing.
#include <cmath>
#include <cstdint>
#include <numbers>

// 0 for x < 0, 1 for x > 1, a cosine ramp between, rounded to float.
inline float easeInOut(float x) {
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return static_cast<float>(1.0 - (std::cos(x * std::numbers::pi) * 0.5 + 0.5));
}

// easeInOut of x taken to float.
inline double ease(double x) { return easeInOut(static_cast<float>(x)); }

// x limited to [0, 1] (a NaN stays NaN).
inline double clamp01(double x) { return x < 0.0 ? 0.0 : (1.0 < x ? 1.0 : x); }

// fmod(x, 1): the exact fraction with the sign of x, also for a zero
// fraction; beyond 2^52 every double is whole and fmod itself decides.
inline double frac(double x) {
    if (!(std::fabs(x) < 0x1p52)) return std::fmod(x, 1.0);
    return std::copysign(x - static_cast<double>(static_cast<std::int64_t>(x)), x);
}

// A tent: w up to 1, then 2 - w.
inline double tri(double w) { return w <= 1.0 ? w : 2.0 - w; }

inline double square(double x) { return x * x; }

// ---- the table sine ---------------------------------------------------------
constexpr int sineTableSize = 2048;
extern float sineTable[sineTableSize];  // sin(k / 2048 turns) as floats, filled before main

// Sine of x turns from the table: c = x * 2048 in float, i = c truncated
// toward zero, f = c - i, f * table[i + 1] + (1 - f) * table[i], the index
// taken as the low 11 bits of its two's complement. For negative x the
// fraction is negative and the result extrapolates from the entry below.
// A 64-bit index keeps the truncation defined for any argument a clock can
// produce; NaN or a turn beyond any index counts as turn 0.
inline float tableSin(float x) {
    float c = x * 2048.0f;
    if (!(std::fabs(c) < 0x1p62f)) c = 0.0f;
    std::int64_t i = static_cast<std::int64_t>(c);
    float f = c - static_cast<float>(i);
    double lower = sineTable[i & (sineTableSize - 1)];
    double upper = sineTable[(i + 1) & (sineTableSize - 1)];
    return static_cast<float>(f * upper + (1.0 - f) * lower);
}
