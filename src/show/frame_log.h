#pragma once
// A timing log of captured frames for the whole-show benchmark
// (scripts/bench-show). With QIV_FRAME_LOG=<file> in the environment every
// frame that a capture draws appends one line to that file:
//   frame  t  main-scene  background-scene  start  scenes  post  readback
// (the scene names without spaces; the start in microseconds of the
// process's clock, the three phases in microseconds). The GL is finished at
// each phase boundary, so the rasteriser's work is counted in the phase that
// gave it. Without the variable nothing is timed and nothing is written.

bool frameLogEnabled();

enum FramePhase : int { FRAME_PHASE_SCENES, FRAME_PHASE_POST, FRAME_PHASE_READBACK, FRAME_PHASE_COUNT };

// Call at the start of a logged frame, then once at the end of each phase in
// order, then writeFrameLogLine.
void beginFrameLog();
void endFramePhase(FramePhase phase);
void writeFrameLogLine(int frame, float t, const char* mainScene, const char* backgroundScene);
