// The platform layer on SDL2: display modes, GL windows, events, message
// boxes, entry-point lookup and time.
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- module state ---------------------------------------------------------
static bool videoUp = false;
static char videoError[256] = "";
void (*messageBoxHook)(const char* text, MessageBoxKind kind) = nullptr;

// Common 32-bit sizes offered after the driver's own modes, so windowed runs
// and captures at these sizes work anywhere (the offscreen driver reports
// none of its own).
struct CommonSize { int width, height; };
static constexpr CommonSize commonSizes[] = {
    {640, 360}, {640, 480}, {800, 600}, {1024, 576}, {1024, 768}, {1280, 720},
    {1280, 800}, {1280, 1024}, {1366, 768}, {1600, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200},
};

static void setVideoError(const char* what) {
    std::snprintf(videoError, sizeof videoError, "%s: %s", what, SDL_GetError());
}

const char* platformVideoError() { return videoError; }

bool initPlatformVideo() {
    if (videoUp) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        setVideoError("SDL video");
        return false;
    }
    // SDL falls back to its headless drivers when no display answers; those
    // are only wanted when asked for by name (tests, rendering on a server).
    const char* driver = SDL_GetCurrentVideoDriver();
    bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                               std::strcmp(driver, "evdev") == 0);
    if (headless && !std::getenv("SDL_VIDEODRIVER")) {
        std::snprintf(videoError, sizeof videoError, "no X11 or Wayland display found");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    videoUp = true;
    return true;
}

void shutdownPlatform() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}

// The driver's modes with at least a size, in the driver's order.
static int driverModeCount() { return videoUp ? SDL_GetNumDisplayModes(0) : 0; }

static bool driverMode(int n, DisplayMode* mode) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, n, &m) != 0) return false;
    mode->width = m.w;
    mode->height = m.h;
    int bits = SDL_BITSPERPIXEL(m.format);
    // SDL reports 24 for the usual 32-bit XRGB formats; the framebuffer holds 32.
    mode->bitsPerPixel = (SDL_BYTESPERPIXEL(m.format) == 4) ? 32 : bits;
    mode->refreshRate = m.refresh_rate;
    const char* name = SDL_GetDisplayName(0);
    std::snprintf(mode->deviceName, sizeof mode->deviceName, "%s", name ? name : "display");
    return true;
}

static bool driverListsSize(int width, int height) {
    int count = driverModeCount();
    DisplayMode m;
    for (int i = 0; i < count; ++i)
        if (driverMode(i, &m) && m.width == width && m.height == height && m.bitsPerPixel >= 32) return true;
    return false;
}

bool getDisplayMode(int n, DisplayMode* mode) {
    if (!videoUp || n < 0) return false;
    int count = driverModeCount();
    if (n < count) return driverMode(n, mode);

    // Past the driver's list: the common sizes that fit the desktop.
    SDL_DisplayMode desktop;
    bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    int k = count;
    for (const CommonSize& size : commonSizes) {
        if (haveDesktop && (size.width > desktop.w || size.height > desktop.h)) continue;
        if (driverListsSize(size.width, size.height)) continue;
        if (k == n) {
            mode->width = size.width;
            mode->height = size.height;
            mode->bitsPerPixel = 32;
            mode->refreshRate = haveDesktop && desktop.refresh_rate > 0 ? desktop.refresh_rate : 60;
            const char* name = SDL_GetDisplayName(0);
            std::snprintf(mode->deviceName, sizeof mode->deviceName, "%s", name ? name : "display");
            return true;
        }
        ++k;
    }
    return false;
}

// ---- windows --------------------------------------------------------------------
struct PlatformWindow {
    SDL_Window* window;
    SDL_GLContext context;
    bool fullscreen;
};

PlatformWindow* openGlWindow(const char* title, int width, int height, bool fullscreen, bool visible,
                             const DisplayMode& mode, const GlRequest& request) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    int channelBits = request.colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples);

    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        setVideoError("window");
        return nullptr;
    }
    if (fullscreen) {
        SDL_DisplayMode m = {};
        SDL_DisplayMode wanted = {SDL_PIXELFORMAT_RGB888, mode.width, mode.height, mode.refreshRate, nullptr};
        if (!SDL_GetClosestDisplayMode(0, &wanted, &m) || SDL_SetWindowDisplayMode(window, &m) != 0) {
            setVideoError("display mode");
            SDL_DestroyWindow(window);
            return nullptr;
        }
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        setVideoError("GL context");
        SDL_DestroyWindow(window);
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        setVideoError("GL context");
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The pixel format must really have what was asked for.
    int alpha = 0, depth = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    if (depth < request.depthBits || (request.samples > 0 && samples < request.samples)) {
        std::snprintf(videoError, sizeof videoError, "pixel format: got depth %d, %d samples", depth, samples);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return new PlatformWindow{window, context, fullscreen};
}

void closeGlWindow(PlatformWindow* window) {
    if (!window) return;
    if (window->context) {
        SDL_GL_MakeCurrent(window->window, nullptr);
        SDL_GL_DeleteContext(window->context);
    }
    SDL_DestroyWindow(window->window);
    delete window;
}

int restoreDisplayMode(PlatformWindow* window) {
    if (!window || !window->fullscreen) return 0;
    return SDL_SetWindowFullscreen(window->window, 0) == 0 ? 0 : -1;
}

void swapWindowBuffers(PlatformWindow* window) {
    if (window) SDL_GL_SwapWindow(window->window);
}

void showPlatformCursor(bool visible) {
    if (videoUp) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void* getGlProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// ---- events -----------------------------------------------------------------------
static PlatformKey mapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_PAUSE: return KEY_PAUSE;
        case SDLK_PAGEUP: return KEY_PAGE_UP;
        case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
        case SDLK_HOME: return KEY_HOME;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_SPACE: return KEY_SPACE;
        default: return KEY_OTHER;
    }
}

bool pollPlatformEvent(PlatformEvent* event) {
    SDL_Event e;
    if (!videoUp || !SDL_PollEvent(&e)) return false;
    event->key = KEY_OTHER;
    switch (e.type) {
        case SDL_QUIT: event->type = EVENT_QUIT; break;
        case SDL_WINDOWEVENT:
            event->type = e.window.event == SDL_WINDOWEVENT_CLOSE ? EVENT_WINDOW_CLOSED : EVENT_OTHER;
            break;
        case SDL_KEYDOWN:
            event->type = EVENT_KEY_DOWN;
            event->key = mapKey(e.key.keysym.sym);
            break;
        default: event->type = EVENT_OTHER; break;
    }
    return true;
}

// ---- message boxes --------------------------------------------------------------------
void showMessageBox(const char* text, MessageBoxKind kind) {
    if (messageBoxHook) {
        messageBoxHook(text, kind);
        return;
    }
    Uint32 flags = kind == MESSAGE_BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool canShow = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (!canShow || SDL_ShowSimpleMessageBox(flags, "qiv", text, nullptr) != 0) {
        std::fprintf(stderr, "qiv: %s\n", text);
        std::fflush(stderr);
    }
}

// ---- time --------------------------------------------------------------------------
void sleepMilliseconds(int ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }

std::uint64_t platformTicksMicroseconds() {
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 counter = SDL_GetPerformanceCounter();
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(counter) * 1000000u) / frequency);
}
