// The progress line of a capture run, and the report of where an
// interrupted run stopped.
#include "capture/capture_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "capture/capture.h"
#include "capture/storyboard.h"
#include "capture/video.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
struct ProgressState {
    bool started;
    bool fastForward;            // the phase the last line reported
    int phaseFirstFrame;         // first frame of that phase
    std::uint64_t phaseStartUs;  // when it began
    // Zero until the phase has printed a line; the interval is then measured from phaseStartUs
    // instead.
    std::uint64_t lastLineUs;    // when the last line was printed
    bool lineOpen;               // a rewritten line waits for its newline
};
static ProgressState progress;

static constexpr std::uint64_t terminalIntervalUs = 200000;  // 5 updates a second
static constexpr std::uint64_t logIntervalUs = 5000000;      // a line every 5 s in a log

// The negated comparison also catches NaN, so an unknown or negative time gives "--:--". The upper
// limit is 99:59:59, which keeps the conversion to int in range.
static void formatDuration(double seconds, char* out, int size) {
    if (!(seconds >= 0.0) || seconds > 359999.0) {
        std::snprintf(out, size, "--:--");
        return;
    }
    // Rounding comes before the split into fields, so 59.6 s becomes 60 and prints as "1:00", not
    // "0:60".
    int s = static_cast<int>(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(out, size, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(out, size, "%d:%02d", s / 60, s % 60);
}

void reportCaptureProgress(int frame, float t, int lastFrame) {
    // Recorded ahead of the quiet test, because reportCaptureInterrupted needs the last frame even
    // when no progress is printed.
    captureSession.lastFrameRun = frame;
    captureSession.lastFrameRunTime = t;
    if (captureSession.quiet) return;
    // A storyboard or a frame list is one phase from frame 0: its range
    // start moves from frame to frame.
    bool onePhase = storyboardPath != nullptr || captureSession.frameListCount > 0;
    bool fastForward = frame < captureSession.firstFrame && !onePhase;
    std::uint64_t now = platformTicksMicroseconds();
    if (!progress.started || progress.fastForward != fastForward) {
        // Must run before the reset: it reads lineOpen, which the new state clears, and the old
        // phase's line would otherwise be overwritten.
        finishCaptureProgress();
        progress = ProgressState{true, fastForward, frame, now, 0, false};
    }
    bool terminal = isatty(2) == 1;
    // The last frame of either phase skips the interval test: with firstFrame 100, frame 99 still
    // gets its line, so even a short phase reports once.
    bool last = frame == lastFrame || (frame + 1 == captureSession.firstFrame && !onePhase);
    std::uint64_t interval = terminal ? terminalIntervalUs : logIntervalUs;
    if (!last && progress.lastLineUs != 0 && now - progress.lastLineUs < interval) return;
    if (!last && progress.lastLineUs == 0 && now - progress.phaseStartUs < interval) return;
    progress.lastLineUs = now;

    int first = fastForward || onePhase ? 0 : captureSession.firstFrame;
    int end = fastForward ? captureSession.firstFrame - 1 : lastFrame;
    // Speed counts frames since the phase began, while the percentage counts from the start of the
    // range. For range 100 to 199 at frame 149, after 5 s: 50 frames done, 10 fps, 49.5%, and 50
    // frames left take 5 s.
    int done = frame - progress.phaseFirstFrame + 1;
    double elapsed = static_cast<double>(now - progress.phaseStartUs) * 1e-6;
    double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    // A range of one frame would divide by zero, so it counts as complete.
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
    // On a terminal the carriage return goes back over the old line and the escape sequence erases
    // what a longer one left behind.
    std::fprintf(stderr, "%s%s frame %d  t %.3f  %5.1f%%  %.1f fps  %s left%s%s", terminal ? "\r" : "", phase, frame,
                 static_cast<double>(t), percent, fps, left, encoded, terminal ? "\033[K" : "\n");
    progress.lineOpen = terminal;
    std::fflush(stderr);
}

void reportCaptureInterrupted() {
    const CaptureSession& s = captureSession;
    if (s.lastFrameRun < 0) {
        std::fprintf(stderr, "qiv: interrupted before the first frame: no frame was captured\n");
        return;
    }
    char where[96];
    std::snprintf(where, sizeof where, "qiv: interrupted at frame %d (t = %.3f)", s.lastFrameRun,
                  static_cast<double>(s.lastFrameRunTime));
    const bool listed = s.frameListCount > 0;
    if (listed && s.lastFrameRun >= s.frameList[0] && !s.discard && !s.failed) {
        // Listed frames up to the one it stopped at were written.
        const int* end = s.frameList + s.frameListCount;
        // Needs the list in ascending order. With frames 10, 20, 30 and a stop at 25, upper_bound
        // points at 30 and the count is 2; a stop at 20 also gives 2, as that frame is included.
        int written = static_cast<int>(std::upper_bound(s.frameList, end, s.lastFrameRun) - s.frameList);
        std::fprintf(stderr, "%s: %d of the %d listed frames were written\n", where, written, s.frameListCount);
    } else if (s.lastFrameRun < (listed ? s.frameList[0] : s.firstFrame) && !storyboardPath)
        std::fprintf(stderr, "%s, before the range: no frame was captured\n", where);
    else if (videoPath && s.videoEncoded)
        std::fprintf(stderr, "%s: the video holds %d frames and is playable\n", where, videoFramesEncoded());
    else if (!videoPath && !storyboardPath && !s.discard && !s.failed)
        std::fprintf(stderr, "%s: files up to vrx%05d.bmp are whole\n", where, s.lastFrameRun);
    else
        std::fprintf(stderr, "%s\n", where);  // what was (not) kept is said above
    std::fflush(stderr);
}

// Clearing the flag makes repeated calls harmless: a second one prints no empty line.
void finishCaptureProgress() {
    if (progress.lineOpen) std::fputc('\n', stderr);
    progress.lineOpen = false;
}
