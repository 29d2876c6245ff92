// Video export through the ffmpeg program fed on a pipe.
#include "capture/video.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_run.h"
#include "core/error.h"

extern char** environ;

// ---- module state ---------------------------------------------------------
const char* videoPath = nullptr;
int videoCrf = 18;
const char* videoSoundPath = nullptr;

struct VideoEncoder {
    bool started;
    bool stopped;     // the encoder has been waited for; nothing more goes to it
    pid_t pid;
    int pipeFd;       // our end of its standard input; -1 once closed
    std::FILE* errors;  // its standard error, kept to tell why it stopped
    int firstFrame;
    int frames;       // pictures sent
    int plannedFrames = 0;  // the pictures the sound was cut for
};
static VideoEncoder encoder = {false, false, -1, -1, nullptr, 0, 0};

static constexpr const char* encoderProgram = "ffmpeg";
static constexpr const char* missingEncoderText = "--video needs ffmpeg: apt-get install ffmpeg";
static constexpr double frameSeconds = 0.040;  // 25 frames per second of music

// ---- before the run ---------------------------------------------------------

// Whether a program of that name is on PATH (the default path when unset,
// as posix_spawnp searches).
static bool programOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/bin:/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool checkVideoOutput(char* reason, int reasonSize) {
    if (!programOnPath(encoderProgram)) {
        std::snprintf(reason, reasonSize, "%s", missingEncoderText);
        return false;
    }
    int error = outputFileError(videoPath);
    if (error) {
        std::snprintf(reason, reasonSize, "cannot write %s: %s", videoPath, std::strerror(error));
        return false;
    }
    return true;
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
    a.insert(a.end(), {"-metadata", comment, "-f", "mp4", std::string("file:") + videoPath});
    return a;
}

// Starts the encoder with its input on a pipe and its messages in a
// temporary file. Returns 0, or the errno of the failure.
static int startEncoder(int width, int height, int firstFrame) {
    signal(SIGPIPE, SIG_IGN);  // a dead encoder shows as EPIPE on the next write
    int frameCount = std::max(lastCaptureFrame() - firstFrame + 1, 1);
    std::vector<std::string> args = videoEncoderArguments(width, height, firstFrame, frameCount);
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    std::FILE* errors = std::tmpfile();
    if (!errors) {
        int e = errno;
        close(fds[0]);
        close(fds[1]);
        return e;
    }
    fcntl(fileno(errors), F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(errors), 2);
    // Its own process group, so a Ctrl+C at the terminal reaches only us: we
    // then end its input and it finishes the file. Default signal handling,
    // and no signal blocked, whatever this process has set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigemptyset(&none);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    int error = posix_spawnp(&pid, encoderProgram, &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (error) {
        close(fds[1]);
        std::fclose(errors);
        return error;
    }
    encoder = VideoEncoder{true, false, pid, fds[1], errors, firstFrame, 0, frameCount};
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

// Closes its input and waits for it. Returns its wait status.
static int stopEncoder() {
    if (encoder.pipeFd >= 0) close(encoder.pipeFd);
    encoder.pipeFd = -1;
    int status = 0;
    while (waitpid(encoder.pid, &status, 0) < 0 && errno == EINTR) {
    }
    encoder.stopped = true;
    return status;
}

// Whether the file is a whole mp4: its top-level boxes run exactly to the
// end of the file and include the index ("moov", written last). An encoder
// that stopped part-way leaves the picture data without it, which no player
// opens.
static bool playableMp4(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool index = false, whole = false;
    unsigned long long at = 0;
    unsigned char h[16];
    for (;;) {
        size_t got = std::fread(h, 1, 8, f);
        if (got == 0 && std::feof(f)) {
            whole = at > 0;
            break;
        }
        if (got != 8) break;
        unsigned long long size = (0ull + h[0]) << 24 | (0ull + h[1]) << 16 | (0ull + h[2]) << 8 | h[3];
        if (size == 1) {
            if (std::fread(h + 8, 1, 8, f) != 8) break;
            size = 0;
            for (int k = 8; k < 16; ++k) size = size << 8 | h[k];
        } else if (size == 0) {
            break;  // "to the end of the file": only a file still being written ends so
        }
        if (size < 8) break;
        index = index || std::memcmp(h + 4, "moov", 4) == 0;
        at += size;
        if (at > static_cast<unsigned long long>(LLONG_MAX) || fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0) break;
    }
    std::fclose(f);
    return whole && index;
}

