// Mesh building: normals, tangents, welded seams, the generators, the
// display list's attribute arrays and the embedded mesh format.
#include "resources/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "gl/render_target.h"
#include "test_support.h"

namespace {

using V3 = std::array<float, 3>;

V3 normalOf(const Mesh* m, int v) { return {m->normals[v * 3], m->normals[v * 3 + 1], m->normals[v * 3 + 2]}; }
V3 positionOf(const Mesh* m, int v) {
    return {m->positions[v * 3], m->positions[v * 3 + 1], m->positions[v * 3 + 2]};
}
float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void expectNear3(V3 actual, V3 expected, float tolerance, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c;
}

// Every normal and tangent is finite and unit length, every tangent is
// orthogonal to its normal and has w = +-1.
void expectUnitFrames(const Mesh* m, const char* what, bool (*skip)(int) = nullptr) {
    for (int v = 0; v < m->vertexCount; ++v) {
        if (skip && skip(v)) continue;
        V3 n = normalOf(m, v);
        EXPECT_NEAR(dot(n, n), 1.0f, 1e-5) << what << " normal " << v;
        if (!m->tangents) continue;
        V3 t = {m->tangents[v * 4], m->tangents[v * 4 + 1], m->tangents[v * 4 + 2]};
        EXPECT_NEAR(dot(t, t), 1.0f, 1e-5) << what << " tangent " << v;
        EXPECT_NEAR(dot(t, n), 0.0f, 1e-5) << what << " tangent " << v;
        EXPECT_EQ(std::fabs(m->tangents[v * 4 + 3]), 1.0f) << what << " tangent w " << v;
    }
}

struct Meshes : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        captureMessages();
    }
};

// Vertices of a 24 x 24 sphere that only degenerate pole triangles use: the
// north pole's last column and the south pole's first. They draw nothing.
bool onlyInDegenerateTriangles(int v) { return v == 24 || v == 600; }

TEST_F(Meshes, GeneratorCounts) {
    struct Case {
        Mesh* mesh;
        int vertices, triangles;
        const char* what;
        bool (*skip)(int);
    } cases[] = {
        {buildSphere(24, 24, RF_TRILINEAR), 625, 1152, "sphere 24 x 24", onlyInDegenerateTriangles},
        {buildGrid(1, 1, 1.0f, 1.0f, RF_TRILINEAR), 4, 2, "grid 1 x 1", nullptr},
        {buildCube(RF_TRILINEAR), 24, 12, "cube", nullptr},
        {buildGrid(3, 2, 1.0f, 1.0f, 0), 12, 12, "grid 3 x 2", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh->vertexCount, c.vertices) << c.what;
        EXPECT_EQ(c.mesh->triangleCount, c.triangles) << c.what;
        EXPECT_NE(c.mesh->displayList, 0u) << c.what;
        for (int i = 0; i < c.triangles * 3; ++i)
            ASSERT_LT(c.mesh->indices[i], static_cast<std::uint32_t>(c.vertices)) << c.what;
        expectUnitFrames(c.mesh, c.what, c.skip);
    }
}

TEST_F(Meshes, CubeFacesPointOutwardWithTheirTangentFrames) {
    Mesh* cube = buildCube(RF_TRILINEAR);
    // Per face: outward normal, tangent along the face's s direction, and w.
    struct Face {
        V3 normal, tangent;
        float w;
    } faces[] = {
        {{0, 1, 0}, {1, 0, 0}, 1.0f},    // top: s along +x, t along +z
        {{0, -1, 0}, {1, 0, 0}, -1.0f},  // bottom
        {{0, 0, -1}, {1, 0, 0}, 1.0f},   // back: t along +y
        {{0, 0, 1}, {1, 0, 0}, -1.0f},   // front: s along +x, t along +y
        {{1, 0, 0}, {0, 0, 1}, 1.0f},    // right: s along +z
        {{-1, 0, 0}, {0, 0, 1}, -1.0f},  // left
    };
    for (int f = 0; f < 6; ++f)
        for (int corner = 0; corner < 4; ++corner) {
            int v = f * 4 + corner;
            std::string what = "face " + std::to_string(f) + " corner " + std::to_string(corner);
            expectNear3(normalOf(cube, v), faces[f].normal, 1e-6f, what);
            expectNear3({cube->tangents[v * 4], cube->tangents[v * 4 + 1], cube->tangents[v * 4 + 2]},
                        faces[f].tangent, 1e-6f, what);
            EXPECT_EQ(cube->tangents[v * 4 + 3], faces[f].w) << what;
        }
    Mesh* plain = buildCube(0);
    EXPECT_EQ(plain->tangents, nullptr);
}

