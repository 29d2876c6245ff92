// The seven embedded meshes of the show, built from lattices and spheres,
// checked, and written as one C++ source defining embeddedMeshes.
//
// Each mesh has the exact vertex, triangle and copy-pair counts the show
// expects; the comments give the arithmetic. Texture coordinates run past 1
// where the material tiles, with whole numbers of repeats across every seam
// and across the ends of the tunnel segments, which the show lays end to end.
#include "art_mesh_build.h"

// ---- shared shapes ----------------------------------------------------------------------

// Orientation targets for orientPart.
static Vec3 awayFrom(Vec3 c, Vec3 centre) { return c - centre; }

// Tunnel segments span z = -1.25 .. 1.25 (one unit at the show's scale 0.4)
// around the axis x = 0, y = tunnelAxisY, where the camera flies.
constexpr double segmentHalf = 1.25;
constexpr double tunnelAxisY = 0.6;

static double segmentTurn(double z) { return twoPi * (z + segmentHalf) / (2.0 * segmentHalf); }
static Vec3 towardTunnelAxis(Vec3 c) { return Vec3{0.0, tunnelAxisY, c.z} - c; }

// Outward target for a ring tube whose centre line lies at radius `radius`
// around `centre`, in the plane with normal `axis` (one of the unit axes).
static Vec3 awayFromRingLine(Vec3 c, Vec3 centre, Vec3 axis, double radius) {
    const Vec3 d = c - centre;
    const Vec3 inPlane = d - axis * dot(d, axis);
    return d - normalize(inPlane) * radius;
}

// ---- mesh 1: ribbed tunnel segment ------------------------------------------------------
// Wall 44 x 42 cells, seam around: 45 x 43 = 1935 vertices, 3696 triangles.
// Two ribs, tori of 32 x 8 cells: 2 x 297 = 594 vertices, 2 x 512 = 1024.
// Two floor pipes of 7 x 10 cells: 2 x 88 = 176 vertices, 2 x 140 = 280.
// Total 2705 vertices, 5000 triangles.

static double ribbedWallRadius(double theta, double z) {
    const double w = segmentTurn(z);
    return 0.95 + 0.035 * detCos(8.0 * w) + 0.025 * detCos(3.0 * theta + 2.0 * w) + 0.02 * detSin(5.0 * theta - w);
}

// Cross-section point with the floor flattened below y = -0.2.
static Vec3 ribbedWallPoint(double theta, double radius, double z) {
    double y = tunnelAxisY + radius * detSin(theta);
    if (y < -0.2) y = -0.2 + (y + 0.2) * 0.25;
    return {radius * detCos(theta), y, z};
}

static MeshBuild buildRibbedTunnel() {
    MeshBuild m;
    addLattice(m, 44, 42, LW_SEAM, LW_OPEN, [](int i, int j) {
        const double theta = -0.5 * pi + twoPi * i / 44.0, z = -segmentHalf + 2.0 * segmentHalf * j / 42.0;
        return SurfacePoint{ribbedWallPoint(theta, ribbedWallRadius(theta, z), z), 6.0 * i / 44.0,
                            1.2 * (z + segmentHalf)};
    });
    orientPart(m, 0, towardTunnelAxis);
    for (double z0 : {-0.625, 0.625}) {
        const std::size_t first = m.triangles.size();
        addLattice(m, 32, 8, LW_SEAM, LW_SEAM, [z0](int i, int j) {
            const double theta = -0.5 * pi + twoPi * i / 32.0, psi = twoPi * j / 8.0;
            const double radius = ribbedWallRadius(theta, z0) - 0.02;
            const Vec3 radial{detCos(theta), detSin(theta), 0.0};
            const Vec3 centre = Vec3{0.0, tunnelAxisY, z0} + radial * radius;
            const Vec3 p = centre + radial * (0.07 * detCos(psi)) + Vec3{0.0, 0.0, 0.07 * detSin(psi)};
            return SurfacePoint{p, 12.0 * i / 32.0, j / 8.0};
        });
        orientPart(m, first, [z0](Vec3 c) {
            return awayFromRingLine(c, {0.0, tunnelAxisY, z0}, {0.0, 0.0, 1.0}, 0.93);
        });
    }
    for (double side : {-1.0, 1.0}) {
        const double theta = -0.5 * pi + side * 0.75;
        auto pipeCentre = [theta](double z) {
            return Vec3{0.80 * detCos(theta), tunnelAxisY + 0.80 * detSin(theta) + 0.015 * detSin(segmentTurn(z)), z};
        };
        const std::size_t first = m.triangles.size();
        addLattice(m, 7, 10, LW_SEAM, LW_OPEN, [&](int i, int j) {
            const double psi = twoPi * i / 7.0, z = -segmentHalf + 2.0 * segmentHalf * j / 10.0;
            const Vec3 p = pipeCentre(z) + Vec3{0.05 * detCos(psi), 0.05 * detSin(psi), 0.0};
            return SurfacePoint{p, i / 7.0, 2.8 * (z + segmentHalf)};
        });
        orientPart(m, first, [&](Vec3 c) { return awayFrom(c, pipeCentre(c.z)); });
    }
    return m;
}

