// The slab scene: thirty thin relief slabs tumbling in fog.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawSlabScene(float, int) { resetFrameState(&defaultClearColor); }
