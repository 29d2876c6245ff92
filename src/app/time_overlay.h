#pragma once
// The time overlay of the live show, switched by F1: show time with its
// pattern and row, the scene on screen and the frames per second, in a small
// box at the top left of the window. It is drawn over the finished picture
// after the director's frame, so it never reaches a capture.

// ---- module state ---------------------------------------------------------
extern bool timeOverlayShown;

// The overlay's line for the frame at pattern time t (the row counts 64 to
// the pattern) shown at `fps` frames per second; "paused" while frozen.
void formatTimeOverlay(char* out, int size, float t, double fps, bool frozen);

// Counts the frame for the rate and, while shown, draws the overlay into the
// window. Leaves the GL state as it found it.
void drawTimeOverlay();