// ---- mesh 2: twisted hexagonal tunnel segment ------------------------------------------
// Wall 48 x 18 cells, seam around: 49 x 19 = 931 vertices, 1728 triangles.
// Two ribs, tori of 29 x 6 cells: 2 x 210 = 420 vertices, 2 x 348 = 696.
// Nine thorns, cones of 5 sides: 9 x 7 = 63 vertices, 9 x 5 = 45.
// Total 1414 vertices, 2469 triangles. The hexagon turns by 60 degrees over
// a segment, so consecutive segments meet edge to edge.

static double hexTwist(double z) { return segmentTurn(z) / 6.0; }

static double hexWallRadius(double column, double z) {
    return 0.88 * (1.0 + 0.07 * detCos(6.0 * column)) + 0.025 * detCos(6.0 * segmentTurn(z));
}

static Vec3 hexWallPoint(double column, double z, double inset) {
    const double phi = column + hexTwist(z), r = hexWallRadius(column, z) - inset;
    return {r * detCos(phi), tunnelAxisY + r * detSin(phi), z};
}

static MeshBuild buildHexTunnel() {
    MeshBuild m;
    addLattice(m, 48, 18, LW_SEAM, LW_OPEN, [](int i, int j) {
        const double column = -0.5 * pi + twoPi * i / 48.0, z = -segmentHalf + 2.0 * segmentHalf * j / 18.0;
        // The texture turns with the wall: one sixth of a turn is one whole repeat of u.
        return SurfacePoint{hexWallPoint(column, z, 0.0), 6.0 * (i / 48.0 + hexTwist(z) / twoPi),
                            1.2 * (z + segmentHalf)};
    });
    orientPart(m, 0, towardTunnelAxis);
    for (double z0 : {-0.625, 0.625}) {
        const std::size_t first = m.triangles.size();
        addLattice(m, 29, 6, LW_SEAM, LW_SEAM, [z0](int i, int j) {
            const double phi = twoPi * i / 29.0, psi = twoPi * j / 6.0;
            const Vec3 centre = hexWallPoint(phi - hexTwist(z0), z0, 0.02);
            const Vec3 radial = normalize(centre - Vec3{0.0, tunnelAxisY, z0});
            const Vec3 p = centre + radial * (0.055 * detCos(psi)) + Vec3{0.0, 0.0, 0.055 * detSin(psi)};
            return SurfacePoint{p, 15.0 * i / 29.0, j / 6.0};
        });
        orientPart(m, first, [z0](Vec3 c) {
            return awayFromRingLine(c, {0.0, tunnelAxisY, z0}, {0.0, 0.0, 1.0}, 0.86);
        });
    }
    // Thorns grow from the side walls only: in this tunnel the camera dips to
    // the floor's height near the axis, so floor and ceiling stay clear.
    static constexpr double thornAngles[9] = {-40.0, 210.0, 15.0, 170.0, 40.0, 225.0, -10.0, 140.0, 25.0};
    for (int k = 0; k < 9; ++k) {
        const double z = -segmentHalf + 2.0 * segmentHalf * (k + 0.5) / 9.0;
        const double phi = thornAngles[k] * (pi / 180.0);
        const Vec3 radial{detCos(phi), detSin(phi), 0.0}, side{-detSin(phi), detCos(phi), 0.0}, along{0.0, 0.0, 1.0};
        const Vec3 base = hexWallPoint(phi - hexTwist(z), z, -0.02);
        const Vec3 apex = base - radial * (0.33 + 0.04 * (k % 3));
        const std::size_t first = m.triangles.size();
        std::uint32_t ring[6];
        for (int s = 0; s <= 5; ++s) {
            const double a = twoPi * s / 5.0;
            const Vec3 p = base + side * (0.075 * detCos(a)) + along * (0.075 * detSin(a));
            ring[s] = s == 5 ? addCopy(m, ring[0], 1.0, 0.0) : addVertex(m, p, s / 5.0, 0.0);
        }
        const std::uint32_t tip = addVertex(m, apex, 0.5, 1.5);
        for (int s = 0; s < 5; ++s) addTriangle(m, ring[s], ring[s + 1], tip);
        orientPart(m, first, [base, apex](Vec3 c) {
            const Vec3 axis = normalize(apex - base);
            return c - (base + axis * dot(c - base, axis));
        });
    }
    return m;
}

