// The per-frame timing log of captures (QIV_FRAME_LOG).
#include "show/frame_log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gl/gl_api.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
static std::FILE* logFile = nullptr;
// Set before the open is tried, so the environment is read once and a failed open is neither
// retried nor reported again.
static bool logChecked = false;
static std::uint64_t frameStartUs = 0;
// Absolute clock readings indexed by FramePhase; they become durations only when the line is
// written.
static std::uint64_t phaseEndUs[FRAME_PHASE_COUNT];

bool frameLogEnabled() {
    if (!logChecked) {
        logChecked = true;
        const char* path = std::getenv("QIV_FRAME_LOG");
        if (path && *path) {
            logFile = std::fopen(path, "a");
            if (!logFile) std::fprintf(stderr, "qiv: cannot open the frame log %s\n", path);
        }
    }
    return logFile != nullptr;
}

void beginFrameLog() {
    frameStartUs = platformTicksMicroseconds();
    // Overwrites the previous frame's readings; if no phase were ended, the line would show three
    // zeros.
    for (std::uint64_t& end : phaseEndUs) end = frameStartUs;
}

void endFramePhase(FramePhase phase) {
    glFinish();
    phaseEndUs[phase] = platformTicksMicroseconds();
}

// Scene names with their spaces as underscores, so a line splits on blanks.
static void writeName(const char* name) {
    for (const char* c = name; *c; ++c) std::fputc(*c == ' ' ? '_' : *c, logFile);
}

void writeFrameLogLine(int frame, float t, const char* mainScene, const char* backgroundScene) {
    // The file is opened only by frameLogEnabled, so until that has been called nothing is written
    // here.
    if (!logFile) return;
    std::fprintf(logFile, "%d %.5f ", frame, static_cast<double>(t));
    writeName(mainScene);
    std::fputc(' ', logFile);
    writeName(backgroundScene);
    // Each phase is measured from the end of the one before: start 1000 and ends 1400, 1500, 1900
    // print 400 100 400. The subtraction is unsigned, so phases must end in enum order.
    std::uint64_t previous = frameStartUs;
    std::fprintf(logFile, " %llu", static_cast<unsigned long long>(frameStartUs));
    for (std::uint64_t end : phaseEndUs) {
        std::fprintf(logFile, " %llu", static_cast<unsigned long long>(end - previous));
        previous = end;
    }
    std::fputc('\n', logFile);
    std::fflush(logFile);
}
