// Process-wide run state.
#include "core/run_state.h"

#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
int captureMode = 0;
std::atomic<int> quitRequests{0};
int loadingFinished = 0;
BenchFloorKind benchFloorKind = BENCH_FLOOR_NONE;
bool benchFloor = false;
bool benchAlternate = false;
bool benchFlatRelief = false;
PlatformWindow* frameWindow = nullptr;
void (*creationStepHook)() = nullptr;

void setBenchFloor(BenchFloorKind kind) {
    benchFloorKind = kind;
    benchFlatRelief = kind == BENCH_FLOOR_FLAT_RELIEF;
    // Uses the flag assigned just above, so these two lines must stay in order:
    // BENCH_FLOOR_FLAT_RELIEF sets both flags, BENCH_FLOOR_ALTERNATE only this one.
    benchAlternate = kind == BENCH_FLOOR_ALTERNATE || benchFlatRelief;
    // True at once for BENCH_FLOOR_ALL alone; both alternating kinds leave it false here, which
    // matches even frames being drawn as they are.
    benchFloor = kind == BENCH_FLOOR_ALL;
}

void presentFrame() {
    if (frameWindow) swapWindowBuffers(frameWindow);
}

void noteCreationStep() {
    if (creationStepHook) creationStepHook();
}
