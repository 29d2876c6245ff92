// The tunnel scene: copies one behind the other, flown through.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void objectSceneTunnel(float, int) { resetFrameState(&defaultClearColor); }
