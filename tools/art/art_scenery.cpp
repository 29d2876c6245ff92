// Sky and space: the sunset of the opening dome, the tiled sky floor, the
// environment sphere map, the star field and the flower pattern of the rings.
#include "art.h"

// Sunset colours from the zenith (0) down to the horizon (1).
static constexpr ColorStop sunsetSky[] = {
    {0.0, hexRgb(0x0a0c26)}, {0.35, hexRgb(0x281d52)}, {0.6, hexRgb(0x65295a)}, {0.78, hexRgb(0xb8404a)},
    {0.9, hexRgb(0xec8238)}, {0.97, hexRgb(0xffcc7a)}, {1.0, hexRgb(0xfff0c4)}};

// ---- sunset2: the dome ---------------------------------------------------------------------
// Columns go once around the horizon (tileable), rows from the zenith to
// the horizon; the show repeats the picture twice from pole to pole.

void makeSunset(const std::string& dataDir) {
    constexpr int width = 1024, height = 512;
    Image color = makeImage(width, height);
    forEachPixel(width, height, [&](int x, int y, double u, double v) {
        const double du = u - 0.5;  // the sun stands at u = 0.5, on the horizon
        const double altitude = 1.0 - v;
        const double sun = detExp(-(du * du * 90.0 + altitude * altitude * 60.0));
        const double glow = detExp(-(du * du * 6.0 + altitude * 3.5));
        Rgb c = rampColor(sunsetSky, v) + Rgb{0.55, 0.25, 0.05} * glow + Rgb{1.0, 0.85, 0.5} * sun;
        // Streaky clouds low in the sky: dark bodies, rims lit by the sun below the horizon.
        const double band = smoothStep(0.4, 0.6, v) * (1.0 - smoothStep(0.88, 0.96, v));
        const double shape = tileFbm2(u, v, 5, 24, 5, 0.55, 111u);
        const double density = smoothStep(-0.05, 0.4, shape) * band;
        const double rim = clamp01(0.3 + 1.1 * glow + 0.7 * smoothStep(0.55, 0.95, v) - 0.6 * smoothStep(0.2, 0.6, shape));
        const Rgb cloud = mixRgb(hexRgb(0x2a1636), hexRgb(0xffa070), rim);
        c = mixRgb(c, cloud, 0.9 * density);
        // A few early stars near the zenith.
        const double star = hashUnit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0u, 112u);
        if (star > 0.9985 && v < 0.35) c = c + greyRgb(0.6 * (1.0 - v / 0.35));
        setPixel(color, x, y, c);
    });
    writeJpeg(dataDir + "/sunset2.jpg", color, 90, true);
}

// ---- taivas1: sky-coloured floor base, tiled ------------------------------------------------

void makeSkyFloor(const std::string& dataDir) {
    constexpr int size = 512;
    Image color = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        const double wu = u + 0.05 * tileFbm(u, v, 2, 3, 0.5, 121u), wv = v + 0.05 * tileFbm(u, v, 2, 3, 0.5, 122u);
        const double cloud = smoothStep(0.0, 0.7, tileFbm(wu, wv, 3, 6, 0.55, 123u) + 0.15);
        const double depth = 0.5 + 0.5 * tileFbm(u, v, 2, 2, 0.5, 124u);
        const Rgb blue = mixRgb(hexRgb(0x2f5ea8), hexRgb(0x6a9ad8), depth);
        setPixel(color, x, y, mixRgb(blue, hexRgb(0xf2f4ff), cloud * (0.85 + 0.15 * depth)));
    });
    writeJpeg(dataDir + "/taivas1.jpg", color, 90, true);
}

// ---- envi: environment sphere map ------------------------------------------------------------
// Texel (s, t) holds what a mirror sphere reflects there: the normal is
// (2s - 1, 2t - 1, z), the view comes along -z. Above the horizon the
// sunset sky, below it dark land with a warm sheen; the border texels
// repeat the rim so filtering never reaches black.

