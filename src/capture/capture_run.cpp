// The capture run: the frame counter, the frames before the range, the
// sinks, the progress and the end of the range around the director's frame.
#include "capture/capture_run.h"

#include <algorithm>
#include <cmath>

#include "capture/capture.h"
#include "capture/capture_report.h"
#include "capture/frame_log.h"
#include "core/run_state.h"
#include "music/band_energies.h"
#include "music/music.h"
#include "show/bench_floor.h"
#include "show/director.h"

// ---- module state ---------------------------------------------------------
static bool frameTimed = false;  // the frame being run is written to the frame log

int lastShowFrame(double streamMs, float tempo) {
    int streamEnd = static_cast<int>(std::ceil(streamMs / captureFrameMs));
    return std::min(streamEnd, captureFrameAt(38.0f, tempo));
}

int lastCaptureFrame() { return std::min(captureSession.endFrame - 1, lastShowFrame(streamLengthMilliseconds(), bpm)); }

// Every input comes from the frame number, so a capture gives the same
// frames however fast they are drawn.
static FrameInputs frameInputsOf(int frame, double* ms) {
    *ms = std::trunc(frame * captureFrameMs);
    seekMilliseconds(static_cast<int>(*ms));  // the sound follows the picture
    analyseSpectrumAt(*ms);
    return frameInputsAt(captureFrameTime(frame, bpm), static_cast<float>(*ms / 60000.0 * bpm * 0.0625));
}

FrameInputs captureFrameInputs(int frame) {
    double ms = 0.0;
    return frameInputsOf(frame, &ms);
}

void runFramesWithoutDrawing(int first, int end) {
    for (int n = first; n < end; ++n) {
        FramePlan plan;
        runShowFrame(captureFrameInputs(n), FRAME_RUN_ONLY, &plan);
    }
}

int lastSteppableFrame() {
    int beforeQuit = captureFrameAt(38.0f, bpm) - 1;  // the frame at 38 ends the show
    return std::max(0, std::min(beforeQuit, lastShowFrame(streamLengthMilliseconds(), bpm)));
}

static void timeFramePhase(FramePhase phase) {
    if (frameTimed) endFramePhase(phase);
}

void runCaptureFrame() {
    const int frame = captureSession.frameCounter++;
    double ms = 0.0;
    const FrameInputs in = frameInputsOf(frame, &ms);
    const bool inRange = frame >= captureSession.firstFrame;
    const bool floorFrame = beginBenchFloorFrame(frame, inRange);
    frameTimed = inRange && frameLogEnabled();
    if (frameTimed) beginFrameLog();
    framePhaseHook = timeFramePhase;

    FramePlan plan;
    runShowFrame(in, inRange ? FRAME_DRAWN : FRAME_RUN_ONLY, &plan);

    const int last = lastCaptureFrame();
    if (inRange) {
        captureSession.fileCounter = frame;  // file n is frame n, whatever range is captured
        captureFrame();
    }
    if (frameTimed) {
        endFramePhase(FRAME_PHASE_READBACK);
        writeFrameLogLine(frame, in.t, sceneName(plan.main.scene), sceneName(plan.background.scene), floorFrame);
    }
    reportCaptureProgress(frame, in.t, last);
    if (frame >= last || ms >= streamLengthMilliseconds()) {
        finishCaptureProgress();
        captureSession.rangeEnded = true;
        quitRequests += 1;
    }
}
