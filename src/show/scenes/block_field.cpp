// The block field: two layers of relief-mapped blocks under a starry dome.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void drawBlockFieldScene(float, float) { resetFrameState(&defaultClearColor); }
