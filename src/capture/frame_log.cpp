// The per-frame timing log of captures (--frame-log).
#include "capture/frame_log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "gl/gl_api.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
struct PhaseMark {
    std::uint64_t wallUs, cpuUs;
};
static std::FILE* logFile = nullptr;
static PhaseMark frameStart;
static PhaseMark phaseEnd[FRAME_PHASE_COUNT];

// Clearing errno first means a failed open that sets no code is reported as EIO, not as a stale
// value or as 0, which would read as success.
int openFrameLog(const char* path) {
    errno = 0;
    logFile = std::fopen(path, "a");
    return logFile ? 0 : (errno ? errno : EIO);
}

bool frameLogEnabled() { return logFile != nullptr; }

// Takes both clocks together, in microseconds; a CPU reading of 2 s and 500000 ns becomes 2000500.
// The CPU clock sums all threads of the process, so a phase can show more CPU time than wall time.
static PhaseMark markNow() {
    timespec cpu;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return PhaseMark{platformTicksMicroseconds(),
                     static_cast<std::uint64_t>(cpu.tv_sec) * 1000000u + static_cast<std::uint64_t>(cpu.tv_nsec) / 1000u};
}

void beginFrameLog() {
    frameStart = markNow();
    // Resets the ends too, so no mark from the previous frame survives into this one.
    for (PhaseMark& end : phaseEnd) end = frameStart;
}

void endFramePhase(FramePhase phase) {
    // GL commands may still be queued here; without this wait their cost would fall into a later
    // phase.
    glFinish();
    phaseEnd[phase] = markNow();
}

// Scene names with their spaces as underscores, so a line splits on blanks.
static void writeName(const char* name) {
    for (const char* c = name; *c; ++c) std::fputc(*c == ' ' ? '_' : *c, logFile);
}

void writeFrameLogLine(int frame, float t, const char* mainScene, const char* backgroundScene, bool floor) {
    if (!logFile) return;
    std::fprintf(logFile, "%d %.5f ", frame, static_cast<double>(t));
    writeName(mainScene);
    std::fputc(' ', logFile);
    writeName(backgroundScene);
    std::fprintf(logFile, " %d %llu", floor ? 1 : 0, static_cast<unsigned long long>(frameStart.wallUs));
    // Each phase runs from the end of the one before, so phases must end in enum order: start 1000
    // with ends 1400, 1500 and 1900 logs 400, 100 and 400.
    PhaseMark previous = frameStart;
    for (const PhaseMark& end : phaseEnd) {
        std::fprintf(logFile, " %llu", static_cast<unsigned long long>(end.wallUs - previous.wallUs));
        previous = end;
    }
    previous = frameStart;
    for (const PhaseMark& end : phaseEnd) {
        std::fprintf(logFile, " %llu", static_cast<unsigned long long>(end.cpuUs - previous.cpuUs));
        previous = end;
    }
    std::fputc('\n', logFile);
    std::fflush(logFile);
}