// ---- mesh 3: lobed pod (orbited from close by) ------------------------------------------
// Sphere of 24 slices and 12 stacks with split poles: 24 x 11 + 2 = 266
// distinct positions; seam copies 11, pole copies 2 x 23: 57 pairs;
// 323 vertices, 24 + 24 + 2 x 24 x 10 = 528 triangles.

static MeshBuild buildPod() {
    MeshBuild m;
    addSphereSurface(m, 24, 12, [](int i, int j) {
        const bool pole = j == 0 || j == 12;
        const double slice = pole ? i + 0.5 : i;
        const double theta = twoPi * slice / 24.0, phi = pi * j / 12.0;
        const double s = detSin(phi), c = detCos(phi);
        const double r = 0.42 * (1.0 + 0.13 * s * detCos(5.0 * theta + 1.6 * c) + 0.05 * detCos(3.0 * theta - 2.0 * phi) +
                                 0.04 * detCos(2.0 * phi));
        const Vec3 p = pole ? Vec3{0.0, 1.12 * r * c, 0.0} : Vec3{r * s * detCos(theta), 1.12 * r * c, r * s * detSin(theta)};
        return SurfacePoint{p, 4.0 * slice / 24.0, 2.0 * j / 12.0};
    });
    orientPart(m, 0, [](Vec3 c) { return c; });
    return m;
}

// ---- mesh 4: ground ring with a hanging seed ----------------------------------------------
// Ring torus of 40 x 8 cells, closed both ways (texture projected from
// above, so no seams): 320 vertices, 640 triangles. Seed: sphere of 5
// slices and 9 stacks with split poles: 5 x 8 + 2 = 42 distinct positions,
// 8 seam and 2 x 4 pole copies (16 pairs), 58 vertices, 80 triangles.
// Total 378 vertices (362 distinct), 720 triangles.

// Cross-section of the ring (radius, height): a flat top at y = 0 that the
// strand scene uses as ground, a rounded rim and underside. Neighbouring
// points never share a radius, so no projected quad loses its area.
static constexpr double groundSection[8][2] = {{0.10, 0.0},   {0.26, 0.004}, {0.42, 0.0},   {0.53, -0.03},
                                               {0.50, -0.10}, {0.30, -0.14}, {0.12, -0.10}, {0.08, -0.035}};

static MeshBuild buildGroundRing() {
    MeshBuild m;
    addLattice(m, 40, 8, LW_CLOSED, LW_CLOSED, [](int i, int j) {
        const double theta = twoPi * i / 40.0;
        const double wobble = 1.0 + 0.02 * detCos(5.0 * theta) * smoothStep(0.3, 0.5, groundSection[j][0]);
        const double r = groundSection[j][0] * wobble;
        const Vec3 p{r * detCos(theta), groundSection[j][1], r * detSin(theta)};
        return SurfacePoint{p, 4.0 * p.x, 4.0 * p.z};
    });
    orientPart(m, 0, [](Vec3 c) { return awayFromRingLine(c, {0.0, -0.06, 0.0}, {0.0, 1.0, 0.0}, 0.3); });
    const Vec3 seedCentre{0.0, -0.33, 0.0};
    const std::size_t first = m.triangles.size();
    addSphereSurface(m, 5, 9, [seedCentre](int i, int j) {
        const bool pole = j == 0 || j == 9;
        const double slice = pole ? i + 0.5 : i;
        const double phi = pi * j / 9.0, theta = twoPi * slice / 5.0 + 0.8 * phi;
        const double r = pole ? 0.0 : 0.085 * detSin(phi) * (1.0 + 0.3 * detCos(phi)) * (1.0 + 0.1 * detCos(3.0 * phi));
        const Vec3 p = seedCentre + Vec3{r * detCos(theta), 0.14 * detCos(phi), r * detSin(theta)};
        return SurfacePoint{p, 2.0 * slice / 5.0, 2.0 * j / 9.0};
    });
    orientPart(m, first, [seedCentre](Vec3 c) { return awayFrom(c, seedCentre); });
    return m;
}

