// The abstract pictures v1 .. v5: overlays of the director that double as
// relief materials. v1 is multiplied over the opening (stretched four times
// in height), v2 and v3 are added or screened as strips, v4 is a flare; all
// but v4 tile and carry a height and normal map.
#include "art.h"

constexpr int abstractSize = 512;

// Periodic bump of half width w around c on the unit circle (1 at c).
static double bandBump(double v, double c, double w) {
    const double d = (v - c - std::floor(v - c + 0.5)) / w;
    return d * d < 9.0 ? detExp(-d * d) : 0.0;
}

// ---- v1: light bands ---------------------------------------------------------------------
// Mostly bright, so multiplying keeps the scene: fine vertical light streaks,
// darker horizontal bands each with a bright rim above it, and a slow tint
// from cool to warm down the strip. The top and bottom rows are bright so
// the strip's edge does not show when it enters the picture.

static constexpr ColorStop bandTints[] = {{0.0, {0.82, 0.93, 1.0}}, {0.5, {1.0, 1.0, 1.0}}, {1.0, {1.0, 0.86, 0.66}}};

void makeBands(const std::string& dataDir) {
    static constexpr double darkBands[5][3] = {  // centre, half width, depth
        {0.22, 0.035, 0.75}, {0.36, 0.012, 0.6}, {0.52, 0.06, 0.85}, {0.71, 0.02, 0.7}, {0.84, 0.045, 0.55}};
    Plane height = makePlane(abstractSize, abstractSize);
    Image color = makeImage(abstractSize, abstractSize);
    forEachPixel(abstractSize, abstractSize, [&](int x, int y, double u, double v) {
        double dark = 0.0, rim = 0.0;
        for (const auto& b : darkBands) {
            dark = std::max(dark, b[2] * bandBump(v, b[0], b[1]));
            rim = std::max(rim, bandBump(v, b[0] - 1.9 * b[1] - 0.006, 0.004));
        }
        const double fine = 0.5 + 0.5 * tileNoise2(u, v, 160, 2, 61u);
        const double broad = 0.5 + 0.5 * tileFbm2(u, v, 20, 1, 3, 0.5, 62u);
        const double streak = fine * fine * fine * broad;
        const double level = (1.0 - dark) * (0.8 + 0.2 * streak) + 0.35 * rim;
        Rgb c = rampColor(bandTints, 0.5 + 0.5 * detCos(twoPi * (v - 0.1))) * level;
        c = mixRgb(c, Rgb{0.22, 0.1, 0.32}, 0.4 * dark);  // violet in the shadows of the bands
        setPixel(color, x, y, Rgb{clamp01(c.r), clamp01(c.g), clamp01(c.b)});
        planeAt(height, x, y) = static_cast<float>(0.6 - 0.45 * dark + 0.12 * streak + 0.2 * rim);
    });
    normalizePlane(height);
    writeMaterialSet(dataDir, "v1.jpg", "v1_DISP.jpg", "v1_NORM.jpg", color, height, 5.0);
}

// ---- v2: glowing veins in dark stone -------------------------------------------------------

void makeVeins(const std::string& dataDir) {
    Plane height = makePlane(abstractSize, abstractSize);
    Image color = makeImage(abstractSize, abstractSize);
    forEachPixel(abstractSize, abstractSize, [&](int x, int y, double u, double v) {
        const double wu = u + 0.04 * tileFbm(u, v, 3, 4, 0.5, 71u), wv = v + 0.04 * tileFbm(u, v, 3, 4, 0.5, 72u);
        const CellSample cell = tileCells(wu, wv, 7, 0.9, 73u);
        const double crack = cell.f2 - cell.f1;
        const double fine = tileRidged(wu, wv, 12, 3, 0.5, 74u);
        const double core = 1.0 - smoothStep(0.0, 0.006, crack);
        const double halo = detExp(-crack / 0.025) + 0.35 * smoothStep(0.93, 1.0, fine);
        const double stone = 0.5 + 0.5 * tileFbm(u, v, 8, 5, 0.55, 75u);
        const double pulse = 0.6 + 0.4 * tileFbm(u, v, 2, 2, 0.5, 76u);  // veins brighten and fade along their length
        Rgb c = mixRgb(hexRgb(0x11141b), hexRgb(0x2b303c), stone) * (0.8 + 0.3 * (1.0 - fine));
        c = c + Rgb{0.05, 0.35, 0.6} * (halo * pulse) + Rgb{0.7, 0.95, 1.0} * (core * pulse);
        setPixel(color, x, y, c);
        const double plate = smoothStep(0.0, 0.03, crack);
        planeAt(height, x, y) = static_cast<float>(0.15 + 0.6 * plate + 0.15 * stone - 0.1 * smoothStep(0.9, 1.0, fine));
    });
    normalizePlane(height);
    writeMaterialSet(dataDir, "v2.jpg", "v2_DISP.jpg", "v2_NORM.jpg", color, height, 6.0);
}

