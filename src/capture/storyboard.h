#pragma once
// The storyboard: the whole show at a glance. One frame of every scene window
// of the timeline, laid out as one labelled contact sheet (show time, scene
// name) and written as a PNG file. Of a few frames spread over the middle of
// the window the one that shows most is taken (the most grey levels in use:
// a flash to white or a fade shows next to nothing), the middle one unless
// another shows clearly more. The frames come from the capture machinery:
// the frames between them run without drawing, as before a capture range,
// so each panel is the very frame a whole capture gives at that number.
#include "show/director.h"

// ---- the storyboard (set from the command line) ----------------------------
extern const char* storyboardPath;  // --storyboard FILE; null when not making one

constexpr int storyboardCandidates = 5;

// One scene window and the frame that shows it.
struct StoryboardPanel {
    int firstFrame, lastFrame;  // the window, in capture frames
    int frame;                  // the frame shown: planned as the middle one, then the one that shows most
    SceneKind scene;
    int candidates[storyboardCandidates] = {};  // the frames tried, ascending, the middle among them
    int candidateCount = 0;
};
constexpr int maxStoryboardPanels = 64;

// Splits capture frames 0 .. lastFrame into scene windows: the runs of
// frames whose main scene call has the same scene and variant (or pass),
// a window also ending at each cut (whose blink to black would otherwise
// be the middle of the petals). Each panel's frame is the window's middle;
// its candidates are frames at 1/6 to 5/6 of the window that keep clear of
// the cuts' blinks. Writes at most `capacity` panels and returns how many it
// wrote.
int planStoryboardPanels(int lastFrame, float tempo, StoryboardPanel* out, int capacity);

// How much a frame (width x height, blue-green-red, rows packed) shows: the
// entropy of its grey levels in bits, from 0 for a frame of one colour to 8;
// one bit more is twice as many levels in use. Another frame than the
// window's middle one is taken only when it shows a bit more.
double storyboardFrameScore(const unsigned char* pixels, int width, int height);

// Layout of the sheet for `count` panels of frames width x height: the
// panels are the frames at half size, in rows of `columns`, each with a
// label strip beneath.
struct StoryboardLayout {
    int panelWidth, panelHeight;
    int columns, rows;
    int sheetWidth, sheetHeight;
};
StoryboardLayout storyboardLayout(int count, int width, int height);
// Top-left corner of panel k on the sheet.
void storyboardPanelOrigin(const StoryboardLayout& layout, int k, int* x, int* y);

// Before the first frame, with the music loaded: plans the panels of the
// whole show and points the capture range at the first of them.
void beginStoryboard();

// Takes capture frame `frame` (width x height pixels, blue-green-red, rows
// packed, bottom row first) into its panel when it shows more than the
// panel's candidates before it, and moves the capture range on to the next
// candidate.
void addStoryboardFrame(const unsigned char* pixels, int width, int height, int frame);

// Labels the panels, writes the PNG file and prints the panel list on
// stdout. False, after one message, when the file cannot be written or the
// run ended before the last panel.
bool finishStoryboard();
