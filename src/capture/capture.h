#pragma once
// Frame capture: in capture mode each finished frame is read back from the
// window's back buffer and written as an uncompressed 24-bit BMP file,
// "vrx%05i.bmp" in the working directory. File n shows the show at n x 40 ms
// of the soundtrack, so files of separate ranges fit together. With --video
// the frames go to the video encoder instead (capture/video.h), and for a
// storyboard into its contact sheet (capture/storyboard.h).

constexpr int bmpHeaderSize = 54;
constexpr double captureFrameMs = 40.0;  // 25 frames per second of music

// ---- the capture session (set from the command line) ---------------------
extern int captureFileCounter;  // number of the next file
extern int captureFirstFrame;   // earlier frames are run without drawing or writing
extern int captureEndFrame;     // first frame not captured; a huge value when open
extern bool captureDiscard;     // read every frame back but write no file
extern bool captureQuiet;       // no progress line
extern bool captureFailed;      // a file could not be written: no more are, and the exit status is 1
extern bool captureRangeEnded;  // the last frame of the range was run (set by the director)

// Single frames (--frames): only the listed frame numbers are captured, the
// frames between them run without drawing, as before a range.
constexpr int maxCaptureFrameList = 64;
extern int captureFrameList[maxCaptureFrameList];  // ascending, no repeats
extern int captureFrameListCount;                  // 0: a plain range
// Takes `count` frame numbers in any order (repeats dropped, at most
// maxCaptureFrameList) and points the capture range at the first of them.
void setCaptureFrameList(const int* frames, int count);

// Pattern time t of capture frame n (40 ms per frame, the director's 0.25
// pattern offset included), as the director computes it.
float captureFrameTime(int frame, float tempo);
// The first frame whose time is at or after `t`.
int captureFrameAt(float t, float tempo);

// Row length in the file: 3 bytes per pixel rounded up to a multiple of 4.
int bmpRowBytes(int width);
// Writes the 14-byte file header and the 40-byte info header of a
// width x height picture into header[0, 54).
void writeBmpHeader(unsigned char* header, int width, int height);

// Claims this run's output before anything is built (capture/capture_lock.h):
// the frames captureFirstFrame to `lastFrame` in the working directory, or
// the video or storyboard file. False, with "another capture is writing
// frames N to M here (pid P)" in `reason`, while a running capture writes
// any of them (or with why the folder cannot be locked). A --discard run
// writes no frame and claims nothing.
bool claimCaptureOutput(int lastFrame, char* reason, int reasonSize);

// Reads the frame drawn (frameSizes.render) from the window and writes the next
// file. A file that cannot be written gives one warning naming it and the
// reason; later frames are still read back but no more files are written.
// With --video the picture goes to the encoder instead (a dead encoder ends
// the run), and when making a storyboard into its panel.
void captureFrame();

// After the last frame (or an interrupted run): ends the video or writes the
// storyboard. A failure sets captureFailed.
void finishCapture();

// Whether a file can be written at `path` (its links followed): a new one
// in a folder that takes files, or a regular file we may overwrite (it is
// replaced by rename, never written in place). Tried for real: an existing
// file opened for writing (unchanged), a new one created and removed. False
// with "cannot write PATH: reason" (a folder, a device, a missing folder, a
// read-only file system) in `reason`.
bool checkOutputFile(const char* path, char* reason, int reasonSize);

// After a capture that stopped before the end of its range (Ctrl+C,
// SIGTERM, closing the window), and after finishCapture: one line on
// stderr, "interrupted at frame N (t = ...)", saying what was kept: "files
// up to vrxN.bmp are whole", or that the video holds its frames and is
// playable. The run then ends with status 1.
void reportCaptureInterrupted();

// One line of progress on stderr for frame n at show time t: rewritten in
// place on a terminal, a plain line every few seconds otherwise. Frames
// before captureFirstFrame are reported as the fast-forward to the range.
// Every frame run is passed here, --quiet or not (the last one is where an
// interrupted run stopped).
void reportCaptureProgress(int frame, float t, int lastFrame);
// Ends the progress line.
void finishCaptureProgress();
