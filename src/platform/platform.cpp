// The platform layer on SDL2: display modes, GL windows, events, message
// boxes, entry-point lookup and time.
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/audio.h"

// ---- module state ---------------------------------------------------------
static bool videoUp = false;
// True only after a successful load in initPlatformVideo, so shutdownPlatform unloads the library
// once for that load and not after a failed one.
static bool glLibraryHeld = false;  // our own hold on SDL's GL library, for the whole run
// Text of the latest failure. Success does not clear it, so it means something only right after a
// call here has reported failure.
static char videoError[256] = "";
// Reset at the start of openGlWindow and set by failWindow, so it describes the latest attempt to
// open a window.
static WindowFailure windowFailure = WINDOW_OPENED;
// When set, it takes the place of SDL's box in showMessageBoxWindow, and the message then counts
// as shown.
void (*messageBoxHook)(const char* text, MessageBoxKind kind) = nullptr;

// Common 32-bit sizes offered after the driver's own modes, so windowed runs
// and captures at these sizes work anywhere (the offscreen driver reports
// none of its own). They are not modes of the display: windows only.
struct CommonSize { int width, height; };
// listDisplayModes appends these in this order, so moving an entry changes the index under which
// getDisplayMode returns it. The buffer there is sized from this table and grows with it.
static constexpr CommonSize commonSizes[] = {
    {640, 360}, {640, 480}, {800, 600}, {1024, 576}, {1024, 768}, {1280, 720},
    {1280, 800}, {1280, 1024}, {1366, 768}, {1600, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200},
};

// Reads SDL's current error text, so call it straight after the failing call, before another SDL
// call can replace that text.
static void setVideoError(const char* what) {
    std::snprintf(videoError, sizeof videoError, "%s: %s", what, SDL_GetError());
}

const char* platformVideoError() { return videoError; }

static bool headlessDriver(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Without a Wayland session to reach (no WAYLAND_DISPLAY, and no
// XDG_RUNTIME_DIR to look for one in) the Wayland driver cannot connect, and
// its library prints a line of its own on stderr trying. Then only the other
// display drivers are tried, by name; none of them: false.
static bool skipWaylandDriver() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR must be non-empty to count, while the other two count as soon as they exist.
    // A driver named in SDL_VIDEODRIVER is thus left as the user set it.
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("WAYLAND_DISPLAY") || (runtime && *runtime)) return false;
    char drivers[256] = "";
    for (int k = 0; k < SDL_GetNumVideoDrivers(); ++k) {
        const char* name = SDL_GetVideoDriver(k);
        // The headless drivers are left out too: listed here, they could be chosen in place of the
        // failure that initPlatformVideo should report.
        if (!name || std::strcmp(name, "wayland") == 0 || headlessDriver(name)) continue;
        // Appends at the current end of the string, with a comma before every name but the first:
        // "x11" and then "KMSDRM" give "x11,KMSDRM". The size passed is the room left, so a long
        // list is cut off and does not overrun the buffer.
        std::snprintf(drivers + std::strlen(drivers), sizeof drivers - std::strlen(drivers), "%s%s",
                      drivers[0] ? "," : "", name);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    // True says only that the driver list was narrowed. The caller uses it to choose the error
    // text should SDL then fail to start.
    return true;
}

// Calling it again once video is up does nothing and succeeds. After a failure videoUp is still
// false, so a later call tries from the beginning.
bool initPlatformVideo() {
    if (videoUp) return true;
    bool withoutWayland = skipWaylandDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // With the driver list narrowed, a fixed text names the likely cause; otherwise SDL's own
        // text is passed on.
        if (withoutWayland)
            std::snprintf(videoError, sizeof videoError, "no X11 or Wayland display found");
        else
            setVideoError("SDL video");
        return false;
    }
    // SDL falls back to its headless drivers when no display answers; those
    // are only wanted when asked for by name (tests, rendering on a server).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && headlessDriver(driver) && !std::getenv("SDL_VIDEODRIVER")) {
        std::snprintf(videoError, sizeof videoError, "no X11 or Wayland display found");
        // SDL did start here, on a driver nobody asked for, so its subsystems are released again
        // before failure is reported.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // SDL unloads the GL library with the last GL window, and the bootstrap
    // window closes before the show window opens: loaded again, the driver
    // may land elsewhere. Held from here, it stays where it is. (Where it
    // cannot load, the first GL window reports why.)
    glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    videoUp = true;
    return true;
}