TEST_F(Meshes, SphereNormalsAreItsPositionsEvenAtThePoles) {
    Mesh* sphere = buildSphere(24, 24, RF_TRILINEAR);
    for (int v = 0; v < sphere->vertexCount; ++v) {
        V3 p = positionOf(sphere, v);
        EXPECT_NEAR(dot(p, p), 1.0f, 1e-5) << v;
        if (onlyInDegenerateTriangles(v)) {
            EXPECT_EQ(dot(normalOf(sphere, v), normalOf(sphere, v)), 0.0f) << "vertex " << v;
            continue;
        }
        EXPECT_GT(dot(normalOf(sphere, v), p), 0.99f) << "vertex " << v;
    }
    // Each used pole vertex takes the normal of its one real triangle.
    for (int k = 0; k < 24; ++k) {
        EXPECT_GT(normalOf(sphere, k)[1], 0.99f) << "north pole column " << k;
        EXPECT_LT(normalOf(sphere, 601 + k)[1], -0.99f) << "south pole column " << k + 1;
    }
    // Texture coordinates: (k / slices, i / stacks, 0).
    EXPECT_EQ(sphere->texCoords[(1 * 25 + 6) * 3], 0.25f);
    EXPECT_EQ(sphere->texCoords[(1 * 25 + 6) * 3 + 1], 1.0f / 24.0f);
    // The last column overlaps the first by the factor 1.001.
    V3 last = positionOf(sphere, 12 * 25 + 24), first = positionOf(sphere, 12 * 25);
    EXPECT_GT(last[0], first[0]);
}

TEST_F(Meshes, GridIsACentredSquareFacingUp) {
    Mesh* grid = buildGrid(1, 1, 1.0f, 1.0f, RF_TRILINEAR);
    const V3 corners[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    for (int v = 0; v < 4; ++v) {
        expectNear3(positionOf(grid, v), corners[v], 0.0f, "corner " + std::to_string(v));
        expectNear3(normalOf(grid, v), {0, 1, 0}, 1e-6f, "normal " + std::to_string(v));
        expectNear3({grid->tangents[v * 4], grid->tangents[v * 4 + 1], grid->tangents[v * 4 + 2]}, {1, 0, 0}, 1e-6f,
                    "tangent");
        EXPECT_EQ(grid->tangents[v * 4 + 3], 1.0f);
    }
    EXPECT_EQ(grid->texCoords[3 * 3], 1.0f);  // texture coordinates in cell units
    Mesh* wide = buildGrid(4, 2, 0.5f, 2.0f, 0);
    EXPECT_EQ(positionOf(wide, 0)[0], -1.25f);  // 0.5 x (0 - (2 + 0.5))
    EXPECT_EQ(positionOf(wide, 0)[2], -3.0f);   // 2 x (0 - (1 + 0.5))
    EXPECT_EQ(wide->texCoords[(2 * 5 + 4) * 3], 4.0f);
}

// A roof: two quads meeting at a ridge along z, at right angles. The ridge
// has two copies of each of its vertices (one per quad, as a texture seam
// would), so vertices 2, 3 of the left quad and 4, 5 of the right quad sit on
// the same positions.
struct Roof {
    std::vector<float> positions = {
        -1, 0, 0, -1, 0, 1, 0, 1, 0, 0, 1, 1,  // left slope: eave 0, 1; ridge 2, 3
        0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1,    // right slope: ridge 4, 5; eave 6, 7
    };
    std::vector<float> texCoords = {
        0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0,
    };
    std::vector<std::uint32_t> indices = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6};
    // The same triangles with the right quad's ridge welded onto 2 and 3.
    std::vector<std::uint32_t> normalIndices = {0, 1, 3, 0, 3, 2, 2, 3, 7, 2, 7, 6};
    std::vector<std::uint32_t> copyPairs = {4, 2, 5, 3};
};

