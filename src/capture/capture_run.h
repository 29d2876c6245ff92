#pragma once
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
