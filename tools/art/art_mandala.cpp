// The mandala of the cube lattice: one rosette centred on each cube face,
// rings of petals, beads, a zigzag band and arches, with quarter rosettes in
// the corners that join into whole ones where faces meet. Also the
// darkening mask of the lattice's streak pass, which lets light through the
// petal and window shapes.
#include "art.h"

constexpr int mandalaSize = 512;
constexpr double pixelWidth = 2.0 / mandalaSize;  // one pixel in the -1..1 face coordinates

struct MandalaSample {
    double height;
    Rgb color;
    double hole;  // 1 where the darkening mask lets light through
};

static void paint(MandalaSample& s, double mask, double height, Rgb color, double hole = 0.0) {
    s.height = mix(s.height, height, mask);
    s.color = mixRgb(s.color, color, mask);
    s.hole = mix(s.hole, hole, mask);
}

// Soft inside test: 1 well inside (d > 0), 0 outside, a pixel wide edge.
static double inside(double d) { return smoothStep(-0.5 * pixelWidth, 0.5 * pixelWidth, d); }

// Position within the sectors of an n-fold pattern: -0.5 .. 0.5, 0 on a sector's axis.
static double sectorOffset(double theta, double n) { return fract(theta * n / twoPi) - 0.5; }

static const Rgb indigo = hexRgb(0x1b1440), gold = hexRgb(0xd9a23a), paleGold = hexRgb(0xf4d98a),
                 teal = hexRgb(0x1f8a8a), crimson = hexRgb(0xa3283c), cream = hexRgb(0xefe2c0);

// A petal across sector offset q and radial fraction s (0..1) with the
// given half width profile; returns the signed distance (in face units)
// inside its outline and the rounded height profile.
static double petal(double q, double s, double r, double halfWidth, double n, double* profile) {
    const double width = halfWidth * (twoPi / n) * r;  // arc half width
    const double arc = std::fabs(q) * (twoPi / n) * r;
    *profile = width > 0.0 ? std::sqrt(clamp01(1.0 - (arc / width) * (arc / width))) : 0.0;
    return s > 0.0 && s < 1.0 ? width - arc : -1.0;
}

static MandalaSample mandalaAt(double u, double v) {
    const double px = 2.0 * u - 1.0, py = 2.0 * v - 1.0;
    const double r = std::sqrt(px * px + py * py), theta = detAtan2(py, px);
    const double grain = tileFbm(u, v, 16, 3, 0.5, 51u);
    MandalaSample s{0.32 + 0.03 * grain, indigo * (0.85 + 0.25 * grain), 0.0};
    double profile = 0.0;

    // Quarter rosettes in the corners, whole where four faces meet.
    const double cx = px - (px < 0.0 ? -1.0 : 1.0), cy = py - (py < 0.0 ? -1.0 : 1.0);
    const double rc = std::sqrt(cx * cx + cy * cy), tc = detAtan2(cy, cx);
    const double cornerPetal = petal(sectorOffset(tc, 8.0), rc / 0.3, rc, 0.4 * detSin(pi * clamp01(rc / 0.3)), 8.0, &profile);
    paint(s, inside(cornerPetal), 0.55 + 0.3 * profile, mixRgb(teal, cream, 0.3 * profile), 1.0);
    paint(s, inside(0.06 - rc), 0.8, cream);

    // Arches: twelve scallops with a window each, outlined in gold.
    const double qa = sectorOffset(theta, 12.0);
    const double archEdge = 0.93 - 0.13 * (2.0 * qa) * (2.0 * qa);
    paint(s, inside(archEdge - r) * inside(r - 0.66), 0.62, gold);
    const double window = std::min(archEdge - 0.035 - r, r - 0.71) ;
    const double windowWidth = 0.5 - std::fabs(qa) - 0.05;
    paint(s, inside(std::min(window, windowWidth * r * twoPi / 12.0)), 0.2, crimson * 0.8, 1.0);

    // Zigzag band between two thin rings.
    const double zig = 0.63 + 0.02 * (2.0 * std::fabs(sectorOffset(theta, 48.0)) * 2.0 - 1.0);
    paint(s, inside(0.009 - std::fabs(r - zig)), 0.78, paleGold);
    paint(s, inside(0.006 - std::fabs(r - 0.6)) + inside(0.006 - std::fabs(r - 0.66)), 0.7, gold);

    // Twenty-four pointed petals, turned half a step against the inner ring.
    const double q2 = sectorOffset(theta + pi / 24.0, 24.0), s2 = (r - 0.37) / 0.23;
    const double lancet = petal(q2, s2, r, 0.42 * detPow(clamp01(1.0 - s2), 0.7) * smoothStep(0.0, 0.2, s2), 24.0, &profile);
    paint(s, inside(lancet), 0.5 + 0.35 * profile, mixRgb(gold, teal, smoothStep(0.2, 0.8, profile)), 1.0);
    const double dot = std::sqrt((r - 0.49) * (r - 0.49) + (sectorOffset(theta, 24.0) * twoPi / 24.0 * r) *
                                                               (sectorOffset(theta, 24.0) * twoPi / 24.0 * r));
    paint(s, inside(0.014 - dot), 0.75, cream);

    // Bead ring.
    const double qb = sectorOffset(theta, 24.0) * twoPi / 24.0 * r;
    paint(s, inside(0.013 - std::sqrt((r - 0.355) * (r - 0.355) + qb * qb)), 0.78, cream);

    // Twelve rounded petals with a recessed middle vein.
    const double q1 = sectorOffset(theta, 12.0), s1 = (r - 0.13) / 0.21;
    const double round = petal(q1, s1, r, 0.44 * detPow(detSin(pi * clamp01(s1)), 0.8), 12.0, &profile);
    const double vein = 1.0 - 0.25 * (1.0 - smoothStep(0.0, 0.006, std::fabs(q1) * twoPi / 12.0 * r));
    paint(s, inside(round), (0.45 + 0.45 * profile) * vein, mixRgb(crimson, gold, smoothStep(0.3, 1.0, s1)) * vein, 1.0);

    // Groove ring and the centre star on its disc.
    paint(s, inside(0.012 - std::fabs(r - 0.115)), 0.12, indigo * 0.5);
    paint(s, inside(0.1 - r), 0.55, crimson);
    const double star = 0.05 + 0.04 * detPow(std::fabs(detCos(4.0 * theta)), 3.0);
    paint(s, inside(star - r), 0.85 - 2.0 * r, mixRgb(paleGold, gold, r / 0.09), 1.0);
    return s;
}

void makeMandala(const std::string& dataDir) {
    Plane height = makePlane(mandalaSize, mandalaSize);
    Image color = makeImage(mandalaSize, mandalaSize), darken = makeImage(mandalaSize, mandalaSize);
    forEachPixel(mandalaSize, mandalaSize, [&](int x, int y, double u, double v) {
        const MandalaSample s = mandalaAt(u, v);
        planeAt(height, x, y) = static_cast<float>(s.height);
        setPixel(color, x, y, s.color * (0.75 + 0.4 * s.height));
        // Multiplied as (1 - texel): grey darkens, black lets the light through.
        setPixel(darken, x, y, greyRgb(0.9 * (1.0 - s.hole)));
    });
    const Plane smooth = blurPlane(height, 1.2, true);
    writeMaterialSet(dataDir, "manda_COLOR.jpg", "manda_DISP.jpg", "manda_NRM.jpg", color, smooth, 8.0);
    writeJpeg(dataDir + "/manda_MULT.jpg", darken);
}
