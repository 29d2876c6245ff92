// Tileable noise for the content generator: integer hashing, gradient noise
// on a wrapped lattice, fractal sums and cellular (Worley) noise. Lattice
// indices are wrapped before hashing, so every function of a period repeats
// exactly over one tile.
#include "art.h"

// Each input is folded into the running state in turn, with a rotate and a multiply in between, so
// order counts: (1, 2, 0) and (2, 1, 0) take different paths. Unsigned overflow wraps by
// definition, which keeps the result the same on every platform.
std::uint32_t hashInts(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u + 0x7F4A7C15u;
    for (std::uint32_t k : {a, b, c}) {
        h ^= k * 0x85EBCA77u;
        h = (h << 13) | (h >> 19);
        h = h * 0xC2B2AE3Du + 0x27D4EB2Fu;
    }
    // These last steps carry high bits down into the low ones, because the gradient lookups use
    // just the low four bits or a remainder by 12.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits and divides by 2 to the 24th, so the result starts at 0 and stays below 1.
double hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t seed) {
    return (hashInts(a, b, c, seed) >> 8) * (1.0 / 16777216.0);
}

// The remainder keeps the sign of i: -1 with period 4 gives -1, which is lifted to 3. The period
// must be positive.
static int wrapIndex(int i, int period) {
    int r = i % period;
    return r < 0 ? r + period : r;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells join
// without a visible crease.
static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Sixteen unit gradient directions, evenly spread.
static constexpr double gradientX[16] = {1.0,  0.92387953,  0.70710678,  0.38268343,  0.0, -0.38268343,
                                         -0.70710678, -0.92387953, -1.0, -0.92387953, -0.70710678, -0.38268343,
                                         0.0,  0.38268343,  0.70710678,  0.92387953};

static double gradientDot(int ix, int iy, int periodX, int periodY, std::uint32_t seed, double dx, double dy) {
    std::uint32_t h = hashInts(static_cast<std::uint32_t>(wrapIndex(ix, periodX)),
                               static_cast<std::uint32_t>(wrapIndex(iy, periodY)), 0u, seed) & 15u;
    // The y part comes from the same table a quarter turn on, and the mask wraps the index: h = 14
    // reads entries 14 and 2, giving (0.707, 0.707).
    return gradientX[h] * dx + gradientX[(h + 4) & 15u] * dy;
}

// Blends the gradient ramps of the four surrounding lattice points, so the value is 0 on the
// points themselves. At u = 1 the index equals periodU and wraps to 0, matching u = 0. At a cell's
// centre each ramp is at most 0.707, which the factor 1.4 brings to about 0.99.
double tileNoise2(double u, double v, int periodU, int periodV, std::uint32_t seed) {
    const double x = u * periodU, y = v * periodV;
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0);
    const double fx = x - fx0, fy = y - fy0;
    const double a = gradientDot(ix, iy, periodU, periodV, seed, fx, fy);
    const double b = gradientDot(ix + 1, iy, periodU, periodV, seed, fx - 1.0, fy);
    const double c = gradientDot(ix, iy + 1, periodU, periodV, seed, fx, fy - 1.0);
    const double d = gradientDot(ix + 1, iy + 1, periodU, periodV, seed, fx - 1.0, fy - 1.0);
    const double sx = fade(fx), sy = fade(fy);
    return 1.4 * mix(mix(a, b, sx), mix(c, d, sx), sy);
}

double tileNoise(double u, double v, int period, std::uint32_t seed) { return tileNoise2(u, v, period, period, seed); }

double tileFbm2(double u, double v, int periodU, int periodV, int octaves, double gain, std::uint32_t seed) {
    double sum = 0.0, amplitude = 1.0, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        // Doubling the periods keeps them whole, so each octave still closes over the tile: 5
        // becomes 10, then 20. The seed step gives each octave its own pattern. At least one
        // octave is needed, or the final division has no weight to divide by.
        sum += amplitude * tileNoise2(u, v, periodU << i, periodV << i, seed + 1013u * static_cast<std::uint32_t>(i));
        total += amplitude;
        amplitude *= gain;
    }
    return sum / total;
}

double tileFbm(double u, double v, int period, int octaves, double gain, std::uint32_t seed) {
    return tileFbm2(u, v, period, period, octaves, gain, seed);
}

