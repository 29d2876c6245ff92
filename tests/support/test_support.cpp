// Headless GL context and message capture for the tests.
#include "test_support.h"

#include <cstdlib>

#include "core/run_state.h"
#include "core/settings.h"
#include "gl/extensions.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"

// ---- module state ---------------------------------------------------------
static PlatformWindow* testWindow = nullptr;
static std::vector<CapturedMessage> messages;

static void recordMessage(const char* text, MessageBoxKind kind) { messages.push_back({text, kind}); }

void captureMessages() {
    setenv("FUCK_KOLV", "", 1);
    messageBoxHook = recordMessage;
    messages.clear();
}

const std::vector<CapturedMessage>& capturedMessages() { return messages; }

std::string lastMessage() { return messages.empty() ? std::string() : messages.back().text; }

bool openTestGl(int width, int height) {
    if (!testWindow) {
        if (!getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!initPlatformVideo()) return false;
        DisplayMode mode = {width, height, 32, 60, "test", false};
        GlRequest request = {24, 8, 16, 0, 0};
        testWindow = openGlWindow("qiv test", width, height, false, false, mode, request);
        if (!testWindow) return false;
        checkWindowExtensions();
    }
    screenWidth = width;
    screenHeight = height;
    loadingFinished = 1;
    loadFramebufferEntryPoints();
    loadShaderEntryPoints();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    applyTargetViewport();
    return true;
}

int glInteger(unsigned int name) {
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
