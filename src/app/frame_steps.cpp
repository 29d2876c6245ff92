// Frame steps: the history brought to the frame, the frame drawn and kept.
#include "app/frame_steps.h"

#include <algorithm>

#include "app/held_picture.h"
#include "app/live_frame.h"
#include "app/player_keys.h"
#include "app/time_overlay.h"
#include "capture/capture_run.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "music/music.h"
#include "platform/platform.h"
#include "show/director.h"

// ---- module state ---------------------------------------------------------
int steppedFrame = -1;
static int historyFrame = -1;  // the last frame run as a capture runs it; -1: the live run's history

void stepToFrame(int frame) {
    frame = std::clamp(frame, 0, lastSteppableFrame());
    if (historyFrame < 0 || historyFrame >= frame) {
        restartShowHistory();
        runFramesWithoutDrawing(0, frame);
    } else {
        runFramesWithoutDrawing(historyFrame + 1, frame);
    }
    prepareLiveFrame(true);
    FramePlan plan;
    runShowFrame(captureFrameInputs(frame), FRAME_DRAWN, &plan);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    holdWindowPicture(frameSizes.window.width, frameSizes.window.height);
    historyFrame = frame;
    steppedFrame = frame;
    frozenTime = clockOfCaptureFrame(frame);
}

void leaveFrameStep() { steppedFrame = -1; }

void noteLiveFrame() {
    historyFrame = -1;
    steppedFrame = -1;
}

void runFrameStepTurn() {
    int width = 0, height = 0;
    windowDrawableSize(frameWindow, &width, &height);
    if (width <= 0 || height <= 0) {  // no window to ask (a test's hidden one): the size last seen
        width = frameSizes.window.width;
        height = frameSizes.window.height;
    }
    if (!holdsPicture(width, height)) {
        leaveFrameStep();
        return;
    }
    showClock();  // holds the stream at the frozen moment, as a frozen frame does
    showHeldPicture();
    saveRequestedPicture();
    drawTimeOverlay(false);
    presentFrame();
}

void saveSteppedFrame() {
    showHeldPicture();
    screenshotRequested = true;
    saveRequestedPicture();
}
