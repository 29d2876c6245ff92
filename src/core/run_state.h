#pragma once
// Process-wide run state shared by every layer: the process flags, the
// window that frames are presented to, and the hook that counts every
// texture, mesh and render target as it is created (the loading bar).
#include <atomic>

struct PlatformWindow;

// ---- process flags -------------------------------------------------------
extern int captureMode;                // 1 when the first argument is exactly "dw"
extern std::atomic<int> quitRequests;  // the main loop runs while it is 0; every quit source adds 1
extern int loadingFinished;            // set after the content build; the loading bar then draws nothing
// Stop signals received (SIGINT, SIGTERM, SIGHUP); each also adds 1 to
// quitRequests. A capture tells a stop asked from outside from the end of
// its range by this count.
extern std::atomic<int> stopSignals;
// Installed first thing at start-up: SIGINT, SIGTERM and SIGHUP (a closed
// terminal, a dropped ssh) become quit requests, whatever the program is
// doing, so every stop takes the same clean way out; SIGXFSZ (a file size
// limit) is ignored, so a write past the limit fails like a full disk.
void installStopSignals();

// ---- presenting ----------------------------------------------------------
// The window whose back buffer presentFrame swaps; set by the window code
// as windows open and close (null: presentFrame does nothing).
extern PlatformWindow* frameWindow;
void presentFrame();

// ---- creation steps ------------------------------------------------------
// Called once per texture, mesh and render target created. The show sets it
// to its loading-bar step before the first creation; null means no bar.
extern void (*creationStepHook)();
void noteCreationStep();
