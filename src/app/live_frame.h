#pragma once
// The live show's frame: its size follows the window (resized, or switched
// to full screen) times the render scale, the render targets are remade
// when it changes, and a frame drawn at another size than the window's is
// scaled up into the window's picture area. Also the per-frame chores of a
// live run: the render-scale controller, the picture saved by F12 and the
// shader watch. Captures use none of this: they draw at their own size.
#include "app/render_scale.h"
#include "gl/render_target.h"

// ---- module state ---------------------------------------------------------
extern float renderScale;        // the scale the frame is drawn at
extern bool renderScaleAuto;     // --scale auto: the controller picks it
extern bool screenshotRequested; // F12: save the next finished frame
extern bool watchShaders;        // --watch

// True for the renderer strings of software rasterisers (llvmpipe,
// softpipe, swrast and the like).
bool isSoftwareRenderer(const char* renderer);

// After the content build: the scale from the command line (0: auto, and
// the default -1: auto on a software rasteriser, else 1), the window's size
// and the aspect reference. With a scale log path (--scale-log), a line
// per second of the live run goes to that file.
void startLiveFrames(float commandLineScale, const char* scaleLogPath = nullptr);

// Before each live frame: when the window's drawable size or the scale has
// changed, remakes the targets at the new frame size and points the window
// target at the window or at an off-screen frame. With fullSize the frame
// is drawn at the window's size whatever the scale (a stepped frame).
void prepareLiveFrame(bool fullSize = false);
// After the director's frame: scales an off-screen frame up into the
// window (black bars around the picture), then saves the picture when F12
// asked for it. Nothing is drawn over the picture before that.
void finishLiveFrame();
// Saves the window's picture when F12 asked for it, named after the show
// time on screen and its capture frame.
void saveRequestedPicture();
// After the frame is presented: its wall time feeds the auto scale (not
// while frozen, whose clock reading sleeps), and the shader watch runs.
void endLiveFrame();
// The live run's start after the content build (the shader watch, the
// resizable window, the render scale, the soak log, from the command line),
// and its end (status 0).
void beginLiveRun();
int finishLiveRun();
// One turn of the live show's main loop without an event: the frame at the
// window's size, drawn, scaled to the window, saved when asked, the overlay
// over it, presented, and the chores after it.
void runLiveTurn();

// Draws part s0..s1, t0..t1 of `texture` bilinearly into the viewport `to`
// of the window (width x height pixels, the rest cleared to black), leaving
// the GL state as it found it and the window bound.
void drawPictureIntoWindow(unsigned texture, float s0, float t0, float s1, float t1, int width, int height,
                           Viewport to);

// The frame size for a window of width x height at `scale` (at least 2 x 2).
void liveFrameSize(int width, int height, float scale, int* frameWidth, int* frameHeight);

// The scale log's line, once a second of the live run:
// "t <show time> scale <S> fps <frames per second>" (the frames counted as
// the auto scale counts them), for measuring the scale and the rate.