// Asks SDL for the driver in use rather than videoUp. Before video is started there is no driver
// name, and the answer is false.
bool platformShowsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void shutdownPlatform() {
    if (!videoUp) return;
    // Our hold on the GL library is released while the video subsystem is still up, since the
    // library belongs to the video driver.
    if (glLibraryHeld) SDL_GL_UnloadLibrary();
    glLibraryHeld = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}

// ---- the mode list -----------------------------------------------------------------
static constexpr int maxDriverModes = 256;

// Reads mode n of display 0. When SDL cannot report it, the result is false and *mode is left
// untouched.
static bool driverMode(int n, DisplayMode* mode) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, n, &m) != 0) return false;
    mode->width = m.w;
    mode->height = m.h;
    // The depth of the format can be less than its storage: a format with 24 colour bits in 4
    // bytes is listed as 32 below, while a 16-bit format in 2 bytes stays 16.
    int bits = SDL_BITSPERPIXEL(m.format);
    // SDL reports 24 for the usual 32-bit XRGB formats; the framebuffer holds 32.
    mode->bitsPerPixel = (SDL_BYTESPERPIXEL(m.format) == 4) ? 32 : bits;
    mode->refreshRate = m.refresh_rate;
    const char* name = SDL_GetDisplayName(0);
    std::snprintf(mode->deviceName, sizeof mode->deviceName, "%s", name ? name : "display");
    mode->windowedOnly = false;
    return true;
}

// Driver modes come first and keep their indices, then the common sizes that the driver does not
// already offer. Returns the number written, which does not exceed capacity; what does not fit is
// dropped.
int listDisplayModes(const DisplayMode* driverModes, int driverCount, int desktopWidth, int desktopHeight,
                     DisplayMode* out, int capacity) {
    int count = 0;
    bool realDisplay = false;
    for (int i = 0; i < driverCount; ++i) {
        // One driver mode with a real size is enough to make the desktop size a limit for the
        // common sizes. Without one, as on a headless driver, all of them may be offered.
        realDisplay = realDisplay || (driverModes[i].width > 0 && driverModes[i].height > 0);
        if (count < capacity) out[count++] = driverModes[i];
    }
    const char* name = driverCount > 0 ? driverModes[0].deviceName : "display";
    // The added sizes borrow the refresh rate of the first driver mode, or 60 when there is no
    // mode or it reports no rate.
    int refresh = driverCount > 0 && driverModes[0].refreshRate > 0 ? driverModes[0].refreshRate : 60;
    for (const CommonSize& size : commonSizes) {
        // Either dimension can rule a size out: on a 1366 x 768 desktop, 1280 x 1024 is skipped
        // for its height although its width fits.
        if (realDisplay && (size.width > desktopWidth || size.height > desktopHeight)) continue;
        bool listed = false;
        // Only a driver mode of at least 32 bits counts as the same size. An 800 x 600 mode at 16
        // bits does not keep the 32-bit 800 x 600 entry out, and refresh rates are not compared.
        for (int i = 0; i < driverCount; ++i)
            listed = listed || (driverModes[i].width == size.width && driverModes[i].height == size.height &&
                                driverModes[i].bitsPerPixel >= 32);
        if (listed || count == capacity) continue;
        DisplayMode& m = out[count++];
        m.width = size.width;
        m.height = size.height;
        m.bitsPerPixel = 32;
        m.refreshRate = refresh;
        std::snprintf(m.deviceName, sizeof m.deviceName, "%s", name);
        m.windowedOnly = true;
    }
    return count;
}

// Rebuilds the whole list on each call and picks entry n, so callers can count up from 0 until it
// returns false. An index stays valid only while the display and its modes stay the same. The
// buffers are static, so calls must not overlap on different threads.
bool getDisplayMode(int n, DisplayMode* mode) {
    if (!videoUp || n < 0) return false;
    static DisplayMode driverModes[maxDriverModes];
    // Room for the largest possible driver list plus every common size, so listDisplayModes drops
    // nothing here.
    static DisplayMode listed[maxDriverModes + std::size(commonSizes)];
    int driverCount = 0;
    // driverCount advances only when a mode could be read, so an unreadable mode leaves no gap in
    // the array. An error from SDL gives a negative count, and the loop does not run.
    for (int i = 0; i < SDL_GetNumDisplayModes(0) && driverCount < maxDriverModes; ++i)
        if (driverMode(i, &driverModes[driverCount])) ++driverCount;
    SDL_DisplayMode desktop;
    // An unknown desktop counts as 0 x 0. If the driver still listed real modes, every common size
    // is then too large and only the driver's own modes remain.
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = desktop.h = 0;
    int count = listDisplayModes(driverModes, driverCount, desktop.w, desktop.h, listed,
                                 static_cast<int>(std::size(listed)));
    if (n >= count) return false;
    *mode = listed[n];
    return true;
}

