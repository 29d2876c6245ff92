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
// events: SIGINT or SIGTERM then end the program at once, failed, so that a
// script or a service manager is not kept waiting for a click.
static void endOnSignal(int) { _exit(1); }

void fatalError(const char* text) {
    // Also on stderr, for scripts and logs (the box may be seen by no one).
    std::fprintf(stderr, "qiv: %s\n", text);
    std::fflush(stderr);
    struct sigaction endNow = {}, previousInt, previousTerm;
    endNow.sa_handler = endOnSignal;
    sigemptyset(&endNow.sa_mask);
    sigaction(SIGINT, &endNow, &previousInt);
    sigaction(SIGTERM, &endNow, &previousTerm);
    showMessageBoxWindow(text, MESSAGE_BOX_ERROR);
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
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
