#pragma once
// Shared helpers for the engine's tests: a headless GL context and a record
// of the messages that fatal errors and warnings would have shown.
#include <string>
#include <vector>

#include "platform/platform.h"

// Opens (once per process) an offscreen window of width x height with a
// current GL compatibility context, loads every extension entry point,
// sets screenWidth/screenHeight, makes the window entry 0 of the
// render-target stack and sets loadingFinished so that creations draw no
// loading bar. Later calls with another size resize the window target only
// (the window keeps its first size). Returns false when no context can be
// made.
bool openTestGl(int width = 640, int height = 360);

// One integer of GL state: glGetIntegerv, and the bound 2-D texture's
// parameter.
int glInteger(unsigned int name);
int glTexParameter(unsigned int name);

// Reads back an RGBA pixel of the currently bound framebuffer.
struct Pixel {
    int r, g, b, a;
};
Pixel readPixel(int x, int y);

struct CapturedMessage {
    std::string text;
    MessageBoxKind kind;
};

// From now on message boxes are recorded instead of shown, and fatal errors
// return to their caller (the FUCK_KOLV override is set in the environment).
// Clears the record.
void captureMessages();
const std::vector<CapturedMessage>& capturedMessages();
// The text of the last recorded message, or "" when none.
std::string lastMessage();

// openTestGl(width, height), then the show's whole content built once per
// process (textures, meshes, simulations, targets, programs) with the
// loading bar drawn as at start-up. Returns false when no context can be made.
bool openTestShow(int width = 640, int height = 360);

// What that build did to the loading bar: its steps, and the middle row of
// the window's picture just after the build (the last bar drawn).
struct TestShowBuild {
    int barSteps;
    std::vector<Pixel> middleRow;
};
extern TestShowBuild testShowBuild;

// What a picture holds, for checks that must not depend on the rasteriser's
// exact output: the share of pixels brighter than a small threshold, the
// mean colour (0..255) and the spread of the grey level.
struct PictureStats {
    double litFraction;  // pixels with r + g + b > 24
    double meanR, meanG, meanB;
    double greyDeviation;
};
// Reads the colour of a render target (or, with null, the current
// framebuffer's width x height picture at the origin).
PictureStats pictureStats(const struct RenderTarget* target, int width = 0, int height = 0);
