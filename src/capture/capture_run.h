#pragma once
#include "show/director.h"

// The capture run (qiv dw, the video and the storyboard): frame by frame,
// the frame counter gives the show's time (40 ms of music per frame, the
// sound seeked along), the director draws the frame, or runs it without
// drawing before the range, and the finished picture goes to its sink
// (captureFrame: BMP files, the video encoder or the storyboard sheet).
// Also the numbering (captureSession.frameCounter), the progress line, the
// end of the range, the benchmark floor's turns and the frame log.

// The last frame a capture produces: the end of the range, the first frame
// at or past the end of the stream, or the first at the show's end.
int lastCaptureFrame();
// The same for the whole show with a stream of `streamMs` milliseconds at
// `tempo` (before the stream is loaded, to refuse an empty range).
int lastShowFrame(double streamMs, float tempo);

// One frame of a capture into the window's back buffer, written to its sink
// when it is in the range. After the last frame of the range (or of the
// stream) it sets captureSession.rangeEnded and asks the main loop to stop.
void runCaptureFrame();

// The inputs of capture frame n, as the capture computes them: the show
// time and table time of n x 40 ms, the stream seeked there and its music
// analysed. Advances the director's previous frame time as a frame does.
FrameInputs captureFrameInputs(int frame);
// Capture frames first .. end - 1 run without drawing, as before a range:
// after restartShowHistory and frames 0 .. n - 1, the show carries exactly
// what a capture carries into frame n.
void runFramesWithoutDrawing(int first, int end);
// The last frame of the show that can be drawn and looked at without it
// ending the show (the frame at 38 asks the main loop to stop).
int lastSteppableFrame();
