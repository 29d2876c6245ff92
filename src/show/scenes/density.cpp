// The density scan: the sampled point cloud shown one grey band at a time.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawDensityScene(float) { resetFrameState(&defaultClearColor); }
