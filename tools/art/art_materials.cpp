// Relief materials of the object scenes: organic skin, biomechanical
// plates, a relief map, the psychedelic pattern of the block field and the
// mandala of the cube lattice. Each makes a tileable height field first and
// colours it from the same quantities, so relief and colour agree.
#include "art.h"

constexpr int materialSize = 512;

// ---- organic skin ----------------------------------------------------------------------

static constexpr ColorStop skinTones[] = {
    {0.0, hexRgb(0x9a6466)}, {0.45, hexRgb(0xcf9c92)}, {0.8, hexRgb(0xe6c3b0)}, {1.0, hexRgb(0xf0d8c6)}};

void makeSkin(const std::string& dataDir) {
    Plane height = makePlane(materialSize, materialSize);
    Image color = makeImage(materialSize, materialSize);
    forEachPixel(materialSize, materialSize, [&](int x, int y, double u, double v) {
        // A gentle warp keeps the crease network organic; it is tileable, so u + 1 still maps to u + 1.
        const double wu = u + 0.015 * tileFbm(u, v, 4, 3, 0.5, 11u);
        const double wv = v + 0.015 * tileFbm(u, v, 4, 3, 0.5, 12u);
        const CellSample scales = tileCells(wu, wv, 18, 0.9, 13u);
        // Creases fade in and out along their length instead of outlining every cell.
        const double strength = smoothStep(-0.3, 0.4, tileFbm(u, v, 6, 3, 0.5, 18u));
        const double crease = 1.0 - strength * (1.0 - smoothStep(0.0, 0.012, scales.f2 - scales.f1));
        const double dome = 1.0 - (scales.f1 / 0.05) * (scales.f1 / 0.05);
        const CellSample pores = tileCells(u, v, 140, 0.95, 14u);
        const double pore = 1.0 - (1.0 - smoothStep(0.0, 0.002, pores.f1)) * hashUnit(pores.id, 0u, 0u, 19u);
        const double folds = tileRidged(wu, wv, 3, 4, 0.5, 15u);
        const double mottling = tileFbm(u, v, 5, 4, 0.55, 16u);
        const double vein = smoothStep(0.88, 0.985, tileRidged(wu + 0.31, wv, 4, 3, 0.45, 17u));
        const double fold = folds * folds * folds * folds * folds * folds;
        planeAt(height, x, y) = static_cast<float>(0.32 + 0.28 * crease * (0.75 + 0.25 * dome) + 0.1 * mottling -
                                                   0.28 * fold - 0.05 * (1.0 - pore) + 0.05 * vein);
        Rgb c = rampColor(skinTones, 0.5 + 0.7 * mottling);
        c = mixRgb(c, hexRgb(0x7a3040), 0.4 * (1.0 - crease) + 0.3 * fold);
        c = mixRgb(c, hexRgb(0x5c5890), 0.45 * vein);
        c = c * ((0.88 + 0.12 * pore) * (1.0 - 0.25 * fold));
        setPixel(color, x, y, c);
    });
    normalizePlane(height);
    writeMaterialSet(dataDir, "skn_COLOR.jpg", "skn_DISP.jpg", "skn_NRM.jpg", color, height, 6.0);
}

// ---- biomechanical spine -----------------------------------------------------------------
// Four columns across the tile, each a spine of vertebrae with ribs, flanked
// by ringed hoses in a dark recess.

struct BiomechSample {
    double height;
    Rgb color;
};

