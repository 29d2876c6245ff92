#pragma once
// What the benchmarks share: process CPU time (the rasteriser works on its
// own threads), a finished frame's time and its report against a floor (the
// floor's one-fetch program is buildOneFetchProgram of gl/shader.h), the
// frame sizes with a child process each, and the options of a comparison
// against a floor.
#include <benchmark/benchmark.h>

#include "gl/shader.h"

double processCpuMs();

// Process CPU time of one call of draw(), the GL work before and after it
// finished.
template <typename Draw>
double timedFrame(Draw&& draw) {
    glFinish();
    const double t0 = processCpuMs();
    draw();
    glFinish();
    return processCpuMs() - t0;
}

// Reports a frame against its floor: <name> and floor_ms per iteration, and
// their ratio.
void setFloorCounters(benchmark::State& state, const char* name, double measuredMs, double floorMs);


struct FrameSize {
    int width, height;
};
constexpr FrameSize benchFrameSizes[] = {{640, 360}, {1280, 720}};

// For each frame size, forks a child whose window has exactly that size:
// open(size) makes the window, registerFor(size) the benchmarks, which then
// run there. Returns false when a child failed.
bool runPerFrameSize(int argc, char** argv, bool (*open)(FrameSize), void (*registerFor)(FrameSize));

// A benchmark that alternates a frame and its floor: process CPU time over
// at least minTime seconds, three repetitions, reported with their minimum.
benchmark::internal::Benchmark* compareWithFloor(benchmark::internal::Benchmark* b, double minTime = 3.0);
