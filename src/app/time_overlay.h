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
// second: the time, the music's pattern and row (64 to the pattern; the
// music's pattern k starts at show time k - 0.25, where Page Up and Page
// Down go), the scene; "paused" while frozen.
void formatTimeOverlay(char* out, int size, float t, double fps, bool frozen);

// The lines below it: the keys.
extern const char* const overlayKeyLines[2];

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
