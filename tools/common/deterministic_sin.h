#pragma once
// sin(2 pi t) for t in turns with the same result bits on every machine: the
// argument is folded into a quarter turn with exact operations, then a fixed
// Taylor polynomial to y^17 (error below 1e-11). The content generators use
// it instead of the C library's sin, whose code path may differ by CPU.
#include <cmath>

inline double sinTurns(double t) {
    constexpr double fullTurn = 6.28318530717958647692;
    t -= std::floor(t + 0.5);
    if (t > 0.25)
        t = 0.5 - t;
    else if (t < -0.25)
        t = -0.5 - t;
    const double y = t * fullTurn, y2 = y * y;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = -1.0 / 1307674368000.0 + y2 * p;
    p = 1.0 / 6227020800.0 + y2 * p;
    p = -1.0 / 39916800.0 + y2 * p;
    p = 1.0 / 362880.0 + y2 * p;
    p = -1.0 / 5040.0 + y2 * p;
    p = 1.0 / 120.0 + y2 * p;
    p = -1.0 / 6.0 + y2 * p;
    return y * (1.0 + y2 * p);
}