// The outputs are written only on success; on false the caller's values are unchanged.
bool getDesktopSize(int* width, int* height) {
    SDL_DisplayMode desktop;
    if (!videoUp || SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) return false;
    *width = desktop.w;
    *height = desktop.h;
    return true;
}

// ---- windows --------------------------------------------------------------------
struct PlatformWindow {
    // The window and its context are owned by this struct and released by closeGlWindow.
    SDL_Window* window;
    SDL_GLContext context;
    // Whether the window still holds a display mode of its own that restoreDisplayMode has to
    // undo. It is not the current state, which windowIsFullscreen asks SDL for.
    bool fullscreen;
};

WindowFailure lastWindowFailure() { return windowFailure; }

// After a window or context failed: whether the requested pixel format was
// the cause, i.e. the same window and a context can be made with the default
// attributes. (SDL's own texts for this differ from driver to driver.)
static bool formatWasTheCause(const char* title, int width, int height, Uint32 flags) {
    // This discards the requested attributes for good. That does no harm to the next openGlWindow
    // call, which sets all of its attributes again.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // Title, size and flags are those of the failed window, so the attributes are the only thing
    // that differs. If this attempt works, the requested format was to blame.
    SDL_Window* probe = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    SDL_GLContext context = probe ? SDL_GL_CreateContext(probe) : nullptr;
    if (context) SDL_GL_DeleteContext(context);
    if (probe) SDL_DestroyWindow(probe);
    // The context is already deleted here; its pointer is only compared with null, not used.
    return context != nullptr;
}

// Shared failure exit of openGlWindow: records the kind, releases what exists so far and returns
// null for the caller to pass on. The context goes before the window it was made for. Null
// arguments are skipped, so each step passes only what it still owns.
static PlatformWindow* failWindow(WindowFailure kind, SDL_Window* window, SDL_GLContext context) {
    windowFailure = kind;
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    return nullptr;
}

// Sets the attributes, checks the display mode, creates window and context, then verifies what the
// driver really gave. On success the caller owns the result and the context is current. On null,
// platformVideoError has the text and lastWindowFailure the kind.
PlatformWindow* openGlWindow(const char* title, int width, int height, bool fullscreen, bool visible,
                             const DisplayMode& mode, const GlRequest& request) {
    windowFailure = WINDOW_OPENED;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // Colour depth is asked for per channel: 24 or 32 bits ask for 8 each, 16 bits for 5 each.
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
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, request.debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);

    // Full screen only at a size the display really has: SDL would otherwise
    // switch to the next larger mode and the picture would fill a corner.
    SDL_DisplayMode fullscreenMode = {};
    if (fullscreen) {
        SDL_DisplayMode wanted = {SDL_PIXELFORMAT_RGB888, mode.width, mode.height, mode.refreshRate, nullptr};
        // SDL returns null when no mode is large enough for the request.
        if (!SDL_GetClosestDisplayMode(0, &wanted, &fullscreenMode)) {
            setVideoError("display mode");
            return failWindow(WINDOW_FAILED, nullptr, nullptr);
        }
        // For a 1366 x 768 request whose closest mode is 1920 x 1080, this fails instead of
        // switching. Entries marked windowedOnly are refused even if the display turns out to have
        // that size.
        if (mode.windowedOnly || fullscreenMode.w != mode.width || fullscreenMode.h != mode.height) {
            std::snprintf(videoError, sizeof videoError, "display mode: the display has no %d x %d mode",
                          mode.width, mode.height);
            return failWindow(WINDOW_FAILED, nullptr, nullptr);
        }
    }

    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        // The message is stored before the probe below, whose own SDL calls could overwrite the
        // error text.
        setVideoError("window");
        bool format = formatWasTheCause(title, width, height, flags);
        return failWindow(format ? WINDOW_FAILED_PIXEL_FORMAT : WINDOW_FAILED, nullptr, nullptr);
    }
    // Gives the window the exact mode found above, including its refresh rate and format, rather
    // than leaving the choice to SDL.
    if (fullscreen && SDL_SetWindowDisplayMode(window, &fullscreenMode) != 0) {
        setVideoError("display mode");
        return failWindow(WINDOW_FAILED, window, nullptr);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        setVideoError("GL context");
        // The failed window is closed before the probe opens another with the same flags, which
        // may be full screen. Null is passed to failWindow afterwards so that it is not destroyed
        // twice.
        SDL_DestroyWindow(window);
        bool format = formatWasTheCause(title, width, height, flags);
        return failWindow(format ? WINDOW_FAILED_PIXEL_FORMAT : WINDOW_FAILED, nullptr, nullptr);
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        setVideoError("GL context");
        return failWindow(WINDOW_FAILED, window, context);
    }
    // The pixel format must really have what was asked for.
    int depth = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    // A driver may create a context with less than was requested. Asking for 4 samples and getting
    // 0 is refused here as a pixel format failure, while more depth or samples than requested is
    // accepted.
    if (depth < request.depthBits || (request.samples > 0 && samples < request.samples)) {
        std::snprintf(videoError, sizeof videoError, "pixel format: got depth %d, %d samples", depth, samples);
        return failWindow(WINDOW_FAILED_PIXEL_FORMAT, window, context);
    }
    return new PlatformWindow{window, context, fullscreen};
}

