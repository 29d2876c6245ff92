// The spark rings: eight turning rings over the spark fountain.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawSparkRingsScene(float) { resetFrameState(&defaultClearColor); }
