// The seven embedded meshes as compiled into the engine: exact counts, the
// blob layout, the invariants buildMesh relies on (indices in range, no
// degenerate triangle, no zero texture area, welded data that joins equal
// positions) and shapes that suit the scenes that draw them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "resources/mesh.h"
#include "resources/mesh_data.h"
#include "test_support.h"

namespace {

struct MeshCounts {
    int vertices, triangles, pairs;
};

constexpr MeshCounts expectedCounts[embeddedMeshCount] = {
    {2705, 5000, 0}, {1414, 2469, 0}, {323, 528, 57}, {378, 720, 16}, {4046, 7680, 80}, {926, 1028, 0}, {1057, 2048, 33}};

// A view of one blob with the arrays at their 16-byte aligned offsets.
struct MeshView {
    int vertices, triangles, pairs;
    const std::uint32_t* positions;
    const std::uint32_t* texCoords;
    const std::uint32_t* indices;
    const std::uint32_t* normalIndices;
    const std::uint32_t* copyPairs;

    float position(std::uint32_t vertex, int axis) const { return std::bit_cast<float>(positions[vertex * 3 + axis]); }
    float texCoord(std::uint32_t vertex, int axis) const { return std::bit_cast<float>(texCoords[vertex * 3 + axis]); }
};

std::size_t nextArray(std::size_t offset, std::size_t words) { return (offset + words + 3) & ~std::size_t{3}; }

MeshView viewMesh(int n) {
    const std::uint32_t* blob = embeddedMeshes[n];
    MeshView m{static_cast<int>(blob[0]), static_cast<int>(blob[1]), static_cast<int>(blob[3]), nullptr, nullptr,
               nullptr, nullptr, nullptr};
    const std::size_t positions = nextArray(0, 5), texCoords = nextArray(positions, m.vertices * 3u);
    const std::size_t indices = nextArray(texCoords, m.vertices * 3u), normalIndices = nextArray(indices, m.triangles * 3u);
    const std::size_t copyPairs = nextArray(normalIndices, m.triangles * 3u);
    m.positions = blob + positions;
    m.texCoords = blob + texCoords;
    m.indices = blob + indices;
    if (m.pairs > 0) {
        m.normalIndices = blob + normalIndices;
        m.copyPairs = blob + copyPairs;
    }
    return m;
}

bool samePosition(const MeshView& m, std::uint32_t a, std::uint32_t b) {
    return m.positions[a * 3] == m.positions[b * 3] && m.positions[a * 3 + 1] == m.positions[b * 3 + 1] &&
           m.positions[a * 3 + 2] == m.positions[b * 3 + 2];
}

TEST(ArtMeshes, HeadersGiveTheExpectedCountsOnAlignedBlobs) {
    for (int n = 0; n < embeddedMeshCount; ++n) {
        SCOPED_TRACE(n + 1);
        const std::uint32_t* blob = embeddedMeshes[n];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blob) % 16, 0u);
        EXPECT_EQ(static_cast<int>(blob[0]), expectedCounts[n].vertices);
        EXPECT_EQ(static_cast<int>(blob[1]), expectedCounts[n].triangles);
        EXPECT_EQ(blob[2], 0u);
        EXPECT_EQ(static_cast<int>(blob[3]), expectedCounts[n].pairs);
        EXPECT_EQ(static_cast<int>(blob[4]), expectedCounts[n].vertices - expectedCounts[n].pairs);
    }
}

