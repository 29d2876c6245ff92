#pragma once
// What a capture run says on stderr as it goes: one line of progress,
// rewritten in place on a terminal and printed every few seconds into a
// log, and where an interrupted run stopped and what it kept.

// One line of progress for frame n at show time t: rewritten in place on a
// terminal, a plain line every few seconds otherwise. Frames before
// captureSession.firstFrame are reported as the fast-forward to the range.
// Every frame run is passed here, --quiet or not (the last one is where an
// interrupted run stopped).
void reportCaptureProgress(int frame, float t, int lastFrame);
// Ends the progress line.
void finishCaptureProgress();

// After a capture that stopped before the end of its range (Ctrl+C,
// SIGTERM, closing the window), and after finishCapture: one line on
// stderr, "interrupted at frame N (t = ...)", saying what was kept: "files
// up to vrxN.bmp are whole", or that the video holds its frames and is
// playable. The run then ends with status 1.
void reportCaptureInterrupted();
