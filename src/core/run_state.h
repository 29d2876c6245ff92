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
// Benchmark-only, chosen at start-up by a capture's --bench-floor KIND
// (scripts/bench-show). The floor does the same draws with the cheapest
// shading (every catalogue program reads one texel, texture recipes bind one
// texture, the post-processing passes are bare quads): what the benchmark
// measures the real frames against. BENCH_FLOOR_ALTERNATE draws the frames
// in turn as they are and as the floor (odd frame numbers are the floor's),
// so one run measures both under the same load. BENCH_FLOOR_FLAT_RELIEF
// alternates in the same way with another floor: everything is drawn as it
// is except the relief programs, which shade each pixel where it lies,
// without searching the height map (plain normal mapping).
enum BenchFloorKind : int {
    BENCH_FLOOR_NONE,         // the show as it is
    BENCH_FLOOR_ALL,          // every frame is the floor's ("all")
    BENCH_FLOOR_ALTERNATE,    // odd frames are the floor's ("alternate")
    BENCH_FLOOR_FLAT_RELIEF,  // odd frames are the flat-relief floor's ("flat-relief")
};
extern BenchFloorKind benchFloorKind;
extern bool benchFloor;       // the frame being drawn is the floor's
extern bool benchAlternate;   // the floor takes every other frame (alternate or flat-relief)
extern bool benchFlatRelief;  // the floor is the flat-relief one
// Before the content build: the floor of this run.
void setBenchFloor(BenchFloorKind kind);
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