TEST(ArtMeshes, TrianglesAreValidAndEveryVertexIsUsed) {
    for (int n = 0; n < embeddedMeshCount; ++n) {
        SCOPED_TRACE(n + 1);
        const MeshView m = viewMesh(n);
        std::vector<bool> used(m.vertices, false);
        for (int t = 0; t < m.triangles; ++t) {
            const std::uint32_t* tri = m.indices + t * 3;
            ASSERT_TRUE(tri[0] < static_cast<std::uint32_t>(m.vertices) && tri[1] < static_cast<std::uint32_t>(m.vertices) &&
                        tri[2] < static_cast<std::uint32_t>(m.vertices));
            for (int k = 0; k < 3; ++k) used[tri[k]] = true;
            double e1[3], e2[3];
            for (int a = 0; a < 3; ++a) {
                e1[a] = m.position(tri[1], a) - m.position(tri[0], a);
                e2[a] = m.position(tri[2], a) - m.position(tri[0], a);
            }
            const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2], cz = e1[0] * e2[1] - e1[1] * e2[0];
            EXPECT_GT(std::sqrt(cx * cx + cy * cy + cz * cz), 1e-8) << "degenerate triangle " << t;
            // The tangent step divides by this texture area.
            const double s1 = m.texCoord(tri[1], 0) - m.texCoord(tri[0], 0), t1 = m.texCoord(tri[1], 1) - m.texCoord(tri[0], 1);
            const double s2 = m.texCoord(tri[2], 0) - m.texCoord(tri[0], 0), t2 = m.texCoord(tri[2], 1) - m.texCoord(tri[0], 1);
            EXPECT_GT(std::fabs(s1 * t2 - s2 * t1), 1e-7) << "zero texture area in triangle " << t;
        }
        for (int v = 0; v < m.vertices; ++v) {
            EXPECT_TRUE(used[v]) << "unused vertex " << v;
            EXPECT_EQ(m.texCoord(v, 2), 0.0f);
        }
    }
}

TEST(ArtMeshes, WeldedDataJoinsEqualPositions) {
    for (int n = 0; n < embeddedMeshCount; ++n) {
        const MeshView m = viewMesh(n);
        if (m.pairs == 0) continue;
        SCOPED_TRACE(n + 1);
        const std::uint32_t distinct = static_cast<std::uint32_t>(m.vertices - m.pairs);
        std::set<std::uint32_t> destinations;
        for (int p = 0; p < m.pairs; ++p) {
            const std::uint32_t destination = m.copyPairs[p * 2], source = m.copyPairs[p * 2 + 1];
            ASSERT_LT(destination, static_cast<std::uint32_t>(m.vertices));
            EXPECT_LT(source, distinct) << "copy source is not a representative";
            EXPECT_TRUE(samePosition(m, destination, source)) << "pair " << p;
            EXPECT_TRUE(destinations.insert(destination).second) << "vertex copied twice";
        }
        for (int i = 0; i < m.triangles * 3; ++i) {
            EXPECT_LT(m.normalIndices[i], distinct);
            EXPECT_TRUE(samePosition(m, m.normalIndices[i], m.indices[i])) << "normal index " << i;
        }
        // The representatives are the distinct positions: no two share one.
        std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> seen;
        for (std::uint32_t v = 0; v < distinct; ++v)
            EXPECT_TRUE(seen.insert({m.positions[v * 3], m.positions[v * 3 + 1], m.positions[v * 3 + 2]}).second)
                << "representative " << v << " repeats a position";
    }
}

