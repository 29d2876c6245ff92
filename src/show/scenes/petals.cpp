// The petals scene: two rings of eight tilted copies in a dark red fog.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void objectScenePetals(float, int) { resetFrameState(&defaultClearColor); }
