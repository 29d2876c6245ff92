// Shared pieces of the benchmarks.
#include "bench_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// Reads CPU time summed over the process's threads, turns accumulated frame times into
// per-iteration counters, and runs benchmarks once per window size. Sizes run one after another,
// each in a forked child, and the first failure ends the run.
double processCpuMs() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

void setFloorCounters(benchmark::State& state, const char* name, double measuredMs, double floorMs) {
    const double frames = static_cast<double>(state.iterations());
    // Totals of 300 ms over 100 iterations give 3 ms; the ratio needs no such division.
    state.counters[name] = measuredMs / frames;
    state.counters["floor_ms"] = floorMs / frames;
    state.counters["ratio"] = measuredMs / floorMs;
}

bool runPerFrameSize(int argc, char** argv, bool (*open)(FrameSize), void (*registerFor)(FrameSize)) {
    for (FrameSize size : benchFrameSizes) {
        // Text still buffered at the fork would be printed by the child as well.
        std::fflush(stdout);
        pid_t child = fork();
        if (child < 0) return false;
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
            continue;
        }
        if (!open(size)) {
            std::fprintf(stderr, "no GL context\n");
            _exit(1);
        }
        registerFor(size);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // _exit skips stdio's own flush, so buffered results would be lost without this.
        std::fflush(stdout);
        _exit(0);
    }
    return true;
}

benchmark::internal::Benchmark* compareWithFloor(benchmark::internal::Benchmark* b, double minTime) {
    // With UseRealTime, minTime counts wall-clock seconds, not CPU seconds.
    return b->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->MinTime(minTime)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}