// Signed volume of the triangles: positive when front faces point outward.
double signedVolume(const MeshView& m) {
    double volume = 0.0;
    for (int t = 0; t < m.triangles; ++t) {
        const std::uint32_t* tri = m.indices + t * 3;
        const double ax = m.position(tri[0], 0), ay = m.position(tri[0], 1), az = m.position(tri[0], 2);
        const double bx = m.position(tri[1], 0), by = m.position(tri[1], 1), bz = m.position(tri[1], 2);
        const double cx = m.position(tri[2], 0), cy = m.position(tri[2], 1), cz = m.position(tri[2], 2);
        volume += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return volume / 6.0;
}

TEST(ArtMeshes, SolidObjectsFaceOutward) {
    for (int n : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(n + 1);
        EXPECT_GT(signedVolume(viewMesh(n)), 0.0);
    }
}

// Mesh 1 and 2 are tunnel segments laid one unit apart at scale 0.4 while
// the camera flies within 0.02 of x = 0 at heights from about 0 (the dip of
// the second tunnel) to 0.4: they span z = -1.25 .. 1.25 and keep that
// path free.
TEST(ArtMeshes, TunnelSegmentsJoinEndToEndAroundAnOpenPath) {
    for (int n : {0, 1}) {
        SCOPED_TRACE(n + 1);
        const MeshView m = viewMesh(n);
        float zMin = 1e9f, zMax = -1e9f;
        for (int v = 0; v < m.vertices; ++v) {
            const float x = m.position(v, 0) * 0.4f, y = m.position(v, 1) * 0.4f;
            zMin = std::min(zMin, m.position(v, 2));
            zMax = std::max(zMax, m.position(v, 2));
            EXPECT_FALSE(std::fabs(x) < 0.06f && y > -0.02f && y < 0.44f) << "vertex " << v << " in the flight path";
        }
        EXPECT_FLOAT_EQ(zMin, -1.25f);
        EXPECT_FLOAT_EQ(zMax, 1.25f);
    }
}

float largestRadius(const MeshView& m, float cx, float cy, float cz) {
    float r = 0.0f;
    for (int v = 0; v < m.vertices; ++v) {
        const float dx = m.position(v, 0) - cx, dy = m.position(v, 1) - cy, dz = m.position(v, 2) - cz;
        r = std::max(r, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return r;
}

TEST(ArtMeshes, ObjectsFitTheirCameras) {
    // Orbited at distance 7 with scale 7, looked through by a camera circling at 0.95 of its scale.
    EXPECT_LT(largestRadius(viewMesh(2), 0, 0, 0), 0.8f);
    EXPECT_LT(largestRadius(viewMesh(3), 0, 0, 0), 0.9f);
    // Turned in front of an eye 1.4 away.
    EXPECT_LT(largestRadius(viewMesh(6), 0, 0, 0), 1.0f);
    // The ring is about 80 units across (scaled 0.0125 and 0.00625).
    float xMin = 1e9f, xMax = -1e9f;
    const MeshView ring = viewMesh(5);
    for (int v = 0; v < ring.vertices; ++v) {
        xMin = std::min(xMin, ring.position(v, 0));
        xMax = std::max(xMax, ring.position(v, 0));
    }
    EXPECT_NEAR(xMax - xMin, 80.0f, 12.0f);
    // The stacked plate leaves an opening for the camera, which passes within 0.2 of its axis.
    const MeshView plate = viewMesh(4);
    float opening = 1e9f;
    for (int v = 0; v < plate.vertices; ++v)
        opening = std::min(opening, std::hypot(plate.position(v, 0), plate.position(v, 2)) * 1.2f);
    EXPECT_GT(opening, 0.3f);
}

// Through the engine's own reader: normals and tangents come out finite and
// of unit length (a zero texture area would give infinities in the tangent
// step, a missing weld a zero normal).
TEST(ArtMeshes, EngineBuildsEveryMeshWithUnitNormalsAndTangents) {
    ASSERT_TRUE(openTestGl());
    captureMessages();
    for (int n = 0; n < embeddedMeshCount; ++n) {
        SCOPED_TRACE(n + 1);
        const Mesh* mesh = buildEmbeddedMesh(embeddedMeshes[n], RF_TRILINEAR);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(capturedMessages().empty()) << lastMessage();
        ASSERT_NE(mesh->tangents, nullptr);
        for (int v = 0; v < mesh->vertexCount; ++v) {
            const float* normal = mesh->normals + v * 3;
            const float* tangent = mesh->tangents + v * 4;
            EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1.0f, 1e-4f)
                << "normal of vertex " << v;
            EXPECT_NEAR(std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]), 1.0f, 1e-3f)
                << "tangent of vertex " << v;
            EXPECT_EQ(std::fabs(tangent[3]), 1.0f);
        }
    }
}

}  // namespace
