// The live frame: its size, the scale-up into the window, the auto scale,
// F12's picture and the shader watch.
#include "app/live_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "app/frame_steps.h"
#include "app/soak_log.h"
#include "app/time_overlay.h"
#include "app/window.h"
#include "capture/capture.h"
#include "capture/screenshot.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "gl/shader_watch.h"
#include "music/music.h"
#include "platform/platform.h"
#include "show/director.h"
#include "show/postprocess.h"

// ---- module state ---------------------------------------------------------
float renderScale = 1.0f;
bool renderScaleAuto = false;
bool screenshotRequested = false;
bool watchShaders = false;
static ScaleController controller = newScaleController();
// Null means the frame is drawn straight into the window. The target belongs to this file, and
// remakeFrame deletes the old one before making another.
static RenderTarget* frameTarget = nullptr;  // the off-screen frame, when its size is not the window's
static bool frameChanged = false;            // this frame remade the targets: its time does not count
// Zero until the first frame has ended, so that frame has no interval to measure.
static std::uint64_t lastFrameUs = 0;
static std::FILE* scaleLog = nullptr;
static double logTime = 0.0;                 // wall seconds and frames of the log's current second
static int logFrames = 0;

bool isSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    // The names are matched anywhere in the string and with case, since drivers add versions and
    // other details around them.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// Each side is rounded on its own: 1366 x 768 at 0.75 gives 1024.5 and 576, so 1025 x 576. The
// floor of 2 keeps a tiny window or scale from asking for an empty target.
void liveFrameSize(int width, int height, float scale, int* frameWidth, int* frameHeight) {
    *frameWidth = std::max(2, static_cast<int>(std::lround(width * static_cast<double>(scale))));
    *frameHeight = std::max(2, static_cast<int>(std::lround(height * static_cast<double>(scale))));
}

void startLiveFrames(float commandLineScale, const char* scaleLogPath) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderScaleAuto = commandLineScale == 0.0f || (commandLineScale < 0.0f && isSoftwareRenderer(renderer));
    controller = newScaleController(autoScaleFirstStep);
    renderScale = commandLineScale > 0.0f ? commandLineScale
                  : renderScaleAuto       ? renderScaleSteps[autoScaleFirstStep]
                                          : 1.0f;
    if (scaleLogPath) {
        scaleLog = std::fopen(scaleLogPath, "w");
        if (!scaleLog) std::fprintf(stderr, "qiv: cannot write the scale log %s\n", scaleLogPath);
    }
    if (watchShaders) startShaderWatch();
}

// Remakes the frame at frameWidth x frameHeight (the render size) for the
// window's drawable.
static void remakeFrame(int frameWidth, int frameHeight) {
    resizePostProcessTargets(frameWidth, frameHeight);
    deleteRenderTarget(frameTarget);
    frameTarget = nullptr;
    if (frameWidth == frameSizes.window.width && frameHeight == frameSizes.window.height) {
        setWindowTarget(0, frameWidth, frameHeight);
    } else {
        frameTarget = createRenderTarget(frameWidth, frameHeight, RF_NO_MIPMAP);
        setWindowTarget(frameTarget->framebuffer, frameWidth, frameHeight);
    }
    frameChanged = true;
}

void prepareLiveFrame(bool fullSize) {
    int width = 0, height = 0;
    windowDrawableSize(frameWindow, &width, &height);
    if (width > 0 && height > 0) frameSizes.window = PixelSize{width, height};
    const PixelSize window = frameSizes.window;
    int frameWidth = 0, frameHeight = 0;
    liveFrameSize(window.width, window.height, fullSize ? 1.0f : renderScale, &frameWidth, &frameHeight);
    bool offscreen = frameTarget != nullptr;
    bool wantOffscreen = frameWidth != window.width || frameHeight != window.height;
    if (frameWidth != frameSizes.render.width || frameHeight != frameSizes.render.height || offscreen != wantOffscreen)
        remakeFrame(frameWidth, frameHeight);
    // The scale-up and the overlay left the window bound.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, currentRenderTarget()->framebuffer);
}

