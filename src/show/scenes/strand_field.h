#pragma once
// The strand field: 139 glowing hair-like strands standing on a ring of
// ground around the origin. At start-up 140 roots are scattered on the ring
// and compete for space in a short growth run, which leaves each a strength
// of at most 1 (crowded ones small). Every strand is a chain of 20 points
// anchored at its root; each frame the chain relaxes towards the root,
// drifts upward, jitters and sways, and a length limit keeps it from
// stretching. The strands are drawn as small rotated billboards threaded
// along the chains.
//
// Everything here is GL-free, so tests and benchmarks run the simulation and
// the threading without a window; the sprite and the drawing belong to the
// strand scene (strand_scene.h).
#include <cstdint>

#include "render/camera.h"
#include "render/particles.h"

constexpr int strandRootCount = 140;
constexpr int strandChainCount = 139;  // chain c (1..139) grows from root 139 - c
constexpr int strandChainPoints = 20;  // point 0 is the anchor
constexpr int strandStepsPerSegment = 6;
constexpr int strandParticlesPerChain = (strandChainPoints - 1) * strandStepsPerSegment;  // 114
constexpr int strandParticleCount = strandChainCount * strandParticlesPerChain;           // 15846
// Random draws of one updateStrands: three per free point.
constexpr int strandDrawsPerUpdate = strandChainCount * (strandChainPoints - 1) * 3;      // 7923

struct StrandRoot {
    float x;
    float rootStrength;  // 0..1, the table is sorted by it, ascending
    float z;
};
static_assert(sizeof(StrandRoot) == 12);

// What changes per frame in the billboards, in threading order: chain,
// segment, step.
struct StrandParticles {
    float positions[strandParticleCount * 3];
    float colors[strandParticleCount * 3];
};

// ---- simulation state (lives for the whole run) ------------------------------
extern StrandRoot strandRoots[strandRootCount];
// strandChains[c - 1][i] is point i of chain c.
extern float strandChains[strandChainCount][strandChainPoints][3];
extern StrandParticles strandParticles;
// What stays the same from frame to frame, set by growStrandField: sizes
// (tapering in over the first 24 particles of a strand, 0 from segment 16
// on), spins in turns, life values and sheet rows (all 0).
extern float strandParticleSizes[strandParticleCount];
extern float strandParticleSpins[strandParticleCount];
extern float strandParticleLives[strandParticleCount];
extern std::int32_t strandParticleRows[strandParticleCount];

// Scatters the roots, runs the growth steps, sorts the roots by strength and
// lays every chain out as the straight line (0, 0, 0.05 i); fills the
// particles' fixed values. Draws from the shared generator in the order the
// show relies on.
void growStrandField();
// Every chain back on the straight line (0, 0, 0.05 i) it starts from.
void straightenStrandChains();

// One frame of relaxation: `rate` is 30 x the frame step. Takes exactly
// strandDrawsPerUpdate random draws.
void updateStrands(float t, float rate);

// Threads the billboards along the chains: positions and colours into `out`
// (no random draws).
void threadStrandParticles(float t, StrandParticles* out);
