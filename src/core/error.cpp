// The one error-reporting path: message box, then (for fatal errors) the
// show window is closed, the display restored and the process ends with 1.
#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
static char fatalBuffer[8000];
static char warningBuffer[8000];
void (*fatalCleanupHook)() = nullptr;

bool errorOverrideSet() { return std::getenv("FUCK_KOLV") != nullptr; }

void fatalError(const char* text) {
    showMessageBox(text, MESSAGE_BOX_ERROR);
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