static Rgb environmentColor(Vec3 r, bool withLights) {
    const double az = detAtan2(r.x, -r.z) / twoPi;  // 0 straight ahead
    if (r.y >= 0.0) {
        const double elevation = 1.0 - r.y;  // 0 zenith .. 1 horizon
        const double glow = detExp(-(az * az * 10.0 + r.y * 4.0));
        Rgb c = rampColor(sunsetSky, elevation * elevation) + Rgb{0.5, 0.22, 0.05} * glow;
        // Cloud streaks, projected onto a plane above the viewer.
        const double cu = r.x / (r.y + 0.15), cv = r.z / (r.y + 0.15);
        const double cloud = smoothStep(0.0, 0.5, tileFbm2(fract(cu * 0.25), fract(cv * 0.25), 2, 6, 4, 0.5, 125u));
        return mixRgb(c, mixRgb(hexRgb(0x2a1a3a), hexRgb(0xff9a60), clamp01(glow * 1.5 + 0.2)), 0.6 * cloud * elevation);
    }
    const double below = -r.y;
    const double sheen = detExp(-below * 14.0) * (0.6 + 0.4 * detExp(-az * az * 12.0));
    // A few distant lights along the dark land near the horizon.
    const double lights = smoothStep(0.985, 1.0, hashUnit(static_cast<std::uint32_t>((az + 1.0) * 900.0),
                                                          static_cast<std::uint32_t>(below * 300.0), 0u, 126u)) *
                          detExp(-below * 10.0) * (withLights ? 1.0 : 0.0);
    return mixRgb(hexRgb(0x0c0a14), hexRgb(0xd0783a), sheen) + greyRgb(0.02) + Rgb{1.0, 0.8, 0.5} * lights;
}

void makeEnvironment(const std::string& dataDir) {
    constexpr int size = 512;
    Image color = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double s, double t) {
        double nx = 2.0 * s - 1.0, ny = 2.0 * t - 1.0;
        const double rim = std::sqrt(nx * nx + ny * ny);
        if (rim > 0.998) {
            nx *= 0.998 / rim;
            ny *= 0.998 / rim;
        }
        const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
        const Vec3 r{2.0 * nz * nx, 2.0 * nz * ny, 2.0 * nz * nz - 1.0};
        setPixel(color, x, y, environmentColor(normalize(r), rim <= 0.998));
    });
    writeJpeg(dataDir + "/envi.jpg", color, 90, true);
}

// ---- stars4: star field -------------------------------------------------------------------------
// Mapped on the show's UV sphere: columns around, rows from the top pole
// down. Stars are scattered evenly over the sphere and widened near the
// poles where the mapping squeezes them. The show adds four copies, so a
// single layer stays dim.

void makeStars(const std::string& dataDir) {
    constexpr int width = 1024, height = 512, starCount = 3600;
    Image color = makeImage(width, height);
    // Faint band of a galaxy along a tilted great circle.
    const Vec3 pole = normalize({0.35, 0.8, 0.45});
    forEachPixel(width, height, [&](int x, int y, double u, double v) {
        const double phi = pi * v, az = twoPi * u;
        const Vec3 d{detSin(phi) * detCos(az), detCos(phi), detSin(phi) * detSin(az)};
        const double off = dot(d, pole);
        const double band = detExp(-off * off * 18.0) * smoothStep(-0.2, 0.7, tileFbm2(u, v, 8, 4, 5, 0.55, 131u));
        setPixel(color, x, y, Rgb{0.035, 0.045, 0.085} * band + Rgb{0.05, 0.02, 0.05} * (band * band));
    });
    for (std::uint32_t k = 0; k < starCount; ++k) {
        const double z = 2.0 * hashUnit(k, 0u, 0u, 132u) - 1.0, az = twoPi * hashUnit(k, 1u, 0u, 132u);
        const double phi = detAtan2(std::sqrt(1.0 - z * z), z);  // polar angle from the top pole
        const double b = hashUnit(k, 2u, 0u, 132u);
        const double brightness = 0.06 + 0.55 * b * b * b * b * b * b;
        const double temperature = hashUnit(k, 3u, 0u, 132u);
        const Rgb tint = temperature < 0.3 ? Rgb{0.75, 0.85, 1.0} : (temperature > 0.85 ? Rgb{1.0, 0.8, 0.6} : Rgb{1.0, 0.97, 0.92});
        const double cx = az / twoPi * width, cy = phi / pi * height;
        const double squeeze = std::min(8.0, 1.0 / std::max(detSin(phi), 0.125));
        const double sigma = 0.55 + 1.2 * b * b * b * b;
        const int reachX = static_cast<int>(3.0 * sigma * squeeze) + 1, reachY = static_cast<int>(3.0 * sigma) + 1;
        for (int dy = -reachY; dy <= reachY; ++dy)
            for (int dx = -reachX; dx <= reachX; ++dx) {
                const int px = static_cast<int>(std::floor(cx)) + dx, py = static_cast<int>(std::floor(cy)) + dy;
                if (py < 0 || py >= height) continue;
                const double ex = (px + 0.5 - cx) / squeeze, ey = py + 0.5 - cy;
                const double w = brightness * detExp(-(ex * ex + ey * ey) / (2.0 * sigma * sigma));
                const int wx = ((px % width) + width) % width;
                setPixel(color, wx, py, getPixel(color, wx, py) + tint * w);
            }
    }
    writeJpeg(dataDir + "/stars4.jpg", color);
}

