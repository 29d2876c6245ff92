// The soak log of a long live run (--soak-log).
#include "app/soak_log.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "gl/gl_api.h"
#include "music/music.h"
#include "platform/audio.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
struct SoakState {
    std::FILE* file;
    int loops;
    int frames;                // drawn since the last wrap
    int glErrors;              // since the last wrap
    std::int64_t lastMs;       // play position at the previous frame
    std::uint64_t lastUs;      // and when it was read
    std::uint64_t loopStartUs; // wall time of the last wrap (or of the first frame)
    std::int64_t loopStartMs;  // play position then
};
static SoakState soak;

static long residentKilobytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

static int openDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') count++;
    closedir(dir);
    return count - 1;  // less the one reading the folder
}

void startSoakLog(const char* path) {
    if (!path) return;
    soak.file = std::fopen(path, "a");
    if (!soak.file) std::fprintf(stderr, "qiv: cannot open the soak log %s\n", path);
}

void sampleSoakFrame() {
    if (!soak.file) return;
    std::uint64_t now = platformTicksMicroseconds();
    std::int64_t ms = audioPositionMilliseconds();
    while (glGetError() != GL_NO_ERROR) soak.glErrors++;
    soak.frames++;
    if (soak.loopStartUs == 0) {
        soak.loopStartUs = now;
        soak.loopStartMs = ms;
    }
    double streamMs = streamLengthMilliseconds();
    bool wrapped = ms < soak.lastMs - streamMs / 2;
    if (wrapped) {
        soak.loops++;
        // The clock's own speed over the loop (the silent output's clock runs
        // a little slow on a loaded machine), so that the restart is judged
        // on where the clock itself goes, not on its speed.
        double loopWallMs = (now - soak.loopStartUs) / 1000.0;
        double loopPlayedMs = static_cast<double>(ms) + streamMs - static_cast<double>(soak.loopStartMs);
        double speed = (soak.lastMs - soak.loopStartMs) / ((soak.lastUs - soak.loopStartUs) / 1000.0);
        double expected = static_cast<double>(soak.lastMs) + (now - soak.lastUs) / 1000.0 * speed - streamMs;
        std::fprintf(soak.file,
                     "loop %d wall %.3f frames %d fps %.2f restart %.1f drift %.1f rss %ld fds %d glerrors %d\n",
                     soak.loops, loopWallMs / 1000.0, soak.frames, soak.frames / (loopWallMs / 1000.0),
                     ms - expected, loopPlayedMs - loopWallMs, residentKilobytes(), openDescriptors(), soak.glErrors);
        std::fflush(soak.file);
        soak.frames = 0;
        soak.glErrors = 0;
        soak.loopStartUs = now;
        soak.loopStartMs = ms;
    }
    soak.lastMs = ms;
    soak.lastUs = now;
}
