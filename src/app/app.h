#pragma once
// Process flags and the program's outermost control flow.
#include "core/run_state.h"

constexpr const char* soundtrackPath = "data/soundtrack.mp3";
constexpr float soundtrackTempo = 131.0f;

// The whole program: start-up, the main loop, shutdown. Returns the exit status.
int runQiv(int argc, char** argv);