// ---- mesh 5: scalloped plate with a ribbed throat and bolts ------------------------------
// Plate: torus-like washer of 111 x 26 cells, closed both ways, its texture
// projected from above (undistorted on both faces, no seam): 2886
// vertices, 5772 triangles. Throat: open tube of 118 x 7 cells, seam
// around (8 copies): 952 vertices, 1652 triangles. Four bolts: spheres of
// 8 slices and 5 stacks (4 seam and 14 pole copies each): 4 x 52 = 208
// vertices, 4 x 64 = 256 triangles. Total 4046 vertices, 80 pairs (3966
// distinct), 7680 triangles.

// Cross-section point j of the plate: radius, and height through `height`.
// Neighbouring points never share a radius, so no projected quad loses
// its area.
static double plateSection(int j, double* height) {
    if (j < 10) {  // top, inner to outer, with shallow concentric waves
        const double r = 0.50 + 1.45 * j / 9.0;
        *height = 0.20 + 0.025 * detCos(twoPi * 3.0 * r);
        return r;
    }
    if (j < 13) {  // outer rim
        static constexpr double rim[3][2] = {{2.02, 0.14}, {2.06, 0.0}, {2.02, -0.14}};
        *height = rim[j - 10][1];
        return rim[j - 10][0];
    }
    if (j < 23) {  // underside, outer to inner, ridged
        const int k = j - 13;
        *height = -0.20 - ((k % 2) ? 0.08 : 0.0);
        return 1.95 - 1.45 * k / 9.0;
    }
    static constexpr double inner[3][2] = {{0.47, -0.14}, {0.44, 0.0}, {0.47, 0.14}};
    *height = inner[j - 23][1];
    return inner[j - 23][0];
}

static MeshBuild buildPlate() {
    MeshBuild m;
    addLattice(m, 111, 26, LW_CLOSED, LW_CLOSED, [](int i, int j) {
        const double theta = twoPi * i / 111.0;
        double y = 0.0;
        const double r0 = plateSection(j, &y);
        const double r = r0 * (1.0 + 0.035 * detCos(12.0 * theta) * smoothStep(1.2, 2.0, r0));
        const Vec3 p{r * detCos(theta), y, r * detSin(theta)};
        return SurfacePoint{p, 2.0 * p.x, 2.0 * p.z};
    });
    orientPart(m, 0, [](Vec3 c) { return awayFromRingLine(c, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 1.25); });
    std::size_t first = m.triangles.size();
    addLattice(m, 118, 7, LW_SEAM, LW_OPEN, [](int i, int j) {
        const double theta = twoPi * i / 118.0, r = 0.425 - 0.025 * (j % 2);
        return SurfacePoint{{r * detCos(theta), -0.55 + 1.1 * j / 7.0, r * detSin(theta)}, 8.0 * i / 118.0, 3.0 * j / 7.0};
    });
    orientPart(m, first, [](Vec3 c) { return Vec3{-c.x, 0.0, -c.z}; });
    for (int k = 0; k < 4; ++k) {
        const double a = twoPi * k / 4.0 + 0.4;
        const Vec3 centre{1.3 * detCos(a), -0.30, 1.3 * detSin(a)};
        first = m.triangles.size();
        addSphereSurface(m, 8, 5, [centre](int i, int j) {
            const bool pole = j == 0 || j == 5;
            const double slice = pole ? i + 0.5 : i;
            const double theta = twoPi * slice / 8.0, phi = pi * j / 5.0, s = pole ? 0.0 : detSin(phi);
            const Vec3 p = centre + Vec3{0.09 * s * detCos(theta), 0.22 * detCos(phi), 0.09 * s * detSin(theta)};
            return SurfacePoint{p, slice / 8.0, j / 5.0};
        });
        orientPart(m, first, [centre](Vec3 c) { return awayFrom(c, centre); });
    }
    return m;
}

