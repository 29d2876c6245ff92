// The scenes' simulations back at the start of a run.
#include "show/scenes/block_field.h"
#include "show/scenes/scenes.h"
#include "show/scenes/spark_fountain.h"
#include "show/scenes/strand_field.h"
#include "show/scenes/swarm.h"

void restartSceneSimulations() {
    swarmA.initialized = false;
    swarmB.initialized = false;
    clearSwarmHistory();
    blockFieldHistoryCleared = false;
    sparkPool.created = false;
    straightenStrandChains();  // the roots stay as the build grew them; only the chains relax
}
