// Process-wide run state.
#include "core/run_state.h"

#include <cstdlib>

#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
int captureMode = 0;
std::atomic<int> quitRequests{0};
int loadingFinished = 0;
bool benchFloor = std::getenv("QIV_BENCH_FLOOR") != nullptr;
PlatformWindow* frameWindow = nullptr;
void (*creationStepHook)() = nullptr;

void presentFrame() {
    if (frameWindow) swapWindowBuffers(frameWindow);
}

void noteCreationStep() {
    if (creationStepHook) creationStepHook();
}
