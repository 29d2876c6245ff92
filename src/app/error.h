#pragma once
// The one way the program reports a problem: a message box captioned "qiv".
// A fatal error then closes the show window, restores the display mode and
// exits with status 0, unless the environment variable FUCK_KOLV exists (any
// value), in which case it returns to the caller.

void fatalError(const char* text);
void fatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* text);
void warningf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when the developer override FUCK_KOLV exists in the environment.
bool errorOverrideSet();
