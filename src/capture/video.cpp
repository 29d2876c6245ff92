// Video export through the ffmpeg program fed on a pipe.
#include "capture/video.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_lock.h"
#include "capture/capture_report.h"
#include "capture/capture_run.h"
#include "core/error.h"
#include "core/run_state.h"

extern char** environ;

// ---- module state ---------------------------------------------------------
const char* videoPath = nullptr;
int videoCrf = 18;
const char* videoSoundPath = nullptr;

struct VideoEncoder {
    bool started;
    bool stopped;       // the encoder has been waited for; nothing more goes to it
    pid_t pid;          // also its process group
    int pipeFd;         // our end of its standard input (non-blocking); -1 once closed
    int outputFd;       // the run's temporary video, which the encoder writes; -1 once committed or removed
    std::FILE* errors;  // its standard error, kept to tell why it stopped
    int firstFrame;
    int frames;         // pictures sent
    int plannedFrames;  // the pictures the sound was cut for
};
static VideoEncoder encoder = {false, false, -1, -1, -1, nullptr, 0, 0, 0};
static std::string encoderFile;  // the program found on PATH
static const char* encoderOutputKind = "video";  // the temporary's kind ("sound" once the sound was cut)

static constexpr const char* encoderProgram = "ffmpeg";
// The run's temporary video, descriptor 3 of the encoder (reopened by name,
// so the encoder seeks and rewrites it as it would a file it opened itself).
static constexpr const char* encoderOutput = "file:/proc/self/fd/3";
static constexpr const char* missingEncoderText = "--video needs ffmpeg: apt-get install ffmpeg";
static constexpr double frameSeconds = 0.040;  // 25 frames per second of music
// After a stop was asked: how long a picture may sit in the pipe without
// the encoder taking a byte of it, how long the encoder may take to finish
// the file, and how long it has after SIGTERM before SIGKILL.
static constexpr int stalledWriteMs = 3000;
static constexpr int finishAfterStopMs = 30000;
static constexpr int terminateGraceMs = 1000;

// ---- before the run ---------------------------------------------------------

// The program of that name on PATH (the default path when unset), or "".
static std::string programOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/bin:/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return file;
        start = end + 1;
    }
    return "";
}

bool checkVideoOutput(char* reason, int reasonSize) {
    encoderFile = programOnPath(encoderProgram);
    if (encoderFile.empty()) {
        std::snprintf(reason, reasonSize, "%s", missingEncoderText);
        return false;
    }
    return checkOutputFile(videoPath, reason, reasonSize);
}

// ---- the encoder ----------------------------------------------------------------

// The encoder's command line for a width x height video of `frameCount`
// pictures from capture frame `firstFrame` on.
static std::vector<std::string> videoEncoderArguments(int width, int height, int firstFrame, int frameCount) {
    char size[32], crf[16], start[32], end[32], comment[64];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    std::snprintf(crf, sizeof crf, "%d", videoCrf);
    std::snprintf(start, sizeof start, "%.3f", firstFrame * frameSeconds);
    std::snprintf(end, sizeof end, "%.3f", (firstFrame + frameCount) * frameSeconds);
    std::snprintf(comment, sizeof comment, "comment=first frame %d of the soundtrack at 25 fps", firstFrame);
    std::vector<std::string> a = {encoderProgram, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                  // the pictures, on standard input
                                  "-f", "rawvideo", "-pixel_format", "bgr24", "-video_size", size,
                                  "-framerate", "25", "-i", "pipe:0"};
    if (videoSoundPath) {
        // "file:" keeps a name with a colon (or a leading dash) a plain file name.
        a.insert(a.end(), {"-i", std::string("file:") + videoSoundPath, "-map", "0:v", "-map", "1:a"});
    }
    a.insert(a.end(), {"-c:v", "libx264", "-crf", crf, "-pix_fmt", "yuv420p"});
    if (videoSoundPath) {
        // Samples are counted from the first decoded one (the decoder's own
        // start offset left out), as the player counts them; the sound then
        // runs from the first frame's position to the end of the last frame
        // (or to the last frame sent, when the run stops early).
        a.insert(a.end(), {"-af",
                           std::string("asetpts=N/SR/TB,atrim=start=") + start + ":end=" + end +
                               ",asetpts=PTS-STARTPTS",
                           "-c:a", "aac", "-b:a", "192k", "-shortest"});
    }
    // A plain mp4, its index written at the end: its edit lists start the
    // picture (despite the encoder's frame delay) and the sound (without the
    // AAC encoder's priming samples) exactly at time 0 in every player.
    // The output is the run's temporary file, open as descriptor 3: the
    // encoder reopens that very file, whatever happens to names meanwhile.
    a.insert(a.end(), {"-metadata", comment, "-f", "mp4", encoderOutput});
    return a;
}

