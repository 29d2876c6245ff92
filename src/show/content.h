#pragma once
// Everything the show draws, created once by buildShowContent before the
// music starts and kept until the process ends: textures, meshes, sprite
// sheets, the density point list and the render targets of the director.
#include "gl/render_target.h"
#include "render/particles.h"
#include "resources/mesh.h"
#include "resources/texture.h"

// Colour, height and normal maps of one relief-mapped material.
struct MaterialTriple {
    Texture* color;
    Texture* height;
    Texture* normal;
};

// The asset catalogue, in build order. Fields marked "spare" are built
// (they count on the loading bar) but nothing draws them.
struct ShowContent {
    Texture* metal;                    // spare
    Texture* flare;                    // spare
    RenderTarget* spareTargets[2];     // spare, full size
    Mesh* spareCube;                   // spare
    SpriteSheet* sparkSheet;           // 8 x 8 sheet of sparks and puffs
    Mesh* embeddedMeshes[7];           // mesh n of the compiled-in set is embeddedMeshes[n - 1]
    Texture* occlusionMap;             // first texture of skn_COLOR: unit 3 of the relief scenes
    Texture* specularMap;              // first texture of skn_NRM: unit 4 of the relief scenes
    MaterialTriple skn, gigi, map1, v3, v5, v2, v1;
    Mesh* spareCube2;                  // spare
    MaterialTriple psyke;              // the block field
    Mesh* blockCube;
    MaterialTriple manda;              // the cube lattice
    Texture* mandaMult;
    Mesh* latticeCube;
    Mesh* slabMesh;                    // a box of 0.8 x 1.8 x 0.2
    Texture* sky;                      // taivas1: floor base
    Texture* envi;                     // floor reflection
    Texture* ground;                   // spare
    Texture* sunset;                   // sky dome
    Texture* stars;                    // star domes
    Texture* flower;                   // kukka1d: rings
    Texture* flowerNormal;             // kukka1n: spare
    Texture* credits;
    Texture* grad;                     // gradient pulses
    Texture* stripV1;                  // overlay copies of v1, v2 and v3
    Texture* stripV2;
    Texture* stripV3;
    Texture* v4;                       // lattice overlay and the first flare
    Texture* flare2;                   // swarm points
    Texture* noise;                    // film grain
    Mesh* sphere;                      // 24 x 24, with tangents
    Mesh* openingCube;
    Mesh* floorGrid;                   // the unit square in y = 0
};
extern ShowContent content;

// One sample of the density slices: position in the unit cube (x, y from
// the picture, z from the slice number), colour and grey level.
struct DensityPoint {
    float x, y, z;
    float r, g, b;
    float grey;
    DensityPoint* next;  // the node created before this one, or null
};
extern DensityPoint* densityPointList;  // newest node first
int densityPointCount();

// Creates every asset above in the fixed build order, taking one loading-bar
// step per texture, mesh, render target and picture slice, and resets the
// director's persistent values. A missing or corrupt file is fatal.
void buildShowContent();

// Time spent in the build's parts, for the start-up benchmark.
struct ContentBuildTimes {
    double textures;  // JPEG decoding, texture uploads and mipmaps
    double slices;    // density slices
    double meshes;
    double targets;
    double programs;
    double other;     // noise, strand field, loading bar steps not counted above
    double total;
};
extern ContentBuildTimes contentBuildTimes;
