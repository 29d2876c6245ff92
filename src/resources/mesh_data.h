#pragma once
// The seven meshes compiled into the program, made by tools/ at build time.
// Each is one 16-byte aligned blob of little-endian 32-bit words: a header of
// five signed integers (vertex count V, triangle count T, 0, pair count P,
// V - P) followed by the arrays, each starting on a 16-byte boundary:
// positions (V x 3 floats), texture coordinates (V x 3 floats), indices
// (T x 3), and only when P > 0 normal indices (T x 3) and copy pairs (P x 2).
#include <cstdint>

constexpr int embeddedMeshCount = 7;
extern const std::uint32_t* const embeddedMeshes[embeddedMeshCount];
