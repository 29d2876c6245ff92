// The cube lattice: inside a 3 x 3 x 3 lattice of relief cubes, with rising sparks.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawCubeLatticeScene(float, int) { resetFrameState(&defaultClearColor); }
