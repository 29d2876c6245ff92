// The density slices dens/po66.jpg .. po226.jpg: 21 cross-sections of one
// skull-like object. The density scene shows one band of grey values at a
// time, sweeping upwards, so the object is built as nested shells of rising
// grey with empty gaps between them: an outer skin (grey 0.1 - 0.25), a
// perforated bone shell (0.33 - 0.52) and a folded core (0.6 - 1.0), with
// eye sockets and a nose cavity cut through the outer layers. Each shell is
// thicker than the scene's sampling step of eight pixels.
//
// Rows grow upwards in the scene (row 0 is the bottom), so the crown lies
// at the bottom of each picture; slice n sits at depth (n - 66) / 168.
#include <cstdio>

#include "art.h"

constexpr int sliceSize = 256, sliceCount = 21;

// Normalised ellipsoid radius: 1 on the surface.
static double ellipsoid(Vec3 p, Vec3 centre, Vec3 radii) {
    const Vec3 d = p - centre;
    return std::sqrt((d.x / radii.x) * (d.x / radii.x) + (d.y / radii.y) * (d.y / radii.y) + (d.z / radii.z) * (d.z / radii.z));
}

// Grey density and colour tint at a point of the object space (-1..1 on each axis).
static Rgb densityAt(Vec3 p) {
    const double cranium = ellipsoid(p, {0.0, 0.12, -0.05}, {0.62, 0.6, 0.72});
    const double face = ellipsoid(p, {0.0, -0.32, 0.22}, {0.44, 0.38, 0.46});
    const double lumps = 0.04 * fbm3(p.x * 3.0, p.y * 3.0, p.z * 3.0, 3, 0.5, 201u);
    const double q = std::min(cranium, 1.06 * face) + lumps;  // 0 at the heart .. 1 on the skin
    if (q > 1.0) return {0.0, 0.0, 0.0};
    const double socketL = ellipsoid(p, {-0.22, -0.04, 0.6}, {0.16, 0.15, 0.2});
    const double socketR = ellipsoid(p, {0.22, -0.04, 0.6}, {0.16, 0.15, 0.2});
    const double nose = ellipsoid(p, {0.0, -0.28, 0.66}, {0.07, 0.12, 0.14});
    const bool cavity = std::min(std::min(socketL, socketR), nose) < 1.0;

    if (q > 0.84) {  // skin
        if (cavity) return {0.0, 0.0, 0.0};
        const double g = 0.1 + 0.15 * (1.0 - q) / 0.16;
        return Rgb{1.08, 1.0, 0.92} * g;
    }
    if (q > 0.76) return {0.0, 0.0, 0.0};
    if (q > 0.56) {  // bone, with holes
        const double holes = fbm3(p.x * 4.5, p.y * 4.5, p.z * 4.5, 2, 0.5, 202u);
        if (cavity || holes > 0.28) return {0.0, 0.0, 0.0};
        const double g = 0.33 + 0.19 * (0.76 - q) / 0.2;
        return Rgb{0.8, 1.05, 1.15} * g;
    }
    if (q > 0.48) return {0.0, 0.0, 0.0};
    // Core: folds near its surface, brighter towards the heart.
    const double folds = 1.0 - std::fabs(fbm3(p.x * 5.0, p.y * 5.0, p.z * 5.0, 3, 0.5, 203u));
    const double g = clamp01(0.6 + 0.4 * (0.48 - q) / 0.48 + 0.1 * (folds - 0.6));
    const Rgb warm{1.25, 0.95, 0.8};
    return mixRgb(warm * g, greyRgb(g), smoothStep(0.8, 1.0, g));
}

void makeDensitySlices(const std::string& dataDir) {
    for (int k = 0; k < sliceCount; ++k) {
        const int n = 66 + 8 * k;
        const double depth = (n - 66) / 168.0;  // 0 .. 0.952, the scene's z
        Image color = makeImage(sliceSize, sliceSize);
        forEachPixel(sliceSize, sliceSize, [&](int x, int y, double u, double v) {
            // The object spans z = -0.77 .. 0.68 and fills the volume's depth 0 .. 0.952.
            const Vec3 p{2.0 * u - 1.0, 2.0 * v - 1.0, (depth - 0.476) / 0.476};
            Rgb c = densityAt({0.88 * p.x, 0.88 * p.y, 0.8 * p.z - 0.045});
            // Keep the tint from pushing a channel past white.
            const double peak = std::max(std::max(c.r, c.g), c.b);
            if (peak > 1.0) c = c * (1.0 / peak);
            setPixel(color, x, y, c);
        });
        char name[32];
        std::snprintf(name, sizeof name, "/dens/po%d.jpg", n);
        writeJpeg(dataDir + name, color);
    }
}
