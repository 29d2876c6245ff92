#pragma once
// Frame capture: in capture mode each finished frame is read back from the
// window's back buffer and written as a BMP file (capture/bmp_file.h),
// "vrx%05i.bmp" in the working directory. File n shows the show at n x 40 ms
// of the soundtrack, so files of separate ranges fit together. With --video
// the frames go to the video encoder instead (capture/video.h), and for a
// storyboard into its contact sheet (capture/storyboard.h). What a run says
// on the way (its progress, where it was interrupted) is in
// capture/capture_report.h.
#include <climits>

constexpr double captureFrameMs = 40.0;  // 25 frames per second of music
constexpr int maxCaptureFrameList = 64;

// ---- the capture session ---------------------------------------------------
// The one record of a capture run: what the command line chose (set before
// the content build), and how the run goes.
struct CaptureSession {
    // The range and what is written.
    int firstFrame = 0;        // earlier frames run without drawing or writing (moves along a frame list)
    int endFrame = INT_MAX;    // first frame not captured; INT_MAX when open
    // Single frames (--frames): only the listed frame numbers are captured,
    // the frames between them run without drawing, as before a range.
    int frameList[maxCaptureFrameList] = {};  // ascending, no repeats
    int frameListCount = 0;                   // 0: a plain range
    bool discard = false;      // read every frame back but write no file
    bool quiet = false;        // no progress line
    // The run's course.
    int frameCounter = 0;      // the number of the next frame run
    int fileCounter = 0;       // the number of the next file
    bool failed = false;       // a file could not be written: no more are, and the exit status is 1
    bool rangeEnded = false;   // the last frame of the range was run
    int lastFrameRun = -1;     // the frame last run, and its time (where an interrupted run stopped)
    float lastFrameRunTime = 0.0f;
    bool videoEncoded = false; // the video was finished by its encoder
};
extern CaptureSession captureSession;

// Takes `count` frame numbers in any order (repeats dropped, at most
// maxCaptureFrameList) and points the capture range at the first of them.
void setCaptureFrameList(const int* frames, int count);

// Pattern time t of capture frame n (40 ms per frame, the director's 0.25
// pattern offset included), as the director computes it.
float captureFrameTime(int frame, float tempo);
// The first frame whose time is at or after `t`.
int captureFrameAt(float t, float tempo);
// The frame whose time is nearest `t` (the earlier of two as near): the
// frame a capture writes of the moment t.
int captureFrameNear(float t, float tempo);

// Claims this run's output before anything is built (capture/capture_lock.h):
// the frames captureSession.firstFrame to `lastFrame` in the working
// directory, or the video or storyboard file. False, with "another capture
// is writing frames N to M here (pid P)" in `reason`, while a running
// capture writes any of them (or with why the folder cannot be locked). A
// --discard run writes no frame and claims nothing.
bool claimCaptureOutput(int lastFrame, char* reason, int reasonSize);

// Reads the frame drawn (frameSizes.render) from the window and writes the
// next file. A file that cannot be written gives one warning naming it and
// the reason; later frames are still read back but no more files are
// written. With --video the picture goes to the encoder instead (a dead
// encoder ends the run), and when making a storyboard into its panel.
void captureFrame();

// After the last frame (or an interrupted run): ends the video or writes the
// storyboard. A failure sets captureSession.failed.
void finishCapture();
