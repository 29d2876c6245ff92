// Frame capture into BMP files, and the progress of a capture run.
#include "capture/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture/capture_lock.h"
#include "capture/storyboard.h"
#include "capture/video.h"
#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
int captureFileCounter = 0;
int captureFirstFrame = 0;
int captureEndFrame = INT_MAX;
bool captureDiscard = false;
bool captureQuiet = false;
bool captureFailed = false;
int captureFrameList[maxCaptureFrameList];
int captureFrameListCount = 0;
bool captureRangeEnded = false;
static int lastFrameRun = -1;  // the frame last passed to the progress report, and its time
static float lastFrameRunTime = 0.0f;
static bool videoEncoded = false;  // the video was finished by its encoder
static unsigned char* captureBuffer = nullptr;  // headers and pixels of one file, kept between frames
static std::size_t captureBufferSize = 0;

struct ProgressState {
    bool started;
    bool fastForward;            // the phase the last line reported
    int phaseFirstFrame;         // first frame of that phase
    std::uint64_t phaseStartUs;  // when it began
    std::uint64_t lastLineUs;    // when the last line was printed
    bool lineOpen;               // a rewritten line waits for its newline
};
static ProgressState progress;

static constexpr std::uint64_t terminalIntervalUs = 200000;  // 5 updates a second
static constexpr std::uint64_t logIntervalUs = 5000000;      // a line every 5 s in a log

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

// ---- single frames ------------------------------------------------------------

void setCaptureFrameList(const int* frames, int count) {
    count = std::clamp(count, 0, maxCaptureFrameList);
    std::copy(frames, frames + count, captureFrameList);
    std::sort(captureFrameList, captureFrameList + count);
    captureFrameListCount = static_cast<int>(std::unique(captureFrameList, captureFrameList + count) - captureFrameList);
    if (captureFrameListCount == 0) return;
    captureFirstFrame = captureFrameList[0];
    captureEndFrame = captureFrameList[captureFrameListCount - 1] + 1;
}

// After frame `number` the range starts at the next listed frame.
static void moveToNextListedFrame(int number) {
    const int* begin = captureFrameList;
    const int* end = begin + captureFrameListCount;
    const int* next = std::upper_bound(begin, end, number);
    if (next != end) captureFirstFrame = *next;
}

// ---- files ------------------------------------------------------------------------

int bmpRowBytes(int width) { return (width * 3 + 3) & ~3; }

static void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
static void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

void writeBmpHeader(unsigned char* h, int width, int height) {
    std::uint32_t imageSize = static_cast<std::uint32_t>(bmpRowBytes(width)) * static_cast<std::uint32_t>(height);
    std::memset(h, 0, bmpHeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, bmpHeaderSize + imageSize);
    put32(h + 10, bmpHeaderSize);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));  // positive: rows bottom to top
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, imageSize);
}

// Writes the whole file under this run's temporary name, then renames it
// into place: a run stopped at any moment (a kill, a full disk) leaves only
// whole frame files. Returns 0, or the errno of the failure (the temporary
// file is removed).
static int writeFrameFile(const char* name, const unsigned char* bytes, std::size_t size) {
    int fd = createCaptureTemporary("frame");
    if (fd < 0) return -fd;
    if (int error = writeWholeBytes(fd, bytes, size)) {
        discardCaptureTemporary(fd, "frame");
        return error;
    }
    return commitCaptureTemporary(fd, "frame", name, true);
}