static BiomechSample biomechAt(double u, double v) {
    const double cu = fract(u * 4.0) - 0.5;  // -0.5 .. 0.5 across one column
    const double x = std::fabs(cu);
    const double column = std::floor(fract(u) * 4.0);
    const double sv = fract(v * 8.0 + 0.37 * column);  // position within one vertebra, staggered per column
    const double grime = tileFbm(u, v, 12, 4, 0.5, 27u);
    BiomechSample s{0.05 + 0.05 * (0.5 + 0.5 * detCos(twoPi * 96.0 * v)), hexRgb(0x090b0b) * (1.0 + 0.5 * grime)};

    // Hoses: three each side, ringed, running along the column.
    for (double centre : {0.23, 0.32, 0.41}) {
        const double d = (x - centre) / 0.042;
        if (std::fabs(d) >= 1.0) continue;
        const double tube = std::sqrt(1.0 - d * d);
        const double rings = 1.0 - 0.12 * (0.5 + 0.5 * detCos(twoPi * 48.0 * v + centre * 40.0));
        const double h = 0.25 + 0.35 * tube * rings;
        if (h <= s.height) continue;
        const double gloss = detPow(tube, 10.0) * rings;
        s = {h, hexRgb(0x273033) * (0.5 + 0.6 * tube) + Rgb{0.35, 0.45, 0.5} * (0.6 * gloss)};
    }
    // Ribs arching out from the spine over the hoses, one per vertebra.
    const double ribBand = std::fabs(sv - 0.5 - 0.25 * (x - 0.15)) / 0.06;
    if (x > 0.12 && x < 0.47 && ribBand < 1.0) {
        const double profile = std::sqrt(1.0 - ribBand * ribBand) * (1.0 - smoothStep(0.36, 0.47, x));
        const double h = 0.45 + 0.35 * profile;
        if (h > s.height) s = {h, hexRgb(0x8a8068) * (0.5 + 0.55 * profile)};
    }
    // Vertebrae: rounded bone bodies with a joint groove and side wings.
    const double joint = smoothStep(0.0, 0.12, sv) * smoothStep(0.0, 0.12, 1.0 - sv);
    const double width = 0.13 + 0.05 * detSin(pi * sv) * detSin(pi * sv);
    if (x < width) {
        const double across = x / width;
        const double crest = 0.15 * (1.0 - smoothStep(0.0, 0.25, across)) * joint;  // spinous ridge
        const double fy = (sv - 0.5) / 0.12, fx = (across - 0.55) / 0.18;
        const double foramen = 1.0 - smoothStep(0.6, 1.0, std::sqrt(fx * fx + fy * fy));  // a hole each side
        const double body = std::sqrt(1.0 - across * across) * (0.4 + 0.6 * joint);
        const double h = 0.5 + 0.4 * body + crest - 0.3 * foramen;
        if (h > s.height) {
            const Rgb bone = mixRgb(hexRgb(0x5a5244), hexRgb(0xcbbd98), body + crest);
            s = {h, bone * (0.75 + 0.3 * grime) * (0.5 + 0.5 * joint) * (1.0 - 0.7 * foramen)};
        }
    }
    s.color = s.color * (0.85 + 0.25 * grime);
    return s;
}

void makeBiomech(const std::string& dataDir) {
    Plane height = makePlane(materialSize, materialSize);
    Image color = makeImage(materialSize, materialSize);
    forEachPixel(materialSize, materialSize, [&](int x, int y, double u, double v) {
        const double wu = u + 0.008 * tileFbm(u, v, 3, 3, 0.5, 25u), wv = v + 0.008 * tileFbm(u, v, 3, 3, 0.5, 26u);
        const BiomechSample s = biomechAt(wu, wv);
        planeAt(height, x, y) = static_cast<float>(s.height);
        setPixel(color, x, y, s.color + Rgb{0.01, 0.03, 0.025} * (0.5 + 0.5 * tileFbm(u, v, 2, 2, 0.5, 29u)));
    });
    const Plane smooth = blurPlane(height, 1.0, true);
    writeMaterialSet(dataDir, "gigi_COLOR.jpg", "gigi_DISP.jpg", "gigi_NRM.jpg", color, smooth, 8.0);
}

// ---- relief map ----------------------------------------------------------------------------

static constexpr ColorStop landTints[] = {{0.0, hexRgb(0xd9cd96)}, {0.05, hexRgb(0x6a9a52)}, {0.3, hexRgb(0x4f7d3e)},
                                          {0.5, hexRgb(0xa89c5c)}, {0.7, hexRgb(0x8a6a48)}, {0.85, hexRgb(0x948c86)},
                                          {0.93, hexRgb(0xf2f2f0)}, {1.0, hexRgb(0xffffff)}};
static constexpr ColorStop waterTints[] = {{0.0, hexRgb(0x16305e)}, {0.7, hexRgb(0x2e6699)}, {1.0, hexRgb(0x5c9cc6)}};

