#pragma once
// Camera-facing particle quads: optional culling of particles behind the eye
// or facing away, a radix depth sort, and drawing in batches of at most 1024
// quads. Plain particles use one texture; sprite particles animate through
// the frames of a sprite sheet, cross-fading between neighbours.
#include <cstdint>

#include "render/camera.h"
#include "render/particle_reach.h"
#include "render/render_state.h"
#include "resources/texture.h"

using ParticleFlags = std::uint32_t;
constexpr ParticleFlags PF_CULL_FACING = 0x1;  // drop particles whose normal points away from the eye
constexpr ParticleFlags PF_SORT = 0x2;         // farthest first
constexpr ParticleFlags PF_REVERSE = 0x4;      // keep all, nearest first
constexpr ParticleFlags PF_ROTATE = 0x8;       // turn each quad
constexpr ParticleFlags PF_KEEP_BEHIND = 0x10; // keep particles behind the eye
// drawParticles with additive blending and drawSpriteParticles under the alpha
// test: each particle drawn on the quad fitted to where it can change a pixel
// (render/particle_reach.h), wherever that draws the very picture of the
// whole quads; elsewhere whole quads
constexpr ParticleFlags PF_FIT_REACH = 0x40;
// The particle flags the drawing operations honour: a stand-in for the
// show's drawing (the benchmark's floor) takes PF_FIT_REACH out, and every
// particle is drawn on its whole quad.
extern ParticleFlags honouredParticleFlags;

// Frames along s (columns), variants along t (rows); the texture is
// addressed directly, so sheets are power-of-two pictures.
struct SpriteSheet {
    Texture* texture;
    std::int32_t columns;
    std::int32_t rows;
};

// The sort buffer: kolvRadixsort orders its first `count` entries by key,
// ascending and stable.
struct SortEntry {
    float key;
    std::uint32_t index;
};
static_assert(sizeof(SortEntry) == 8);
constexpr int sortBufferSize = 0x40000;  // most particles one call can draw
constexpr int particleBatchSize = 1024;
extern SortEntry sortBuffer[sortBufferSize];

void kolvRadixsort(int count);

SpriteSheet* createSpriteSheet(const char* colorPath, const char* alphaPath, int columns, int rows,
                               RenderFlags flags);

// The current modelview matrix must hold the scene's view (it gives the
// billboard axes); only camera.eye and camera.target are read.
void drawParticles(const Texture* texture, const float* positions, const float* normals, const float* rotations,
                   const float* sizes, const float* colors4, int count, const Camera& camera, float sizeScale,
                   float colorScale, ParticleFlags particleFlags, RenderFlags renderFlags);
void drawSpriteParticles(const SpriteSheet* sheet, const float* positions, const float* normals,
                         const float* rotations, const float* sizes, const float* colors3, int count,
                         const Camera& camera, const float* fadebuf, const std::int32_t* pnumbuf, float sizeScale,
                         float colorScale, ParticleFlags particleFlags, RenderFlags renderFlags);

// What drawing `count` particles (plain, or sprites with `sprites`) would
// leave behind, for a frame that runs without drawing: the first draw of an
// operation that keeps any particle fills its rotation table from the shared
// generator. No GL.
void advanceParticles(bool sprites, const float* positions, const float* normals, int count, const Camera& camera,
                      ParticleFlags particleFlags);

// Both operations' rotation tables unfilled, as at the start of a run: the
// next first draw of each fills it from the shared generator again.
void forgetParticleRotations();

// ---- the CPU side, shared by both drawing operations ----------------------------
// Exposed so that tests and benchmarks can run it without drawing.

struct ParticleSource {
    const float* positions;        // 3 per particle
    const float* normals;          // 3 per particle, read only with PF_CULL_FACING
    const float* rotations;        // turns, or null
    const float* sizes;            // or null: sizeScale itself
    const float* colors;           // 4 (plain) or 3 (sprites) per particle, or null: colorScale
    const float* fadebuf;          // sprites: animation phase
    const std::int32_t* pnumbuf;   // sprites: variant (sheet row)
    int count;
    float sizeScale;
    float colorScale;
    ParticleFlags flags;
    bool sprites;                  // sprite layout; selects that operation's rotation table
    int columns, rows;             // sprites: the sheet's counts
    ParticleView view;             // plain additive particles: quads fitted to their reach
    SpriteView spriteView;         // alpha-tested sprites: quads fitted to their frames' reach
};

// One batch of n quads as client arrays, four corners per particle.
struct ParticleBatch {
    const float* vertices;    // 3 per corner
    const float* colors;      // 4 per corner
    const float* texCoords0;  // 2 per corner: the picture, or the sprite's current frame
    const float* texCoords1;  // 2 per corner: the sprite's next frame; null for plain particles
    int count;
};
using ParticleBatchDrawer = void (*)(const ParticleBatch& batch, void* user);

// Billboard axes from a column-major modelview matrix.
struct BillboardAxes {
    float right[3];
    float up[3];
};
BillboardAxes billboardAxes(const float modelview[16]);

// Keys, sort, selection and batch building; calls `draw` once per batch, in
// drawing order. Works in scratch memory released before it returns. The
// caller has checked the count against sortBufferSize.
void buildParticleBatches(const ParticleSource& source, const Camera& camera, const BillboardAxes& axes,
                          ParticleBatchDrawer draw, void* user);
