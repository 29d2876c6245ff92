// Building blocks of the embedded meshes and the writer of their C++ form.
#include "art_mesh_build.h"

#include <bit>
#include <cstdio>

// The four vertex arrays grow together, so one index addresses all of them; a vertex that is its
// own source counts as distinct.
std::uint32_t addVertex(MeshBuild& mesh, Vec3 position, double u, double v) {
    const std::uint32_t index = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back(position);
    mesh.us.push_back(u);
    mesh.vs.push_back(v);
    mesh.sources.push_back(index);
    return index;
}

std::uint32_t addCopy(MeshBuild& mesh, std::uint32_t source, double u, double v) {
    const std::uint32_t index = addVertex(mesh, mesh.positions[source], u, v);
    // Taking the source's own source keeps chains flat: a copy made from a copy still points at
    // the distinct vertex, as checkMesh demands.
    mesh.sources[index] = mesh.sources[source];
    return index;
}

void addTriangle(MeshBuild& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.triangles.push_back({a, b, c});
}

// Splits along the diagonal a-c; both triangles keep the turning sense of a, b, c, d.
static void addQuad(MeshBuild& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    addTriangle(mesh, a, b, c);
    addTriangle(mesh, a, c, d);
}

void addLattice(MeshBuild& mesh, int nu, int nv, LatticeWrap wrapU, LatticeWrap wrapV, const LatticeFunction& point) {
    const int columns = wrapU == LW_CLOSED ? nu : nu + 1;
    const int rows = wrapV == LW_CLOSED ? nv : nv + 1;
    std::vector<std::uint32_t> grid(static_cast<std::size_t>(columns) * rows);
    auto at = [&](int i, int j) -> std::uint32_t& { return grid[static_cast<std::size_t>(j) * columns + i]; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // A seam point reuses an entry filled earlier: (nu, j) copies (0, j), and with two
            // seams the corner (nu, nv) copies (0, 0). Only u and v of p are used there, so
            // rounding after a full turn cannot open a crack.
            const bool seamU = wrapU == LW_SEAM && i == nu, seamV = wrapV == LW_SEAM && j == nv;
            const SurfacePoint p = point(i, j);
            if (seamU || seamV)
                at(i, j) = addCopy(mesh, at(seamU ? 0 : i, seamV ? 0 : j), p.u, p.v);
            else
                at(i, j) = addVertex(mesh, p.position, p.u, p.v);
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // The modulo wraps only in closed directions: with nu = 40 closed, i = 39 joins column
            // 0. Open or seamed directions have nu + 1 columns, so i + 1 stays in range.
            const int i1 = (i + 1) % columns, j1 = (j + 1) % rows;
            addQuad(mesh, at(i, j), at(i1, j), at(i1, j1), at(i, j1));
        }
}

void addSphereSurface(MeshBuild& mesh, int slices, int stacks, const LatticeFunction& point) {
    std::vector<std::uint32_t> top(slices), bottom(slices);
    for (int k = 0; k < 2; ++k) {
        std::vector<std::uint32_t>& pole = k == 0 ? top : bottom;
        const int j = k == 0 ? 0 : stacks;
        for (int i = 0; i < slices; ++i) {
            const SurfacePoint p = point(i, j);
            pole[i] = i == 0 ? addVertex(mesh, p.position, p.u, p.v) : addCopy(mesh, pole[0], p.u, p.v);
        }
    }
    // Holds the interior rings only, hence the j - 1 in the lookup; stacks must be at least 2.
    // Column `slices` is the seam copy of column 0.
    std::vector<std::uint32_t> ring(static_cast<std::size_t>(slices + 1) * (stacks - 1));
    auto at = [&](int i, int j) -> std::uint32_t& { return ring[static_cast<std::size_t>(j - 1) * (slices + 1) + i]; };
    for (int j = 1; j < stacks; ++j)
        for (int i = 0; i <= slices; ++i) {
            const SurfacePoint p = point(i, j);
            at(i, j) = i == slices ? addCopy(mesh, at(0, j), p.u, p.v) : addVertex(mesh, p.position, p.u, p.v);
        }
    // Same turning sense as the lattice quads (d/di x d/dj).
    for (int i = 0; i < slices; ++i) addTriangle(mesh, top[i], at(i + 1, 1), at(i, 1));
    for (int j = 1; j < stacks - 1; ++j)
        for (int i = 0; i < slices; ++i) addQuad(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    // The pole corner comes last here but first at the top, which keeps the turning sense equal on
    // both caps.
    for (int i = 0; i < slices; ++i) addTriangle(mesh, at(i, stacks - 1), at(i + 1, stacks - 1), bottom[i]);
}

void orientPart(MeshBuild& mesh, std::size_t firstTriangle, const std::function<Vec3(Vec3)>& desired) {
    double agreement = 0.0;
    for (std::size_t t = firstTriangle; t < mesh.triangles.size(); ++t) {
        const auto& tri = mesh.triangles[t];
        const Vec3 a = mesh.positions[tri[0]], b = mesh.positions[tri[1]], c = mesh.positions[tri[2]];
        const Vec3 centroid = (a + b + c) * (1.0 / 3.0);
        // The cross product is twice the triangle's area long, which gives the area weight; the
        // length of desired() weighs in too, as it need not be a unit vector.
        agreement += dot(cross(b - a, c - a), desired(centroid));
    }
    if (agreement >= 0.0) return;
    // Swapping two corners reverses a triangle. The part turns as a whole, so its triangles must
    // already agree with each other.
    for (std::size_t t = firstTriangle; t < mesh.triangles.size(); ++t) std::swap(mesh.triangles[t][1], mesh.triangles[t][2]);
}

void checkMesh(const MeshBuild& mesh, const std::string& name) {
    std::vector<bool> used(mesh.positions.size(), false);
    for (const auto& tri : mesh.triangles) {
        for (std::uint32_t i : tri) {
            // Must precede the position reads below, which index with these values.
            if (i >= mesh.positions.size()) failGeneration(name + ": index out of range");
            used[i] = true;
        }
        const Vec3 a = mesh.positions[tri[0]], b = mesh.positions[tri[1]], c = mesh.positions[tri[2]];
        if (length(cross(b - a, c - a)) < 1e-9) failGeneration(name + ": degenerate triangle");
        const double du1 = mesh.us[tri[1]] - mesh.us[tri[0]], dv1 = mesh.vs[tri[1]] - mesh.vs[tri[0]];
        const double du2 = mesh.us[tri[2]] - mesh.us[tri[0]], dv2 = mesh.vs[tri[2]] - mesh.vs[tri[0]];
        // This determinant is twice the signed area in texture space; the absolute value lets
        // mirrored mappings pass.
        if (std::fabs(du1 * dv2 - du2 * dv1) < 1e-7) failGeneration(name + ": zero texture area");
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) failGeneration(name + ": unused vertex");
        const std::uint32_t s = mesh.sources[i];
        if (mesh.sources[s] != s) failGeneration(name + ": copy of a copy");
        const Vec3 d = mesh.positions[i] - mesh.positions[s];
        // Exact comparison works because addCopy takes the position over unchanged.
        if (d.x != 0.0 || d.y != 0.0 || d.z != 0.0) failGeneration(name + ": copy away from its source");
    }
}

