// The through scene: the camera circles close to the centre, looking through it.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void objectSceneThrough(float, int) { resetFrameState(&defaultClearColor); }
