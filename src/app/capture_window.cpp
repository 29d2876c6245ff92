// A capture run in the app: its start and end, holding the capture in its
// window, the overlay over its frames.
#include "app/capture_window.h"

#include <cstdint>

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
static GLuint heldPicture = 0;  // a copy of the last frame, while the window is watched
static int heldWidth = 0, heldHeight = 0;
static bool wasPaused = false;
static bool shownOverlay = false;          // as the window last showed it
static std::uint64_t lastShownUs = 0;

static constexpr std::uint64_t redrawUs = 100000;  // the held window is shown again ten times a second
static constexpr int pollMs = 10;                  // the keys are read that often while paused

// Copies the frame just read back, before the overlay goes over it.
static void holdFrame() {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const PixelSize frame = frameSizes.render;
    if (!heldPicture || heldWidth != frame.width || heldHeight != frame.height) {
        if (!heldPicture) glGenTextures(1, &heldPicture);
        heldWidth = frame.width;
        heldHeight = frame.height;
        glBindTexture(GL_TEXTURE_2D, heldPicture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, heldWidth, heldHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, heldPicture);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, heldWidth, heldHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
}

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
        if (captureWindowWatched) holdFrame();
        drawTimeOverlay();  // over the window, after the frame was read back
        shownOverlay = timeOverlayShown;
        presentFrame();
        return;
    }
    std::uint64_t now = platformTicksMicroseconds();
    if (captureWindowWatched && heldPicture &&
        (now - lastShownUs >= redrawUs || shownOverlay != timeOverlayShown)) {
        drawPictureIntoWindow(heldPicture, 0.0f, 0.0f, 1.0f, 1.0f, heldWidth, heldHeight, Viewport{0, 0, heldWidth, heldHeight});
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
