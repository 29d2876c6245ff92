// The opening scene: the swarm under the sky dome.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawOpeningScene(float, int) { resetFrameState(&defaultClearColor); }
