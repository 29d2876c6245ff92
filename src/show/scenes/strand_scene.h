#pragma once
// The strand scene's side of the strand field: the sprite the strands are
// drawn with and their drawing. buildStrandField (scenes.h) is the start-up
// call of the content build: it loads the sprite, then grows the field.
#include "render/camera.h"
#include "render/particles.h"

extern SpriteSheet* strandSprite;  // one frame from data/l_a.jpg (colour and alpha)

// Threads the billboards into strandParticles and draws them as sprites for
// `camera`, which the scene has applied; the scene's fog applies.
void drawStrands(float t, const Camera& camera);
