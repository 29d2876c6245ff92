#pragma once
// The second glowing swarm that the block field draws into its own view.
#include "render/camera.h"

// Steps swarm B at overlay time t (writing history slot 0, which it reads
// back at once) and draws it additively, brightness from the bass and
// high-mid bands times `strength`. The caller has set up the modelview
// matrix (its view and any transform of the cloud); only camera.eye and
// camera.target are read. Neither applies a camera nor resets state; fog is
// left disabled.
void drawSwarmOverlay(float t, Camera camera, float strength);

// The same step in a frame that runs without drawing, and what the draw
// would leave behind (advanceParticles).
void advanceSwarmOverlay(float t, const Camera& camera);
// The size and colour scales of the overlay at time t.
void swarmOverlayScales(float t, float b0, float b2, float strength, float* sizeScale, float* colorScale);
