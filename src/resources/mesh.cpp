// Meshes: normals and tangents at build time, one display list per mesh,
// the three generators and the reader of the embedded mesh format.
#include "resources/mesh.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "core/error.h"
#include "core/run_state.h"

static_assert(std::endian::native == std::endian::little, "the embedded meshes are little-endian");

// ---- vector helpers -----------------------------------------------------------
struct Vec3 {
    float x, y, z;
};

static Vec3 load3(const float* p, std::uint32_t i) { return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}; }
static Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
static float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
static void add3(float* p, std::uint32_t i, Vec3 v) {
    p[i * 3] += v.x;
    p[i * 3 + 1] += v.y;
    p[i * 3 + 2] += v.z;
}

// Unit vector; a zero vector stays zero (degenerate triangles, such as those
// at a sphere's poles, contribute nothing instead of NaN).
static Vec3 normalized(Vec3 v) {
    float length = std::sqrt(dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

static float* zeroedFloats(std::size_t count) { return static_cast<float*>(std::calloc(count, sizeof(float))); }

// ---- normals and tangents ---------------------------------------------------------

// Unweighted sum of the unit face normals over the smoothing triangles; with
// welded data each copy destination then takes its source's normal, so both
// sides of a texture seam shade alike.
static void computeNormals(Mesh* m) {
    const std::uint32_t* smoothing = m->normalIndices ? m->normalIndices : m->indices;
    for (int t = 0; t < m->triangleCount; ++t) {
        std::uint32_t a = smoothing[t * 3], b = smoothing[t * 3 + 1], c = smoothing[t * 3 + 2];
        Vec3 pa = load3(m->positions, a);
        Vec3 e1 = load3(m->positions, b) - pa, e2 = load3(m->positions, c) - pa;
        Vec3 n = cross(e1, e2);
        // A triangle with (next to) no area has no direction of its own: its
        // cross product is rounding noise (a UV sphere's pole row, where
        // sin(pi) in single precision is not 0, is one). It adds nothing.
        if (dot(n, n) <= 1e-12f * dot(e1, e1) * dot(e2, e2)) continue;
        n = normalized(n);
        add3(m->normals, a, n);
        add3(m->normals, b, n);
        add3(m->normals, c, n);
    }
    if (m->normalIndices) {
        for (int p = 0; p < m->pairCount; ++p) {
            std::uint32_t destination = m->copyPairs[p * 2], source = m->copyPairs[p * 2 + 1];
            std::memcpy(m->normals + destination * 3, m->normals + source * 3, 3 * sizeof(float));
        }
    }
    for (int v = 0; v < m->vertexCount; ++v) {
        Vec3 n = normalized(load3(m->normals, static_cast<std::uint32_t>(v)));
        m->normals[v * 3] = n.x;
        m->normals[v * 3 + 1] = n.y;
        m->normals[v * 3 + 2] = n.z;
    }
}

// Per-triangle texture-space directions summed per vertex, made orthogonal
// to the normal. w is +1 when (n x tan1) . tan2 < 0, else -1: the reverse of
// the common convention, which the shaders expect.
static void computeTangents(Mesh* m) {
    float* tan1 = zeroedFloats(static_cast<std::size_t>(m->vertexCount) * 3);
    float* tan2 = zeroedFloats(static_cast<std::size_t>(m->vertexCount) * 3);
    for (int t = 0; t < m->triangleCount; ++t) {
        std::uint32_t a = m->indices[t * 3], b = m->indices[t * 3 + 1], c = m->indices[t * 3 + 2];
        Vec3 pa = load3(m->positions, a);
        Vec3 e1 = load3(m->positions, b) - pa, e2 = load3(m->positions, c) - pa;
        const float* uv = m->texCoords;
        float s1 = uv[b * 3] - uv[a * 3], s2 = uv[c * 3] - uv[a * 3];
        float t1 = uv[b * 3 + 1] - uv[a * 3 + 1], t2 = uv[c * 3 + 1] - uv[a * 3 + 1];
        float determinant = s1 * t2 - s2 * t1;
        if (determinant == 0.0f) continue;  // no texture mapping to follow
        float r = 1.0f / determinant;
        Vec3 sdir = (e1 * t2 - e2 * t1) * r;
        Vec3 tdir = (e2 * s1 - e1 * s2) * r;
        for (std::uint32_t v : {a, b, c}) {
            add3(tan1, v, sdir);
            add3(tan2, v, tdir);
        }
    }
    for (int v = 0; v < m->vertexCount; ++v) {
        std::uint32_t i = static_cast<std::uint32_t>(v);
        Vec3 n = load3(m->normals, i), t = load3(tan1, i);
        Vec3 tangent = normalized(t - n * dot(n, t));
        m->tangents[v * 4] = tangent.x;
        m->tangents[v * 4 + 1] = tangent.y;
        m->tangents[v * 4 + 2] = tangent.z;
        m->tangents[v * 4 + 3] = dot(cross(n, t), load3(tan2, i)) < 0.0f ? 1.0f : -1.0f;
    }
    std::free(tan1);
    std::free(tan2);
}

// ---- display list ---------------------------------------------------------------

void disableClientArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (GLenum unit : {GL_TEXTURE7_ARB, GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glClientActiveTextureARB(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// The arrays are read when the list is compiled, so the list keeps its own
// copy of the geometry.
static void compileDisplayList(Mesh* m) {
    m->displayList = glGenLists(1);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    disableClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m->positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, m->normals);
    if (m->tangents) {
        glClientActiveTextureARB(GL_TEXTURE7_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(4, GL_FLOAT, 0, m->tangents);
    }
    if (m->texCoords) {
        for (GLenum unit : {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
            glClientActiveTextureARB(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, m->texCoords);
        }
    }
    if (m->colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, m->colors);
    }
    glNewList(m->displayList, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 3 * m->triangleCount, GL_UNSIGNED_INT, m->indices);
    glEndList();
    glPopClientAttrib();
    glPopAttrib();
}

// ---- building -------------------------------------------------------------------

Mesh* buildMesh(const std::uint32_t* indices, const float* positions, const float* texCoords, const float* colors,
                const std::uint32_t* normalIndices, const std::uint32_t* copyPairs, int vertexCount,
                int triangleCount, int pairCount, RenderFlags flags) {
    Mesh* m = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    m->vertexCount = vertexCount;
    m->triangleCount = triangleCount;
    m->positions = positions;
    m->texCoords = texCoords;
    m->colors = colors;
    m->indices = indices;
    // Welded data comes as a pair: normal indices with their copy pairs.
    bool welded = normalIndices && copyPairs;
    m->normalIndices = welded ? normalIndices : nullptr;
    m->copyPairs = welded ? copyPairs : nullptr;
    m->pairCount = welded ? pairCount : 0;
    m->normals = zeroedFloats(static_cast<std::size_t>(vertexCount) * 3);
    computeNormals(m);
    if ((flags & RF_TRILINEAR) && texCoords) {
        m->tangents = zeroedFloats(static_cast<std::size_t>(vertexCount) * 4);
        computeTangents(m);
    }
    compileDisplayList(m);
    noteCreationStep();
    return m;
}

// Face k owns vertices 4k..4k+3, corners in the order of the texture
// coordinates (0,0), (1,0), (1,1), (0,1).
static constexpr float cubePositions[24 * 3] = {
    -1, 1, -1, 1, 1, -1, 1, 1, 1, -1, 1, 1,          // top
    -1, -1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1,      // bottom
    -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,      // back
    -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1,          // front
    1, -1, -1, 1, -1, 1, 1, 1, 1, 1, 1, -1,          // right
    -1, -1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1,      // left
};
static constexpr std::uint32_t cubeIndices[12 * 3] = {
    0, 2, 1, 0, 3, 2,         // top
    4, 5, 6, 4, 6, 7,         // bottom
    8, 10, 9, 8, 11, 10,      // back
    12, 13, 14, 12, 14, 15,   // front
    16, 18, 17, 16, 19, 18,   // right
    20, 21, 22, 20, 22, 23,   // left
};
static constexpr float cubeTexCoords[24 * 3] = {
    0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
    0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
    0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
};

Mesh* buildCube(RenderFlags flags) {
    return buildMesh(cubeIndices, cubePositions, cubeTexCoords, nullptr, nullptr, nullptr, 24, 12, 0, flags);
}

Mesh* buildBox(float sx, float sy, float sz, RenderFlags flags) {
    // The mesh keeps a pointer to its positions, so they live as long as it.
    float* positions = static_cast<float*>(std::malloc(sizeof cubePositions));
    for (int i = 0; i < 24; ++i) {
        positions[i * 3] = cubePositions[i * 3] * sx;
        positions[i * 3 + 1] = cubePositions[i * 3 + 1] * sy;
        positions[i * 3 + 2] = cubePositions[i * 3 + 2] * sz;
    }
    return buildMesh(cubeIndices, positions, cubeTexCoords, nullptr, nullptr, nullptr, 24, 12, 0, flags);
}

// Two triangles per cell of a (columns + 1)-wide vertex lattice.
static std::uint32_t* latticeIndices(int columns, int rows) {
    std::uint32_t* indices = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * 6 * columns * rows));
    std::uint32_t* out = indices;
    std::uint32_t stride = static_cast<std::uint32_t>(columns) + 1;
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k) {
            std::uint32_t e = static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(k);
            const std::uint32_t cell[6] = {e, e + stride, e + stride + 1, e, e + stride + 1, e + 1};
            std::memcpy(out, cell, sizeof(cell));
            out += 6;
        }
    return indices;
}

Mesh* buildSphere(int slices, int stacks, RenderFlags flags) {
    int vertexCount = (slices + 1) * (stacks + 1);
    float* positions = static_cast<float*>(std::malloc(sizeof(float) * 3 * vertexCount));
    float* texCoords = static_cast<float*>(std::malloc(sizeof(float) * 3 * vertexCount));
    for (int i = 0; i <= stacks; ++i)
        for (int k = 0; k <= slices; ++k) {
            // The factor 1.001 makes the last column overlap the first slightly.
            float theta = static_cast<float>(k * 2.0 * std::numbers::pi / slices * 1.001);
            float phi = static_cast<float>(i * std::numbers::pi / stacks);
            int v = (i * (slices + 1) + k) * 3;
            positions[v] = std::sin(theta) * std::sin(phi);
            positions[v + 1] = std::cos(phi);
            positions[v + 2] = std::sin(phi) * std::cos(theta);
            texCoords[v] = static_cast<float>(k) / static_cast<float>(slices);
            texCoords[v + 1] = static_cast<float>(i) / static_cast<float>(stacks);
            texCoords[v + 2] = 0.0f;
        }
    return buildMesh(latticeIndices(slices, stacks), positions, texCoords, nullptr, nullptr, nullptr, vertexCount,
                     2 * slices * stacks, 0, flags);
}

Mesh* buildGrid(int cellsX, int cellsZ, float cellSizeX, float cellSizeZ, RenderFlags flags) {
    int vertexCount = (cellsX + 1) * (cellsZ + 1);
    float* positions = static_cast<float*>(std::malloc(sizeof(float) * 3 * vertexCount));
    float* texCoords = static_cast<float*>(std::malloc(sizeof(float) * 3 * vertexCount));
    for (int i = 0; i <= cellsZ; ++i)
        for (int k = 0; k <= cellsX; ++k) {
            int v = (i * (cellsX + 1) + k) * 3;
            positions[v] = cellSizeX * (static_cast<float>(k) - (static_cast<float>(cellsX / 2) + 0.5f));
            positions[v + 1] = 0.0f;
            positions[v + 2] = cellSizeZ * (static_cast<float>(i) - (static_cast<float>(cellsZ / 2) + 0.5f));
            texCoords[v] = static_cast<float>(k);
            texCoords[v + 1] = static_cast<float>(i);
            texCoords[v + 2] = 0.0f;
        }
    return buildMesh(latticeIndices(cellsX, cellsZ), positions, texCoords, nullptr, nullptr, nullptr, vertexCount,
                     2 * cellsX * cellsZ, 0, flags);
}

// ---- embedded mesh format ---------------------------------------------------------

// Word offset of the array that follows `words` words at `offset`, on the
// next 16-byte (4-word) boundary.
static std::size_t nextArray(std::size_t offset, std::size_t words) { return (offset + words + 3) & ~std::size_t{3}; }

static bool indicesBelow(const std::uint32_t* values, std::size_t count, std::uint32_t limit) {
    for (std::size_t i = 0; i < count; ++i)
        if (values[i] >= limit) return false;
    return true;
}

// The positions and texture coordinates are copied out of the integer blob
// into float arrays (bit for bit) that the mesh keeps.
static float* floatsFromWords(const std::uint32_t* words, std::size_t count) {
    float* out = static_cast<float*>(std::malloc(sizeof(float) * count));
    std::memcpy(out, words, sizeof(float) * count);
    return out;
}

Mesh* buildEmbeddedMesh(const std::uint32_t* blob, RenderFlags flags) {
    auto header = [&](int i) { return static_cast<std::int32_t>(blob[i]); };
    std::int32_t v = header(0), t = header(1), p = header(3);
    // Limits far beyond the show's data keep the offset arithmetic exact.
    constexpr std::int32_t limit = 1 << 24;
    if (v < 1 || t < 1 || p < 0 || p > v || v > limit || t > limit || header(4) != v - p) {
        fatalError("corrupt embedded mesh");
        return nullptr;
    }
    std::size_t V = static_cast<std::size_t>(v), T = static_cast<std::size_t>(t), P = static_cast<std::size_t>(p);
    std::size_t positionsAt = nextArray(0, 5);
    std::size_t texCoordsAt = nextArray(positionsAt, V * 3);
    std::size_t indicesAt = nextArray(texCoordsAt, V * 3);
    std::size_t normalIndicesAt = nextArray(indicesAt, T * 3);
    std::size_t copyPairsAt = nextArray(normalIndicesAt, T * 3);

    const std::uint32_t* indices = blob + indicesAt;
    const std::uint32_t* normalIndices = P > 0 ? blob + normalIndicesAt : nullptr;
    const std::uint32_t* copyPairs = P > 0 ? blob + copyPairsAt : nullptr;
    if (!indicesBelow(indices, T * 3, static_cast<std::uint32_t>(v)) ||
        (P > 0 && (!indicesBelow(normalIndices, T * 3, static_cast<std::uint32_t>(v)) ||
                   !indicesBelow(copyPairs, P * 2, static_cast<std::uint32_t>(v))))) {
        fatalError("corrupt embedded mesh");
        return nullptr;
    }
    return buildMesh(indices, floatsFromWords(blob + positionsAt, V * 3), floatsFromWords(blob + texCoordsAt, V * 3),
                     nullptr, normalIndices, copyPairs, v, t, p, flags);
}

// ---- drawing ---------------------------------------------------------------------

void drawMesh(const Mesh* mesh, RenderFlags flags) {
    pushRenderState();
    setRasterState(flags);
    glCallList(mesh->displayList);
    popRenderState();
}

void callMeshList(const Mesh* mesh) { glCallList(mesh->displayList); }
