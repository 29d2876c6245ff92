#pragma once
// A timing log of captured frames for the whole-show benchmark
// (scripts/bench-show). With --frame-log FILE every frame that a capture
// draws appends one line to that file:
//   frame t main background floor start scenes post readback cpu-scenes cpu-post cpu-readback
// main and background are the scene names (spaces as underscores), floor is
// 1 for a frame drawn as the benchmark floor (--bench-floor) and 0
// otherwise, start is when the frame began in microseconds of the process's
// clock, then come the three phases in microseconds of wall time and of
// process CPU time (the rasteriser's threads included). The GL is finished
// at each phase boundary, so the rasteriser's work is counted in the phase
// that gave it. Without the option nothing is timed and nothing written.
#include "show/director.h"  // FramePhase

// Opens `path` for appending, before the first frame: 0, or the errno of
// the failure (then there is no log).
int openFrameLog(const char* path);
bool frameLogEnabled();

// Call at the start of a logged frame, then once at the end of each phase in
// order, then writeFrameLogLine.
void beginFrameLog();
void endFramePhase(FramePhase phase);
void writeFrameLogLine(int frame, float t, const char* mainScene, const char* backgroundScene, bool floor);
