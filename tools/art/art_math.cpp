// Deterministic elementary functions for the content generator: argument
// reduction with exact operations, then fixed polynomials, so the result
// bits do not depend on the C library or the CPU.
#include "art.h"
#include "../common/deterministic_sin.h"

constexpr double ln2 = 0.693147180559945309417;
constexpr double log2e = 1.442695040888963407360;
constexpr double halfPi = 1.57079632679489661923;

double detSin(double x) { return sinTurns(x * (1.0 / twoPi)); }
double detCos(double x) { return sinTurns(x * (1.0 / twoPi) + 0.25); }

// e^x = 2^n e^f with |f| <= ln2 / 2; Taylor to f^12.
double detExp(double x) {
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    const double n = std::floor(x * log2e + 0.5);
    const double f = x - n * ln2;
    double p = 1.0 / 479001600.0;  // 1/12!
    const double inverseFactorials[] = {1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                                        1.0 / 5040.0,     1.0 / 720.0,     1.0 / 120.0,    1.0 / 24.0,
                                        1.0 / 6.0,        0.5,             1.0,            1.0};
    for (double c : inverseFactorials) p = c + f * p;
    return std::ldexp(p, static_cast<int>(n));
}

// ln x = e ln2 + 2 atanh(s), s = (m - 1)/(m + 1) with m in [0.707, 1.414).
double detLog(double x) {
    if (x <= 0.0) return -1e300;
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
    double p = 1.0 / 21.0;
    for (double k = 19.0; k >= 1.0; k -= 2.0) p = 1.0 / k + s2 * p;
    return e * ln2 + 2.0 * s * p;
}

double detPow(double x, double y) {
    if (x <= 0.0) return 0.0;
    return detExp(y * detLog(x));
}

// atan on [0, 1]: one reduction by pi/6 brings the argument below
// tan(pi/12), then the odd series to t^23.
static double atanUnit(double x) {
    constexpr double sqrt3 = 1.73205080756887729353;
    double offset = 0.0;
    if (x > 0.26794919243112270) {
        x = (x * sqrt3 - 1.0) / (x + sqrt3);
        offset = pi / 6.0;
    }
    const double x2 = x * x;
    double p = -1.0 / 23.0;
    double sign = 1.0;
    for (double k = 21.0; k >= 1.0; k -= 2.0) {
        p = sign / k + x2 * p;
        sign = -sign;
    }
    return offset + x * p;
}

double detAtan2(double y, double x) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0) return 0.0;
    double a = ay <= ax ? atanUnit(ay / ax) : halfPi - atanUnit(ax / ay);
    if (x < 0.0) a = pi - a;
    return y < 0.0 ? -a : a;
}