// What the encoder left, after it failed: kept when playable, else removed
// (a broken file would pass for a video). Returns how it ends the message.
static std::string keepOrRemoveOutput() {
    struct stat st;
    if (stat(videoPath, &st) != 0) return std::string(videoPath) + " was not written";
    if (playableMp4(videoPath)) return std::string(videoPath) + " is playable but may lack frames";
    if (std::remove(videoPath) != 0)
        return std::string(videoPath) + " is not playable and could not be removed: " + std::strerror(errno);
    return std::string(videoPath) + " was not playable and is removed";
}

static void reportEncoderStop(int status, const char* when) {
    char how[64];
    if (WIFEXITED(status))
        std::snprintf(how, sizeof how, "with status %d", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        std::snprintf(how, sizeof how, "on signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
        std::snprintf(how, sizeof how, "unexpectedly");
    std::string messages = encoderMessages();
    std::string output = keepOrRemoveOutput();
    finishCaptureProgress();
    warningf("the video encoder (ffmpeg) stopped %s %s:%s\n%s", how, when, messages.c_str(), output.c_str());
}

// Writes all of it, going on after interruptions. Returns 0 or the errno.
static int writeAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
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

    int error = writeAll(encoder.pipeFd, pixels, row * static_cast<size_t>(height));
    if (error) {
        int status = stopEncoder();
        char when[64];
        std::snprintf(when, sizeof when, "at frame %d", frame);
        reportEncoderStop(status, when);
        return false;
    }
    encoder.frames += 1;
    return true;
}

// An interrupted run sent fewer pictures than the sound was cut for, and the
// encoder then ends the sound at the first whole block of it past the last
// picture (up to 23 ms later). The file is made again with the sound cut at
// its last picture, as a whole run of those frames cuts it: the picture
// copied, the sound from the soundtrack, under a temporary name of this
// run's that then replaces the file. When that fails the file stays as it was.
static void cutSoundToThePictures() {
    std::string temporary = std::string(videoPath) + ".qiv-" + std::to_string(getpid()) + ".mp4";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    close(fd);
    char start[32], end[32];
    std::snprintf(start, sizeof start, "%.3f", encoder.firstFrame * frameSeconds);
    std::snprintf(end, sizeof end, "%.3f", (encoder.firstFrame + encoder.frames) * frameSeconds);
    std::vector<std::string> args = {encoderProgram, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     "-i", std::string("file:") + videoPath,
                                     "-i", std::string("file:") + videoSoundPath,
                                     "-map", "0:v", "-map", "1:a", "-c:v", "copy",
                                     "-af", std::string("asetpts=N/SR/TB,atrim=start=") + start + ":end=" + end +
                                                ",asetpts=PTS-STARTPTS",
                                     "-c:a", "aac", "-b:a", "192k", "-f", "mp4", "file:" + temporary};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);  // out of reach of a second Ctrl+C, as the encoder
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int status = 1;
    if (posix_spawnp(&pid, encoderProgram, &actions, &attr, argv.data(), environ) == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    bool made = WIFEXITED(status) && WEXITSTATUS(status) == 0 && playableMp4(temporary.c_str());
    if (!made || std::rename(temporary.c_str(), videoPath) != 0) std::remove(temporary.c_str());
}


bool finishVideo() {
    if (!encoder.started) {
        if (!encoder.stopped) warningf("no frame was rendered, so %s was not written", videoPath);
        return false;
    }
    if (encoder.stopped) return false;  // already reported
    int status = stopEncoder();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (videoSoundPath && encoder.frames < encoder.plannedFrames) cutSoundToThePictures();
        if (!captureQuiet)
            std::fprintf(stderr, "qiv: wrote %s: %d frames from frame %d, %.1f MB\n", videoPath, encoder.frames,
                         encoder.firstFrame, static_cast<double>(videoBytesWritten()) / 1e6);
        return true;
    }
    char when[64];
    std::snprintf(when, sizeof when, "at the end, after %d frames", encoder.frames);
    reportEncoderStop(status, when);
    return false;
}

int videoFramesEncoded() { return encoder.frames; }

long long videoBytesWritten() {
    struct stat st;
    return videoPath && stat(videoPath, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}
