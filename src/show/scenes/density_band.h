#pragma once
// The density scan's band selection (no GL here): a window of grey values
// sweeps upward through the sampled point cloud, and only the points whose
// grey lies in it get a size, a place, a colour and an animation phase in
// the particle batch. Entry j of the batch belongs to the j-th node of the
// point list, counted from its head.
#include <cstdint>

#include "show/content.h"

constexpr int densityBatchSize = 100000;  // nodes past it are left out
constexpr int densityDrawCount = 22000;   // entries the scene draws

struct DensityBatch {
    float positions[densityBatchSize * 3];
    float colors[densityBatchSize * 3];
    float sizes[densityBatchSize];
    float spins[densityBatchSize];   // always 0
    float phases[densityBatchSize];  // the sprite's animation value
    std::int32_t rows[densityBatchSize];
};
extern DensityBatch densityBatch;

// The grey window of scene time x: lo = fmod(2x, 1), hi = fmod(2x + 0.2, 1).
struct DensityBand {
    float lo, hi;
};
DensityBand densityBand(float x);

// Sets every size to 0, then fills the entries of the nodes whose grey v
// lies in [lo - 1/255, hi + 1/255] (fading out over the grey step outside
// [lo, hi]); other entries keep what they held. Returns the number of nodes
// selected.
int selectDensityBand(const DensityPoint* list, float x, DensityBatch* batch);
