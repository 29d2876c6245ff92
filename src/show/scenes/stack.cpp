// The stack scene: flattened copies stacked along the view, moving down.
#include "show/scenes/scenes.h"

#include "render/render_state.h"

void objectSceneStack(float, int) { resetFrameState(&defaultClearColor); }
