// The live show's rules and a capture's, side by side.
#include "app/run_rules.h"

#include "app/capture_window.h"
#include "app/live_frame.h"
#include "core/run_state.h"

// Fills one constant table per kind of run, and runRules() hands back a reference to one of them,
// testing captureMode on each call. Here ~0u sets every action bit, so a kind added to
// PlayerActionKind is let through without an edit.
const RunRules liveRunRules = {
    .begin = beginLiveRun,
    .turn = runLiveTurn,
    .finish = finishLiveRun,
    .streamEndEndsRun = true,
    .soundDeviceTold = true,
    .dialogAspectOfDesktop = true,
    .actions = ~0u,
    .pauseHolds = false,
    .seekBar = true,
    .overlayShowsPlayer = true,
    .saysWhereItStopped = false,
    .stoppedStatus = 0,
};

// Actions are opted in bit by bit, so a new kind stays out until added here.
const RunRules captureRunRules = {
    .begin = beginCaptureRun,
    .turn = runCaptureTurn,
    .finish = finishCaptureRun,
    .streamEndEndsRun = false,
    .soundDeviceTold = false,
    .dialogAspectOfDesktop = false,
    .actions = actionBit(PLAYER_QUIT) | actionBit(PLAYER_FREEZE) | actionBit(PLAYER_OVERLAY),
    .pauseHolds = true,
    .seekBar = false,
    .overlayShowsPlayer = false,
    .saysWhereItStopped = true,
    .stoppedStatus = 1,
};

const RunRules& runRules() { return captureMode ? captureRunRules : liveRunRules; }
