// Headless GL context and message capture for the tests.
#include "test_support.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/run_state.h"
#include "core/settings.h"
#include "gl/extensions.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "headless.h"
#include "show/content.h"
#include "show/loading_bar.h"

// ---- module state ---------------------------------------------------------
static PlatformWindow* testWindow = nullptr;
static std::vector<CapturedMessage> messages;

// The text is copied into a std::string, so the record outlives the caller's buffer.
static void recordMessage(const char* text, MessageBoxKind kind) { messages.push_back({text, kind}); }

void captureMessages() {
    setenv("FUCK_KOLV", "", 1);
    messageBoxHook = recordMessage;
    messages.clear();
}

// This is the live record: later messages extend it and captureMessages empties it, whereas
// lastMessage returns a copy.
const std::vector<CapturedMessage>& capturedMessages() { return messages; }

std::string lastMessage() { return messages.empty() ? std::string() : messages.back().text; }

bool openTestGl(int width, int height) {
    if (!testWindow) {
        // The final 0 keeps a value already set in the environment.
        setenv(headlessVideo.name, headlessVideo.value, 0);  // benchmarks too
        if (!initPlatformVideo()) return false;
        DisplayMode mode = {width, height, 32, 60, "test", false};
        GlRequest request = {24, 8, 16, 0, 0};
        testWindow = openGlWindow("qiv test", width, height, false, false, mode, request);
        // testWindow stays null on failure, so the next call tries the whole set-up again.
        if (!testWindow) return false;
        checkWindowExtensions();
        fetchWindowEntryPoints();
    }
    screenWidth = width;
    screenHeight = height;
    frameSizes.window = PixelSize{width, height};
    loadingFinished = 1;
    loadFramebufferEntryPoints();
    loadShaderEntryPoints();
    // Framebuffer 0 is the window's own; binding it on every call keeps a test from drawing into a
    // target left bound by an earlier one.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    applyTargetViewport();
    return true;
}

int glInteger(unsigned int name) {
    // An unaccepted name raises a GL error and writes nothing, so the result is then 0.
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

int glTexParameter(unsigned int name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

Pixel readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Pixel{p[0], p[1], p[2], p[3]};
}

TestShowBuild testShowBuild;

bool openTestShow(int width, int height) {
    static bool built = false;
    if (!openTestGl(width, height)) return false;
    if (!built) {
        built = true;
        // openTestGl has just set this to 1, which would suppress the bar during the build.
        loadingFinished = 0;
        creationStepHook = loadingBarStep;
        int before = loadingBarSteps();
        buildShowContent();
        // The step counter may already have run, so only the difference belongs to this build.
        testShowBuild.barSteps = loadingBarSteps() - before;
        creationStepHook = nullptr;
        loadingFinished = 1;
        for (int x = 0; x < width; ++x) testShowBuild.middleRow.push_back(readPixel(x, height / 2));
    }
    return true;
}

// With a null target the caller must pass a width and height above zero, since the sums are
// divided by the pixel count.
PictureStats pictureStats(const RenderTarget* target, int width, int height) {
    if (target) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
        width = target->width;
        height = target->height;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rebinds the render-target stack's current entry, which need not be the framebuffer bound
    // before the call.
    if (target) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, currentRenderTarget()->framebuffer);

    PictureStats stats{0, 0, 0, 0, 0};
    double sumGrey = 0, sumGrey2 = 0;
    std::size_t n = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = &pixels[i * 4];
        // The limit is exclusive: (8, 8, 8) sums to 24 and is dark, (9, 8, 8) counts as lit.
        if (p[0] + p[1] + p[2] > 24) stats.litFraction += 1;
        stats.meanR += p[0];
        stats.meanG += p[1];
        stats.meanB += p[2];
        double grey = (p[0] + p[1] + p[2]) / 3.0;
        sumGrey += grey;
        sumGrey2 += grey * grey;
    }
    stats.litFraction /= n;
    stats.meanR /= n;
    stats.meanG /= n;
    stats.meanB /= n;
    double mean = sumGrey / n;
    // Mean of the squares less the square of the mean: greys 0 and 100 give 5000 - 2500, a
    // deviation of 50. On a flat picture rounding can take the difference just below zero, and
    // fmax keeps the root from becoming NaN.
    stats.greyDeviation = std::sqrt(std::fmax(sumGrey2 / n - mean * mean, 0.0));
    return stats;
}
