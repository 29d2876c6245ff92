#pragma once
// Building blocks of the embedded meshes: a growing vertex and triangle
// list where a vertex may be a copy of an earlier one (same position, other
// texture coordinates), lattices with open, seamed or closed directions,
// spheres with their poles, and automatic outward orientation of each part.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "art.h"

struct MeshBuild {
    std::vector<Vec3> positions;
    std::vector<double> us, vs;
    std::vector<std::uint32_t> sources;  // own index, or the vertex this one copies
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

struct SurfacePoint {
    Vec3 position;
    double u, v;
};

std::uint32_t addVertex(MeshBuild& mesh, Vec3 position, double u, double v);
std::uint32_t addCopy(MeshBuild& mesh, std::uint32_t source, double u, double v);
void addTriangle(MeshBuild& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c);

// How a lattice direction ends: LW_OPEN has n + 1 distinct lines, LW_SEAM
// has n distinct lines plus a copy of the first one carrying the texture
// coordinates of line n, LW_CLOSED has n lines and wraps without a copy.
enum LatticeWrap { LW_OPEN, LW_SEAM, LW_CLOSED };

// Quads between lattice points (i, j), i along u (nu cells), j along v (nv
// cells); point(i, j) gives position and texture coordinates.
using LatticeFunction = std::function<SurfacePoint(int i, int j)>;
void addLattice(MeshBuild& mesh, int nu, int nv, LatticeWrap wrapU, LatticeWrap wrapV, const LatticeFunction& point);

// Sphere-like surface: `slices` columns with a seam, stacks j = 0 (top pole)
// .. `stacks` (bottom pole), interior rings 1 .. stacks - 1. Each pole is
// one vertex per slice (the first distinct, the others its copies), asked
// as point(i, 0) or point(i, stacks): a pole triangle gets a texture
// coordinate of its own, so its tangent is well defined (a single shared
// pole vertex would average the fan's directions to nothing).
void addSphereSurface(MeshBuild& mesh, int slices, int stacks, const LatticeFunction& point);

// Flips the triangles from `firstTriangle` on, if needed, so that their
// normals agree with desired(centroid) summed over the part, weighted by area.
void orientPart(MeshBuild& mesh, std::size_t firstTriangle, const std::function<Vec3(Vec3)>& desired);

// Checks the invariants the engine relies on (every vertex used, no
// degenerate triangle, non-zero texture area, copies on their source) and
// stops the generator with the mesh name when one fails.
void checkMesh(const MeshBuild& mesh, const std::string& name);

// Builds embedded mesh `index` (0..6) as the show gets it (art_meshes.cpp).
MeshBuild buildArtMesh(int index);

// Appends the mesh as a C++ array definition in the embedded format.
void appendMeshSource(std::string& out, const MeshBuild& mesh, const std::string& arrayName, bool welded);
