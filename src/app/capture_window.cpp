// A capture run in the app: its start and end, holding the capture in its
// window, the overlay over its frames.
#include "app/capture_window.h"

#include <cstdint>

#include "app/held_picture.h"
#include "app/live_frame.h"
#include "app/time_overlay.h"
#include "capture/capture.h"
#include "capture/capture_report.h"
#include "capture/capture_run.h"
#include "capture/storyboard.h"
#include "capture/video.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "platform/audio.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
bool capturePaused = false;
bool captureWindowWatched = false;
static bool wasPaused = false;
static bool shownOverlay = false;          // as the window last showed it
static std::uint64_t lastShownUs = 0;

static constexpr std::uint64_t redrawUs = 100000;  // the held window is shown again ten times a second
static constexpr int pollMs = 10;                  // the keys are read that often while paused

// The sound stands still with the picture.
static void followPause() {
    if (capturePaused == wasPaused) return;
    wasPaused = capturePaused;
    setAudioPaused(capturePaused);
    lastShownUs = 0;
}

void runCaptureTurn() {
    followPause();
    if (!capturePaused) {
        runCaptureFrame();
        const PixelSize frame = frameSizes.render;
        if (captureWindowWatched) holdWindowPicture(frame.width, frame.height);  // shown again while paused
        drawTimeOverlay();  // over the window, after the frame was read back
        shownOverlay = timeOverlayShown;
        presentFrame();
        return;
    }
    std::uint64_t now = platformTicksMicroseconds();
    if (captureWindowWatched && holdsPicture(frameSizes.render.width, frameSizes.render.height) &&
        (now - lastShownUs >= redrawUs || shownOverlay != timeOverlayShown)) {
        showHeldPicture();
        drawTimeOverlay(false);
        shownOverlay = timeOverlayShown;
        presentFrame();
        lastShownUs = now;
    }
    sleepMilliseconds(pollMs);
}

void beginCaptureRun() {
    if (storyboardPath) beginStoryboard();
    captureWindowWatched = platformShowsWindows();
}

int finishCaptureRun() {
    const bool interrupted = !captureSession.rangeEnded && !(videoPath && captureSession.failed);
    finishCapture();
    if (interrupted) reportCaptureInterrupted();
    return captureSession.failed || interrupted ? 1 : 0;
}