// ---- mesh 6: flower ring ---------------------------------------------------------------
// Centred on (40, 0, 0) in the xz plane, so its loop runs from the origin
// out to x = 80: the scenes turn copies about the origin like petals.
// Band of four faceted strips of 64 x 1 cells (hard edges, seam around):
// 4 x 130 = 520 vertices, 4 x 128 = 512 triangles. Hub torus of 18 x 9
// cells with seams: 190 vertices, 324 triangles. Twelve gem beads, spheres
// of 4 slices and 3 stacks with split poles: 12 x 18 = 216 vertices,
// 12 x 16 = 192 triangles. Total 926 vertices, 1028 triangles.

static MeshBuild buildFlowerRing() {
    MeshBuild m;
    const Vec3 centre{40.0, 0.0, 0.0};
    auto bandTop = [](double theta) { return 3.0 + 1.2 * detCos(8.0 * theta); };
    auto bandPoint = [centre](double theta, double r, double y) {
        return centre + Vec3{r * detCos(theta), y, r * detSin(theta)};
    };
    // Facets: top (inner to outer), outer wall (down), bottom (outer to inner), inner wall (up).
    for (int facet = 0; facet < 4; ++facet) {
        const std::size_t first = m.triangles.size();
        addLattice(m, 64, 1, LW_SEAM, LW_OPEN, [&, facet](int i, int j) {
            const double theta = twoPi * i / 64.0, top = bandTop(theta), u = 20.0 * i / 64.0;
            switch (facet) {
            case 0: return SurfacePoint{bandPoint(theta, 30.0 + 10.0 * j, top), u, 1.0 * j};
            case 1: return SurfacePoint{bandPoint(theta, 40.0, top * (1 - 2 * j)), u, 0.6 * j};
            case 2: return SurfacePoint{bandPoint(theta, 40.0 - 10.0 * j, -top), u, 1.0 * j};
            default: return SurfacePoint{bandPoint(theta, 30.0, -top * (1 - 2 * j)), u, 0.6 * j};
            }
        });
        orientPart(m, first, [centre, facet](Vec3 c) {
            const Vec3 radial = normalize(Vec3{c.x - centre.x, 0.0, c.z - centre.z});
            static constexpr double signs[4][2] = {{0.0, 1.0}, {1.0, 0.0}, {0.0, -1.0}, {-1.0, 0.0}};
            return radial * signs[facet][0] + Vec3{0.0, signs[facet][1], 0.0};
        });
    }
    std::size_t first = m.triangles.size();
    addLattice(m, 18, 9, LW_SEAM, LW_SEAM, [centre](int i, int j) {
        const double theta = twoPi * i / 18.0, psi = twoPi * j / 9.0, r = 7.0 + 2.0 * detCos(psi);
        return SurfacePoint{centre + Vec3{r * detCos(theta), 2.0 * detSin(psi), r * detSin(theta)}, 3.0 * i / 18.0, j / 9.0};
    });
    orientPart(m, first, [centre](Vec3 c) { return awayFromRingLine(c, centre, {0.0, 1.0, 0.0}, 7.0); });
    for (int k = 0; k < 12; ++k) {
        const double a = twoPi * (k + 0.5) / 12.0;
        const Vec3 axis{detCos(a), 0.0, detSin(a)}, up{0.0, 1.0, 0.0}, side = cross(axis, up);
        const Vec3 gem = centre + axis * 43.0;
        first = m.triangles.size();
        addSphereSurface(m, 4, 3, [&](int i, int j) {
            const bool pole = j == 0 || j == 3;
            const double slice = pole ? i + 0.5 : i;
            const double theta = twoPi * slice / 4.0 + 0.25 * pi, phi = pi * j / 3.0;
            const double r = pole ? 0.0 : 2.2 * detSin(phi);
            const Vec3 p = gem + axis * (4.5 * detCos(phi)) + up * (r * detCos(theta)) + side * (r * detSin(theta));
            return SurfacePoint{p, slice / 4.0, j / 3.0};
        });
        orientPart(m, first, [gem](Vec3 c) { return awayFrom(c, gem); });
    }
    return m;
}