// ---- v3: anamorphic light streaks ----------------------------------------------------------

void makeStreaks(const std::string& dataDir) {
    static constexpr double lines[9][4] = {  // centre v, half width, brightness, hue
        {0.07, 0.004, 1.0, 0.55}, {0.19, 0.012, 0.6, 0.08}, {0.31, 0.003, 0.9, 0.85}, {0.43, 0.02, 0.45, 0.55},
        {0.55, 0.005, 1.0, 0.12}, {0.64, 0.009, 0.7, 0.6},  {0.76, 0.003, 0.8, 0.95}, {0.86, 0.015, 0.5, 0.5},
        {0.95, 0.006, 0.9, 0.1}};
    static constexpr double sparks[5][2] = {{0.2, 0.07}, {0.7, 0.31}, {0.45, 0.55}, {0.85, 0.76}, {0.1, 0.95}};
    Plane height = makePlane(abstractSize, abstractSize);
    Image color = makeImage(abstractSize, abstractSize);
    forEachPixel(abstractSize, abstractSize, [&](int x, int y, double u, double v) {
        Rgb c{0.0, 0.0, 0.0};
        for (int k = 0; k < 9; ++k) {
            const double* l = lines[k];
            const double along = 0.35 + 0.65 * clamp01(0.5 + 0.8 * tileNoise2(u, 0.0, 3, 1, 81u + k));
            const double profile = bandBump(v, l[0], l[1]) + 0.25 * bandBump(v, l[0], l[1] * 6.0);
            const Rgb hue{0.6 + 0.4 * detCos(twoPi * l[3]), 0.6 + 0.4 * detCos(twoPi * (l[3] - 0.33)),
                          0.6 + 0.4 * detCos(twoPi * (l[3] - 0.67))};
            c = c + hue * (l[2] * along * profile);
        }
        for (const auto& s : sparks) {
            const double dx = u - s[0] - std::floor(u - s[0] + 0.5), dy = v - s[1] - std::floor(v - s[1] + 0.5);
            const double d2 = (dx * dx + dy * dy) * 4000.0;
            const double cross = detExp(-dy * dy * 40000.0) * detExp(-std::fabs(dx) * 12.0) +
                                 0.5 * detExp(-dx * dx * 40000.0) * detExp(-std::fabs(dy) * 30.0);
            c = c + Rgb{1.0, 0.97, 0.9} * (detExp(-d2) + 0.7 * cross);
        }
        c = Rgb{1.0 - detExp(-1.6 * c.r), 1.0 - detExp(-1.6 * c.g), 1.0 - detExp(-1.6 * c.b)};  // soft highlight roll-off
        setPixel(color, x, y, c);
        planeAt(height, x, y) = static_cast<float>((c.r + c.g + c.b) / 3.0);
    });
    height = blurPlane(height, 2.0, true);
    normalizePlane(height);
    writeMaterialSet(dataDir, "v3.jpg", "v3_DISP.jpg", "v3_NORM.jpg", color, height, 4.0);
}

// ---- v4: starburst flare ------------------------------------------------------------------------
// A hot core with rays and a faint rainbow ring, black at the border (it is
// also multiplied over the lattice background).

