#pragma once
// A capture run (qiv dw, the storyboard) in the app: its start, its turns
// and its end. In a window someone watches, Space or Pause holds it,
// so that no frame is drawn or written until they are pressed again and the
// frames go on from the next number; F1 shows the time overlay over the
// window only, after the frame has been read back, so never in a frame.
// While held, the window shows the last frame again (and the overlay when
// it is toggled).

// ---- module state ---------------------------------------------------------
extern bool capturePaused;
// Whether anyone can see the window (not on the offscreen or dummy driver):
// only then is a copy of each frame kept for showing it while paused.
extern bool captureWindowWatched;

// The capture run's start after the content build (the storyboard's plan,
// whether the window is watched) and its end: the video finished or the
// storyboard written, and a run that stopped before the end of its range
// (not a failed encoder, which said so) says where. 1 when files are
// missing or the run was interrupted, else 0.
void beginCaptureRun();
int finishCaptureRun();
// One turn of a capture's main loop without an event: the next frame, the
// overlay over it and the buffer swap; while paused, the held frame shown
// again now and then, without a frame run.
void runCaptureTurn();
