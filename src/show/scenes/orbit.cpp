// The orbit scene: the camera circles a large relief-mapped object.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void objectSceneOrbit(float, int) { resetFrameState(&defaultClearColor); }