// In the child between fork and exec (only calls that are safe there): its
// own process group, so a Ctrl+C at the terminal reaches only us (we then
// end its input and it finishes the file); death with us, so it never
// writes on after a kill of this program; default signal handling and no
// signal blocked; `fds` as descriptors 0, 1, ... (the encoder: the pipe,
// /dev/null, its message file and the output). An exec failure goes back on
// `report`.
[[noreturn]] static void execEncoder(pid_t parent, std::span<const int> fds, int report, char** argv) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaction(s, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Moved out of the way first, so that no source is overwritten by an
    // earlier one's move into place.
    int moved[8];
    const int count = static_cast<int>(std::min<size_t>(fds.size(), 8));
    for (int k = 0; k < count; ++k) moved[k] = fcntl(fds[k], F_DUPFD, 16);
    for (int k = 0; k < count; ++k) dup2(moved[k], k);  // dup2 clears close-on-exec: kept across exec
    for (int k = 0; k < count; ++k) close(moved[k]);
    execve(encoderFile.c_str(), argv, environ);
    int error = errno;
    ssize_t ignored = write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// Starts the encoder with its input on a pipe, its messages in a temporary
// file and its output in the run's temporary video. Returns 0, or the
// errno of the failure.
static int startEncoder(int width, int height, int firstFrame) {
    signal(SIGPIPE, SIG_IGN);  // a dead encoder shows as EPIPE on the next write
    int frameCount = std::max(lastCaptureFrame() - firstFrame + 1, 1);
    std::vector<std::string> args = videoEncoderArguments(width, height, firstFrame, frameCount);
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    int output = createCaptureTemporary("video");
    if (output < 0) return -output;
    int input[2], report[2];
    std::FILE* errors = nullptr;
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    bool made = devNull >= 0 && pipe2(input, O_CLOEXEC) == 0;
    made = made && pipe2(report, O_CLOEXEC) == 0;
    if (made) errors = std::tmpfile();
    if (!errors) {
        int error = errno ? errno : EIO;
        // (Descriptors of a failed start are few and this run ends with it.)
        discardCaptureTemporary(output, "video");
        return error;
    }
    fcntl(fileno(errors), F_SETFD, FD_CLOEXEC);

    const int childFds[4] = {input[0], devNull, fileno(errors), output};
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) execEncoder(parent, childFds, report[1], argv.data());
    int error = pid < 0 ? errno : 0;
    if (pid > 0) setpgid(pid, pid);  // (also done by the child: whichever comes first)
    close(input[0]);
    close(report[1]);
    close(devNull);
    // The report pipe closes at the exec; an errno on it means exec failed.
    int execError = 0;
    if (pid > 0) {
        ssize_t n;
        while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
        }
        if (n != sizeof execError) execError = 0;
    }
    close(report[0]);
    if (execError) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        error = execError;
    }
    if (error) {
        close(input[1]);
        std::fclose(errors);
        discardCaptureTemporary(output, "video");
        return error;
    }
    fcntl(input[1], F_SETFL, O_NONBLOCK);  // the writes watch the quit request between tries
    encoder = VideoEncoder{true, false, pid, input[1], output, errors, firstFrame, 0, frameCount};
    return 0;
}