void makeReliefMap(const std::string& dataDir) {
    constexpr double sea = 0.46, contour = 0.05;
    Plane land = makePlane(materialSize, materialSize);
    forEachPixel(materialSize, materialSize, [&](int x, int y, double u, double v) {
        const double base = 0.5 + 0.5 * tileFbm(u, v, 3, 7, 0.5, 31u);
        const double ridge = tileRidged(u, v, 4, 5, 0.5, 32u);
        planeAt(land, x, y) = static_cast<float>(base + 0.3 * (ridge - 0.5) * smoothStep(0.45, 0.75, base));
    });
    normalizePlane(land);
    Plane height = land;
    for (float& h : height.values) h = static_cast<float>(std::max<double>(h, sea));
    Image color = makeImage(materialSize, materialSize);
    forEachPixel(materialSize, materialSize, [&](int x, int y, double u, double v) {
        const double h = planeAt(land, x, y);
        const double gx = 0.5 * (planeWrapped(land, x + 1, y) - planeWrapped(land, x - 1, y));
        const double gy = 0.5 * (planeWrapped(land, x, y + 1) - planeWrapped(land, x, y - 1));
        Rgb c;
        if (h < sea) {
            c = rampColor(waterTints, h / sea);
        } else {
            const double a = (h - sea) / (1.0 - sea);
            c = rampColor(landTints, a);
            const double hill = clampTo(1.0 + 9.0 * (gx + gy), 0.55, 1.3);  // light from the top left
            c = c * hill;
            // Contour lines of constant width: distance to the level in pixels.
            const double slope = std::max(std::sqrt(gx * gx + gy * gy), 1e-4);
            const double level = wrapDistance((h - sea) / contour) * contour / slope;
            c = c * (1.0 - 0.35 * (1.0 - smoothStep(0.3, 1.0, level)));
        }
        const double grid = std::min(wrapDistance(u * 4.0), wrapDistance(v * 4.0)) * materialSize / 4.0;
        c = mixRgb(c, greyRgb(0.95), 0.25 * (1.0 - smoothStep(0.4, 1.1, grid)));
        setPixel(color, x, y, c);
    });
    writeMaterialSet(dataDir, "map_1_COLOR.jpg", "map_1_DISP.jpg", "map_1_NORM.jpg", color, height, 10.0);
}

// ---- psychedelic pattern ----------------------------------------------------------------

// Signed offset from c to x on the unit circle of the tile, -0.5 .. 0.5.
static double tileOffset(double x, double c) {
    const double d = x - c;
    return d - std::floor(d + 0.5);
}

static constexpr Rgb psychePalette[8] = {hexRgb(0x3b0a57), hexRgb(0xc2185b), hexRgb(0xff6f00), hexRgb(0xffd600),
                                          hexRgb(0x76c043), hexRgb(0x00897b), hexRgb(0x1e40af), hexRgb(0x7c3aed)};

// Contour bands of an interference field, each a rounded tube in one of
// eight poster colours, with dark gaps between them.
void makePsyche(const std::string& dataDir) {
    Plane height = makePlane(materialSize, materialSize);
    Image color = makeImage(materialSize, materialSize);
    static constexpr double centres[4][3] = {{0.25, 0.25, 4.0}, {0.75, 0.75, 4.0}, {0.75, 0.25, 3.0}, {0.25, 0.75, 3.0}};
    forEachPixel(materialSize, materialSize, [&](int x, int y, double u, double v) {
        const double wu = u + 0.06 * tileFbm(u, v, 2, 3, 0.5, 41u), wv = v + 0.06 * tileFbm(u, v, 2, 3, 0.5, 42u);
        double field = 0.0;
        for (const auto& c : centres) {
            const double dx = tileOffset(wu, c[0]), dy = tileOffset(wv, c[1]);
            field += detCos(twoPi * c[2] * std::sqrt(dx * dx + dy * dy));
        }
        field += 0.8 * detSin(twoPi * (wu + wv)) * detCos(twoPi * 2.0 * (wu - wv));
        const double bands = 2.2 * field + 20.0;  // positive, about four bands per unit of field
        const int index = static_cast<int>(std::floor(bands)) % 8;
        const double s = fract(bands);
        const double tube = detSin(pi * smoothStep(0.1, 0.9, s));
        const double gap = smoothStep(0.02, 0.1, s) * smoothStep(0.02, 0.1, 1.0 - s);
        const Rgb base = psychePalette[index];
        Rgb c = mixRgb(base * 0.55, base, tube) + greyRgb(0.25 * detPow(tube, 12.0));  // glossy crest
        setPixel(color, x, y, mixRgb(hexRgb(0x0a0410), c, gap));
        planeAt(height, x, y) = static_cast<float>(0.15 + 0.75 * tube * gap);
    });
    writeMaterialSet(dataDir, "psyke_COLOR2.jpg", "psyke_DISP.jpg", "psyke_NRM.jpg", color, height, 5.0);
}
