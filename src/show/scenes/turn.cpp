// The turn scene: one object turning in front of a fixed eye.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void objectSceneTurn(float, int) { resetFrameState(&defaultClearColor); }