void drawPictureIntoWindow(unsigned texture, float s0, float t0, float s1, float t1, int width, int height,
                           Viewport to) {
    // The window first: the pushed colour-buffer state holds the draw buffer
    // of the framebuffer bound, and the frame's (its colour attachment)
    // popped onto the window's is an error on every frame.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(to.x, to.y, to.width, to.height);
    GLhandleARB program = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    glUseProgramObjectARB(0);
    for (GLenum matrix : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(matrix);
        glPushMatrix();
        glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(s1, t0);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(s1, t1);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(s0, t1);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    // Render-target textures rest at nearest filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (GLenum matrix : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(matrix);
        glPopMatrix();
    }
    glUseProgramObjectARB(program);
    glPopAttrib();
}

// The frame's picture area drawn bilinearly into the window's.
static void scaleFrameUp() {
    const PixelSize frame = frameSizes.render, window = frameSizes.window;
    Viewport from = framePicture();
    Viewport to = pictureViewport(window.width, window.height);
    float s0 = static_cast<float>(from.x) / frame.width, s1 = static_cast<float>(from.x + from.width) / frame.width;
    float t0 = static_cast<float>(from.y) / frame.height, t1 = static_cast<float>(from.y + from.height) / frame.height;
    drawPictureIntoWindow(frameTarget->colorTexture, s0, t0, s1, t1, window.width, window.height, to);
}

void finishLiveFrame() {
    if (frameTarget) scaleFrameUp();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    saveRequestedPicture();
}

void saveRequestedPicture() {
    if (!screenshotRequested) return;
    screenshotRequested = false;
    char message[160];
    const PixelSize window = frameSizes.window;
    bool saved = saveScreenshot(previousPatternTime, captureFrameNear(previousPatternTime, bpm), window.width,
                                window.height, message, sizeof message);
    std::fprintf(stderr, "qiv: %s\n", message);
    showOverlayNotice(message, !saved);
}

// Adds up counted frames until they fill a second, then divides by the real time: 31 frames in
// 1.02 s are logged as 30.39 fps.
static void logSecond(double seconds) {
    if (!scaleLog) return;
    logTime += seconds;
    logFrames += 1;
    if (logTime < 1.0) return;
    std::fprintf(scaleLog, "t %.3f scale %.2f fps %.2f\n", static_cast<double>(previousPatternTime),
                 static_cast<double>(renderScale), logFrames / logTime);
    // Flushed at each line, so the log can be read during the run and survives an abrupt end.
    std::fflush(scaleLog);
    logTime = 0.0;
    logFrames = 0;
}

// The scene window the auto scale keeps its cost measure for: the main
// scene and its variant (the low two bits: variants 0 and 4 share one).
static_assert(SCENE_KIND_COUNT * 4 <= scaleWindowCount);
static int scaleWindowAt(float t) {
    SceneCall call = mainSceneAt(t);
    return call.scene + SCENE_KIND_COUNT * (call.arg & 3);
}

void endLiveFrame() {
    std::uint64_t now = platformTicksMicroseconds();
    double seconds = lastFrameUs ? static_cast<double>(now - lastFrameUs) * 1e-6 : 0.0;
    lastFrameUs = now;
    bool counts = seconds > 0.0 && !frameChanged && frozenTime == 0.0f;
    frameChanged = false;
    if (counts) {
        logSecond(seconds);
        if (renderScaleAuto && feedScaleController(&controller, seconds, scaleWindowAt(previousPatternTime)))
            renderScale = renderScaleSteps[controller.step];
    }
    if (watchShaders) {
        ShaderWatchResult result = pollShaderWatch(now);
        if (result.rebuilt + result.failed > 0) {
            char text[96];
            std::snprintf(text, sizeof text, "shaders: %d rebuilt%s", result.rebuilt,
                          result.failed ? ", some failed (the previous ones run)" : "");
            showOverlayNotice(text, result.failed > 0);
        }
    }
}

void runLiveTurn() {
    if (steppedFrame >= 0) {
        runFrameStepTurn();  // the stepped frame again, until the show goes on
        return;
    }
    prepareLiveFrame();
    runShowFrame();
    noteLiveFrame();
    finishLiveFrame();  // scaled to the window, and saved when asked
    drawTimeOverlay();  // for the viewer only, never in a capture or a saved picture
    presentFrame();
    endLiveFrame();
    sampleSoakFrame();
}

void beginLiveRun() {
    watchShaders = commandLine.watch != 0;
    beginLiveWindow();
    startLiveFrames(commandLine.scale, commandLine.scaleLogPath);
    startSoakLog(commandLine.soakLogPath);
}

int finishLiveRun() { return 0; }
