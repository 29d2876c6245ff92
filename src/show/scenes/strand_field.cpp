// The strand field: roots grown at start-up, chains relaxed every frame.
#include "show/scenes/scenes.h"

void buildStrandField() {}
