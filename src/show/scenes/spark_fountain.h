#pragma once
// The spark fountain: one pool of 22000 particles shared by the spark rings
// and the cube lattice. It is filled on the first call of the run and never
// reset, so particles left by one scene keep flying in the next until they
// expire and respawn at that scene's emitters. Three kinds come out of it:
// sparks (hot, falling against the gravity vector, stopped by a floor at
// height -20 and flashing on first contact), smoke (puffs with negative
// weight that drift along the gravity vector and turn grey) and bursts (fast,
// short-lived grey puffs of a group in burst mode).
//
// The step is GL-free (stepSparkFountain) so that tests and benchmarks can
// drive a pool without a window; the scenes step the show's pool by the
// director's frame step and draw it.
#include <cstdint>

#include "render/camera.h"

constexpr int sparkCount = 22000;
constexpr int sparkGroupCount = 11;
constexpr int sparkGroupSize = 2000;  // group of particle i = i / sparkGroupSize
constexpr float sparkFloorHeight = -20.0f;

// Particle kinds, as stored in SparkPool::kind.
constexpr std::int32_t PK_SMOKE = 0;
constexpr std::int32_t PK_SPARK = 2;
constexpr std::int32_t PK_BURST = 55;

// Every field persists for the whole run. Positions and colours are three
// floats per particle and, with spin, size, drawLife and tile, are handed to
// the sprite drawer as they are.
struct SparkPool {
    bool created;                       // the first call has spawned every particle
    float positions[sparkCount * 3];
    float velocities[sparkCount * 3];   // launch velocity; changed only by floor friction
    float life[sparkCount];             // age fraction, grows towards 1
    float lifeRate[sparkCount];         // multiplier on ageing
    std::int32_t kind[sparkCount];
    float weight[sparkCount];           // factor on gravity (and on wind for sparks); negative for smoke
    float heat[sparkCount];             // slows motion and ageing; scales size and green
    float spin[sparkCount];             // billboard rotation in turns
    float flash[sparkCount];            // -1 before the first floor contact, then 1 counting down to 0
    float size[sparkCount];
    float colors[sparkCount * 3];       // values above 1 are normal: the drawer scales them
    std::int32_t tile[sparkCount];      // sprite sheet row
    float drawLife[sparkCount];         // life after this call's ageing: the sheet column
};

// What the calling scene supplies for one step. Emitter g feeds particles
// g * 2000 .. g * 2000 + 1999: mode nonzero is a fountain group, 0 a burst
// group; a particle respawns with life 1 - lifeSpan.
struct SparkEmitters {
    std::int32_t mode[sparkGroupCount];
    float lifeSpan[sparkGroupCount];
    float position[sparkGroupCount][3];
    float velocity[sparkGroupCount][3];
};

// How emitter i of the lattice's and the rings' fountains sways about its
// point at scene time t: an offset of up to about 0.5 on each axis.
void emitterSway(double t, int i, double offset[3]);

// The show's pool.
extern SparkPool sparkPool;

// Advances every particle of `pool` by one frame: the particle time step is
// timeScale * frameStep. The first call on a pool spawns all of it (random
// life) and then updates it. Random draws (the shared generator) happen only
// at spawns, in particle order.
void stepSparkFountain(SparkPool& pool, const float gravity[3], const SparkEmitters& emitters, const float wind[3],
                       float timeScale, float frameStep);

// The scenes' step: the show's pool by the director's frameStep. They then
// draw it with drawSparkPool.
void stepShowSparkPool(const float gravity[3], const SparkEmitters& emitters, const float wind[3], float timeScale);
// In a frame that runs without drawing, after the step: what drawing the
// show's pool would leave behind (advanceParticles).
void advanceSparkPool(const Camera& camera);
// The whole pool as sorted, rotated sprite billboards from the content's
// spark sheet, sizes scaled by 0.09375 * sizeFactor, lighting off during the
// draw and on afterwards. The caller has applied `camera` and drawn its own
// geometry.
void drawSparkPool(const SparkPool& pool, float sizeFactor, const Camera& camera);

// A closed box about the origin whose walls the caller has drawn over the
// whole frame with depth writes: what lies outside it fails the depth test.
// turn takes world directions into the box's frame (a rotation, by rows).
struct SparkBox {
    float turn[3][3];
    float halfSide;
};
// The same picture as drawSparkPool, without the sparks wholly outside the
// box while the eye is inside it (their fragments could only fail the
// depth test, after the rasteriser had set up and tested every one) and
// without those wholly behind the eye (clipped away whole).
void drawSparkPoolInside(const SparkPool& pool, float sizeFactor, const Camera& camera, const SparkBox& box);
