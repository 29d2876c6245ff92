#pragma once
// The one way the program reports a problem: a message box captioned "qiv".
// A fatal error also prints "qiv: <text>" on stderr, then closes the show
// window, restores the display mode and exits with status 1, so that
// scripts see the failure, unless the environment variable FUCK_KOLV exists
// (any value), in which case it returns to the caller. SIGINT, SIGTERM or SIGHUP
// while its box is up end the program with status 1. Without a display the
// box is left out.

// Run by a fatal error before the process ends: the window code sets it to
// close the show window and restore the display mode.
extern void (*fatalCleanupHook)();

void fatalError(const char* text);
void fatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* text);
void warningf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when the developer override FUCK_KOLV exists in the environment.
bool errorOverrideSet();
