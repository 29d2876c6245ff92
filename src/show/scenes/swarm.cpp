// The particle swarm simulation and its history ring.
#include "show/scenes/scenes.h"

void clearSwarmHistory() {}