TEST_F(Meshes, WeldedSeamCopiesShadeAlike) {
    Roof roof;
    Mesh* split = buildMesh(roof.indices.data(), roof.positions.data(), roof.texCoords.data(), nullptr, nullptr,
                            nullptr, 8, 4, 0, RF_TRILINEAR);
    Mesh* welded = buildMesh(roof.indices.data(), roof.positions.data(), roof.texCoords.data(), nullptr,
                             roof.normalIndices.data(), roof.copyPairs.data(), 8, 4, 2, RF_TRILINEAR);
    const float s = std::sqrt(0.5f);
    const V3 leftFace = {-s, s, 0}, rightFace = {s, s, 0};
    // Without welding the ridge copies keep their own face's normal.
    expectNear3(normalOf(split, 2), leftFace, 1e-6f, "split left ridge");
    expectNear3(normalOf(split, 4), rightFace, 1e-6f, "split right ridge");
    // Welded: the ridge sums its faces unweighted (one left triangle, two
    // right ones), and each copy takes exactly its source's normal.
    const float r = 1.0f / std::sqrt(10.0f);
    expectNear3(normalOf(welded, 2), {r, 3 * r, 0}, 1e-6f, "welded ridge");
    for (int pair = 0; pair < 2; ++pair) {
        int destination = static_cast<int>(roof.copyPairs[pair * 2]), source = static_cast<int>(roof.copyPairs[pair * 2 + 1]);
        EXPECT_EQ(normalOf(welded, destination), normalOf(welded, source));
    }
    expectNear3(normalOf(welded, 0), leftFace, 1e-6f, "eaves keep their face");
    expectNear3(normalOf(welded, 7), rightFace, 1e-6f, "eaves keep their face");
    expectUnitFrames(welded, "welded roof");
}

TEST_F(Meshes, DegenerateTrianglesLeaveNoNaN) {
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 2};
    std::vector<float> texCoords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    std::vector<std::uint32_t> indices = {0, 1, 2, 0, 0, 1};  // the second has no area
    Mesh* m = buildMesh(indices.data(), positions.data(), texCoords.data(), nullptr, nullptr, nullptr, 4, 2, 0,
                        RF_TRILINEAR);
    expectNear3(normalOf(m, 0), {0, 0, 1}, 1e-6f, "normal");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m->normals[3 * 3 + i], 0.0f) << "unused vertex stays zero";
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(m->tangents[i])) << i;
}

// ---- drawing --------------------------------------------------------------------

// A tiny program that shows one vertex attribute as the colour: 0 the
// tangent (unit 7), 1 the texture coordinate of unit 3, 2 of unit 0.
GLhandleARB attributeProgram() {
    static GLhandleARB program = 0;
    if (program) return program;
    const char* vs =
        "uniform int which;\n"
        "void main() {\n"
        "  vec4 a = which == 0 ? gl_MultiTexCoord7 : which == 1 ? gl_MultiTexCoord3 : gl_MultiTexCoord0;\n"
        "  gl_FrontColor = a * 0.5 + 0.5;\n"
        "  gl_Position = ftransform();\n"
        "}\n";
    const char* fs = "void main() { gl_FragColor = gl_Color; }\n";
    GLhandleARB v = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    glShaderSourceARB(v, 1, &vs, nullptr);
    glCompileShaderARB(v);
    GLhandleARB f = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    glShaderSourceARB(f, 1, &fs, nullptr);
    glCompileShaderARB(f);
    program = glCreateProgramObjectARB();
    glAttachObjectARB(program, v);
    glAttachObjectARB(program, f);
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    EXPECT_EQ(linked, 1);
    return program;
}

