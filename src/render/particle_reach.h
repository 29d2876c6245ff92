#pragma once
// How far a particle's quad can change a pixel. Additive particles: an
// additive particle changes an 8-bit pixel only where texel x colour comes
// to half a level or more, so a dim one is drawn on a smaller quad around
// its centre that still covers every such pixel; its texture coordinates shrink with it, so each covered
// pixel samples what it sampled on the whole quad. Only red, green and blue
// count: frames are read back without alpha, and no draw blends by the
// alpha of what it draws over.
#include "resources/texture.h"

constexpr int particleReachLevels = 16;
// Per mip level of a square texture and per texel value v (the largest of
// red, green and blue, 0-255): the half-size of the quad (1 = the whole quad)
// that holds every texel of value v or more with the bilinear footprint of
// one texel around it.
struct ParticleReach {
    int levels;  // levels measured from 0 up; 0: no table, whole quads
    float halfSize[particleReachLevels][256];
};
// Measures one level of `side` x `side` RGBA bytes (levels go in order from 0).
void measureParticleReach(ParticleReach& reach, int level, int side, const unsigned char* rgba);

// Where the quads land, for the mip levels a particle reads: the texture's
// texels per pixel are lodScale * depth / size.
struct ParticleView {
    const ParticleReach* reach;  // null: whole quads
    float depthRow[4];           // depth in front of the eye = depthRow . (p, 1)
    float lodScale;
};
// The share of its quad's half-size a particle needs: 0 when it adds nothing
// anywhere, 1 for the whole quad (always without a reach table, and for
// particles at or behind the eye, whose quads the GL clips as before).
float particleQuadFraction(const ParticleView& view, const float position[3], float size, const float rgb[3]);

// The view for additive particles of `texture` (bound on unit 0, modulated by
// the vertex colour) under the current matrices, viewport and GL state
// (drawParticles with PF_FIT_REACH). Whole quads wherever a fitted one could
// draw another picture: unless the blending adds, fog and texture generation
// are off, the texture is sampled through its mip levels (a texture bound
// without them reads level 0 wherever the table would consult coarser
// levels), nothing writes depth (a whole quad's black border would hide what
// is drawn after it), the projection is a perspective one and the texture
// is square and unscaled.
ParticleView additiveParticleView(const Texture* texture);

// Sprites under the alpha test (alpha greater than 0): a fragment whose
// cross-faded texel alpha is 0 is discarded, so a sprite is drawn on the
// quad that holds every texel of alpha above 0 of both frames it fades
// between, with the bilinear footprint of one texel around it; its texture
// coordinates shrink with it about the frame's centre. Per frame of the
// sheet (row by row) and per level: that half-size (1 = the whole quad); at
// a frame's edge the footprint reads the texels beyond it, which count too.
constexpr int spriteReachFrames = 64;
struct SpriteReach {
    int columns, rows;  // the sheet's frames; columns * rows <= spriteReachFrames
    int levels;         // levels measured from 0 up; 0: no table, whole quads
    float halfSize[spriteReachFrames][particleReachLevels];
};
// Measures one level, `width` x `height` RGBA bytes, of a sheet of columns x
// rows frames (levels go in order from 0; a level whose frames are under two
// texels wide reaches the whole quad).
void measureSpriteReach(SpriteReach& reach, int level, int width, int height, const unsigned char* rgba);

struct SpriteView {
    const SpriteReach* reach;  // null: whole quads
    float depthRow[4];
    float lodScale;  // a frame's texels per pixel are lodScale * depth / size
};
// The share of its quad's half-size a sprite fading from frame `frame` into
// `next` (indices row * columns + column) needs: 1 without a table, for
// sprites at or behind the eye and for frames outside the table.
float spriteQuadFraction(const SpriteView& view, const float position[3], float size, int frame, int next);

// The view for sprites of the sheet `texture` (bound on units 0 and 1, as
// bindSpriteTextures binds it) under the current matrices, viewport and GL
// state (drawSpriteParticles with PF_FIT_REACH). Whole quads unless the
// alpha test discards alpha 0 (GL_GREATER with a reference of 0 or more),
// texture generation is off, the sheet is sampled through its mip levels,
// the projection is a perspective one and the frames are square.
SpriteView alphaSpriteView(const Texture* texture, int columns, int rows);
