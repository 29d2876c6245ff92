// Particle pictures: the soft glow of the swarms, the 8 x 8 sprite sheet of
// puffs and sparks (colour and alpha files) and the strand spot.
#include "art.h"

// Radial glow, white at the centre and exactly black at the border.
static double glowProfile(double r, double tightness) {
    return (detExp(-r * r * tightness) + 0.25 * detExp(-r * 3.5)) * (1.0 - smoothStep(0.6, 0.98, r));
}

void makeGlow(const std::string& dataDir) {
    constexpr int size = 128;
    Image color = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        const double dx = 2.0 * u - 1.0, dy = 2.0 * v - 1.0, r = std::sqrt(dx * dx + dy * dy);
        const double g = glowProfile(r, 9.0);
        setPixel(color, x, y, Rgb{1.0, 0.97, 0.92} * g + Rgb{0.0, 0.02, 0.06} * (g * (1.0 - g)));
    });
    writeJpeg(dataDir + "/flare2.jpg", color, 92, true);
}

void makeStrandSpot(const std::string& dataDir) {
    constexpr int size = 64;
    Image color = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        const double dx = 2.0 * u - 1.0, dy = 2.0 * v - 1.0;
        setPixel(color, x, y, greyRgb(glowProfile(std::sqrt(dx * dx + dy * dy), 5.0)));
    });
    writeJpeg(dataDir + "/l_a.jpg", color, 92, true);
}

// ---- the 8 x 8 sheet ---------------------------------------------------------------------------
// Columns are the frames of a particle's life from birth to fading, rows the
// variants: rows 0-3 smoke puffs, rows 4-7 sparks. The drawer blends the
// last frame into the first as life wraps, so both ends are faint. Colour
// stays lit outside the shapes (alpha does the cutting), which keeps the
// filtered edges free of dark fringes; every cell is clear at its border.

constexpr int sheetSize = 512, cellSize = 64;

static constexpr double puffOpacity[8] = {0.35, 0.8, 0.95, 0.9, 0.75, 0.55, 0.32, 0.14};
static constexpr double sparkLevel[8] = {0.45, 1.0, 0.9, 0.72, 0.52, 0.34, 0.2, 0.1};

struct SpriteTexel {
    Rgb color;
    double alpha;
};

static SpriteTexel puffTexel(int row, int column, double x, double y) {
    const double age = column / 7.0;
    const double radius = 0.38 + 0.52 * (1.0 - (1.0 - age) * (1.0 - age));
    const double z = 0.8 * age;
    const std::uint32_t seed = 171u + 7u * static_cast<std::uint32_t>(row);
    const double shape = fbm3(x * 2.2 + row * 3.7, y * 2.2, z, 4, 0.5, seed);
    const double r = std::sqrt(x * x + y * y) / radius + 0.4 * shape;
    const double body = smoothStep(0.0, 0.75, 1.0 - r);
    const double detail = 0.5 + 0.5 * fbm3(x * 4.0, y * 4.0, z + 5.0, 3, 0.5, seed + 3u);
    const double wisps = mix(1.0, smoothStep(0.15, 0.85, detail), 0.3 + 0.5 * age);  // older puffs thin out
    const double lit = 0.72 + 0.28 * clamp01(0.5 - 0.6 * shape - 0.25 * (x + y));  // light from the top left
    const Rgb warm{1.0, 0.93, 0.85};
    return {warm * lit, puffOpacity[column] * body * wisps};
}

static SpriteTexel sparkTexel(int row, int column, double x, double y) {
    const double age = column / 7.0, level = sparkLevel[column], size = 1.0 - 0.45 * age;
    const double ax = x / (1.5 * size), ay = y / (1.5 * size), r2 = ax * ax + ay * ay;
    double shape = 0.0;
    switch (row) {
    case 4:  // hot round spark with a halo
        shape = detExp(-r2 * 60.0) + 0.45 * detExp(-r2 * 9.0);
        break;
    case 5:  // four-pointed star
        shape = detExp(-r2 * 70.0) + 0.8 * (detExp(-std::fabs(ax) * 9.0 - ay * ay * 400.0) +
                                            detExp(-std::fabs(ay) * 9.0 - ax * ax * 400.0));
        break;
    case 6:  // streak
        shape = detExp(-ax * ax * 5.0 - ay * ay * 250.0) + 0.6 * detExp(-r2 * 50.0);
        break;
    default: {  // flickering ember
        const double n = fbm3(ax * 5.0, ay * 5.0, 1.5 * age, 3, 0.5, 191u);
        shape = detExp(-r2 * (25.0 + 20.0 * n)) * (0.75 + 0.5 * n);
    }
    }
    const double heat = detExp(-r2 * 40.0);
    const Rgb color = mixRgb(Rgb{1.0, 0.86, 0.66}, Rgb{1.0, 1.0, 0.95}, heat);
    return {color, clamp01(level * shape)};
}

void makePuffSheet(const std::string& dataDir) {
    Image color = makeImage(sheetSize, sheetSize), alpha = makeImage(sheetSize, sheetSize);
    forEachPixel(sheetSize, sheetSize, [&](int px, int py, double, double) {
        const int column = px / cellSize, row = py / cellSize;
        // Cell coordinates -1..1 with a clear margin of four texels.
        const double x = ((px % cellSize) + 0.5 - 0.5 * cellSize) / (0.5 * cellSize - 4.0);
        const double y = ((py % cellSize) + 0.5 - 0.5 * cellSize) / (0.5 * cellSize - 4.0);
        SpriteTexel t = row < 4 ? puffTexel(row, column, x, y) : sparkTexel(row, column, x, y);
        t.alpha *= 1.0 - smoothStep(0.88, 1.0, std::max(std::fabs(x), std::fabs(y)));
        setPixel(color, px, py, t.color);
        setPixel(alpha, px, py, greyRgb(t.alpha));
    });
    writeJpeg(dataDir + "/vc1_c.jpg", color, 92);
    writeJpeg(dataDir + "/vc2_a.jpg", alpha, 92);
}