// The encoder's messages, trimmed, as indented lines (the last ones when
// there are many).
static std::string encoderMessages() {
    std::string text;
    if (!encoder.errors) return text;
    std::fflush(encoder.errors);
    std::rewind(encoder.errors);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, encoder.errors)) > 0) text.append(buffer, n);
    // It names the output as it was given it; the user knows it by the video's path.
    const std::string output = encoderOutput;
    for (size_t at; (at = text.find(output)) != std::string::npos;) text.replace(at, output.size(), videoPath);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    if (text.size() > 1500) text = "..." + text.substr(text.size() - 1500);
    std::string lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines += "\n  " + text.substr(start, end - start);
        start = end + 1;
    }
    return lines.empty() ? "\n  (it printed nothing)" : lines;
}

static long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

static void sleepBriefly() {
    timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// Ends the encoder's process group: SIGTERM, then SIGKILL after a grace.
// Returns its wait status.
static int endEncoderGroup() {
    kill(-encoder.pid, SIGTERM);
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        pid_t r = waitpid(encoder.pid, &status, WNOHANG);
        if (r == encoder.pid || (r < 0 && errno != EINTR)) break;
        if (millisecondsSince(start) > terminateGraceMs) {
            kill(-encoder.pid, SIGKILL);
            while (waitpid(encoder.pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        sleepBriefly();
    }
    return status;
}

// Closes its input and waits for it to finish the file. A stop signal
// during the wait ends it at once; after an interrupted run it has
// finishAfterStopMs. Returns its wait status; *ended tells whether we
// ended it.
static int stopEncoder(bool* ended) {
    if (encoder.pipeFd >= 0) close(encoder.pipeFd);
    encoder.pipeFd = -1;
    encoder.stopped = true;
    *ended = false;
    int signalsBefore = stopSignals.load();
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        pid_t r = waitpid(encoder.pid, &status, WNOHANG);
        if (r == encoder.pid || (r < 0 && errno != EINTR)) return status;
        bool stopAgain = stopSignals.load() > signalsBefore;
        bool late = signalsBefore > 0 && millisecondsSince(start) > finishAfterStopMs;
        if (stopAgain || late) {
            *ended = true;
            return endEncoderGroup();
        }
        sleepBriefly();
    }
}

// Whether the video the encoder wrote is a whole mp4: it starts with its
// type box ("ftyp"), its top-level boxes run exactly to the end of the file,
// and one of them is the index ("moov", written last). An encoder that
// stopped part-way or met a full disk leaves the picture data without it,
// which no player opens.
static bool playableMp4(int fd) {
    bool index = false, typed = false;
    unsigned long long at = 0;
    unsigned char h[16];
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0) return false;
    const unsigned long long end = static_cast<unsigned long long>(st.st_size);
    while (at < end) {
        if (end - at < 8 || pread(fd, h, 8, static_cast<off_t>(at)) != 8) return false;
        unsigned long long size = (0ull + h[0]) << 24 | (0ull + h[1]) << 16 | (0ull + h[2]) << 8 | h[3];
        if (size == 1) {
            if (end - at < 16 || pread(fd, h + 8, 8, static_cast<off_t>(at + 8)) != 8) return false;
            size = 0;
            for (int k = 8; k < 16; ++k) size = size << 8 | h[k];
        }
        // Size 0 ("to the end of the file"): only a file still being written ends so.
        if (size < 8 || size > end - at) return false;
        if (at == 0) typed = std::memcmp(h + 4, "ftyp", 4) == 0;
        index = index || std::memcmp(h + 4, "moov", 4) == 0;
        at += size;
    }
    return typed && index;
}

// How a failed run ends its message: the earlier file at the video's path
// stays as it was (none of the encoder's output ever reaches it).
static std::string outputLeftAsItWas() {
    struct stat st;
    if (stat(videoPath, &st) == 0) return std::string(videoPath) + " is left as it was";
    return std::string(videoPath) + " was not written";
}

static void discardOutput() {
    if (encoder.outputFd >= 0) discardCaptureTemporary(encoder.outputFd, encoderOutputKind);
    encoder.outputFd = -1;
}

static std::string describeStatus(int status) {
    char how[64];
    if (WIFEXITED(status))
        std::snprintf(how, sizeof how, "with status %d", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        std::snprintf(how, sizeof how, "on signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
        std::snprintf(how, sizeof how, "unexpectedly");
    return how;
}

// One message for a run whose video is not kept: what happened, the
// encoder's own messages, and that the earlier file is untouched.
static void reportVideoLost(const std::string& what) {
    std::string messages = encoderMessages();
    discardOutput();
    finishCaptureProgress();
    warningf("%s:%s\n%s", what.c_str(), messages.c_str(), outputLeftAsItWas().c_str());
}

// Sends all of it. Waits for room in the pipe as long as the encoder takes
// what it gets; once a stop was asked, an encoder that takes nothing for
// stalledWriteMs is ended (ETIMEDOUT). Returns 0 or the errno.
static int writeToEncoder(const unsigned char* bytes, size_t size) {
    auto lastProgress = std::chrono::steady_clock::now();
    while (size > 0) {
        ssize_t n = write(encoder.pipeFd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) return errno;
        if (quitRequests.load() != 0 && millisecondsSince(lastProgress) > stalledWriteMs) return ETIMEDOUT;
        pollfd room = {encoder.pipeFd, POLLOUT, 0};
        poll(&room, 1, 100);
    }
    return 0;
}

bool writeVideoFrame(unsigned char* pixels, int width, int height, int frame) {
    if (encoder.stopped) return false;
    if (!encoder.started) {
        int error = startEncoder(width, height, frame);
        if (error) {
            encoder.stopped = true;
            finishCaptureProgress();
            if (error == ENOENT)
                warning(missingEncoderText);
            else
                warningf("could not start the video encoder (ffmpeg): %s", std::strerror(error));
            return false;
        }
    }
    // GL gives the bottom row first; the video wants the top row first.
    size_t row = static_cast<size_t>(width) * 3;
    unsigned char* top = pixels;
    unsigned char* bottom = pixels + row * static_cast<size_t>(height - 1);
    for (; top < bottom; top += row, bottom -= row) std::swap_ranges(top, top + row, bottom);

    int error = writeToEncoder(pixels, row * static_cast<size_t>(height));
    if (error == ETIMEDOUT) {
        encoder.stopped = true;
        close(encoder.pipeFd);
        encoder.pipeFd = -1;
        int status = endEncoderGroup();
        char what[160];
        std::snprintf(what, sizeof what,
                      "the video encoder (ffmpeg) took nothing for %d s after the stop was asked, at frame %d, and "
                      "was ended (%s)",
                      stalledWriteMs / 1000, frame, describeStatus(status).c_str());
        reportVideoLost(what);
        return false;
    }
    if (error) {
        bool ended = false;
        int status = stopEncoder(&ended);
        reportVideoLost("the video encoder (ffmpeg) stopped " + describeStatus(status) + " at frame " +
                        std::to_string(frame));
        return false;
    }
    encoder.frames += 1;
    return true;
}

// An interrupted run sent fewer pictures than the sound was cut for, and the
// encoder then ends the sound at the first whole block past the last picture
// (up to 23 ms later). The video is made again with the sound cut at its
// last picture, as a whole run of those frames cuts it: the picture copied,
// the sound from the soundtrack, into a second temporary file of this run,
// which then takes the first one's place. When that fails the encoder's
// video stays as it is.
static void cutSoundToThePictures() {
    int cut = createCaptureTemporary("sound");
    if (cut < 0) return;
    char start[32], end[32];
    std::snprintf(start, sizeof start, "%.3f", encoder.firstFrame * frameSeconds);
    std::snprintf(end, sizeof end, "%.3f", (encoder.firstFrame + encoder.frames) * frameSeconds);
    std::vector<std::string> args = {encoderProgram, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-i", "file:/proc/self/fd/3", "-i", std::string("file:") + videoSoundPath,
                                     "-map", "0:v", "-map", "1:a", "-c:v", "copy",
                                     "-af", std::string("asetpts=N/SR/TB,atrim=start=") + start + ":end=" + end +
                                                ",asetpts=PTS-STARTPTS",
                                     "-c:a", "aac", "-b:a", "192k", "-f", "mp4", "file:/proc/self/fd/4"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2] = {-1, -1};
    if (devNull < 0 || pipe2(report, O_CLOEXEC) != 0) {
        if (devNull >= 0) close(devNull);
        discardCaptureTemporary(cut, "sound");
        return;
    }
    const int childFds[5] = {devNull, devNull, devNull, encoder.outputFd, cut};
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) execEncoder(parent, childFds, report[1], argv.data());
    if (pid > 0) setpgid(pid, pid);
    close(report[1]);
    close(devNull);
    int status = 1;
    if (pid > 0) {
        int execError = 0;
        while (read(report[0], &execError, sizeof execError) < 0 && errno == EINTR) {
        }
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !playableMp4(cut)) {
        discardCaptureTemporary(cut, "sound");
        return;
    }
    discardOutput();
    encoder.outputFd = cut;
    encoderOutputKind = "sound";
}

bool finishVideo() {
    if (!encoder.started) {
        if (!encoder.stopped) warningf("no frame was rendered, so %s was not written", videoPath);
        return false;
    }
    if (encoder.stopped) return false;  // already reported
    bool ended = false;
    int status = stopEncoder(&ended);
    std::string after = "after " + std::to_string(encoder.frames) + " frames";
    if (ended) {
        reportVideoLost("the video encoder (ffmpeg) did not finish after the stop was asked, " + after +
                        ", and was ended (" + describeStatus(status) + ")");
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        reportVideoLost("the video encoder (ffmpeg) stopped " + describeStatus(status) + " at the end, " + after);
        return false;
    }
    // An encoder that met a full disk may still end well: what it wrote is checked every time.
    if (!playableMp4(encoder.outputFd)) {
        reportVideoLost("the video encoder (ffmpeg) ended well " + after +
                        ", but what it wrote is not a playable mp4 (no whole index)");
        return false;
    }
    if (videoSoundPath && encoder.frames < encoder.plannedFrames) cutSoundToThePictures();
    double megabytes = static_cast<double>(videoBytesWritten()) / 1e6;
    // A whole run replaces an earlier file; an interrupted one never does.
    bool whole = captureSession.rangeEnded;
    int error = commitCaptureTemporary(encoder.outputFd, encoderOutputKind, claimedFileName(), whole);
    encoder.outputFd = -1;
    if (error == EEXIST) {
        finishCaptureProgress();
        warningf("%s is left as it was: an interrupted run does not replace a file, so its %d frames are not kept",
                 videoPath, encoder.frames);
        return false;
    }
    if (error) {
        finishCaptureProgress();
        warningf("could not put the video in place as %s: %s; %s", videoPath, std::strerror(error),
                 outputLeftAsItWas().c_str());
        return false;
    }
    if (!captureSession.quiet)
        std::fprintf(stderr, "qiv: wrote %s: %d frames from frame %d, %.1f MB\n", videoPath, encoder.frames,
                     encoder.firstFrame, megabytes);
    return true;
}

int videoFramesEncoded() { return encoder.frames; }

long long videoBytesWritten() {
    struct stat st;
    return encoder.outputFd >= 0 && fstat(encoder.outputFd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}