struct MeshDrawing : Meshes {
    Viewport picture;
    void SetUp() override {
        Meshes::SetUp();
        resetFrameState(&defaultClearColor);
        picture = letterboxViewport(screenWidth, screenHeight, pictureHeightFraction);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90, 1, 0, 0);  // the grid's +y faces the viewer
    }
    void TearDown() override {
        glUseProgramObjectARB(0);
        glLoadIdentity();
    }
    Pixel centre() { return readPixel(picture.x + picture.width / 2, picture.y + picture.height / 2); }
    Pixel drawnAttribute(const Mesh* m, int which) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgramObjectARB(attributeProgram());
        glUniform1iARB(glGetUniformLocationARB(attributeProgram(), "which"), which);
        callMeshList(m);
        glUseProgramObjectARB(0);
        return centre();
    }
};

TEST_F(MeshDrawing, DisplayListFeedsTangentsToUnitSevenAndCoordinatesToUnitsThreeToZero) {
    Mesh* grid = buildGrid(1, 1, 1.0f, 1.0f, RF_TRILINEAR);
    // Unit 7 gets (1, 0, 0, +1): colour (255, 128, 128, 255).
    Pixel p = drawnAttribute(grid, 0);
    EXPECT_NEAR(p.r, 255, 1);
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_NEAR(p.b, 128, 1);
    EXPECT_NEAR(p.a, 255, 1);
    // Units 3 and 0 get the texture coordinate: (0.5, 0.5, 0) at the centre, q = 1.
    for (int which : {1, 2}) {
        p = drawnAttribute(grid, which);
        EXPECT_NEAR(p.r, 191, 2) << which;
        EXPECT_NEAR(p.g, 191, 2) << which;
        EXPECT_NEAR(p.b, 128, 1) << which;
    }

    // Built without tangents, unit 7 keeps the current coordinate.
    Mesh* flat = buildGrid(1, 1, 1.0f, 1.0f, 0);
    glMultiTexCoord4fARB(GL_TEXTURE7_ARB, -1.0f, 1.0f, -1.0f, 1.0f);
    p = drawnAttribute(flat, 0);
    EXPECT_NEAR(p.r, 0, 1);
    EXPECT_NEAR(p.g, 255, 1);
    EXPECT_NEAR(p.b, 0, 1);
}

TEST_F(MeshDrawing, TheListKeepsItsOwnCopyOfTheGeometry) {
    // A square in the plane y = 0 facing +y, which the view turns to the viewer.
    std::vector<float> positions = {-1, 0, -1, 1, 0, -1, -1, 0, 1, 1, 0, 1};
    std::vector<float> texCoords(12, 0.0f);
    std::vector<std::uint32_t> indices = {0, 2, 3, 0, 3, 1};
    Mesh* quad = buildMesh(indices.data(), positions.data(), texCoords.data(), nullptr, nullptr, nullptr, 4, 2, 0, 0);
    std::fill(positions.begin(), positions.end(), 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    callMeshList(quad);
    EXPECT_EQ(centre().r, 255);
}

TEST_F(MeshDrawing, DrawMeshAppliesAndRestoresItsRasterState) {
    Mesh* grid = buildGrid(1, 1, 1.0f, 1.0f, 0);
    glColor4f(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawMesh(grid, RF_CULL_FRONT);  // the grid faces the viewer: culled
    EXPECT_EQ(centre().r, 0);
    GLint cullMode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    EXPECT_EQ(cullMode, GL_BACK);
    drawMesh(grid, 0);
    EXPECT_EQ(centre().r, 255);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColor4f(0, 0, 1, 1);
    glEnable(GL_BLEND);
    drawMesh(grid, RF_BLEND_ADD);
    EXPECT_EQ(centre().r, 255);
    EXPECT_EQ(centre().b, 255);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
}

TEST_F(Meshes, DisableClientArraysTurnsOffTheEngineArrays) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int unit = 0; unit < 8; ++unit) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    disableClientArrays();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    GLint active = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    for (int unit = 0; unit < 8; ++unit) {
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        bool engineUnit = unit <= 3 || unit == 7;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), !engineUnit) << unit;
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

