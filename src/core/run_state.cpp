// Process-wide run state.
#include "core/run_state.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
int captureMode = 0;
std::atomic<int> quitRequests{0};
int loadingFinished = 0;
static const char* const benchFloorSetting = std::getenv("QIV_BENCH_FLOOR");
bool benchFlatRelief = benchFloorSetting && std::strcmp(benchFloorSetting, "flat-relief") == 0;
bool benchAlternate = benchFloorSetting && (std::strcmp(benchFloorSetting, "alternate") == 0 || benchFlatRelief);
bool benchFloor = benchFloorSetting && !benchAlternate;
PlatformWindow* frameWindow = nullptr;
void (*creationStepHook)() = nullptr;

void presentFrame() {
    if (frameWindow) swapWindowBuffers(frameWindow);
}

void noteCreationStep() {
    if (creationStepHook) creationStepHook();
}