// Tried for real rather than with access(), which lets root write anywhere
// (/proc included) and knows nothing of read-only file systems: an existing
// file is opened for writing without being changed, a new one created (with
// O_EXCL, so it is ours) and removed again.
bool checkOutputFile(const char* path, char* reason, int reasonSize) {
    std::string folder, name;
    int error = resolveOutputPath(path, &folder, &name);
    const char* why = nullptr;
    if (!error) {
        std::string entry = folder + "/" + name;
        struct stat st;
        if (stat(entry.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                error = EISDIR;
            } else if (!S_ISREG(st.st_mode)) {
                why = "not a regular file";
            } else {
                int fd = open(entry.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                if (fd < 0) error = errno;
                else close(fd);
            }
        } else if (errno != ENOENT) {
            error = errno;
        } else {
            int fd = open(entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                error = errno;
            } else {
                close(fd);
                unlink(entry.c_str());
            }
        }
    }
    if (!error && !why) return true;
    std::snprintf(reason, static_cast<size_t>(reasonSize), "cannot write %s: %s", path, why ? why : std::strerror(error));
    return false;
}

bool claimCaptureOutput(int lastFrame, char* reason, int reasonSize) {
    if (storyboardPath) return claimCaptureFile(storyboardPath, reason, reasonSize);
    if (videoPath) return claimCaptureFile(videoPath, reason, reasonSize);
    if (captureDiscard) return true;
    return claimCaptureFrames(".", captureFirstFrame, lastFrame, reason, reasonSize);
}

// The frame with its rows packed, for the encoder and the storyboard.
static void readFrameForEncoderOrStoryboard(int w, int h, int number) {
    std::size_t size = static_cast<std::size_t>(w) * 3 * h;
    if (size != captureBufferSize) {
        std::free(captureBuffer);
        captureBuffer = static_cast<unsigned char*>(std::calloc(size, 1));
        captureBufferSize = size;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, captureBuffer);
    if (storyboardPath) {
        addStoryboardFrame(captureBuffer, w, h, number);
    } else if (!captureFailed && !writeVideoFrame(captureBuffer, w, h, number)) {
        // Nothing more can be encoded: the run ends here, with status 1.
        captureFailed = true;
        quitRequests += 1;
    }
}

void captureFrame() {
    const int w = frameSizes.render.width, h = frameSizes.render.height;
    if (videoPath || storyboardPath) {
        readFrameForEncoderOrStoryboard(w, h, captureFileCounter++);
        return;
    }
    std::size_t size = bmpHeaderSize + static_cast<std::size_t>(bmpRowBytes(w)) * h;
    if (size != captureBufferSize) {
        // Zeroed once: GL never writes the row padding, which stays zero.
        std::free(captureBuffer);
        captureBuffer = static_cast<unsigned char*>(std::calloc(size, 1));
        captureBufferSize = size;
    }
    writeBmpHeader(captureBuffer, w, h);

    // GL gives the bottom row first, which is the file's order; reading as
    // blue-green-red gives the file's byte order without a swap.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, captureBuffer + bmpHeaderSize);

    int number = captureFileCounter++;
    if (captureFrameListCount) moveToNextListedFrame(number);
    if (captureDiscard || captureFailed) return;
    char name[32];
    std::snprintf(name, sizeof name, "vrx%05i.bmp", number);
    int error = writeFrameFile(name, captureBuffer, size);
    if (error) {
        captureFailed = true;
        finishCaptureProgress();
        warningf("could not write %s: %s; no further frames are written", name, std::strerror(error));
    }
}

// ---- progress ---------------------------------------------------------------------

static void formatDuration(double seconds, char* out, int size) {
    if (!(seconds >= 0.0) || seconds > 359999.0) {
        std::snprintf(out, size, "--:--");
        return;
    }
    int s = static_cast<int>(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(out, size, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(out, size, "%d:%02d", s / 60, s % 60);
}

void reportCaptureProgress(int frame, float t, int lastFrame) {
    lastFrameRun = frame;
    lastFrameRunTime = t;
    if (captureQuiet) return;
    // A storyboard or a frame list is one phase from frame 0: its range
    // start moves from frame to frame.
    bool onePhase = storyboardPath != nullptr || captureFrameListCount > 0;
    bool fastForward = frame < captureFirstFrame && !onePhase;
    std::uint64_t now = platformTicksMicroseconds();
    if (!progress.started || progress.fastForward != fastForward) {
        finishCaptureProgress();
        progress = ProgressState{true, fastForward, frame, now, 0, false};
    }
    bool terminal = isatty(2) == 1;
    bool last = frame == lastFrame || (frame + 1 == captureFirstFrame && !onePhase);
    std::uint64_t interval = terminal ? terminalIntervalUs : logIntervalUs;
    if (!last && progress.lastLineUs != 0 && now - progress.lastLineUs < interval) return;
    if (!last && progress.lastLineUs == 0 && now - progress.phaseStartUs < interval) return;
    progress.lastLineUs = now;

    int first = fastForward || onePhase ? 0 : captureFirstFrame;
    int end = fastForward ? captureFirstFrame - 1 : lastFrame;
    int done = frame - progress.phaseFirstFrame + 1;
    double elapsed = static_cast<double>(now - progress.phaseStartUs) * 1e-6;
    double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    double percent = end > first ? 100.0 * (frame - first) / (end - first) : 100.0;
    char left[16];
    formatDuration(fps > 0.0 ? (end - frame) / fps : -1.0, left, sizeof left);
    const char* phase = fastForward ? "qiv: skipping to the range:"
                        : storyboardPath ? "qiv: storyboard:"
                        : videoPath  ? "qiv: encoding:"
                                     : "qiv: capturing:";
    char encoded[32] = "";
    if (videoPath && !fastForward)
        std::snprintf(encoded, sizeof encoded, "  %.1f MB", static_cast<double>(videoBytesWritten()) / 1e6);
    std::fprintf(stderr, "%s%s frame %d  t %.3f  %5.1f%%  %.1f fps  %s left%s%s", terminal ? "\r" : "", phase, frame,
                 static_cast<double>(t), percent, fps, left, encoded, terminal ? "\033[K" : "\n");
    progress.lineOpen = terminal;
    std::fflush(stderr);
}

void finishCapture() {
    finishCaptureProgress();
    if (videoPath) {
        videoEncoded = finishVideo();
        if (!videoEncoded) captureFailed = true;
    }
    if (storyboardPath && !finishStoryboard()) captureFailed = true;
}

void reportCaptureInterrupted() {
    if (lastFrameRun < 0) {
        std::fprintf(stderr, "qiv: interrupted before the first frame: no frame was captured\n");
        return;
    }
    char where[96];
    std::snprintf(where, sizeof where, "qiv: interrupted at frame %d (t = %.3f)", lastFrameRun,
                  static_cast<double>(lastFrameRunTime));
    if (captureFrameListCount > 0 && lastFrameRun >= captureFrameList[0] && !captureDiscard && !captureFailed) {
        // Listed frames up to the one it stopped at were written.
        int written = static_cast<int>(std::upper_bound(captureFrameList, captureFrameList + captureFrameListCount,
                                                        lastFrameRun) -
                                       captureFrameList);
        std::fprintf(stderr, "%s: %d of the %d listed frames were written\n", where, written, captureFrameListCount);
    } else if (lastFrameRun < (captureFrameListCount > 0 ? captureFrameList[0] : captureFirstFrame) && !storyboardPath)
        std::fprintf(stderr, "%s, before the range: no frame was captured\n", where);
    else if (videoPath && videoEncoded)
        std::fprintf(stderr, "%s: the video holds %d frames and is playable\n", where, videoFramesEncoded());
    else if (!videoPath && !storyboardPath && !captureDiscard && !captureFailed)
        std::fprintf(stderr, "%s: files up to vrx%05d.bmp are whole\n", where, lastFrameRun);
    else
        std::fprintf(stderr, "%s\n", where);  // what was (not) kept is said above
    std::fflush(stderr);
}

void finishCaptureProgress() {
    if (progress.lineOpen) std::fputc('\n', stderr);
    progress.lineOpen = false;
}
