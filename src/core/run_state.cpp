// Process-wide run state.
#include "core/run_state.h"

#include <signal.h>

#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
int captureMode = 0;
std::atomic<int> quitRequests{0};
int loadingFinished = 0;
std::atomic<int> stopSignals{0};
PlatformWindow* frameWindow = nullptr;
void (*creationStepHook)() = nullptr;

void presentFrame() {
    if (frameWindow) swapWindowBuffers(frameWindow);
}

void noteCreationStep() {
    if (creationStepHook) creationStepHook();
}

static_assert(std::atomic<int>::is_always_lock_free, "the stop signals' handler may only touch lock-free atomics");

static void requestStop(int) {
    // Counted before quitRequests, so a main loop that sees the quit request from a signal also
    // finds that signal in stopSignals.
    stopSignals += 1;
    quitRequests += 1;
}

void installStopSignals() {
    struct sigaction stop = {};
    stop.sa_handler = requestStop;
    // With nothing extra blocked, a SIGTERM can interrupt the handler during a SIGINT; both
    // counters are atomic, so neither count is lost.
    sigemptyset(&stop.sa_mask);
    // No SA_RESTART: a blocking call of the main thread returns with EINTR.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &stop, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}
