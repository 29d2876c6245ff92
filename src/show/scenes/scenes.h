#pragma once
// The scenes the director schedules. Each draws the whole picture of the
// current render target: it begins by resetting the GL state and clearing
// the target, and leaves the target bound. Time arguments are the scene's
// own time as the director computes it; the int arguments are a material
// variant or which of two passes is drawn.

// Relief-mapped object scenes, variant v selects the material set.
void objectSceneOrbit(float x, int v);
void objectSceneThrough(float x, int v);
void objectSceneStack(float x, int v);
void objectSceneTunnel(float x, int v);
void objectSceneTurn(float x, int v);
void objectScenePetals(float x, int v);

// The opening swarm under the sky dome: pass 1 main picture, 0 background.
void drawOpeningScene(float t, int pass);
// The block field with the second swarm rising through it.
void drawBlockFieldScene(float u, float glow);
// The density point cloud swept band by band, with turning rings.
void drawDensityScene(float x);
// Tumbling relief slabs: pass 1 main picture, 0 the dim background copy.
void drawSlabScene(float t, int pass);
// Rings turning over the spark fountain.
void drawSparkRingsScene(float t);
// The cube lattice: pass 0 main picture, 1 the picture for the streaks.
void drawCubeLatticeScene(float t, int pass);
// The strands growing under a sinking camera.
void drawStrandScene(float t);

// ---- frames nobody sees --------------------------------------------------------
// The frames before a capture range run without GL. A scene's advance does
// what its drawing carries into later frames and nothing else: the steps of
// its simulations and its draws from the shared generator, in the order its
// drawing takes them, so the range is drawn exactly as in a whole run. The
// scenes not listed carry nothing from frame to frame.
void advanceOpeningScene(float t, int pass);
void advanceStrandScene(float t);
void advanceCubeLatticeScene(float t, int pass);
void advanceSparkRingsScene(float t);
void advanceBlockFieldScene(float u);

// Start-up parts of the scenes' simulations, called by the content build.
void clearSwarmHistory();
void buildStrandField();
// What the scenes' simulations carry from frame to frame put back as the
// content build leaves it (the swarms unborn, the history ring empty, the
// spark pool unfilled, the strands straight, the block field's clear to
// come), so that the next frames run as a capture's first frames do.
void restartSceneSimulations();
