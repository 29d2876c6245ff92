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
// Benchmark-only: set when QIV_BENCH_FLOOR is in the environment. The show
// then does the same draws with the cheapest shading (every catalogue
// program reads one texel, texture recipes bind one texture, the
// post-processing passes are bare quads): the floor that scripts/bench-show
// measures the real frames against. With QIV_BENCH_FLOOR=alternate a
// capture draws its frames in turn as they are and as the floor (odd frame
// numbers are the floor's), so one run measures both under the same load.
// QIV_BENCH_FLOOR=flat-relief alternates in the same way with another
// floor: everything is drawn as it is except the relief programs, which
// shade each pixel where it lies, without searching the height map (plain
// normal mapping).
extern bool benchFloor;       // the frame being drawn is the floor's
extern bool benchAlternate;   // QIV_BENCH_FLOOR=alternate or flat-relief
extern bool benchFlatRelief;  // QIV_BENCH_FLOOR=flat-relief
// The frame is drawn as the bare floor (not the flat-relief one).
inline bool benchBareFloor() { return benchFloor && !benchFlatRelief; }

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