// Narrows to float and keeps the bit pattern, so the written hex words carry the value without
// decimal rounding.
static std::uint32_t floatBits(double value) { return std::bit_cast<std::uint32_t>(static_cast<float>(value)); }

// Fills up to a multiple of four words, so the next section starts on a 16-byte boundary of the
// aligned array.
static void padToArray(std::vector<std::uint32_t>& words) {
    while (words.size() % 4 != 0) words.push_back(0u);
}

void appendMeshSource(std::string& out, const MeshBuild& mesh, const std::string& arrayName, bool welded) {
    const std::size_t count = mesh.positions.size();
    // Welded meshes list the distinct positions first and their copies after.
    std::vector<std::uint32_t> order, newIndex(count);
    // `order` maps new to old numbers and `newIndex` old to new; both must be complete before any
    // triangle is written.
    auto take = [&](std::uint32_t i) {
        newIndex[i] = static_cast<std::uint32_t>(order.size());
        order.push_back(i);
    };
    for (std::uint32_t i = 0; i < count; ++i)
        if (!welded || mesh.sources[i] == i) take(i);
    if (welded)
        for (std::uint32_t i = 0; i < count; ++i)
            if (mesh.sources[i] != i) take(i);
    // Stays 0 for an unwelded mesh even if it has copies, which drops the two extra sections
    // below.
    std::size_t pairs = 0;
    if (welded)
        for (std::uint32_t i = 0; i < count; ++i) pairs += mesh.sources[i] != i;

    // Header: vertices, triangles, zero, pairs, distinct positions. The pod gives 323, 528, 0, 57,
    // 266, padded from five words to eight.
    std::vector<std::uint32_t> words = {static_cast<std::uint32_t>(count),
                                        static_cast<std::uint32_t>(mesh.triangles.size()), 0u,
                                        static_cast<std::uint32_t>(pairs), static_cast<std::uint32_t>(count - pairs)};
    padToArray(words);
    for (std::uint32_t i : order) {
        const Vec3 p = mesh.positions[i];
        words.insert(words.end(), {floatBits(p.x), floatBits(p.y), floatBits(p.z)});
    }
    padToArray(words);
    // The zero third word gives texture coordinates the same three-word stride as positions.
    for (std::uint32_t i : order) words.insert(words.end(), {floatBits(mesh.us[i]), floatBits(mesh.vs[i]), 0u});
    padToArray(words);
    for (const auto& tri : mesh.triangles)
        for (std::uint32_t i : tri) words.push_back(newIndex[i]);
    if (pairs > 0) {
        padToArray(words);
        // Second index list with each copy replaced by its source, so triangles join across seams;
        // its indices all lie below count - pairs.
        for (const auto& tri : mesh.triangles)
            for (std::uint32_t i : tri) words.push_back(newIndex[mesh.sources[i]]);
        padToArray(words);
        // Copy and source pairs in new numbering; the copies ascend from count - pairs because
        // `order` puts them last.
        for (std::uint32_t i : order)
            if (mesh.sources[i] != i) words.insert(words.end(), {newIndex[i], newIndex[mesh.sources[i]]});
    }

    out += "alignas(16) const std::uint32_t " + arrayName + "[] = {\n";
    // Each word prints as 12 characters plus the terminator, so 16 suffice.
    char text[16];
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::snprintf(text, sizeof text, "0x%08xu,", words[w]);
        out += (w % 8 == 0) ? "    " : " ";
        out += text;
        // Breaks after eight words, and after the last one even when its row is short.
        if (w % 8 == 7 || w + 1 == words.size()) out += "\n";
    }
    out += "};\n\n";
}
