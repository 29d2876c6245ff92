// The strand scene: the strands growing under a sinking camera.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawStrandScene(float) { resetFrameState(&defaultClearColor); }
