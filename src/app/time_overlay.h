#pragma once
// The live show's overlay, drawn over the finished picture after the
// director's frame, so it never reaches a capture or a saved picture. F1
// shows a small box at the top left (show time with its pattern and row,
// the scene on screen, the frames per second and the render scale, and a
// line of the keys) and a thin seek bar along the bottom with the scene
// windows marked. Whether F1 is shown or not, short notices (volume, a
// saved picture) appear at the top right for a moment, and the log of a
// shader program that failed to rebuild stays at the bottom left until it
// builds again.

// ---- module state ---------------------------------------------------------
extern bool timeOverlayShown;

// The overlay's line for the frame at show time t shown at `fps` frames per
// second: the time, the capture frame of the moment (what `qiv dw --frames
// N` writes of it), the music's pattern and row (64 to the pattern; the
// music's pattern k starts at show time k - 0.25, where Page Up and Page
// Down go), the scene; "paused" while frozen.
void formatTimeOverlay(char* out, int size, float t, double fps, bool frozen);
// What follows it when set: the speed when it is not 1, and the A-B loop
// (its start, "A 3.000 (l sets B)", or "loop 3.000-5.000"), in show time.
void formatPlayingState(char* out, int size, float speed, int loopCount, float loopA, float loopB);

// The lines below it: the keys.
constexpr int overlayKeyLineCount = 4;
extern const char* const overlayKeyLines[overlayKeyLineCount];

// The scene windows marked on the seek bar, as chapters: their starts in
// clock patterns, ascending (at most `capacity`); returns how many.
constexpr int maxSceneWindows = 64;
int sceneWindowStarts(float* out, int capacity);
// The pointer at (x, y) in the window ((-1, -1): gone): over the seek bar,
// the scene and the time under it are shown above the bar.
void pointSeekBar(int x, int y);
// The text shown for the pointer at show clock `clock` on the bar: "t
// 11.532  orbit (from 10.750)", the scene window's start in show time.
void formatSeekBarHover(char* out, int size, float clock);

// Shows or hides the box and the seek bar; the cursor shows with them in
// full screen, where it is otherwise hidden.
void setTimeOverlayShown(bool shown);

// A one-line notice at the top right for two seconds (in red for an error).
void showOverlayNotice(const char* text, bool error = false);

// The show clock at the right end of the seek bar: the end of the show or
// of the soundtrack, whichever comes first.
float seekBarEndClock();

// Counts the frame for the rate (unless it is a held picture shown again)
// and draws what is to be shown into the window (frameSizes.window,
// or the capture's frame size). Leaves the GL state as it found it.
void drawTimeOverlay(bool countsFrame = true);
