// The bootstrap window, the show window and the display mode.
#include "app/window.h"

#include <cstdio>
#include <cstdlib>

#include "app/settings_dialog.h"
#include "app/time_overlay.h"
#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/extensions.h"
#include "gl/gl_api.h"
#include "gl/gl_errors.h"
#include "resources/texture.h"

// ---- module state ---------------------------------------------------------
int destroyingBootstrapWindow = 0;
static PlatformWindow* bootstrapWindow = nullptr;
static PlatformWindow* showWindow = nullptr;
static char showWindowFailure[256] = "";  // why openShowWindow last returned 0
static int windowedWidth = 0, windowedHeight = 0;  // the size the show window opened at

// A failure of the show window other than the pixel-format choice; the
// second line gives the reason.
void loadWindowEntryPoints() {
    checkWindowExtensions();
    const char* title = antiAlias ? "qiv " : "qiv";
    if (!openShowWindow(fullscreen, 16, title, 0, 0, antiAlias))
        fatalErrorf("%s\n%s", antiAlias ? "Multisample init failed!" : "window init failed", showWindowFailure);
    fetchWindowEntryPoints();
    if (glErrorReportWanted && !startGlErrorReport())
        std::fprintf(stderr, "qiv: the GL has no debug output (GL_KHR_debug, GL_ARB_debug_output): its errors "
                             "are not reported\n");
}

void runStartup() {
    fatalCleanupHook = closeShowWindow;
    if (runSettingsDialog() != 1) std::exit(0);
    if (!openBootstrapWindow(fullscreen, 16, "qiv", 0, 0)) fatalError("Error occured while creating a window!");
    loadWindowEntryPoints();
    loadFramebufferEntryPoints();
    requireAlphaChannel();
    whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, RF_NO_MIPMAP);
}

// The bootstrap window only provides a first GL context for the extension
// checks. It stays hidden and windowed: the display is switched once, by the
// show window, when full screen.
PlatformWindow* openBootstrapWindow(int, int depthBits, const char* title, int, int) {
    DisplayMode mode;
    if (!getDisplayMode(displayModeIndex, &mode)) return nullptr;
    screenWidth = mode.width;
    screenHeight = mode.height;
    showPlatformCursor(!fullscreen);
    GlRequest request = {mode.bitsPerPixel >= 24 ? 24 : mode.bitsPerPixel, 0, depthBits, 0, 0};
    bootstrapWindow = openGlWindow(title, mode.width, mode.height, false, false, mode, request);
    if (!bootstrapWindow) warning("RegisterClass failed");
    frameWindow = bootstrapWindow;
    return bootstrapWindow;
}

int openShowWindow(int fullscreenFlag, int depthBits, const char* title, int, int, int multisample) {
    if (bootstrapWindow) {
        destroyingBootstrapWindow = 1;
        closeGlWindow(bootstrapWindow);
        bootstrapWindow = nullptr;
        frameWindow = nullptr;
        destroyingBootstrapWindow = 0;
    }
    DisplayMode mode;
    if (!getDisplayMode(displayModeIndex, &mode)) {
        std::snprintf(showWindowFailure, sizeof showWindowFailure, "display mode %d is not listed",
                      displayModeIndex);
        return 0;
    }
    GlRequest request = {24, 8, depthBits, 0, multisample ? antiAliasSamples : 0, glErrorReportWanted};
    showWindow = openGlWindow(title, screenWidth, screenHeight, fullscreenFlag != 0, true, mode, request);
    frameWindow = showWindow;
    if (showWindow) {
        frameSizes.window = PixelSize{screenWidth, screenHeight};
        return 1;
    }
    std::snprintf(showWindowFailure, sizeof showWindowFailure, "%s", platformVideoError());
    // No pixel format has what was asked for: the refusal of the format choice.
    if (lastWindowFailure() == WINDOW_FAILED_PIXEL_FORMAT) {
        if (multisample)
            fatalErrorf("Did not find any suitable pixelformats with multisampling, try without FSAA\n%s",
                        showWindowFailure);
        else
            fatalErrorf("Did not find any suitable pixelformats without multisampling, try with FSAA\n%s",
                        showWindowFailure);
    }
    return 0;
}

void closeShowWindow() {
    frameWindow = nullptr;
    int restore = 0;
    if (showWindow) {
        if (fullscreen) restore = restoreDisplayMode(showWindow);
        closeGlWindow(showWindow);
        showWindow = nullptr;
    }
    if (bootstrapWindow) {
        closeGlWindow(bootstrapWindow);
        bootstrapWindow = nullptr;
    }
    showPlatformCursor(true);
    if (restore != 0) warningf("Error restoring display mode: %s", "DISP_CHANGE_FAILED");
}

// The surface the picture now fills, which the monitor aspect describes and
// the picture's pixel shape is worked out from (see pictureViewport). Until
// an aspect is chosen (by hand or --aspect) it is the line nearest to that
// surface, as the dialog picks it at the start.
static void fillSurface(int width, int height) {
    aspectReferenceWidth = width;
    aspectReferenceHeight = height;
    if (!settingsDialog.aspectChosen) setMonitorAspect(nearestAspectIndex(width, height));
}

void beginLiveWindow() {
    windowedWidth = screenWidth;
    windowedHeight = screenHeight;
    // The dialog chose the aspect for this surface already (for the desktop
    // when full screen, whose mode fills the monitor).
    aspectReferenceWidth = screenWidth;
    aspectReferenceHeight = screenHeight;
    setWindowResizable(showWindow, true);
}

void toggleShowFullscreen() {
    if (!showWindow) return;
    bool toFullscreen = !windowIsFullscreen(showWindow);
    if (!setWindowDesktopFullscreen(showWindow, toFullscreen)) {
        std::fprintf(stderr, "qiv: %s\n", platformVideoError());
        return;
    }
    int width = windowedWidth, height = windowedHeight;
    if (toFullscreen && !getDesktopSize(&width, &height)) width = windowedWidth, height = windowedHeight;
    fillSurface(width, height);
    showPlatformCursor(!toFullscreen || timeOverlayShown);
}

void requireAlphaChannel() {
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (alphaBits == 0) fatalError("Failed to initialize 32bpp mode (framebuffer alpha channel is required)");
}
