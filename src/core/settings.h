#pragma once
// Settings chosen in the settings dialog (or preset on the command line),
// and the size of the chosen display mode.

// ---- settings written by "Run" ------------------------------------------
extern int fullscreen;               // 0/1
extern int loopMusic;                // 0/1
extern int antiAlias;                // 0/1; switched off when the driver lacks multisampling
constexpr int antiAliasSamples = 4;  // samples per pixel of the window and the scenes' targets when on
extern int displayModeIndex;         // index into the platform's display-mode list
extern float monitorAspect;          // 1.3333334, 1.6 or 1.7777778
extern float pictureHeightFraction;  // monitorAspect / (16/9), rounded to float

// ---- size of the chosen mode (set when the first window opens) ----------
// The size of the frame the show draws: every full-screen render target and
// the window target. It is the window's size, and in a live run it follows
// the window (resized, full screen) times the render scale.
extern int screenWidth;
extern int screenHeight;

// ---- the live window --------------------------------------------------------
// The show window's drawable size in pixels (the screen size in captures).
extern int windowWidth;
extern int windowHeight;
// The surface that monitorAspect describes: the chosen mode, or the desktop
// in desktop full screen. A frame of another width:height shows the picture
// with the same pixel shape, letterboxed or pillarboxed (0 x 0: the frame
// itself, which is always letterboxed by pictureHeightFraction).
extern int aspectReferenceWidth;
extern int aspectReferenceHeight;

// Sets monitorAspect and pictureHeightFraction from an aspect index
// (0 "4:3", 1 "16:10", 2 "16:9"). Returns false for any other index and
// leaves both unchanged.
bool setMonitorAspect(int aspectIndex);

// The aspect index (0 "4:3", 1 "16:10", 2 "16:9") nearest to a width:height
// (by the ratio of the two ratios, so 5:4 is 4:3 and 21:9 is 16:9); -1 when
// either side is not positive. The default wherever no aspect is chosen: a
// capture's frames and a window have square pixels, and full screen fills
// the whole monitor.
int nearestAspectIndex(int width, int height);