void makeStarburst(const std::string& dataDir) {
    Image color = makeImage(abstractSize, abstractSize);
    forEachPixel(abstractSize, abstractSize, [&](int x, int y, double u, double v) {
        const double px = 2.0 * u - 1.0, py = 2.0 * v - 1.0, r = std::sqrt(px * px + py * py);
        const double theta = detAtan2(py, px);
        double rays = 0.0;
        for (int k = 0; k < 3; ++k) {  // three layers of rays of different counts and lengths
            const double n = 24.0 + 17.0 * k;
            const double sector = theta * n / twoPi + 0.37 * k, a = fract(sector);
            const int ray = ((static_cast<int>(std::floor(sector)) % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n);
            const double length = 0.35 + 0.6 * hashUnit(static_cast<std::uint32_t>(ray), static_cast<std::uint32_t>(k), 0u, 91u);
            const double thin = detExp(-(a - 0.5) * (a - 0.5) * 300.0);
            rays += thin * clamp01(1.0 - r / length) * (0.5 - 0.12 * k);
        }
        const double core = detExp(-r * r * 60.0) + 0.35 * detExp(-r * 4.5);
        const double ring = detExp(-(r - 0.62) * (r - 0.62) * 900.0) * 0.22;
        const Rgb rainbow{0.5 + 0.5 * detCos(twoPi * (r * 6.0)), 0.5 + 0.5 * detCos(twoPi * (r * 6.0 - 0.33)),
                          0.5 + 0.5 * detCos(twoPi * (r * 6.0 - 0.67))};
        const double fadeOut = 1.0 - smoothStep(0.8, 0.98, std::max(std::fabs(px), std::fabs(py)));
        Rgb c = Rgb{1.0, 0.93, 0.8} * core + Rgb{1.0, 0.85, 0.6} * rays + rainbow * ring;
        c = Rgb{1.0 - detExp(-1.4 * c.r), 1.0 - detExp(-1.4 * c.g), 1.0 - detExp(-1.4 * c.b)} * fadeOut;
        setPixel(color, x, y, c);
    });
    writeJpeg(dataDir + "/v4.jpg", color);
}

// ---- v5: crystal facets ----------------------------------------------------------------------
// Voronoi cells, each a tilted plane, so the relief catches the light facet
// by facet; bright seams between the facets.

void makeCrystal(const std::string& dataDir) {
    static constexpr ColorStop tones[] = {
        {0.0, hexRgb(0x0e3b46)}, {0.35, hexRgb(0x1f6f73)}, {0.6, hexRgb(0x9a7b3a)}, {0.85, hexRgb(0xd6a85a)}, {1.0, hexRgb(0xf2e2b0)}};
    Plane height = makePlane(abstractSize, abstractSize);
    Image color = makeImage(abstractSize, abstractSize);
    forEachPixel(abstractSize, abstractSize, [&](int x, int y, double u, double v) {
        const CellSample cell = tileCells(u, v, 10, 0.95, 101u);
        const double tilt = 12.0;
        const double sx = (hashUnit(cell.id, 1u, 0u, 102u) - 0.5) * tilt, sy = (hashUnit(cell.id, 2u, 0u, 102u) - 0.5) * tilt;
        const double facet = 0.55 + sx * (u - cell.centerU) + sy * (v - cell.centerV) + 0.2 * hashUnit(cell.id, 3u, 0u, 102u);
        const double seam = smoothStep(0.0, 0.01, cell.f2 - cell.f1);
        const double tone = clamp01(hashUnit(cell.id, 4u, 0u, 102u) * 0.8 + 0.4 * (facet - 0.55));
        Rgb c = rampColor(tones, tone) * (0.75 + 0.35 * clamp01(facet));
        c = c + greyRgb(0.6 * (1.0 - smoothStep(0.0, 0.004, cell.f2 - cell.f1)));  // lit seams
        c = c + Rgb{0.2, 0.25, 0.3} * smoothStep(0.96, 1.0, tileRidged(u, v, 24, 2, 0.5, 103u));  // inner sparkle
        setPixel(color, x, y, c);
        planeAt(height, x, y) = static_cast<float>(mix(0.1, clamp01(facet), seam));
    });
    normalizePlane(height);
    writeMaterialSet(dataDir, "v5.jpg", "v5_DISP.jpg", "v5_NORM.jpg", color, height, 9.0);
}
