// The capture session, its frame numbers and times, its output, and each
// frame to its sink.
#include "capture/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capture/bmp_file.h"
#include "capture/capture_lock.h"
#include "capture/capture_report.h"
#include "capture/storyboard.h"
#include "capture/video.h"
#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/read_back.h"

// ---- module state ---------------------------------------------------------
CaptureSession captureSession;
static unsigned char* captureBuffer = nullptr;  // headers and pixels of one file, kept between frames
static std::size_t captureBufferSize = 0;

// ---- frame numbers and times -------------------------------------------------

float captureFrameTime(int frame, float tempo) {
    double ms = std::trunc(frame * captureFrameMs);
    return static_cast<float>(ms / 60000.0 * tempo * 0.0625 - 0.25);
}

int captureFrameAt(float t, float tempo) {
    double guess = (static_cast<double>(t) + 0.25) / (tempo * 0.0625) * 60000.0 / captureFrameMs;
    if (!(guess > 0.0)) return 0;
    if (guess > 1e8) return 100000000;
    int n = static_cast<int>(std::ceil(guess));
    while (n > 0 && captureFrameTime(n - 1, tempo) >= t) --n;
    while (captureFrameTime(n, tempo) < t) ++n;
    return n;
}

int captureFrameNear(float t, float tempo) {
    int after = captureFrameAt(t, tempo);
    if (after == 0) return 0;
    double before = static_cast<double>(t) - captureFrameTime(after - 1, tempo);
    return before <= static_cast<double>(captureFrameTime(after, tempo)) - t ? after - 1 : after;
}

// ---- single frames ------------------------------------------------------------

void setCaptureFrameList(const int* frames, int count) {
    CaptureSession& s = captureSession;
    count = std::clamp(count, 0, maxCaptureFrameList);
    std::copy(frames, frames + count, s.frameList);
    std::sort(s.frameList, s.frameList + count);
    s.frameListCount = static_cast<int>(std::unique(s.frameList, s.frameList + count) - s.frameList);
    if (s.frameListCount == 0) return;
    s.firstFrame = s.frameList[0];
    s.endFrame = s.frameList[s.frameListCount - 1] + 1;
}

// After frame `number` the range starts at the next listed frame.
static void moveToNextListedFrame(int number) {
    const int* begin = captureSession.frameList;
    const int* end = begin + captureSession.frameListCount;
    const int* next = std::upper_bound(begin, end, number);
    if (next != end) captureSession.firstFrame = *next;
}

// ---- each frame to its sink ------------------------------------------------------

bool claimCaptureOutput(int lastFrame, char* reason, int reasonSize) {
    if (storyboardPath) return claimCaptureFile(storyboardPath, reason, reasonSize);
    if (videoPath) return claimCaptureFile(videoPath, reason, reasonSize);
    if (captureSession.discard) return true;
    return claimCaptureFrames(".", captureSession.firstFrame, lastFrame, reason, reasonSize);
}

// The frame with its rows packed, for the encoder and the storyboard.
static void readFrameForEncoderOrStoryboard(int w, int h, int number) {
    std::size_t size = static_cast<std::size_t>(w) * 3 * h;
    if (size != captureBufferSize) {
        std::free(captureBuffer);
        captureBuffer = static_cast<unsigned char*>(std::calloc(size, 1));
        captureBufferSize = size;
    }
    readBackBuffer(w, h, GL_BGR, 1, captureBuffer);
    if (storyboardPath) {
        addStoryboardFrame(captureBuffer, w, h, number);
    } else if (!captureSession.failed && !writeVideoFrame(captureBuffer, w, h, number)) {
        // Nothing more can be encoded: the run ends here, with status 1.
        captureSession.failed = true;
        quitRequests += 1;
    }
}

void captureFrame() {
    const int w = frameSizes.render.width, h = frameSizes.render.height;
    if (videoPath || storyboardPath) {
        readFrameForEncoderOrStoryboard(w, h, captureSession.fileCounter++);
        return;
    }
    const std::size_t size = bmpFileSize(w, h);
    if (size != captureBufferSize) {
        // Zeroed once: GL never writes the row padding, which stays zero.
        std::free(captureBuffer);
        captureBuffer = static_cast<unsigned char*>(std::calloc(size, 1));
        captureBufferSize = size;
    }
    writeBmpHeader(captureBuffer, w, h);

    // GL gives the bottom row first, which is the file's order; reading as
    // blue-green-red gives the file's byte order without a swap.
    readBackBuffer(w, h, GL_BGR, bmpRowAlignment, captureBuffer + bmpHeaderSize);

    int number = captureSession.fileCounter++;
    if (captureSession.frameListCount) moveToNextListedFrame(number);
    if (captureSession.discard || captureSession.failed) return;
    char name[32];
    std::snprintf(name, sizeof name, "vrx%05i.bmp", number);
    int error = writeCaptureFile("frame", name, captureBuffer, size, true);
    if (error) {
        captureSession.failed = true;
        finishCaptureProgress();
        warningf("could not write %s: %s; no further frames are written", name, std::strerror(error));
    }
}

void finishCapture() {
    finishCaptureProgress();
    if (videoPath) {
        captureSession.videoEncoded = finishVideo();
        if (!captureSession.videoEncoded) captureSession.failed = true;
    }
    if (storyboardPath && !finishStoryboard()) captureSession.failed = true;
}