// ---- kukka1d / kukka1n: flowers ------------------------------------------------------------------
// Staggered rows of five- and six-petalled flowers on a dark ground with
// vines; kukka1n is the normal map of the same relief.

struct FlowerHit {
    double coverage, height;
    Rgb color;
};

static FlowerHit flowerAt(double u, double v) {
    constexpr int rows = 4, columns = 4;
    FlowerHit best{0.0, 0.0, {0.0, 0.0, 0.0}};
    double bestPriority = -1.0;
    const int cy = static_cast<int>(std::floor(v * rows));
    for (int j = cy - 1; j <= cy + 1; ++j) {
        const int wj = ((j % rows) + rows) % rows;
        const double shift = (wj % 2) * 0.5;
        const int cx = static_cast<int>(std::floor(u * columns - shift));
        for (int i = cx - 1; i <= cx + 1; ++i) {
            const int wi = ((i % columns) + columns) % columns;
            const std::uint32_t id = hashInts(static_cast<std::uint32_t>(wi), static_cast<std::uint32_t>(wj), 0u, 141u);
            const double fx = (i + shift + 0.5 + 0.25 * (hashUnit(id, 1u, 0u, 142u) - 0.5)) / columns;
            const double fy = (j + 0.5 + 0.25 * (hashUnit(id, 2u, 0u, 142u) - 0.5)) / rows;
            const double dx = u - fx, dy = v - fy, r = std::sqrt(dx * dx + dy * dy);
            const double petals = hashUnit(id, 3u, 0u, 142u) < 0.5 ? 5.0 : 6.0;
            const double radius = 0.1 + 0.03 * hashUnit(id, 4u, 0u, 142u);
            const double turn = twoPi * hashUnit(id, 5u, 0u, 142u);
            const double theta = detAtan2(dy, dx) + turn;
            const double lobe = 0.5 + 0.5 * detCos(petals * theta);
            const double edge = radius * (0.55 + 0.45 * std::sqrt(lobe));
            if (r > edge) continue;
            const double priority = hashUnit(id, 6u, 0u, 142u);
            if (priority < bestPriority) continue;
            bestPriority = priority;
            const double t = r / edge, inner = r / radius;
            const bool warm = hashUnit(id, 7u, 0u, 142u) < 0.35;
            const Rgb base = warm ? hexRgb(0xd8661c) : hexRgb(0xb82a72);
            const Rgb tip = warm ? hexRgb(0xffd27a) : hexRgb(0xffd4e8);
            Rgb c = mixRgb(base, tip, smoothStep(0.3, 1.0, t)) * (0.75 + 0.25 * lobe);
            double h = 0.55 + 0.35 * std::sqrt(1.0 - t * t) * (0.6 + 0.4 * lobe);
            if (inner < 0.24) {  // the flower's heart with its seeds
                const double seeds = 0.5 + 0.5 * detCos(theta * 13.0) * detCos(inner * 60.0);
                c = mixRgb(hexRgb(0xf2c040), hexRgb(0x6a3a10), 0.5 * seeds);
                h = 0.95 - 0.3 * inner + 0.05 * seeds;
            }
            c = c * (0.55 + 0.45 * smoothStep(0.0, 0.007, edge - r));  // outline, so overlaps read as layers
            best = {smoothStep(0.0, 0.003, edge - r), h, c};
        }
    }
    return best;
}

void makeFlowers(const std::string& dataDir) {
    constexpr int size = 512;
    Plane height = makePlane(size, size);
    Image color = makeImage(size, size);
    forEachPixel(size, size, [&](int x, int y, double u, double v) {
        const double vine = smoothStep(0.9, 0.98, tileRidged(u, v, 5, 2, 0.5, 143u));
        const double ground = 0.5 + 0.5 * tileFbm(u, v, 6, 4, 0.5, 144u);
        Rgb c = mixRgb(hexRgb(0x1c0a22), hexRgb(0x361642), ground);
        c = mixRgb(c, hexRgb(0x2f6a3a), 0.8 * vine);
        double h = 0.15 + 0.1 * ground + 0.2 * vine;
        const FlowerHit f = flowerAt(u, v);
        c = mixRgb(c, f.color, f.coverage);
        h = mix(h, f.height, f.coverage);
        setPixel(color, x, y, c);
        planeAt(height, x, y) = static_cast<float>(h);
    });
    writeJpeg(dataDir + "/kukka1d.jpg", color);
    writeJpeg(dataDir + "/kukka1n.jpg", normalMapFromHeight(blurPlane(height, 1.0, true), 6.0));
}
