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

// ---- the frame's sizes -----------------------------------------------------------
// A frame has four sizes, and each reader names the one it means:
//   - the chosen display mode, screenWidth x screenHeight, set when the first
//     window opens: the show window opens at it, a capture's frames have it;
//   - frameSizes.window, the show window's drawable: the mode's size when it
//     opens, then, live, whatever size the window is resized or switched to;
//   - frameSizes.render, the frame the show draws: every full-size render
//     target and the window target (set with it, gl/render_target.h); the
//     mode's size in a capture, the window's times the render scale live;
//   - framePicture(), the picture area within the frame drawn: its letterbox
//     or pillarbox, worked out when asked, so that it follows every change
//     of the frame or of the aspect.
extern int screenWidth;
extern int screenHeight;
struct PixelSize {
    int width = 0;
    int height = 0;
};
struct FrameSizes {
    PixelSize window;
    PixelSize render;
};
extern FrameSizes frameSizes;

// The surface that monitorAspect describes: the chosen mode, or the desktop
// in desktop full screen. A frame of another width:height shows the picture
// with the same pixel shape, letterboxed or pillarboxed (0 x 0: the frame
// itself, which is always letterboxed by pictureHeightFraction).
extern int aspectReferenceWidth;
extern int aspectReferenceHeight;

// A rectangle of pixels, from the bottom left.
struct Viewport {
    int x, y, width, height;
};
// The letterboxed picture area of a frame: full width, the picture height
// fraction of the height, centred vertically.
Viewport letterboxViewport(int width, int height, float heightFraction);
// The picture area of a frame of width x height: the letterbox of
// pictureHeightFraction at the aspect reference's width:height (or when
// there is none), and for other shapes the picture with the same pixel
// shape, letterboxed or pillarboxed and centred.
Viewport pictureViewport(int width, int height);
// The picture area of the frame drawn: pictureViewport of frameSizes.render.
Viewport framePicture();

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
