#pragma once
// Our small platform layer on SDL2: display modes, the GL windows, events,
// message boxes, GL entry-point lookup, buffer swap and time. Nothing outside
// src/platform includes SDL for these.
#include <cstdint>

// ---- display modes ------------------------------------------------------
struct DisplayMode {
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;
    char deviceName[32];
    bool windowedOnly = false;  // an added common size: windows only, the display cannot switch to it
};

// Brings up SDL video. Returns false when no display can be reached (no X or
// Wayland session and no SDL_VIDEODRIVER chosen, or the driver failed).
bool initPlatformVideo();
void shutdownPlatform();
const char* platformVideoError();
// False on the drivers that show nothing (offscreen, dummy): no window or
// box opened there is seen by anyone.
bool platformShowsWindows();

// Mode n of the primary display, like an enumeration index: the list made by
// listDisplayModes from the driver's modes. Returns false past the end.
bool getDisplayMode(int n, DisplayMode* mode);

// The size of the primary display's desktop. False when there is none (the
// offscreen driver reports 0 x 0).
bool getDesktopSize(int* width, int* height);

// The display-mode list: the driver's modes in its order, then the common
// 32-bit sizes from 640 x 360 to 1920 x 1200 that it does not list at 32
// bits, marked windowedOnly. With a real display only the sizes that fit on
// its desktop are added; a driver without one (the offscreen driver's single
// 0 x 0 mode) gets them all. Writes at most `capacity` modes to out and
// returns how many it wrote.
int listDisplayModes(const DisplayMode* driverModes, int driverCount, int desktopWidth, int desktopHeight,
                     DisplayMode* out, int capacity);

// ---- windows with a GL context ------------------------------------------
struct GlRequest {
    int colorBits;   // total colour bits (alpha excluded)
    int alphaBits;
    int depthBits;
    int stencilBits;
    int samples;     // 0: no multisample buffer
    bool debug = false;  // a debug context, whose driver reports through its debug output
};

struct PlatformWindow;  // an SDL window with its GL context

// Creates a window whose client area is width x height, with a current GL
// compatibility context meeting `request`. Full screen switches the display
// to `mode`, which must be a mode the display has at exactly that size; a
// hidden window only serves to get a context. Returns null on failure, with
// the reason in platformVideoError and its kind in lastWindowFailure.
PlatformWindow* openGlWindow(const char* title, int width, int height, bool fullscreen, bool visible,
                             const DisplayMode& mode, const GlRequest& request);

// WINDOW_FAILED_PIXEL_FORMAT: no pixel format has what was asked (the window
// or context cannot be made with the requested attributes but can with the
// defaults, or the context lacks the depth or samples); WINDOW_FAILED:
// anything else (window, full-screen switch, context).
enum WindowFailure { WINDOW_OPENED, WINDOW_FAILED_PIXEL_FORMAT, WINDOW_FAILED };
WindowFailure lastWindowFailure();
void closeGlWindow(PlatformWindow* window);
void swapWindowBuffers(PlatformWindow* window);
void showPlatformCursor(bool visible);
void* getGlProcAddress(const char* name);

// Display restore result: 0 success, otherwise a negative failure code.
int restoreDisplayMode(PlatformWindow* window);

// The live window's size changes: whether the user may resize it (only
// while it is not full screen), and the toggle between a window and full
// screen at the desktop's size, without a change of display mode (leaving a
// full screen that switched the display restores its mode). The GL context
// stays. Returns false with the reason in platformVideoError.
void setWindowResizable(PlatformWindow* window, bool resizable);
bool setWindowDesktopFullscreen(PlatformWindow* window, bool on);
bool windowIsFullscreen(const PlatformWindow* window);
// The size in pixels of the window's GL drawable.
void windowDrawableSize(const PlatformWindow* window, int* width, int* height);

// ---- events --------------------------------------------------------------
enum PlatformEventType {
    EVENT_NONE, EVENT_QUIT, EVENT_WINDOW_CLOSED, EVENT_KEY_DOWN, EVENT_MOUSE_DOWN, EVENT_MOUSE_MOVE, EVENT_OTHER
};
enum PlatformKey {
    KEY_OTHER, KEY_PAUSE, KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_HOME, KEY_ESCAPE, KEY_SPACE, KEY_F1,
    KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ENTER, KEY_F5, KEY_F11, KEY_F12,
    KEY_F, KEY_M, KEY_Q, KEY_S, KEY_0, KEY_9, KEY_PLUS, KEY_MINUS,
    KEY_COMMA, KEY_PERIOD, KEY_L, KEY_LEFT_BRACKET, KEY_RIGHT_BRACKET, KEY_BACKSPACE,
};

struct PlatformEvent {
    PlatformEventType type;
    PlatformKey key;
    bool alt = false;    // EVENT_KEY_DOWN: an Alt key was held
    bool shift = false;  // EVENT_KEY_DOWN: a Shift key was held
    bool ctrl = false;   // EVENT_KEY_DOWN: a Ctrl key was held
    bool rightButton = false;  // EVENT_MOUSE_DOWN: the right button (else the left)
    // EVENT_MOUSE_DOWN, EVENT_MOUSE_MOVE: window pixels from the top left;
    // a move to (-1, -1) is the pointer leaving the window.
    int x = 0, y = 0;
};

// Takes one pending event without blocking. Returns false when none is queued.
bool pollPlatformEvent(PlatformEvent* event);

// ---- message boxes -----------------------------------------------------------
enum MessageBoxKind { MESSAGE_BOX_ERROR, MESSAGE_BOX_WARNING };

// Shows a box captioned "qiv" and waits for OK. When no display can show it,
// prints "qiv: <text>" to stderr and returns at once.
void showMessageBox(const char* text, MessageBoxKind kind);
// The box alone: false, showing nothing, when no display can show it.
bool showMessageBoxWindow(const char* text, MessageBoxKind kind);

// When set, message boxes go to this function instead (tests record them).
extern void (*messageBoxHook)(const char* text, MessageBoxKind kind);

// ---- time -----------------------------------------------------------------
void sleepMilliseconds(int ms);
std::uint64_t platformTicksMicroseconds();