// ---- mesh 7: gyroscope -----------------------------------------------------------------
// Two nested rings at right angles. The texture repeats around each ring
// (a seam of copies) and runs out and back around the tube (no seam).
// Outer ring 30 x 16 cells: 31 x 16 = 496 vertices (16 copies), 960
// triangles; inner ring 32 x 17 cells: 33 x 17 = 561 vertices (17 copies),
// 1088 triangles. Total 1057 vertices, 33 pairs (1024 distinct), 2048.

static double foldedV(int j, int n) { return std::fabs(2.0 * (j + 0.25) / n - 1.0); }

static MeshBuild buildGyroscope() {
    MeshBuild m;
    addLattice(m, 30, 16, LW_SEAM, LW_CLOSED, [](int i, int j) {
        const double phi = twoPi * i / 30.0, psi = twoPi * j / 16.0;
        const double minor = 0.08 * (1.0 + 0.15 * detCos(5.0 * phi)), r = 0.58 + minor * detCos(psi);
        return SurfacePoint{{r * detCos(phi), r * detSin(phi), minor * detSin(psi)}, 12.0 * i / 30.0, foldedV(j, 16)};
    });
    orientPart(m, 0, [](Vec3 c) { return awayFromRingLine(c, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 0.58); });
    const std::size_t first = m.triangles.size();
    addLattice(m, 32, 17, LW_SEAM, LW_CLOSED, [](int i, int j) {
        const double phi = twoPi * i / 32.0, psi = twoPi * j / 17.0;
        const double minor = 0.065 * (1.0 + 0.12 * detCos(4.0 * phi)), r = 0.40 + minor * detCos(psi);
        return SurfacePoint{{r * detCos(phi), minor * detSin(psi), r * detSin(phi)}, 10.0 * i / 32.0, foldedV(j, 17)};
    });
    orientPart(m, first, [](Vec3 c) { return awayFromRingLine(c, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 0.40); });
    return m;
}

// ---- output ------------------------------------------------------------------------------

struct MeshRecipe {
    MeshBuild (*build)();
    std::uint32_t vertices, triangles, pairs;
};

static constexpr MeshRecipe meshRecipes[7] = {
    {buildRibbedTunnel, 2705, 5000, 0}, {buildHexTunnel, 1414, 2469, 0},   {buildPod, 323, 528, 57},
    {buildGroundRing, 378, 720, 16},    {buildPlate, 4046, 7680, 80},      {buildFlowerRing, 926, 1028, 0},
    {buildGyroscope, 1057, 2048, 33},
};

MeshBuild buildArtMesh(int index) { return meshRecipes[index].build(); }

void writeEmbeddedMeshes(const std::string& path) {
    std::string out =
        "// Generated by tools/art (qiv_art meshes): the seven embedded meshes.\n"
        "#include \"resources/mesh_data.h\"\n\nnamespace {\n\n";
    for (int n = 0; n < 7; ++n) {
        const MeshRecipe& recipe = meshRecipes[n];
        const MeshBuild mesh = recipe.build();
        const std::string name = "mesh" + std::to_string(n + 1);
        std::uint32_t copies = 0;
        for (std::size_t i = 0; i < mesh.sources.size(); ++i) copies += mesh.sources[i] != i;
        const bool welded = recipe.pairs > 0;
        if (mesh.positions.size() != recipe.vertices || mesh.triangles.size() != recipe.triangles ||
            (welded && copies != recipe.pairs))
            failGeneration(name + ": counts " + std::to_string(mesh.positions.size()) + "/" +
                           std::to_string(mesh.triangles.size()) + "/" + std::to_string(copies));
        checkMesh(mesh, name);
        appendMeshSource(out, mesh, name, welded);
    }
    out += "}  // namespace\n\nconst std::uint32_t* const embeddedMeshes[embeddedMeshCount] = {\n"
           "    mesh1, mesh2, mesh3, mesh4, mesh5, mesh6, mesh7};\n";
    writeTextFile(path, out);
}
