// The one error-reporting path: message box, then (for fatal errors) the
// show window is closed, the display restored and the process ends with 1.
// A fatal error's text also goes to stderr.
#include "core/error.h"

#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
static char fatalBuffer[8000];
static char warningBuffer[8000];
void (*fatalCleanupHook)() = nullptr;

bool errorOverrideSet() { return std::getenv("FUCK_KOLV") != nullptr; }

// While the box waits for OK its own loop runs, which never looks at our
// events: SIGINT, SIGTERM or SIGHUP then end the program at once, failed, so that a
// script or a service manager is not kept waiting for a click.
static void endOnSignal(int) { _exit(1); }

void fatalError(const char* text) {
    // Also on stderr, for scripts and logs (the box may be seen by no one).
    std::fprintf(stderr, "qiv: %s\n", text);
    std::fflush(stderr);
    static constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction endNow = {}, previous[3];
    endNow.sa_handler = endOnSignal;
    sigemptyset(&endNow.sa_mask);
    for (int k = 0; k < 3; ++k) sigaction(endingSignals[k], &endNow, &previous[k]);
    showMessageBoxWindow(text, MESSAGE_BOX_ERROR);
    for (int k = 0; k < 3; ++k) sigaction(endingSignals[k], &previous[k], nullptr);
    if (errorOverrideSet()) return;
    if (fatalCleanupHook) fatalCleanupHook();
    std::exit(1);
}

void fatalErrorf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(fatalBuffer, sizeof fatalBuffer, format, args);
    va_end(args);
    fatalError(fatalBuffer);
}

void warning(const char* text) { showMessageBox(text, MESSAGE_BOX_WARNING); }

void warningf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(warningBuffer, sizeof warningBuffer, format, args);
    va_end(args);
    warning(warningBuffer);
}
