#pragma once
// A capture (qiv dw) in a window someone watches: Space or Pause holds it,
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

// One turn of a capture's main loop without an event: the next frame, the
// overlay over it and the buffer swap; while paused, the held frame shown
// again now and then, without a frame run.
void runCaptureTurn();
