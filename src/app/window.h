#pragma once
// The bootstrap window and the show window with their GL contexts, and the
// display mode they switch to in full screen.
#include "platform/platform.h"

extern int destroyingBootstrapWindow;

// Shows the settings dialog (unless the command line preset it), opens the
// windows and loads the GL entry points. Returns with the show window's GL
// context current, or ends the process.
void runStartup();

PlatformWindow* openBootstrapWindow(int fullscreenFlag, int depthBits, const char* title, int x, int y);
int openShowWindow(int fullscreenFlag, int depthBits, const char* title, int x, int y, int multisample);
void closeShowWindow();
void requireAlphaChannel();

// Checks the window group of extensions on the bootstrap context, opens the
// show window ("Multisample init failed!" or "window init failed") and
// fetches the window group's entry points on its context.
void loadWindowEntryPoints();

// ---- the live window ------------------------------------------------------
// After the content build of a live show: the window may be resized, and
// the picture keeps the pixel shape it has at the opened size.
void beginLiveWindow();
// f, F11, Alt+Enter: full screen at the desktop's size (no change of display
// mode), or back to a window of the size it had. The picture's pixel shape
// is then worked out for the desktop, or for that window, and without a
// chosen aspect the line is the one nearest to it.
void toggleShowFullscreen();
