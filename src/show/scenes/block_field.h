#pragma once
// The block field's arithmetic apart from its drawing: the camera of each
// moment, the moving light, each block's brightness and swell, and the
// modelview steps that stand the blocks in their grid.
#include "render/camera.h"

constexpr int blockFieldLayers = 2;   // a = 0, 1
constexpr int blockFieldRows = 19;    // b = -9 .. 9
constexpr int blockFieldColumns = 9;  // c = -4 .. 4

// ---- module state (defined in block_field.cpp) ------------------------------
// Set by the scene's first frame in the run, which clears the swarm history.
extern bool blockFieldHistoryCleared;

// Camera A as applied at scene time u: the overview, blended into the
// flight from u = 0.25 and replaced by it from u = 1.25.
Camera blockFieldCamera(float u);

// The light's world position (w = 1) at scene time u.
void blockFieldLight(float u, float position[4]);

struct BlockLook {
    float brightness;  // "brimul"
    float swell;       // the cube is scaled by swell + 0.5
};
BlockLook blockLook(float u, float glow, int a, int b, int c);

// The order the blocks are drawn in, nearest the eye first: they are opaque
// and depth-tested, so the relief program then runs only for fragments that
// stay visible (the rasteriser tests depth before shading). A block's matrix
// is the same product in any order; only coplanar faces of touching swollen
// blocks, which fight over depth anyway, can show the other block.
struct BlockOrder {
    int layers[blockFieldLayers];
    int rows[blockFieldRows];
    int columns[blockFieldColumns];
};
BlockOrder blockDrawOrder(const Camera& camera);

// Multiply the modelview matrix by the step of layer a, of row b, and of
// block c with its swell (GL).
void placeBlockLayer(int a);
void placeBlockRow(int b);
void placeBlock(int c, float swell);

// Every block at scene time u in drawing order (blockDrawOrder from the
// camera), each drawn by `drawBlock` with its look under its own modelview
// matrix (the layer's, row's and block's steps on the current one, which is
// as before afterwards). GL.
using BlockDrawer = void (*)(const BlockLook& look, void* user);
void drawBlockGrid(float u, float glow, const Camera& camera, BlockDrawer drawBlock, void* user);