// ---- embedded format ----------------------------------------------------------------

// Lays out a blob: five header words, then each array on a 16-byte boundary.
std::vector<std::uint32_t> makeBlob(const Roof& roof, bool welded) {
    std::vector<std::uint32_t> blob;
    auto align = [&] {
        while (blob.size() % 4) blob.push_back(0xDEADBEEFu);  // padding must not be read
    };
    auto floats = [&](const std::vector<float>& values) {
        align();
        for (float f : values) blob.push_back(std::bit_cast<std::uint32_t>(f));
    };
    auto ints = [&](const std::vector<std::uint32_t>& values) {
        align();
        blob.insert(blob.end(), values.begin(), values.end());
    };
    std::uint32_t pairs = welded ? 2 : 0;
    blob = {8, 4, 0, pairs, 8 - pairs};
    floats(roof.positions);
    floats(roof.texCoords);
    ints(roof.indices);
    if (welded) {
        ints(roof.normalIndices);
        ints(roof.copyPairs);
    }
    return blob;
}

TEST_F(Meshes, EmbeddedFormatReadsHeaderAndAlignedArrays) {
    Roof roof;
    for (bool welded : {false, true}) {
        std::vector<std::uint32_t> blob = makeBlob(roof, welded);
        Mesh* m = buildEmbeddedMesh(blob.data(), RF_TRILINEAR);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->vertexCount, 8);
        EXPECT_EQ(m->triangleCount, 4);
        EXPECT_EQ(m->pairCount, welded ? 2 : 0);
        EXPECT_EQ(m->normalIndices != nullptr, welded);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(m->positions[i], roof.positions[i]) << i;
            EXPECT_EQ(m->texCoords[i], roof.texCoords[i]) << i;
        }
        for (int i = 0; i < 12; ++i) EXPECT_EQ(m->indices[i], roof.indices[i]) << i;
        EXPECT_NE(m->tangents, nullptr);
        // Welded: the ridge is smooth; split: it keeps the face normal.
        EXPECT_NEAR(normalOf(m, 4)[0], welded ? 1.0f / std::sqrt(10.0f) : std::sqrt(0.5f), 1e-6) << welded;
    }
    EXPECT_TRUE(capturedMessages().empty());
}

TEST_F(Meshes, CorruptEmbeddedMeshIsRefused) {
    Roof roof;
    struct Case {
        int word;  // word to overwrite, counted from the end of the header when negative
        std::uint32_t value;
        bool welded;
        const char* what;
    } cases[] = {
        {4, 7, true, "distinct positions not V - P"},
        {0, 0, false, "no vertices"},
        {3, 9, true, "more pairs than vertices"},
        {1, 0x80000000u, false, "negative triangle count"},
    };
    for (const Case& c : cases) {
        captureMessages();
        std::vector<std::uint32_t> blob = makeBlob(roof, c.welded);
        blob[static_cast<std::size_t>(c.word)] = c.value;
        EXPECT_EQ(buildEmbeddedMesh(blob.data(), 0), nullptr) << c.what;
        EXPECT_EQ(lastMessage(), "corrupt embedded mesh") << c.what;
    }
    // An index past the vertices, in each index array.
    for (std::size_t fromEnd : {std::size_t{1}, std::size_t{5}, std::size_t{9}}) {
        captureMessages();
        std::vector<std::uint32_t> blob = makeBlob(roof, true);
        blob[blob.size() - fromEnd] = 8;
        EXPECT_EQ(buildEmbeddedMesh(blob.data(), 0), nullptr) << fromEnd;
        EXPECT_EQ(lastMessage(), "corrupt embedded mesh") << fromEnd;
    }
}

TEST_F(Meshes, EveryBuildTakesOneCreationStep) {
    static int steps = 0;
    creationStepHook = [] { ++steps; };
    buildCube(0);
    buildSphere(4, 4, RF_TRILINEAR);
    buildGrid(1, 1, 1.0f, 1.0f, 0);
    creationStepHook = nullptr;
    EXPECT_EQ(steps, 3);
}

}  // namespace