// The context is made not current before it is deleted, and the window it draws to is destroyed
// after it. A null window is ignored.
void closeGlWindow(PlatformWindow* window) {
    if (!window) return;
    if (window->context) {
        SDL_GL_MakeCurrent(window->window, nullptr);
        SDL_GL_DeleteContext(window->context);
    }
    SDL_DestroyWindow(window->window);
    delete window;
}

// Returns 0 also when there is nothing to restore: no window, one opened windowed, or one that has
// been through setWindowDesktopFullscreen. -1 means SDL could not leave full screen.
int restoreDisplayMode(PlatformWindow* window) {
    if (!window || !window->fullscreen) return 0;
    return SDL_SetWindowFullscreen(window->window, 0) == 0 ? 0 : -1;
}

void setWindowResizable(PlatformWindow* window, bool resizable) {
    if (window) SDL_SetWindowResizable(window->window, resizable ? SDL_TRUE : SDL_FALSE);
}

bool windowIsFullscreen(const PlatformWindow* window) {
    // SDL's desktop full screen flag contains this bit as well, so the test is true for both kinds
    // of full screen.
    return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool setWindowDesktopFullscreen(PlatformWindow* window, bool on) {
    if (!window) return false;
    // On failure the function returns before touching window->fullscreen, so a mode set at opening
    // can still be restored later.
    if (SDL_SetWindowFullscreen(window->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        setVideoError("full screen");
        return false;
    }
    // Whatever mode the window started in, the display is at the desktop's
    // mode now: nothing is left to restore at exit.
    window->fullscreen = false;
    // SDL ignores the resizable flag while the window is full screen.
    if (!on) SDL_SetWindowResizable(window->window, SDL_TRUE);
    return true;
}

void windowDrawableSize(const PlatformWindow* window, int* width, int* height) {
    *width = *height = 0;
    if (window) SDL_GL_GetDrawableSize(window->window, width, height);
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
    // These are key codes, not physical positions, so letters and signs follow the user's keyboard
    // layout.
    switch (key) {
        case SDLK_PAUSE: return KEY_PAUSE;
        case SDLK_PAGEUP: return KEY_PAGE_UP;
        case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
        case SDLK_HOME: return KEY_HOME;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_SPACE: return KEY_SPACE;
        case SDLK_F1: return KEY_F1;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_UP: return KEY_UP;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KEY_ENTER;
        case SDLK_F5: return KEY_F5;
        case SDLK_F11: return KEY_F11;
        case SDLK_F12: return KEY_F12;
        case SDLK_f: return KEY_F;
        case SDLK_m: return KEY_M;
        case SDLK_q: return KEY_Q;
        case SDLK_s: return KEY_S;
        case SDLK_0: return KEY_0;
        case SDLK_9: return KEY_9;
        case SDLK_PLUS:
        case SDLK_EQUALS:  // + without Shift on most layouts
        case SDLK_KP_PLUS: return KEY_PLUS;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return KEY_MINUS;
        case SDLK_COMMA: return KEY_COMMA;
        case SDLK_PERIOD: return KEY_PERIOD;
        case SDLK_l: return KEY_L;
        case SDLK_LEFTBRACKET: return KEY_LEFT_BRACKET;
        case SDLK_RIGHTBRACKET: return KEY_RIGHT_BRACKET;
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        // Keys without an entry still reach the caller as a key press, with their modifiers.
        default: return KEY_OTHER;
    }
}

// A window position in the drawable's pixels (they differ from SDL's window
// coordinates only on high-density displays).
static void drawablePixel(Uint32 windowId, int x, int y, int* px, int* py) {
    *px = x;
    *py = y;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // If the window no longer exists, the coordinates stay as SDL gave them.
    if (!window) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Guards the divisions against a zero size. With a window 800 wide and a drawable 1600 wide, x
    // = 100 becomes 100 * 1600 / 800 = 200; the product is formed in 64 bits so that it cannot
    // overflow an int.
    if (w > 0 && h > 0 && dw > 0 && dh > 0) {
        *px = static_cast<int>(static_cast<long long>(x) * dw / w);
        *py = static_cast<int>(static_cast<long long>(y) * dh / h);
    }
}

// Takes one event per call. True means an event was taken, even if it is only EVENT_OTHER, so
// callers loop until false to empty the queue. Audio device changes are acted on in here, so the
// sound follows them only while events are polled.
bool pollPlatformEvent(PlatformEvent* event) {
    SDL_Event e;
    if (!videoUp || !SDL_PollEvent(&e)) return false;
    *event = PlatformEvent{EVENT_OTHER, KEY_OTHER};
    switch (e.type) {
        case SDL_QUIT: event->type = EVENT_QUIT; break;
        case SDL_WINDOWEVENT:
            event->type = e.window.event == SDL_WINDOWEVENT_CLOSE ? EVENT_WINDOW_CLOSED : EVENT_OTHER;
            // Leaving the window is reported as a move to (-1, -1), a position outside the
            // picture, so the last position inside does not linger.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                event->type = EVENT_MOUSE_MOVE;
                event->x = event->y = -1;
            }
            break;
        case SDL_KEYDOWN:
            event->type = EVENT_KEY_DOWN;
            event->key = mapKey(e.key.keysym.sym);
            event->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            event->shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            event->ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Other buttons become EVENT_OTHER, though their position is still filled in below.
            event->type = e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT ? EVENT_MOUSE_DOWN
                                                                                                   : EVENT_OTHER;
            event->rightButton = e.button.button == SDL_BUTTON_RIGHT;
            drawablePixel(e.button.windowID, e.button.x, e.button.y, &event->x, &event->y);
            break;
        case SDL_MOUSEMOTION:
            event->type = EVENT_MOUSE_MOVE;
            drawablePixel(e.motion.windowID, e.motion.x, e.motion.y, &event->x, &event->y);
            break;
        case SDL_AUDIODEVICEREMOVED:
            // Recording devices are ignored. On removal SDL gives the id of an opened device,
            // which the audio side can compare with its own; on arrival it gives a list index
            // instead, so none is passed on below.
            if (!e.adevice.iscapture) handleAudioDeviceRemoved(e.adevice.which);
            event->type = EVENT_OTHER;
            break;
        case SDL_AUDIODEVICEADDED:
            if (!e.adevice.iscapture) handleAudioDeviceAdded();
            event->type = EVENT_OTHER;
            break;
        default: event->type = EVENT_OTHER; break;
    }
    return true;
}

// ---- message boxes --------------------------------------------------------------------
bool showMessageBoxWindow(const char* text, MessageBoxKind kind) {
    // Checked before the driver, so the hook also receives messages when no window can be shown.
    if (messageBoxHook) {
        messageBoxHook(text, kind);
        return true;
    }
    Uint32 flags = kind == MESSAGE_BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    // False means nobody saw the message, either because the driver shows no windows or because
    // SDL failed. showMessageBox then prints it to stderr instead.
    return platformShowsWindows() && SDL_ShowSimpleMessageBox(flags, "qiv", text, nullptr) == 0;
}

void showMessageBox(const char* text, MessageBoxKind kind) {
    if (!showMessageBoxWindow(text, kind)) {
        std::fprintf(stderr, "qiv: %s\n", text);
        std::fflush(stderr);
    }
}

// ---- time --------------------------------------------------------------------------
void sleepMilliseconds(int ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }

// The counter's starting point is arbitrary, so only differences between two results are
// meaningful.
std::uint64_t platformTicksMicroseconds() {
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 counter = SDL_GetPerformanceCounter();
    // The product needs 128 bits: with a counter running at 1 GHz, counter * 1000000 would
    // overflow 64 bits after about five hours. Multiplying before dividing keeps the full
    // microsecond resolution.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(counter) * 1000000u) / frequency);
}