double tileRidged(double u, double v, int period, int octaves, double gain, std::uint32_t seed) {
    double sum = 0.0, amplitude = 1.0, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        // Ridges form where the noise crosses zero, and squaring narrows them: 0.9 becomes 0.81,
        // but 0.5 drops to 0.25.
        double r = 1.0 - std::fabs(tileNoise(u, v, period << i, seed + 2027u * static_cast<std::uint32_t>(i)));
        sum += amplitude * r * r;
        total += amplitude;
        amplitude *= gain;
    }
    return sum / total;
}

CellSample tileCells(double u, double v, int period, double jitter, std::uint32_t seed) {
    const double x = u * period, y = v * period;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    CellSample best{1e9, 1e9, 0.0, 0.0, 0u};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            // Positions use the unwrapped cell and hashes the wrapped one, so distances stay
            // correct across the seam. With period 4, a point at px = -0.2 gives centerU = -0.05,
            // outside the tile, yet takes its id from column 3.
            const int gx = cx + i, gy = cy + j;
            const std::uint32_t wx = static_cast<std::uint32_t>(wrapIndex(gx, period));
            const std::uint32_t wy = static_cast<std::uint32_t>(wrapIndex(gy, period));
            const double px = gx + 0.5 + jitter * (hashUnit(wx, wy, 1u, seed) - 0.5);
            const double py = gy + 0.5 + jitter * (hashUnit(wx, wy, 2u, seed) - 0.5);
            const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y)) / period;
            if (d < best.f1) {
                // The old nearest distance must move to f2 before f1 is overwritten: 0.3 then 0.2
                // leaves f1 = 0.2 and f2 = 0.3.
                best.f2 = best.f1;
                best.f1 = d;
                best.centerU = px / period;
                best.centerV = py / period;
                best.id = hashInts(wx, wy, 3u, seed);
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    return best;
}

static double gradientDot3(int ix, int iy, int iz, std::uint32_t seed, double dx, double dy, double dz) {
    // Twelve edge directions of a cube, as in classic gradient noise.
    static constexpr signed char directions[12][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                                      {1, 0, 1},  {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                                      {0, 1, 1},  {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    // Indices are not wrapped here, so this noise does not tile; negative ones convert to large
    // unsigned values and hash as usual.
    std::uint32_t h = hashInts(static_cast<std::uint32_t>(ix), static_cast<std::uint32_t>(iy),
                               static_cast<std::uint32_t>(iz), seed) % 12u;
    return directions[h][0] * dx + directions[h][1] * dy + directions[h][2] * dz;
}

double noise3(double x, double y, double z, std::uint32_t seed) {
    const double fx0 = std::floor(x), fy0 = std::floor(y), fz0 = std::floor(z);
    const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0), iz = static_cast<int>(fz0);
    const double fx = x - fx0, fy = y - fy0, fz = z - fz0;
    double corners[8];
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the corner, x first: k = 5 is i = 1, j = 0, l = 1. The blends below
        // rely on this order.
        const int i = k & 1, j = (k >> 1) & 1, l = (k >> 2) & 1;
        corners[k] = gradientDot3(ix + i, iy + j, iz + l, seed, fx - i, fy - j, fz - l);
    }
    const double sx = fade(fx), sy = fade(fy), sz = fade(fz);
    const double x00 = mix(corners[0], corners[1], sx), x10 = mix(corners[2], corners[3], sx);
    const double x01 = mix(corners[4], corners[5], sx), x11 = mix(corners[6], corners[7], sx);
    return 0.95 * mix(mix(x00, x10, sy), mix(x01, x11, sy), sz);
}

double fbm3(double x, double y, double z, int octaves, double gain, std::uint32_t seed) {
    double sum = 0.0, amplitude = 1.0, total = 0.0, scale = 1.0;
    for (int i = 0; i < octaves; ++i) {
        // Scaling the coordinates takes the place of the growing period in the tiled sums.
        // Whole-number coordinates stay whole at each octave, so the sum there is 0.
        sum += amplitude * noise3(x * scale, y * scale, z * scale, seed + 3301u * static_cast<std::uint32_t>(i));
        total += amplitude;
        amplitude *= gain;
        scale *= 2.0;
    }
    return sum / total;
}
