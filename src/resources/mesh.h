#pragma once
// Indexed triangle meshes: normals (and on request tangents) computed at
// build time, drawing compiled once into a display list. Tangents reach the
// shaders as the texture coordinates of unit 7; texture coordinates go to
// units 3, 2, 1 and 0.
#include <cstdint>

#include "gl/gl_api.h"
#include "render/render_state.h"

struct Mesh {
    GLuint displayList;
    std::int32_t vertexCount;
    std::int32_t triangleCount;
    const float* positions;             // x, y, z per vertex: the caller's array
    float* normals;                     // x, y, z per vertex: unit length, owned here
    const float* texCoords;             // s, t, r per vertex, or null: the caller's array
    const float* colors;                // r, g, b per vertex, or null: the caller's array
    float* tangents;                    // x, y, z, w per vertex, or null: owned here
    const std::uint32_t* indices;       // 3 per triangle, counter-clockwise front faces
    const std::uint32_t* normalIndices; // the same triangles over welded vertices, or null
    const std::uint32_t* copyPairs;     // (destination, source) pairs, or null
    std::int32_t pairCount;
};

// RF_TRILINEAR in `flags` asks for tangents (the only bit looked at).
Mesh* buildMesh(const std::uint32_t* indices, const float* positions, const float* texCoords, const float* colors,
                const std::uint32_t* normalIndices, const std::uint32_t* copyPairs, int vertexCount,
                int triangleCount, int pairCount, RenderFlags flags);
Mesh* buildCube(RenderFlags flags);                   // corners at +-1, 24 vertices
Mesh* buildBox(float sx, float sy, float sz, RenderFlags flags);  // the cube scaled per axis
Mesh* buildSphere(int slices, int stacks, RenderFlags flags);  // unit sphere
Mesh* buildGrid(int cellsX, int cellsZ, float cellSizeX, float cellSizeZ, RenderFlags flags);  // plane y = 0

// Reads one blob of the embedded mesh format (mesh_data.h) and builds it.
// A blob whose counts or indices do not fit is a fatal error
// "corrupt embedded mesh"; with the error override the result is null.
Mesh* buildEmbeddedMesh(const std::uint32_t* blob, RenderFlags flags);

void drawMesh(const Mesh* mesh, RenderFlags flags);  // with its own raster state
void callMeshList(const Mesh* mesh);                 // with the caller's state
void disableClientArrays();
