#pragma once
// Process flags and the program's outermost control flow.
#include <atomic>

// ---- process-wide flags -------------------------------------------------
extern int captureMode;                // 1 when the first argument is exactly "dw"
extern std::atomic<int> quitRequests;  // the main loop runs while it is 0; every quit source adds 1
extern int loadingFinished;            // set after the content build; the loading bar then draws nothing

constexpr const char* soundtrackPath = "data/soundtrack.mp3";
constexpr float soundtrackTempo = 131.0f;

// The whole program: start-up, the main loop, shutdown. Returns the exit status.
int runQiv(int argc, char** argv);

// One idle turn of the main loop: draws a frame (the show director once it
// exists) without presenting it.
void drawFrame();
